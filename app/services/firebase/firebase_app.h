#pragma once

#include "services/firebase/firebase_options.h"

#include <QString>

// An initialised app: its name and the options it was initialised with. Owned by the
// registry (Firebase); valid until Firebase::deleteApp of its name.
class FirebaseApp final
{
public:
    FirebaseApp(QString name, FirebaseOptions options)
        : _name(std::move(name))
        , _options(std::move(options))
    {
    }

    QString name() const { return _name; }
    const FirebaseOptions &options() const { return _options; }

private:
    QString _name;
    FirebaseOptions _options;
};
