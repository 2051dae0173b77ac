/*
 * Tests the process-wide current locale reached through AppLocalizations' static functions:
 * setCurrentLocale picks a variant, of returns a reference to it, and LocalizationScope emits
 * localeChanged. The state is shared by every slot, so most tests first set a known locale before
 * the one under test. installQtTranslations loads Qt's own texts for a locale and makes it the
 * default QLocale.
 */
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/qt_translations.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

class TestLocalizationScope : public QObject
{
    Q_OBJECT

private slots:
    void startsInEnglish();
    void mainLanguageReachesItsVariant_data();
    void mainLanguageReachesItsVariant();
    void chineseWithoutScriptGetsPlainChinese_data();
    void chineseWithoutScriptGetsPlainChinese();
    void notifiesOnlyRealChanges();
    void borrowedVariantOutlivesLocaleChange();
    void qtTranslationsFollowTheLocale_data();
    void qtTranslationsFollowTheLocale();
};

// Must stay the first slot: it checks the state before any slot has set a locale.
void TestLocalizationScope::startsInEnglish()
{
    QCOMPARE(AppLocalizations::of(this).localeName, u"en"_qs);
    QCOMPARE(AppLocalizations::currentLocale().language(), QLocale::English);
}

void TestLocalizationScope::mainLanguageReachesItsVariant_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("localeName");
    // Every main language of the picker, by the code the settings store.
    for (const char *code : {"ar", "de", "en", "es", "fr", "id", "it", "nl", "pt", "th", "tr", "ur", "zh_Hans", "zh_Hant"})
        QTest::newRow(code) << QString::fromLatin1(code) << QString::fromLatin1(code);
    QTest::newRow("deprecated in") << u"in"_qs << u"id"_qs;
    QTest::newRow("tag form zh-Hant") << u"zh-Hant"_qs << u"zh_Hant"_qs;
    // A damaged store can hold a language without UI texts: English, not the
    // first entry of the supported list.
    QTest::newRow("cop falls back to English") << u"cop"_qs << u"en"_qs;
    QTest::newRow("ar_t falls back to English") << u"ar_t"_qs << u"en"_qs;
    QTest::newRow("empty falls back to English") << QString() << u"en"_qs;
}

void TestLocalizationScope::mainLanguageReachesItsVariant()
{
    QFETCH(QString, code);
    QFETCH(QString, localeName);
    // Switches to a different variant first, German or, when German is expected, Arabic, so the
    // check sees a real switch and not a leftover from an earlier row.
    AppLocalizations::setCurrentLocale(u"de"_qs == localeName ? QLocale(QLocale::Arabic) : QLocale(QLocale::German));
    // A stored code with no variant, such as cop or an empty string, yields English.
    AppLocalizations::setCurrentLocale(AppLocalizations::uiLocaleForLanguageCode(code));
    QCOMPARE(AppLocalizations::of(nullptr).localeName, localeName);
    // The scope's stored locale name must resolve to the same variant through the plain lookup.
    QCOMPARE(lookupAppLocalizations(QStringView(LocalizationScope::instance()->localeName()))->localeName, localeName);
}

void TestLocalizationScope::chineseWithoutScriptGetsPlainChinese_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("localeName");
    QTest::newRow("zh") << u"zh"_qs << u"zh"_qs;
    QTest::newRow("zh_TW") << u"zh_TW"_qs << u"zh"_qs;
    QTest::newRow("zh_Latn") << u"zh_Latn"_qs << u"zh"_qs;
    QTest::newRow("zh_Hans") << u"zh_Hans"_qs << u"zh_Hans"_qs;
    QTest::newRow("zh_Hant_TW") << u"zh_Hant_TW"_qs << u"zh_Hant"_qs;
}

void TestLocalizationScope::chineseWithoutScriptGetsPlainChinese()
{
    QFETCH(QString, name);
    QFETCH(QString, localeName);
    AppLocalizations::setCurrentLocale(QLocale(QLocale::German));
    AppLocalizations::setCurrentLocale(QStringView(name));
    QCOMPARE(AppLocalizations::of(nullptr).localeName, localeName);
    // The same locale handed over as a QLocale, whose script Qt guessed.
    AppLocalizations::setCurrentLocale(QLocale(QLocale::German));
    // Given a QLocale, Qt's guessed script is ignored, so every row, even zh_Hans and zh_Hant_TW,
    // ends up as plain zh.
    AppLocalizations::setCurrentLocale(QLocale(name));
    QCOMPARE(AppLocalizations::of(nullptr).localeName, u"zh"_qs);
}

// A signal is emitted only on a real change: the same locale set twice emits once, while another
// QLocale with the same variant still emits.
void TestLocalizationScope::notifiesOnlyRealChanges()
{
    AppLocalizations::setCurrentLocale(QLocale(QLocale::English));
    QSignalSpy spy(AppLocalizations::localeNotifier(), &LocalizationScope::localeChanged);

    AppLocalizations::setCurrentLocale(AppLocalizations::uiLocaleForLanguageCode(u"de"_qs));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<QLocale>().language(), QLocale::German);

    AppLocalizations::setCurrentLocale(AppLocalizations::uiLocaleForLanguageCode(u"de"_qs));
    QCOMPARE(spy.size(), 1);

    // Same variant, different Qt locale: Qt's own formatting differs, so say so.
    AppLocalizations::setCurrentLocale(QLocale(QLocale::German, QLocale::Switzerland));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(AppLocalizations::of(this).localeName, u"de"_qs);

    // Hebrew has no variant, so the scope falls back to English and the current locale becomes
    // English as well.
    AppLocalizations::setCurrentLocale(QLocale(QLocale::Hebrew));
    QCOMPARE(spy.size(), 3);
    QCOMPARE(AppLocalizations::of(this).localeName, u"en"_qs);
    QCOMPARE(AppLocalizations::currentLocale().language(), QLocale::English);
}

// A reference from of stays valid after switching away, and switching back returns the same
// object, so a variant is kept once made.
void TestLocalizationScope::borrowedVariantOutlivesLocaleChange()
{
    AppLocalizations::setCurrentLocale(AppLocalizations::uiLocaleForLanguageCode(u"zh_Hant"_qs));
    const AppLocalizations &traditional = AppLocalizations::of(this);
    AppLocalizations::setCurrentLocale(AppLocalizations::uiLocaleForLanguageCode(u"ar"_qs));
    QCOMPARE(AppLocalizations::of(this).localeName, u"ar"_qs);
    QCOMPARE(traditional.localeName, u"zh_Hant"_qs);
    QCOMPARE(traditional.settingsTitle(), u"設定"_qs);
    AppLocalizations::setCurrentLocale(AppLocalizations::uiLocaleForLanguageCode(u"zh_Hant"_qs));
    QCOMPARE(&AppLocalizations::of(this), &traditional);
}

void TestLocalizationScope::qtTranslationsFollowTheLocale_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("cancel");
    // In this order: a language without Qt texts after one with them shows
    // that the previous translation is gone.
    QTest::newRow("de") << u"de"_qs << true << u"Abbrechen"_qs;
    // loaded is false when Qt has no translation for the locale, and translate then returns the
    // untranslated source text.
    QTest::newRow("th has none") << u"th"_qs << false << u"Cancel"_qs;
    QTest::newRow("zh_Hant") << u"zh_Hant"_qs << true << u"取消"_qs;
    QTest::newRow("zh_Hans") << u"zh_Hans"_qs << true << u"取消"_qs;
    QTest::newRow("ar") << u"ar"_qs << true << u"ألغِ"_qs;
    QTest::newRow("pt") << u"pt"_qs << true << u"Cancelar"_qs;
    QTest::newRow("en") << u"en"_qs << true << u"Cancel"_qs;
}

void TestLocalizationScope::qtTranslationsFollowTheLocale()
{
    QFETCH(QString, code);
    QFETCH(bool, loaded);
    QFETCH(QString, cancel);
    const QLocale locale(AppLocalizations::uiLocaleForLanguageCode(code));
    QCOMPARE(installQtTranslations(locale), loaded);
    // Cancel from QPlatformTheme serves as a sample of Qt's own texts.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    QCOMPARE(QLocale(), locale);
}

QTEST_GUILESS_MAIN(TestLocalizationScope)
#include "tst_localization_scope.moc"
