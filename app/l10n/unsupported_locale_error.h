#pragma once

#include <QString>

#include <stdexcept>

// Raised when texts are asked for a locale without a variant. The root view
// resolves its locale against the supported list first, so reaching this is a
// fault in the generated lookup, not a user error.
class UnsupportedLocaleError final : public std::runtime_error
{
public:
    explicit UnsupportedLocaleError(const QString &locale);

    QString locale() const { return _locale; }
    QString message() const;

private:
    QString _locale;
};
