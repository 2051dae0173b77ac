/*
 * Checks the localization variants mostly through the catalogue of member-function pointers, so
 * completeness tests walk every text getter and choice method without naming each message.
 * Variants come by name from lookupAppLocalizations or from a QLocale through the delegate, and
 * each test owns the unique_ptr it gets back. Data-driven tests pair a _data function that adds
 * rows with a slot that fetches them. The ICU test changes the process-wide ICU default locale and
 * restores it through a scope guard.
 */
#include "i18n/app_localizations.h"
#include "i18n/app_localizations_catalog.h"
#include "i18n/app_localizations_delegate.h"
#include "l10n/unsupported_locale_error.h"

#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <unicode/locid.h>

namespace {

// Every supported locale except English, which is the reference the others are compared with; each
// entry becomes one data row, named after the locale.
const QStringList kTranslatedLocales{u"ar"_qs, u"de"_qs, u"es"_qs, u"fr"_qs, u"id"_qs, u"it"_qs, u"nl"_qs,
                                     u"pt"_qs, u"th"_qs, u"tr"_qs, u"ur"_qs, u"zh"_qs, u"zh_Hans"_qs, u"zh_Hant"_qs};

// Texts that are rightly the same as the English ones: the word is the same in
// that language. "locale/key" for a text, "locale/key:case" for a choice case.
const QSet<QString> kSameAsEnglish{
    u"de/ok"_qs, u"de/settingsVersion"_qs, u"de/transliteration"_qs,
    u"de/roleNames:refrain"_qs, u"de/appearanceComponent:refrain"_qs, u"de/language:ur"_qs,
    u"es/appearancePickerColorHeader"_qs, u"es/appearancePickerVisibilityHeader"_qs, u"es/language:ur"_qs,
    u"fr/ok"_qs, u"fr/settingsVersion"_qs, u"fr/description"_qs, u"fr/settingsInterface"_qs,
    u"fr/appearancePickerVisibilityHeader"_qs, u"fr/roleNames:refrain"_qs, u"fr/appearanceComponent:refrain"_qs,
    u"id/ok"_qs, u"id/settingsData"_qs, u"id/language:th"_qs, u"id/language:ur"_qs,
    u"it/ok"_qs, u"it/password"_qs, u"it/language:ur"_qs,
    u"nl/ok"_qs, u"nl/settingsContrast"_qs, u"nl/settingsInterface"_qs, u"nl/language:ur"_qs,
    u"pt/ok"_qs, u"pt/settingsInterface"_qs, u"pt/language:ur"_qs,
};

// Returns an owned variant for a locale name; an unsupported name makes the lookup throw
// UnsupportedLocaleError, as unsupportedLocales shows, which would end the calling test.
std::unique_ptr<AppLocalizations> variant(const QString &name)
{
    return lookupAppLocalizations(QStringView(name));
}

// Calls a one-argument choice message through the catalogue's member pointer get, e.g. roleNames
// with "bible"; a value matching none of the method's cases gives its other text.
QString chosen(const AppLocalizations &l10n, const AppLocalizationsCatalog::ChoiceMethod &method, const QString &value)
{
    return (l10n.*method.get)(value);
}

// One text per message, choices spelled out case by case, so two variants can
// be compared message by message.
QMap<QString, QString> allTexts(const AppLocalizations &l10n)
{
    // Keyed by message key so the maps of two variants line up key by key.
    QMap<QString, QString> texts;
    for (const auto &getter : AppLocalizationsCatalog::textGetters())
        texts.insert(QString::fromLatin1(getter.key), (l10n.*getter.get)());
    // Each choice message becomes one string: its texts for every listed case, then for "?", which
    // is in no case list and so gives the other text, joined by '|'. For cases a and b that is
    // "A|B|Other".
    for (const auto &method : AppLocalizationsCatalog::choiceMethods()) {
        QStringList parts;
        for (const QString &c : method.cases + QStringList{u"?"_qs})
            parts << chosen(l10n, method, c);
        texts.insert(QString::fromLatin1(method.key), parts.join(u'|'));
    }
    // The parameterised messages outside the catalogue get fixed arguments; 1 and 7 reach the
    // singular and the plural text in English.
    texts.insert(u"nUpdates"_qs, l10n.nUpdates(1) + u'|' + l10n.nUpdates(7));
    texts.insert(u"reportNoMailProgram"_qs, l10n.reportNoMailProgram(u"report@example.org"_qs));
    // A fixed date keeps the result independent of the clock, so differences come only from the
    // variant.
    texts.insert(u"getDateString"_qs, l10n.getDateString(QDateTime(QDate(2025, 4, 20), QTime(12, 0)), u"C"_qs));
    return texts;
}

} // namespace

// QTest runs the slots in declaration order; each slot ending in _data builds the rows for the
// slot of the same name without that suffix.
class TestAppLocalizations : public QObject
{
    Q_OBJECT

private slots:
    void catalogCoversEveryMessage();

    void everyVariantIsTranslated_data();
    void everyVariantIsTranslated();
    void textsEveryVariantKeeps_data();
    void textsEveryVariantKeeps();
    void chineseScriptVariantsOverrideOnlyTheirEntries();
    void tellingTranslations();

    void lookupByName_data();
    void lookupByName();
    void lookupByQLocale_data();
    void lookupByQLocale();
    void unsupportedLocales_data();
    void unsupportedLocales();

    void choiceOfUnknownValueGivesOther_data();
    void choiceOfUnknownValueGivesOther();
    void nUpdates_data();
    void nUpdates();
    void getDateString_data();
    void getDateString();
    void formattingIgnoresIcuDefaultLocale();
};

// Pins the catalogue's sizes so a message added without a catalogue entry fails here: 89 text
// getters plus the 8 parameterised messages give the 97 message keys.
void TestAppLocalizations::catalogCoversEveryMessage()
{
    // 89 texts and 8 parameterised messages, five of which choose by a text.
    QCOMPARE(AppLocalizationsCatalog::textGetters().size(), std::size_t(89));
    QCOMPARE(AppLocalizationsCatalog::choiceMethods().size(), std::size_t(5));
    QCOMPARE(AppLocalizationsCatalog::messageKeys().size(), 97);
    // The supported list is sorted, includes en, and keeps the two script variants after plain zh.
    QCOMPARE(AppLocalizations::supportedLocaleNames(),
             (QStringList{u"ar"_qs, u"de"_qs, u"en"_qs, u"es"_qs, u"fr"_qs, u"id"_qs, u"it"_qs, u"nl"_qs, u"pt"_qs,
                          u"th"_qs, u"tr"_qs, u"ur"_qs, u"zh"_qs, u"zh_Hans"_qs, u"zh_Hant"_qs}));
}

void TestAppLocalizations::everyVariantIsTranslated_data()
{
    QTest::addColumn<QString>("locale");
    for (const QString &locale : kTranslatedLocales)
        QTest::newRow(qPrintable(locale)) << locale;
}

// Faults are collected instead of stopping at the first, so one run lists every empty or
// untranslated message of a locale.
void TestAppLocalizations::everyVariantIsTranslated()
{
    QFETCH(QString, locale);
    const auto english = variant(u"en"_qs);
    const auto l10n = variant(locale);
    // The variant must report the exact name it was looked up by; a lookup that fell back to a
    // broader variant would fail here.
    QCOMPARE(l10n->localeName, locale);

    QStringList faults;
    // A text is a fault when it is blank after trimming, or when it equals the English text and is
    // neither listed in kSameAsEnglish as locale/id nor the app name. E.g. de's ok equals English
    // but de/ok is listed, so it passes.
    auto check = [&](const QString &id, const QString &ours, const QString &theirs) {
        if (ours.trimmed().isEmpty())
            faults << id + u" is empty"_qs;
        else if (ours == theirs && !kSameAsEnglish.contains(locale + u'/' + id) && ours != u"Vellumark"_qs)
            faults << id + u" is still English: "_qs + ours;
    };

    for (const auto &getter : AppLocalizationsCatalog::textGetters())
        check(QString::fromLatin1(getter.key), (l10n.get()->*getter.get)(), (english.get()->*getter.get)());

    for (const auto &method : AppLocalizationsCatalog::choiceMethods()) {
        const QString key = QString::fromLatin1(method.key);
        // A value matching no case yields the other text; it is both checked itself and used as
        // the baseline each real case must differ from.
        const QString other = chosen(*l10n, method, u"no such case"_qs);
        check(key + u":other"_qs, other, chosen(*english, method, u"no such case"_qs));
        for (const QString &c : method.cases) {
            const QString text = chosen(*l10n, method, c);
            // A case that falls through to "other" was lost in translation.
            if (text == other)
                faults << key + u':' + c + u" gives the 'other' text"_qs;
            // Ids have the form key:case, matching the choice entries of kSameAsEnglish such as
            // de/roleNames:refrain.
            check(key + u':' + c, text, chosen(*english, method, c));
        }
    }

    for (qint64 count : {1, 7}) {
        const QString text = l10n->nUpdates(count);
        check(u"nUpdates(%1)"_qs.arg(count), text, english->nUpdates(count));
    }
    // Both variants get the same Coptic text, so only the wording and the Gregorian date around it
    // are judged.
    const QDateTime date(QDate(2025, 4, 20), QTime(9, 0));
    check(u"getDateString"_qs, l10n->getDateString(date, u"12 Parmouti 1741"_qs),
          english->getDateString(date, u"12 Parmouti 1741"_qs));

    // Each fault starts on its own indented line of the failure message.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n  "_qs).prepend(u"\n  "_qs)));
}

// Reuses the translated-locale rows and adds English, since these rules hold for the reference
// variant too.
void TestAppLocalizations::textsEveryVariantKeeps_data()
{
    everyVariantIsTranslated_data();
    QTest::newRow("en") << u"en"_qs;
}

// Texts whose shape other code relies on: the app name stays untranslated, the report dropdown
// entry equals the report title, and the reset confirmation and the date string each hold exactly
// one line break, putting the two parts on separate lines.
void TestAppLocalizations::textsEveryVariantKeeps()
{
    QFETCH(QString, locale);
    const auto l10n = variant(locale);
    QCOMPARE(l10n->appName(), u"Vellumark"_qs);
    QVERIFY2(l10n->crossPlatformBody().contains(u"Vellumark"_qs), qPrintable(l10n->crossPlatformBody()));
    QCOMPARE(l10n->bookReaderDropdownReport(), l10n->reportTitle());
    // The tour puts the web edition's link right after the body.
    QVERIFY(l10n->webApplicationBody().endsWith(u'\n'));
    QCOMPARE(l10n->resetApplicationConfirmation().count(u'\n'), 1);
    QCOMPARE(l10n->getDateString(QDateTime(QDate(2025, 4, 20), QTime(9, 0)), u"x"_qs).count(u'\n'), 1);
}

// Checks both what each Chinese script variant declares and the effect on its texts. zh_Hans must
// declare exactly the simplified set; zh_Hant must declare every key except traditionalKeeps.
void TestAppLocalizations::chineseScriptVariantsOverrideOnlyTheirEntries()
{
    const QStringList all = AppLocalizationsCatalog::messageKeys();
    const QSet<QString> simplified{u"appearanceDefaultsWarning"_qs, u"appearanceValidatorWarning"_qs, u"copticMonth"_qs,
                                   u"crossPlatformBody"_qs,         u"downloadingSundays"_qs,         u"settingsAppearance"_qs,
                                   u"settingsLanguageCollapse"_qs,  u"settingsLanguageDivider"_qs,    u"webApplication"_qs,
                                   u"webApplicationBody"_qs};
    // Keys zh_Hant leaves undeclared and so takes unchanged from zh; all 97 keys minus these 15
    // gives the 82 it must declare.
    const QSet<QString> traditionalKeeps{
        u"appearancePickerRoleHeader"_qs, u"crossPlatform"_qs, u"description"_qs,     u"done"_qs,
        u"next"_qs,                       u"orAllCaps"_qs,     u"reportSubmit"_qs,    u"reset"_qs,
        u"settingsPresentationMode"_qs,   u"settingsVersion"_qs, u"success"_qs,       u"validationRequired"_qs,
        u"back"_qs,                       u"cancel"_qs,        u"getDateString"_qs};

    const QStringList hansDeclared = AppLocalizationsCatalog::declaredKeys(u"zh_Hans"_qs);
    QCOMPARE(QSet<QString>(hansDeclared.begin(), hansDeclared.end()), simplified);
    const QStringList hantDeclared = AppLocalizationsCatalog::declaredKeys(u"zh_Hant"_qs);
    QCOMPARE(QSet<QString>(hantDeclared.begin(), hantDeclared.end()),
             QSet<QString>(all.begin(), all.end()) - traditionalKeeps);

    // The flattened texts include every choice case, so an override of any single case shows as a
    // changed joined string.
    const auto zh = allTexts(*variant(u"zh"_qs));
    const auto hans = allTexts(*variant(u"zh_Hans"_qs));
    const auto hant = allTexts(*variant(u"zh_Hant"_qs));
    for (const QString &key : all) {
        // The date comes from each variant's own locale data ("星期日" vs
        // " 星期日"); that the message itself is inherited is shown above.
        if (key == u"getDateString"_qs)
            continue;
        // A declared override must really change the text, and an undeclared key must match zh
        // exactly.
        if (simplified.contains(key))
            QVERIFY2(hans[key] != zh[key], qPrintable(u"zh_Hans does not change "_qs + key));
        else
            QVERIFY2(hans[key] == zh[key], qPrintable(u"zh_Hans changes "_qs + key));
        // appName is left out of the inequality: zh_Hant declares it, yet textsEveryVariantKeeps
        // requires the same untranslated name in every variant.
        if (traditionalKeeps.contains(key))
            QVERIFY2(hant[key] == zh[key], qPrintable(u"zh_Hant changes "_qs + key));
        else if (key != u"appName"_qs)
            QVERIFY2(hant[key] != zh[key], qPrintable(u"zh_Hant keeps the simplified "_qs + key));
    }
}

// Exact texts; zh_Hans and zh must differ for copticMonth 4, which lies in zh_Hans's override set.
void TestAppLocalizations::tellingTranslations()
{
    QCOMPARE(variant(u"de"_qs)->crossPlatformBody(), u"Verwenden Sie Vellumark auf jedem Gerät!"_qs);
    QCOMPARE(variant(u"zh_Hans"_qs)->crossPlatformBody(), u"在任何设备上使用Vellumark！"_qs);
    QCOMPARE(variant(u"zh_Hans"_qs)->downloadingSundays(), u"正在下载主日读经..."_qs);
    QCOMPARE(variant(u"zh_Hans"_qs)->copticMonth(u"4"_qs), u"科雅克月"_qs);
    QCOMPARE(variant(u"zh"_qs)->copticMonth(u"4"_qs), u"柯亚克月"_qs);

    const QStringList arabicMonths{u"توت"_qs,  u"بابه"_qs,  u"هاتور"_qs, u"كيهك"_qs,  u"طوبه"_qs,
                                   u"أمشير"_qs, u"برمهات"_qs, u"برموده"_qs, u"بشنس"_qs,  u"بؤونه"_qs,
                                   u"أبيب"_qs, u"مسري"_qs,  u"نسي"_qs};
    const auto ar = variant(u"ar"_qs);
    // Months 1 to 13 map in order onto the list; 14 is in no case and gives the other text.
    for (int month = 1; month <= 13; ++month)
        QCOMPARE(ar->copticMonth(QString::number(month)), arabicMonths.at(month - 1));
    QCOMPARE(ar->copticMonth(u"14"_qs), u"غير معروف"_qs);

    // English texts the rest of the app matches exactly, including the space before the first
    // newline of the web body.
    const auto en = variant(u"en"_qs);
    QCOMPARE(en->roleNames(u"congregationNorth"_qs), u"People"_qs);
    QCOMPARE(en->appearanceComponent(u"congregationNorth"_qs), u"People (North)"_qs);
    QCOMPARE(en->appearanceComponent(u"congregationSouth"_qs), u"People (South)"_qs);
    QCOMPARE(en->language(u"zh_Hant"_qs), u"Traditional Chinese"_qs);
    QCOMPARE(en->copticMonth(u"13"_qs), u"Pi Kogi Enavot"_qs);
    QCOMPARE(en->lectionary(u"4"_qs), u"Pentecostal Readings"_qs);
    QCOMPARE(en->resetApplicationConfirmation(),
             u"Are you sure you want to reset the application?\nThis will delete all your downloaded content and reset all your settings."_qs);
    QCOMPARE(en->webApplicationBody(),
             u"No installation, no problem! Use the web app on any browser without any installation. \nVisit us @\n"_qs);
}

// Rows show how a name resolves: a spelled Hans or Hant script picks that variant, while a region
// or another script falls back to plain zh. The script is compared case-sensitively, so zh_hans
// gets zh. Both '-' and '_' separate parts, in is read as id, and an encoding suffix such as
// .UTF-8 is ignored.
void TestAppLocalizations::lookupByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("localeName");
    QTest::newRow("zh_Hans") << u"zh_Hans"_qs << u"zh_Hans"_qs;
    QTest::newRow("zh-Hans tag") << u"zh-Hans"_qs << u"zh_Hans"_qs;
    QTest::newRow("zh_Hant") << u"zh_Hant"_qs << u"zh_Hant"_qs;
    QTest::newRow("zh_Hant_TW") << u"zh_Hant_TW"_qs << u"zh_Hant"_qs;
    QTest::newRow("zh plain") << u"zh"_qs << u"zh"_qs;
    QTest::newRow("zh_TW without script") << u"zh_TW"_qs << u"zh"_qs;
    QTest::newRow("zh-Latn") << u"zh-Latn"_qs << u"zh"_qs;
    QTest::newRow("script compared with case") << u"zh_hans"_qs << u"zh"_qs;
    QTest::newRow("in is Indonesian") << u"in"_qs << u"id"_qs;
    QTest::newRow("in_ID") << u"in_ID"_qs << u"id"_qs;
    QTest::newRow("en_GB") << u"en_GB"_qs << u"en"_qs;
    QTest::newRow("pt_BR") << u"pt_BR"_qs << u"pt"_qs;
    QTest::newRow("ar_EG") << u"ar_EG"_qs << u"ar"_qs;
    QTest::newRow("de-CH") << u"de-CH"_qs << u"de"_qs;
    QTest::newRow("environment form") << u"tr_TR.UTF-8"_qs << u"tr"_qs;
    QTest::newRow("ur") << u"ur"_qs << u"ur"_qs;
}

void TestAppLocalizations::lookupByName()
{
    QFETCH(QString, name);
    QFETCH(QString, localeName);
    // Every row must be both reported as supported and resolved, so isSupported and the lookup
    // agree.
    QVERIFY(AppLocalizationsDelegate::isSupported(name));
    QCOMPARE(lookupAppLocalizations(QStringView(name))->localeName, localeName);
}

void TestAppLocalizations::lookupByQLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("localeName");
    // Qt gives every Chinese locale a script of its own guessing (Taiwan's is
    // Traditional, plain and Latin-script Chinese get Simplified): none of them
    // picks a script variant. Only a name that spells the script does.
    QTest::newRow("zh") << QLocale(u"zh"_qs) << u"zh"_qs;
    QTest::newRow("zh_TW") << QLocale(u"zh_TW"_qs) << u"zh"_qs;
    QTest::newRow("zh_Latn") << QLocale(u"zh_Latn"_qs) << u"zh"_qs;
    QTest::newRow("zh_Hans is Qt's zh_CN") << QLocale(u"zh_Hans"_qs) << u"zh"_qs;
    QTest::newRow("in") << QLocale(u"in"_qs) << u"id"_qs;
    QTest::newRow("Indonesian") << QLocale(QLocale::Indonesian) << u"id"_qs;
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << u"en"_qs;
    QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil) << u"pt"_qs;
    QTest::newRow("th") << QLocale(QLocale::Thai) << u"th"_qs;
}

// Goes through the delegate's QLocale overloads, unlike lookupByName, which passes strings.
void TestAppLocalizations::lookupByQLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, localeName);
    QVERIFY(AppLocalizationsDelegate::isSupported(locale));
    QCOMPARE(AppLocalizationsDelegate::load(locale)->localeName, localeName);
}

// Names with no variant: cop and he have none, iw is not treated as he, zhHans is read as one
// language code, and the empty string has no language at all.
void TestAppLocalizations::unsupportedLocales_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("cop") << u"cop"_qs;
    QTest::newRow("he") << u"he"_qs;
    QTest::newRow("iw") << u"iw"_qs;
    QTest::newRow("zh_Hans as language") << u"zhHans"_qs;
    QTest::newRow("empty") << QString();
}

void TestAppLocalizations::unsupportedLocales()
{
    QFETCH(QString, name);
    QVERIFY(!AppLocalizationsDelegate::isSupported(name));
    // The error message must quote the rejected locale and point to the generation tool and a
    // reproducible sample.
    try {
        lookupAppLocalizations(QStringView(name));
        QFAIL("no error for an unsupported locale");
    } catch (const UnsupportedLocaleError &error) {
        QVERIFY2(error.message().contains(u"unsupported locale \""_qs + error.locale() + u'"'), error.what());
        QVERIFY(error.message().contains(u"localizations generation tool"_qs));
        QVERIFY(error.message().contains(u"reproducible sample application"_qs));
    }

    // QLocale::c() has no variant either, and the QLocale overload must throw the same error type.
    QVERIFY(!AppLocalizationsDelegate::isSupported(QLocale::c()));
    QVERIFY_THROWS_EXCEPTION(UnsupportedLocaleError, lookupAppLocalizations(QLocale::c()));
}

// Texts are computed while the rows are built, because they come from several variants; the slot
// only compares the two columns.
void TestAppLocalizations::choiceOfUnknownValueGivesOther_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const auto en = variant(u"en"_qs);
    // bible is not a roleNames case, "04" differs from "4" because values are matched as written
    // and not as numbers, and english is a name, not a key like zh_Hant.
    QTest::newRow("role of a Bible line") << u"en"_qs << en->roleNames(u"bible"_qs) << u"Unknown"_qs;
    QTest::newRow("appearance of no role") << u"en"_qs << en->appearanceComponent(QString()) << u"Unknown"_qs;
    QTest::newRow("undefined lectionary") << u"en"_qs << en->lectionary(u"0"_qs) << u"Unknown"_qs;
    QTest::newRow("month 14") << u"en"_qs << en->copticMonth(u"14"_qs) << u"Unknown"_qs;
    QTest::newRow("month 04") << u"en"_qs << en->copticMonth(u"04"_qs) << u"Unknown"_qs;
    QTest::newRow("language by key") << u"en"_qs << en->language(u"english"_qs) << u"Unknown"_qs;
    const auto de = variant(u"de"_qs);
    QTest::newRow("de role") << u"de"_qs << de->roleNames(u"bible"_qs) << u"Unbekannt"_qs;
    const auto hant = variant(u"zh_Hant"_qs);
    QTest::newRow("zh_Hant lectionary") << u"zh_Hant"_qs << hant->lectionary(u"6"_qs) << u"未知"_qs;
}

void TestAppLocalizations::choiceOfUnknownValueGivesOther()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// The rows show each locale's plural choice together with compact numbers: English 1500 becomes
// 1.5K, German keeps 1500 whole and shortens only millions, and Chinese groups by ten thousands,
// so 15000 becomes 1.5万. Several locales put a no-break space before the compact suffix.
void TestAppLocalizations::nUpdates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("expected");
    const QChar nbsp(0x00A0);
    QTest::newRow("en 0 is other") << u"en"_qs << qint64(0) << u"0 updates"_qs;
    QTest::newRow("en 1 is one") << u"en"_qs << qint64(1) << u"1 update"_qs;
    QTest::newRow("en 3") << u"en"_qs << qint64(3) << u"3 updates"_qs;
    QTest::newRow("en 1500 compact") << u"en"_qs << qint64(1500) << u"1.5K updates"_qs;
    QTest::newRow("en 1200000 compact") << u"en"_qs << qint64(1200000) << u"1.2M updates"_qs;
    // Arabic uses Arabic-Indic digits and has its own text only for one; the zero, two, few and
    // many counts all take the other text.
    QTest::newRow("ar 1 word first") << u"ar"_qs << qint64(1) << u"تحديث ١"_qs;
    QTest::newRow("ar 2 (two) is other") << u"ar"_qs << qint64(2) << u"تحديثات ٢"_qs;
    QTest::newRow("ar 3 (few) is other") << u"ar"_qs << qint64(3) << u"تحديثات ٣"_qs;
    QTest::newRow("ar 11 (many) is other") << u"ar"_qs << qint64(11) << u"تحديثات ١١"_qs;
    QTest::newRow("ar 0 (zero) is other") << u"ar"_qs << qint64(0) << u"تحديثات ٠"_qs;
    QTest::newRow("ar 1500") << u"ar"_qs << qint64(1500) << (u"تحديثات ١٫٥"_qs + nbsp + u"ألف"_qs);
    QTest::newRow("de 1") << u"de"_qs << qint64(1) << u"1 aktualisierung"_qs;
    QTest::newRow("de 1500 stays whole") << u"de"_qs << qint64(1500) << u"1500 aktualisierungen"_qs;
    QTest::newRow("de 1200000") << u"de"_qs << qint64(1200000) << (u"1,2"_qs + nbsp + u"Mio. aktualisierungen"_qs);
    QTest::newRow("zh 1") << u"zh"_qs << qint64(1) << u"1 个更新"_qs;
    QTest::newRow("zh 1500") << u"zh"_qs << qint64(1500) << u"1500 个更新"_qs;
    QTest::newRow("zh 15000") << u"zh"_qs << qint64(15000) << u"1.5万 个更新"_qs;
    QTest::newRow("zh_Hans inherits") << u"zh_Hans"_qs << qint64(15000) << u"1.5万 个更新"_qs;
    QTest::newRow("zh_Hant own script") << u"zh_Hant"_qs << qint64(15000) << u"1.5萬 個更新"_qs;
    QTest::newRow("th 1") << u"th"_qs << qint64(1) << u"อัปเดต 1 รายการ"_qs;
    QTest::newRow("th 1500") << u"th"_qs << qint64(1500) << u"อัปเดต 1.5K รายการ"_qs;
    // French counts 0 as one, so it gets the singular text.
    QTest::newRow("fr 0 is one") << u"fr"_qs << qint64(0) << u"0 mise à jour"_qs;
    QTest::newRow("fr 2") << u"fr"_qs << qint64(2) << u"2 mises à jour"_qs;
    // Spanish's many count for a million also takes the other text.
    QTest::newRow("es 1000000 (many) is other") << u"es"_qs << qint64(1000000) << (u"1"_qs + nbsp + u"M actualizaciones"_qs);
    QTest::newRow("ur 2") << u"ur"_qs << qint64(2) << u"2 اپ ڈیٹس"_qs;
}

void TestAppLocalizations::nUpdates()
{
    QFETCH(QString, locale);
    QFETCH(qint64, count);
    QFETCH(QString, expected);
    QCOMPARE(variant(locale)->nUpdates(count), expected);
}

// The Gregorian date is formatted for each locale and the Coptic text is appended unchanged after
// a newline; Thai wraps both parts in words of its own.
void TestAppLocalizations::getDateString_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("copticDate");
    QTest::addColumn<QString>("expected");
    // 20 April 2025 is a Sunday, so every row also checks the weekday name.
    const QDateTime easter(QDate(2025, 4, 20), QTime(10, 30));
    QTest::newRow("en") << u"en"_qs << easter << u"12 Parmouti 1741"_qs
                        << u"Sunday, April 20, 2025\n12 Parmouti 1741"_qs;
    QTest::newRow("de") << u"de"_qs << easter << u"12. Baramuda 1741"_qs
                        << u"Sonntag, 20. April 2025\n12. Baramuda 1741"_qs;
    QTest::newRow("ar") << u"ar"_qs << easter << u"١٢ برموده ١٧٤١"_qs
                        << u"الأحد، ٢٠ أبريل ٢٠٢٥\n١٢ برموده ١٧٤١"_qs;
    QTest::newRow("zh") << u"zh"_qs << easter << u"1741年帕尔穆提月12日"_qs
                        << u"2025年4月20日星期日\n1741年帕尔穆提月12日"_qs;
    // zh_Hant puts a space before the weekday, unlike zh.
    QTest::newRow("zh_Hant") << u"zh_Hant"_qs << easter << u"c"_qs << u"2025年4月20日 星期日\nc"_qs;
    // Gregorian year, not the Buddhist era that Thai defaults to.
    QTest::newRow("th wraps") << u"th"_qs << easter << u"12 ปาร์มูตี 1741"_qs
                              << u"วันที่ วันอาทิตย์ที่ 20 เมษายน 2025\n(ปฏิทินคอปติก: 12 ปาร์มูตี 1741)"_qs;
    // Turkish puts the weekday after the year.
    QTest::newRow("tr weekday last") << u"tr"_qs << easter << u"c"_qs << u"20 Nisan 2025 Pazar\nc"_qs;
    QTest::newRow("coptic text kept as given") << u"en"_qs << easter << u"  odd\ttext ✝ "_qs
                                               << u"Sunday, April 20, 2025\n  odd\ttext ✝ "_qs;
    // The day in the value's own time zone, whatever the process time zone.
    QTest::newRow("late evening far east")
        << u"en"_qs << QDateTime(QDate(2025, 4, 20), QTime(23, 59), QTimeZone("Pacific/Kiritimati")) << u"c"_qs
        << u"Sunday, April 20, 2025\nc"_qs;
    // QDate uses the proleptic Gregorian calendar, in which March 1, 1500 is a Thursday, and
    // formatting must follow it before 1582 too.
    QTest::newRow("before the Gregorian reform") << u"en"_qs << QDateTime(QDate(1500, 3, 1), QTime(12, 0))
                                                 << u"c"_qs << u"Thursday, March 1, 1500\nc"_qs;
}

void TestAppLocalizations::getDateString()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, date);
    QFETCH(QString, copticDate);
    QFETCH(QString, expected);
    QCOMPARE(variant(locale)->getDateString(date, copticDate), expected);
}

// ICU's default locale is process-wide, so a change could leak into other tests; the scope guard
// restores the saved one even when a QVERIFY or QCOMPARE returns early.
void TestAppLocalizations::formattingIgnoresIcuDefaultLocale()
{
    const icu::Locale saved = icu::Locale::getDefault();
    auto restore = qScopeGuard([&] {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved, status);
    });
    // Three defaults with different digits, separators or calendars; the English output must stay
    // the same under each.
    for (const char *defaultLocale : {"de_DE", "th_TH", "ar_EG"}) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(defaultLocale), status);
        QVERIFY(U_SUCCESS(status));
        // Looked up anew after each change, so a variant that picked up the default when created
        // would show it.
        const auto en = variant(u"en"_qs);
        QCOMPARE(en->nUpdates(1500), u"1.5K updates"_qs);
        QCOMPARE(en->getDateString(QDateTime(QDate(2025, 4, 20), QTime(8, 0)), u"c"_qs),
                 u"Sunday, April 20, 2025\nc"_qs);
    }
}

// Runs with only a QCoreApplication, which the text and date checks are enough for.
QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"
