#pragma once

#include <QString>

#include <stdexcept>

// An error raised by the Firebase layer: the plugin that raised it ("core" for the
// app registry, "auth" for authentication), a short code and the message.
// what() reads "[plugin/code] message".
class FirebaseException : public std::runtime_error
{
public:
    FirebaseException(const QString &plugin, const QString &code, const QString &message);

    QString plugin() const { return _plugin; }
    QString code() const { return _code; }
    QString message() const { return _message; }

    // The core error for an app that has not been initialised.
    static FirebaseException noApp(const QString &appName);

private:
    QString _plugin;
    QString _code;
    QString _message;
};
