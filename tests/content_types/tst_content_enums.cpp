/*
 * Pins the stored enum indexes at compile time, then checks at run time that each enum's name,
 * text form and index lead back to the same value. It also checks that BibleReference and
 * ReadingReference read JSON maps into fields, and which inputs throw FormatError or RangeError.
 * Finally it checks the text that each error kind reports. Every JSON fixture goes through parse
 * before reaching a fromJson call, so a broken fixture stops the run instead of reading as an
 * empty map.
 */
#include "enums/contrast_mode.h"
#include "enums/errors.h"
#include "enums/lectionary.h"
#include "enums/role.h"
#include "enums/sync_status.h"
#include "models/bible_reference.h"
#include "models/reading_reference.h"

#include "common/coro_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Stored indexes: these must never move.
static_assert(enumCount<Role>() == 15 && enumIndex(Role::divider) == 14);
// Each assert pins a count and, for three enums, the index of one value; with those numbers that
// value is the last one. Adding, removing or reordering values changes these numbers and stops the
// build.
static_assert(enumCount<Lectionary>() == 6 && enumIndex(Lectionary::feast) == 5);
static_assert(enumCount<ContrastMode>() == 3);
static_assert(enumCount<SyncStatus>() == 8 && enumIndex(SyncStatus::done) == 7);

namespace {

// Ends the whole test process through qFatal when the text is not valid JSON or its top level is
// not an object (for example "[1]"). A typo in a fixture therefore can never pass as an empty map.
QJsonObject parse(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad fixture %s", json);
    return document.object();
}

} // namespace

class TestContentEnums : public QObject
{
    Q_OBJECT

private slots:
    // Each row's tag is the expected text form, and the row stores what the enum functions
    // actually return. The roundTrip column turns three reverse lookups into one comparable word.
    void textForms_data()
    {
        QTest::addColumn<QString>("textForm");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("roundTrip");

        // A generic lambda, so E is deduced from each enum value passed in. Each lookup returns an
        // optional, and comparing an optional to value is true only when it holds exactly that
        // value. So "same" needs all three of the name, text form and index lookups to succeed.
        const auto add = [](const char *row, auto value) {
            using E = decltype(value);
            const auto byName = enumFromName<E>(enumName(value));
            const auto byTextForm = enumFromTextForm<E>(enumTextForm(value));
            const auto byIndex = enumFromIndex<E>(enumIndex(value));
            const bool same = byName == value && byTextForm == value && byIndex == value;
            QTest::newRow(row) << enumTextForm(value) << enumName(value) << enumIndex(value)
                               << (same ? QStringLiteral("same") : QStringLiteral("different"));
        };
        add("Role.undefined", Role::undefined);
        add("Role.congregationSouth", Role::congregationSouth);
        add("Role.priest", Role::priest);
        add("Role.priestInaudible", Role::priestInaudible);
        add("Role.divider", Role::divider);
        add("Lectionary.lent", Lectionary::lent);
        add("Lectionary.pentecost", Lectionary::pentecost);
        add("ContrastMode.custom", ContrastMode::custom);
        add("SyncStatus.downloadingReadings", SyncStatus::downloadingReadings);
        add("SyncStatus.done", SyncStatus::done);
    }

    // For the row "Role.priest", the text form must equal the tag, and it must end with "." plus
    // the name, here ".priest".
    void textForms()
    {
        QFETCH(QString, textForm);
        QFETCH(QString, name);
        QCOMPARE(textForm, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(textForm.endsWith(QLatin1Char('.') + name));
        QTEST(QStringLiteral("same"), "roundTrip");
    }

    // Index 3 must stay Role::priest and index 4 Lectionary::pentecost. Index 15 equals Role's
    // count, so it and -1 fall outside and give nullopt. Names are case-sensitive ("Custom"
    // fails). A text form needs its own type prefix, the dot and a non-empty name.
    void storedIndexes()
    {
        QCOMPARE(enumTextForm(*enumFromIndex<Role>(3)), QStringLiteral("Role.priest"));
        QCOMPARE(enumName(*enumFromIndex<Role>(3)), QStringLiteral("priest"));
        QCOMPARE(enumFromIndex<Lectionary>(4), std::optional(Lectionary::pentecost));
        QCOMPARE(enumFromName<ContrastMode>(u"custom"), std::optional(ContrastMode::custom));
        QCOMPARE(enumFromIndex<Role>(15), std::nullopt);
        QCOMPARE(enumFromIndex<Role>(-1), std::nullopt);
        QCOMPARE(enumFromName<ContrastMode>(u"Custom"), std::nullopt);
        QCOMPARE(enumFromTextForm<Role>(u"Lectionary.priest"), std::nullopt);
        QCOMPARE(enumFromTextForm<Role>(u"Rolepriest"), std::nullopt);
        QCOMPARE(enumFromTextForm<Role>(u"Role."), std::nullopt);
        // The last listed SyncStatus is done, which matches its pinned index 7 of 8.
        QCOMPARE(enumValues<SyncStatus>().back(), SyncStatus::done);
    }

    // The fields column lists bibleBookId, startChapter, endChapter, startVerse and endVerse in
    // that order. Keys that are absent or null read as 0. Only JSON strings holding a plain
    // decimal integer are accepted; other rows expect FormatError.
    void bibleReference_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QList<int>>("fields");

        QTest::newRow("every key")
            << QByteArray(R"({"bible_book_id":"43","start_chapter":"3","end_chapter":"5",)"
                          R"("start_verse":"16","end_verse":"4"})")
            << false << QList<int>{43, 3, 5, 16, 4};
        QTest::newRow("missing end_verse is 0")
            << QByteArray(R"({"bible_book_id":"1","start_chapter":"2","end_chapter":"2","start_verse":"1"})")
            << false << QList<int>{1, 2, 2, 1, 0};
        QTest::newRow("null is 0")
            << QByteArray(R"({"bible_book_id":null,"start_chapter":"7"})") << false
            << QList<int>{0, 7, 0, 0, 0};
        QTest::newRow("empty map") << QByteArray("{}") << false << QList<int>{0, 0, 0, 0, 0};
        // Surrounding blanks and a leading sign are accepted: " 12 " gives 12, "+3" gives 3 and
        // "-1" gives -1.
        QTest::newRow("signs and blanks")
            << QByteArray(R"({"start_chapter":" 12 ","end_chapter":"+3","start_verse":"-1"})") << false
            << QList<int>{0, 12, 3, -1, 0};
        // A JSON number such as 3 is rejected even though "3" as text is valid.
        QTest::newRow("number instead of text")
            << QByteArray(R"({"bible_book_id":"1","start_chapter":3})") << true << QList<int>{};
        QTest::newRow("letter in the digits")
            << QByteArray(R"({"start_chapter":"3a"})") << true << QList<int>{};
        QTest::newRow("empty text") << QByteArray(R"({"end_verse":""})") << true << QList<int>{};
        QTest::newRow("fraction") << QByteArray(R"({"end_verse":"1.5"})") << true << QList<int>{};
        QTest::newRow("hexadecimal") << QByteArray(R"({"end_verse":"0x10"})") << true << QList<int>{};
        QTest::newRow("arabic-indic digits")
            << QByteArray(R"({"end_verse":"\u0663"})") << true << QList<int>{};
        // A value beyond the int range throws instead of being cut down to fit.
        QTest::newRow("too large")
            << QByteArray(R"({"end_verse":"99999999999999999999"})") << true << QList<int>{};
        QTest::newRow("boolean") << QByteArray(R"({"end_verse":true})") << true << QList<int>{};
    }

    void bibleReference()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const QJsonObject map = parse(json.constData());
        // Failing rows stop here; there is no reference whose fields could be compared.
        if (fails) {
            VMK_EXPECT_THROW(BibleReference::fromJson(map), FormatError);
            return;
        }
        const BibleReference reference = BibleReference::fromJson(map);
        QTEST((QList<int>{reference.bibleBookId, reference.startChapter, reference.endChapter,
                          reference.startVerse, reference.endVerse}),
              "fields");
    }

    // kataType 2 reads as Lectionary::sunday, and every other key is copied into its optional.
    // Without an import_bible key, bibleReference stays empty.
    void readingReferenceFields()
    {
        const ReadingReference kata = ReadingReference::fromJson(parse(
            R"({"type":"kata","kataType":2,"date":"today","readingType":3,"readingTime":1})"));
        QCOMPARE(kata.type, std::optional(QStringLiteral("kata")));
        QCOMPARE(kata.lectionary, std::optional(Lectionary::sunday));
        QCOMPARE(kata.date, std::optional(QStringLiteral("today")));
        QCOMPARE(kata.readingType, std::optional(3));
        QCOMPARE(kata.readingTime, std::optional(1));
        QVERIFY(!kata.bibleReference);

        // A null kataType gives an engaged Lectionary::undefined. An absent kataType, as in bare
        // below, leaves lectionary empty.
        QCOMPARE(ReadingReference::fromJson(parse(R"({"kataType":null})")).lectionary,
                 std::optional(Lectionary::undefined));

        const ReadingReference bare = ReadingReference::fromJson(parse(R"({"type":"import_bible"})"));
        QVERIFY(!bare.lectionary && !bare.date && !bare.readingType && !bare.readingTime);
        QVERIFY(!bare.bibleReference);

        // The nested import_bible object is read with the BibleReference rules, so its missing
        // end_verse becomes 0. Without kataType, lectionary stays empty.
        const ReadingReference range = ReadingReference::fromJson(
            parse(R"({"type":"kata","import_bible":{"bible_book_id":"43","start_chapter":"3",)"
                  R"("end_chapter":"3","start_verse":"16"}})"));
        QVERIFY(!range.lectionary);
        QCOMPARE(range.bibleReference, std::optional(BibleReference{43, 3, 3, 16, 0}));
    }

    // Only a whole number outside 0..5 for kataType is a RangeError; each wrong JSON type,
    // including 1.5, is a FormatError.
    void readingReferenceFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("outOfRange");

        QTest::newRow("kataType 6") << QByteArray(R"({"kataType":6})") << true;
        QTest::newRow("kataType -1") << QByteArray(R"({"kataType":-1})") << true;
        QTest::newRow("kataType 1.5") << QByteArray(R"({"kataType":1.5})") << false;
        QTest::newRow("kataType text") << QByteArray(R"({"kataType":"2"})") << false;
        QTest::newRow("type number") << QByteArray(R"({"type":4})") << false;
        QTest::newRow("date number") << QByteArray(R"({"date":12})") << false;
        QTest::newRow("readingType text") << QByteArray(R"({"readingType":"3"})") << false;
        QTest::newRow("readingTime fraction") << QByteArray(R"({"readingTime":0.5})") << false;
        QTest::newRow("import_bible list") << QByteArray(R"({"import_bible":["1"]})") << false;
        // A null import_bible fails, unlike a null kataType, which reads as undefined.
        QTest::newRow("import_bible null") << QByteArray(R"({"import_bible":null})") << false;
        QTest::newRow("import_bible number verse")
            << QByteArray(R"({"import_bible":{"start_chapter":3}})") << false;
    }

    void readingReferenceFails()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, outOfRange);
        const QJsonObject map = parse(json.constData());
        if (outOfRange)
            VMK_EXPECT_THROW(ReadingReference::fromJson(map), RangeError);
        else
            VMK_EXPECT_THROW(ReadingReference::fromJson(map), FormatError);
    }

    // The RangeError message names the key in parentheses, the allowed range and the rejected
    // value. what() adds a "Range error: " prefix to it.
    void errorTexts()
    {
        try {
            ReadingReference::fromJson(parse(R"({"kataType":6})"));
            QFAIL("no error");
        } catch (const RangeError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("(kataType): Invalid value: Not in inclusive range 0..5: 6"));
            QVERIFY(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Range error: ")));
        }
        QCOMPARE(StateError::tooManyElements().message(), QStringLiteral("Too many elements"));
        QCOMPARE(QString::fromUtf8(StateError::noElement().what()), QStringLiteral("Bad state: No element"));
        QCOMPARE(QString::fromUtf8(ArgumentError(QStringLiteral("must be positive"), QStringLiteral("size")).what()),
                 QStringLiteral("Invalid argument (size): must be positive"));
        // Every kind can be caught as one at a boundary.
        const std::runtime_error &base = UnsupportedError(QStringLiteral("no accounts"));
        // Binding the temporary to a const reference keeps it alive for this scope. what() through
        // the std::runtime_error base still carries the kind's prefix.
        QCOMPARE(QString::fromUtf8(base.what()), QStringLiteral("Unsupported operation: no accounts"));
    }
};

// No widgets are created here, so a test binary without a GUI application is enough.
QTEST_GUILESS_MAIN(TestContentEnums)
#include "tst_content_enums.moc"
