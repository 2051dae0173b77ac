/*
 * Identifies a signed-in account; equality compares uid and email.
 */
#pragma once

#include <QString>

// A signed-in account.
struct FirebaseUser
{
    QString uid;
    QString email;

    bool operator==(const FirebaseUser &other) const = default;
};
