/*
 * Builds the exception's fixed explanatory text around the locale name, stores that text in
 * std::runtime_error, and keeps the bare name for locale().
 */
#include "l10n/unsupported_locale_error.h"

namespace {

QString describe(const QString &locale)
{
    return QStringLiteral("AppLocalizationsDelegate failed to load unsupported locale \"%1\". "
                          "This is likely an issue with the localizations generation tool. "
                          "Please report it with a reproducible sample application and the "
                          "localization generator configuration that was used.")
        .arg(locale);
}

} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const QString &locale)
    : std::runtime_error(describe(locale).toStdString())
    , _locale(locale)
{
}

QString UnsupportedLocaleError::message() const
{
    // Converts the stored what() text, the one describe() built, back to a QString.
    return QString::fromStdString(what());
}
