#include "l10n/localization_scope.h"

#include "i18n/app_localizations.h"
#include "i18n/app_localizations_delegate.h"
#include "l10n/locale_parts.h"

namespace {

const QString &englishName()
{
    static const QString name = QStringLiteral("en_US");
    return name;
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
    : _localeName(englishName())
    , _locale(englishName())
{
    auto english = lookupAppLocalizations(QStringView(_localeName));
    _current = english.get();
    _loaded.emplace(english->localeName, std::move(english));
}

LocalizationScope::~LocalizationScope() = default;

void LocalizationScope::setLocale(QStringView requested)
{
    const LocaleParts parts = LocaleParts::fromName(requested);
    const QString name = AppLocalizationsDelegate::isSupported(requested) && !parts.language.isEmpty() ? parts.name()
                                                                                                     : englishName();
    if (name == _localeName)
        return;
    auto variant = lookupAppLocalizations(QStringView(name));
    auto it = _loaded.find(variant->localeName);
    if (it == _loaded.end())
        it = _loaded.emplace(variant->localeName, std::move(variant)).first;
    _localeName = name;
    _locale = QLocale(name);
    _current = it->second.get();
    emit localeChanged(_locale);
}

void LocalizationScope::setLocale(const QLocale &requested)
{
    setLocale(QStringView(LocaleParts::fromQLocale(requested).name()));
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

void AppLocalizations::setCurrentLocale(QStringView localeName)
{
    LocalizationScope::instance()->setLocale(localeName);
}

QLocale AppLocalizations::currentLocale()
{
    return LocalizationScope::instance()->locale();
}

LocalizationScope *AppLocalizations::localeNotifier()
{
    return LocalizationScope::instance();
}

QString AppLocalizations::uiLocaleForLanguageCode(QStringView code)
{
    // A content-language code with anything beyond script and territory is not
    // a UI language: "ar_t" is the Latin transliteration, read by people who
    // do not read Arabic, so it gets the English texts like "cop_t".
    const LocaleParts parts = LocaleParts::fromName(code);
    if (!parts.rest.isEmpty() || !AppLocalizationsDelegate::isSupported(code))
        return englishName();
    // The name keeps the script of "zh_Hans" and "zh_Hant", which selects the two
    // script variants.
    return parts.name();
}
