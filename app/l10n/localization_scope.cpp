#include "l10n/localization_scope.h"

#include "i18n/app_localizations.h"
#include "i18n/app_localizations_delegate.h"
#include "l10n/locale_parts.h"

namespace {

QLocale englishLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

LocalizationScope *LocalizationScope::instance()
{
    // Never destroyed: screens may still read texts while static objects are
    // torn down at exit.
    static LocalizationScope *scope = new LocalizationScope;
    return scope;
}

LocalizationScope::LocalizationScope()
    : _locale(englishLocale())
{
    auto english = AppLocalizationsDelegate::load(_locale);
    _current = english.get();
    _loaded.emplace(english->localeName, std::move(english));
}

LocalizationScope::~LocalizationScope() = default;

void LocalizationScope::setLocale(const QLocale &requested)
{
    const QLocale locale = AppLocalizationsDelegate::isSupported(requested) ? requested : englishLocale();
    if (locale == _locale)
        return;
    auto variant = AppLocalizationsDelegate::load(locale);
    auto it = _loaded.find(variant->localeName);
    if (it == _loaded.end())
        it = _loaded.emplace(variant->localeName, std::move(variant)).first;
    _locale = locale;
    _current = it->second.get();
    emit localeChanged(_locale);
}

// AppLocalizations' view-context entry points read the one scope above; the
// widget tree has no nested scopes, so the context only documents the caller.

const AppLocalizations &AppLocalizations::of(const QObject *context)
{
    Q_UNUSED(context)
    return LocalizationScope::instance()->localizations();
}

void AppLocalizations::setCurrentLocale(const QLocale &locale)
{
    LocalizationScope::instance()->setLocale(locale);
}

QLocale AppLocalizations::currentLocale()
{
    return LocalizationScope::instance()->locale();
}

LocalizationScope *AppLocalizations::localeNotifier()
{
    return LocalizationScope::instance();
}

QLocale AppLocalizations::uiLocaleForLanguageCode(QStringView code)
{
    // A content-language code with anything beyond script and territory is not
    // a UI language: "ar_t" is the Latin transliteration, read by people who
    // do not read Arabic, so it gets the English texts like "cop_t".
    const LocaleParts parts = LocaleParts::fromName(code);
    if (!parts.rest.isEmpty() || !AppLocalizationsDelegate::isSupported(code))
        return englishLocale();
    // QLocale reads "zh_Hans" as Chinese in Simplified script and "zh_Hant" as
    // Traditional, which is exactly what selects the two script variants.
    return QLocale(parts.name());
}
