/*
 * Checks the Language value type against a table covering every LANGUAGES value. It tests the
 * fields each language reports and how fromJson reads text, maps, hashes, JSON values and wrapped
 * languages, falling back to en for anything else. It also covers the toJson round trip, equality
 * and hashing by iso code alone, text direction, locale lookup by key and the ordered language
 * lists. Each _data slot builds rows that its matching slot reads with QFETCH and QTEST, so the
 * column names in both must match. Two helpers build strings from UTF-16 units and reduce a list
 * of languages to its iso codes for comparison.
 */
#include "models/language.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QTest>
#include <QVariant>

#include <concepts>
#include <initializer_list>

// A language is identified by its iso code alone; nothing else may compare equal to it.
static_assert(!std::equality_comparable_with<Language, QString>);
// If a change lets a Language compare equal to a LANGUAGES value, directly or through an implicit
// conversion, this assertion fails and the file stops compiling.
static_assert(!std::equality_comparable_with<Language, LANGUAGES>);

namespace {

// Appends each unit as one QChar, so a character outside the Basic Multilingual Plane would have
// to be passed as its two surrogate halves. Every unit used in this file fits in one. Spelling
// expected text as units keeps the comparisons independent of how the source file is encoded.
QString fromCodePoints(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

// Keeps the list order, so comparing the result with a QStringList checks both which languages are
// present and their sequence, and a failure prints readable codes.
QStringList isoCodes(const QList<Language> &languages)
{
    QStringList codes;
    for (const Language &language : languages)
        codes << language.iso();
    return codes;
}

// Native names shared by a base language and its transliterated variant; the ar_t and cop_t rows
// expect the same text with kArrowEnglish appended.
const QString kArabicNative =
    fromCodePoints({0x0627, 0x0644, 0x0639, 0x0631, 0x0628, 0x064A, 0x0629});
const QString kCopticNative = fromCodePoints({0x03EF, 0x2C99, 0x2C89, 0x2CA7, 0x2CA3, 0x2C89, 0x2C99,
                                              0x2C9B, 0x0300, 0x2CAD, 0x2C8F, 0x2C99, 0x2C93});
// Three units followed by English, appended to a native name to form the native name of a
// transliterated variant.
const QString kArrowEnglish = fromCodePoints({0x0020, 0x2192, 0x0020}) + QStringLiteral("English");

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    // One row per LANGUAGES value, seventeen in all, the same count as the none-selected row of
    // availableLanguages_data. A new enum value needs a row here, or defined() never checks it.
    void defined_data()
    {
        QTest::addColumn<LANGUAGES>("value");
        QTest::addColumn<QString>("langKey");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("langName");
        QTest::addColumn<QString>("langNameShort");
        QTest::addColumn<QString>("langNameVeryShort");
        QTest::addColumn<QString>("langNameNative");
        QTest::addColumn<bool>("isLocalized");
        QTest::addColumn<QString>("fontFamily");

        const QString serif = QStringLiteral("Noto Serif");
        // Plain ASCII fields arrive as C strings and go through fromLatin1, while the very short
        // and native names, which hold non-Latin-1 text, arrive as QString. The values are
        // streamed in the same order as the addColumn calls above, which QTest requires.
        const auto row = [&](const char *name, LANGUAGES value, const char *key, const char *iso,
                             const char *label, const char *shortLabel, QString veryShort,
                             QString native, bool localized, QString font) {
            QTest::newRow(name) << value << QString::fromLatin1(key) << QString::fromLatin1(iso)
                                << QString::fromLatin1(label) << QString::fromLatin1(shortLabel)
                                << veryShort << native << localized << font;
        };
        // One unit used as the very short name of ar and, with -T appended, of ar_t.
        const QString ain = fromCodePoints({0xFEC9});
        row("ar", LANGUAGES::ar, "arabic", "ar", "arabic", "arabic", ain, kArabicNative, true,
            QStringLiteral("Noto Naskh Arabic"));
        // A transliterated row differs from its base in key, labels, very short and native
        // suffixes; it is not localized and uses the shared serif family instead of the script's
        // own font.
        row("ar_t", LANGUAGES::ar_t, "arabic-t", "ar_t", "arabicT-transliterated", "arabic-T",
            ain + QStringLiteral("-T"), kArabicNative + kArrowEnglish, false, serif);
        // cop is the one non-transliterated language with isLocalized false, matching its absence
        // from the list expected in localizedLanguages.
        row("cop", LANGUAGES::cop, "coptic", "cop", "coptic", "coptic", QStringLiteral("CP"),
            kCopticNative, false, QStringLiteral("CSAvvaShenoudaUnicode"));
        row("cop_t", LANGUAGES::cop_t, "coptic-t", "cop_t", "coptic-transliterated", "coptic-T",
            QStringLiteral("CP-T"), kCopticNative + kArrowEnglish, false, serif);
        row("de", LANGUAGES::de, "german", "de", "german", "german", "DE", "Deutsch", true, serif);
        row("en", LANGUAGES::en, "english", "en", "english", "english", "EN", "English", true, serif);
        row("es", LANGUAGES::es, "spanish", "es", "spanish", "spanish", "ES",
            QStringLiteral("Espa") + QChar(0x00F1) + QStringLiteral("ol"), true, serif);
        row("fr", LANGUAGES::fr, "french", "fr", "french", "french", "FR",
            QStringLiteral("Fran") + QChar(0x00E7) + QStringLiteral("ais"), true, serif);
        row("id", LANGUAGES::id, "indonesian", "id", "indonesian", "indonesian", "ID",
            "Bahasa Indonesia", true, serif);
        row("it", LANGUAGES::it, "italian", "it", "italian", "italian", "IT", "Italiano", true, serif);
        row("nl", LANGUAGES::nl, "dutch", "nl", "dutch", "dutch", "NL", "Nederlands", true, serif);
        row("pt", LANGUAGES::pt, "portuguese", "pt", "portuguese", "portuguese", "PT",
            QStringLiteral("Portugu") + QChar(0x00EA) + QStringLiteral("s"), true, serif);
        row("th", LANGUAGES::th, "thai", "th", "thai", "thai", "TH",
            fromCodePoints({0x0E44, 0x0E17, 0x0E22}), true, QStringLiteral("Noto Serif Thai"));
        row("tr", LANGUAGES::tr, "turkish", "tr", "turkish", "turkish", "TR",
            QStringLiteral("T") + QChar(0x00FC) + QStringLiteral("rk") + QChar(0x00E7)
                + QStringLiteral("e"),
            true, serif);
        row("ur", LANGUAGES::ur, "urdu", "ur", "urdu", "urdu", "UR",
            fromCodePoints({0x0627, 0x0631, 0x062F, 0x0648}), true,
            QStringLiteral("Noto Nastaliq Urdu"));
        row("zh_Hans", LANGUAGES::zh_Hans, "simplifiedChinese", "zh_Hans", "simplifiedChinese",
            "simplifiedChinese", fromCodePoints({0x7B80}),
            fromCodePoints({0x7B80, 0x4F53, 0x4E2D, 0x6587}), true, QStringLiteral("NotoSerifSC"));
        row("zh_Hant", LANGUAGES::zh_Hant, "traditionalChinese", "zh_Hant", "traditionalChinese",
            "traditionalChinese", fromCodePoints({0x7E41}),
            fromCodePoints({0x7E41, 0x9AD4, 0x4E2D, 0x6587}), true, QStringLiteral("NotoSerifTC"));
    }

    // Builds each language from its enum value alone and compares every accessor with the row.
    void defined()
    {
        QFETCH(LANGUAGES, value);
        const Language language = Language::defined(value);
        QTEST(language.langKey(), "langKey");
        QTEST(language.iso(), "iso");
        QTEST(language.langName(), "langName");
        QTEST(language.langNameShort(), "langNameShort");
        QTEST(language.langNameVeryShort(), "langNameVeryShort");
        QTEST(language.langNameNative(), "langNameNative");
        QTEST(language.isLocalized(), "isLocalized");
        QTEST(language.fontFamily(), "fontFamily");
        // The value's name is the iso code, which is how settings find the language again.
        QCOMPARE(enumName(value), language.iso());
        // enumTextForm puts the type name in front, so LANGUAGES::cop gives LANGUAGES.cop.
        // fromJson_data expects that text form to fall back to en, so only the bare name reads
        // back.
        QCOMPARE(enumTextForm(value), QStringLiteral("LANGUAGES.") + language.iso());
    }

    // The expected iso is the input's code only for: an exact iso code as text or JSON string; a
    // map, hash or JSON object whose iso entry is such a code as text; or a wrapped Language.
    // Every other input yields en. Matching is case-sensitive, so COP falls back.
    void fromJson_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("iso");

        QVariantMap copticMap{{QStringLiteral("iso"), QStringLiteral("cop")}};
        // A number under iso is not read as a code, so this map falls back to en just like one
        // with no iso entry.
        QVariantMap numberIso{{QStringLiteral("iso"), 2}};
        QTest::newRow("iso text en") << QVariant(QStringLiteral("en")) << "en";
        QTest::newRow("key text english falls back") << QVariant(QStringLiteral("english")) << "en";
        QTest::newRow("iso text ar_t") << QVariant(QStringLiteral("ar_t")) << "ar_t";
        QTest::newRow("iso text zh_Hant") << QVariant(QStringLiteral("zh_Hant")) << "zh_Hant";
        QTest::newRow("text form is not a name") << QVariant(QStringLiteral("LANGUAGES.cop")) << "en";
        QTest::newRow("iso differs in case") << QVariant(QStringLiteral("COP")) << "en";
        QTest::newRow("map with iso cop") << QVariant(copticMap) << "cop";
        QTest::newRow("map with numeric iso") << QVariant(numberIso) << "en";
        QTest::newRow("map without iso") << QVariant(QVariantMap{{QStringLiteral("langKey"), QStringLiteral("coptic")}}) << "en";
        QTest::newRow("hash with iso th")
            << QVariant(QVariantHash{{QStringLiteral("iso"), QStringLiteral("th")}}) << "th";
        QTest::newRow("number") << QVariant(2) << "en";
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("cop")}) << "en";
        QTest::newRow("nothing") << QVariant() << "en";
        // A Language already held in a QVariant comes back unchanged.
        QTest::newRow("language in a variant")
            << QVariant::fromValue(Language::defined(LANGUAGES::ur)) << "ur";
        QTest::newRow("json string") << QVariant(QJsonValue(QStringLiteral("nl"))) << "nl";
        QTest::newRow("json object")
            << QVariant(QJsonObject{{QStringLiteral("iso"), QStringLiteral("it")}}) << "it";
        QTest::newRow("json object numeric iso")
            << QVariant(QJsonObject{{QStringLiteral("iso"), 5}}) << "en";
    }

    void fromJson()
    {
        QFETCH(QVariant, value);
        QTEST(Language::fromJson(value).iso(), "iso");
    }

    // Calls the C string, QString, QJsonValue and Language overloads directly and expects the same
    // rules as the QVariant rows. A number, an array and an undefined JSON value fall back to en,
    // and so does a null C string.
    void fromJsonOverloadsAgree()
    {
        QCOMPARE(Language::fromJson("cop").iso(), QStringLiteral("cop"));
        QCOMPARE(Language::fromJson(QStringLiteral("de")).iso(), QStringLiteral("de"));
        QCOMPARE(Language::fromJson(QJsonValue(3)).iso(), QStringLiteral("en"));
        QCOMPARE(Language::fromJson(QJsonValue(QJsonArray{QStringLiteral("fr")})).iso(),
                 QStringLiteral("en"));
        QCOMPARE(Language::fromJson(QJsonValue()).iso(), QStringLiteral("en"));
        QCOMPARE(Language::fromJson(Language::defined(LANGUAGES::pt)).iso(), QStringLiteral("pt"));
        QCOMPARE(Language::fromJson(static_cast<const char *>(nullptr)).iso(), QStringLiteral("en"));
    }

    // For every enum value, toJson must produce an object that both fromJson(QJsonObject) and
    // fromJson(QVariantMap) read back to an equal language.
    void toJsonReadsBack()
    {
        for (const LANGUAGES value : enumValues<LANGUAGES>()) {
            const Language language = Language::defined(value);
            const QJsonObject json = language.toJson();
            // Six is the exact member count; adding a field to toJson means changing this number.
            QCOMPARE(json.size(), 6);
            QCOMPARE(json.value(QStringLiteral("langKey")).toString(), language.langKey());
            QCOMPARE(json.value(QStringLiteral("langNameVeryShort")).toString(),
                     language.langNameVeryShort());
            QCOMPARE(json.value(QStringLiteral("fontFamily")).toString(), language.fontFamily());
            // The native name and the localized flag are left out of the JSON; the language is
            // still rebuilt in full because fromJson looks it up by its iso entry.
            QVERIFY(!json.contains(QStringLiteral("langNameNative")));
            QVERIFY(!json.contains(QStringLiteral("isLocalized")));
            QCOMPARE(Language::fromJson(json), language);
            QCOMPARE(Language::fromJson(QVariant(json.toVariantMap())), language);
        }
    }

    // Two separately built values with the same code must be equal and hash alike through both
    // qHash and hashCode. That is why a QSet built from cop, cop and ar holds 2 entries.
    void identityIsTheIsoCode()
    {
        const Language first = Language::defined(LANGUAGES::cop);
        const Language second = Language::defined(LANGUAGES::cop);
        QCOMPARE(first, second);
        QCOMPARE(qHash(first), qHash(second));
        QCOMPARE(first.hashCode(), second.hashCode());
        // A transliterated variant has its own code, so it is unequal to its base.
        QVERIFY(first != Language::defined(LANGUAGES::cop_t));

        QSet<Language> set{first, second, Language::defined(LANGUAGES::ar)};
        QCOMPARE(set.size(), 2);

        // Compared through QVariant, a language is still never equal to its iso text.
        QVERIFY(QVariant::fromValue(first) != QVariant(QStringLiteral("cop")));
        QVERIFY(QVariant::fromValue(first) == QVariant::fromValue(second));

        // A default-constructed Language equals en, the same value every fallback in fromJson
        // produces.
        QCOMPARE(Language(), Language::defined(LANGUAGES::en));
    }

    // Only ar and ur are expected right to left; ar_t, which shares ar's native name, is expected
    // left to right.
    void textDirection()
    {
        for (const LANGUAGES value : enumValues<LANGUAGES>()) {
            const Language language = Language::defined(value);
            const bool rightToLeft = value == LANGUAGES::ar || value == LANGUAGES::ur;
            QCOMPARE(language.textDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        }
    }

    // toLocale takes langKey text, not iso codes. arabic gives ar_eg, the other base keys give
    // their own codes, and the transliterated keys, the empty key and the capitalised Arabic give
    // en.
    void toLocale_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("locale");
        const char *pairs[][2] = {
            {"arabic", "ar_eg"},      {"coptic", "cop"},          {"dutch", "nl"},
            {"french", "fr"},         {"german", "de"},           {"indonesian", "id"},
            {"italian", "it"},        {"portuguese", "pt"},       {"spanish", "es"},
            {"thai", "th"},           {"turkish", "tr"},          {"urdu", "ur"},
            {"simplifiedChinese", "zh_Hans"}, {"traditionalChinese", "zh_Hant"},
            {"english", "en"},        {"arabic-t", "en"},         {"coptic-t", "en"},
            {"arabicT-transliterated", "en"}, {"", "en"},         {"Arabic", "en"},
        };
        // *pair[0] is false only for the empty key; that row is named empty so it does not get a
        // blank row name.
        for (const auto &pair : pairs)
            QTest::newRow(*pair[0] ? pair[0] : "empty") << QString::fromLatin1(pair[0])
                                                         << QString::fromLatin1(pair[1]);
    }

    void toLocale()
    {
        QFETCH(QString, key);
        QTEST(Language::toLocale(key), "locale");
    }

    // getAvailableLanguages returns every language not in the selection, in a fixed order that is
    // not sorted by code: id first, Coptic before Urdu and Arabic, Chinese last. Removing en, cop
    // and ar leaves the rest, including cop_t and ar_t, in place.
    void availableLanguages_data()
    {
        QTest::addColumn<QList<Language>>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none selected")
            << QList<Language>{}
            << QStringList{"id",  "de",    "en", "es", "fr", "it", "nl",      "pt",     "tr",
                           "cop", "cop_t", "ur", "ar", "ar_t", "th", "zh_Hans", "zh_Hant"};
        QTest::newRow("english coptic arabic selected")
            << QList<Language>{Language::defined(LANGUAGES::en), Language::defined(LANGUAGES::cop),
                               Language::defined(LANGUAGES::ar)}
            << QStringList{"id", "de", "es", "fr", "it", "nl", "pt", "tr", "cop_t", "ur", "ar_t",
                           "th", "zh_Hans", "zh_Hant"};
        // The same language given twice removes th once and changes nothing else.
        QTest::newRow("selection given twice")
            << QList<Language>{Language::defined(LANGUAGES::th), Language::defined(LANGUAGES::th)}
            << QStringList{"id",  "de",    "en", "es", "fr", "it", "nl",      "pt",     "tr",
                           "cop", "cop_t", "ur", "ar", "ar_t", "zh_Hans", "zh_Hant"};
    }

    void availableLanguages()
    {
        QFETCH(QList<Language>, selected);
        QTEST(isoCodes(Language::getAvailableLanguages(selected)), "expected");
    }

    // The expected list is the available order with cop, cop_t and ar_t removed, which are exactly
    // the rows of defined_data with isLocalized false.
    void localizedLanguages()
    {
        QCOMPARE(isoCodes(Language::getLocalizedLanguages()),
                 (QStringList{"id", "de", "en", "es", "fr", "it", "nl", "pt", "tr", "ur", "ar", "th",
                              "zh_Hans", "zh_Hant"}));
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
