#pragma once

#include <QString>

// The project options an app is initialised with.
struct FirebaseOptions
{
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;

    bool operator==(const FirebaseOptions &other) const = default;
};
