// A line's text and verse prefix in each language column, its JSON form, and the
// reader controller that every line shares for one visit of the reader.

#include "controllers/book_reader_controller.h"
#include "models/book_line.h"
#include "tools/coptic_numeral.h"
#include "tools/transliterator/arabic_transliteration_rules.h"
#include "tools/transliterator/coptic_transliteration_rules.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Coptic-script text for the coptic column; the transliteration test requires every letter of its
// transliteration to lie outside the Unicode Coptic block, so this must stay in Coptic letters.
const QString kCoptic = QStringLiteral("ⲡⲓⲛⲟⲩϯ ⲡⲉⲛⲛⲏⲃ");
// Arabic text for the arabic column; transliterating it must give a different, non-empty string.
const QString kArabic = QStringLiteral("الرب معكم");

// Every column holds a text of its own, so a key that reads the wrong column shows.
Response everyColumn()
{
    // Each column holds a distinct string, so a key that reads the wrong column fails the
    // comparison. The responseId 9 is checked again as response_id in jsonFormHasEveryKey.
    return Response({
        .responseId = 9,
        .english = QStringLiteral("en text"),
        .arabic = kArabic,
        .coptic = kCoptic,
        .german = QStringLiteral("de text"),
        .french = QStringLiteral("fr text"),
        .dutch = QStringLiteral("nl text"),
        .spanish = QStringLiteral("es text"),
        .italian = QStringLiteral("it text"),
        .turkish = QStringLiteral("tr text"),
        .simplifiedChinese = QStringLiteral("简 text"),
        .traditionalChinese = QStringLiteral("繁 text"),
        .portuguese = QStringLiteral("pt text"),
        .urdu = QStringLiteral("ur text"),
        .indonesian = QStringLiteral("id text"),
        .thai = QStringLiteral("th text"),
    });
}

// Folds an optional text into one comparable value: nullopt becomes an invalid QVariant, so a
// single QCOMPARE tells "no text" apart from any string, the empty one included. The verse rows
// use an invalid QVariant to mean "no prefix".
QVariant orInvalid(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Destroys objects whose deletion was deferred. The QPointer checks after clearing the container
// depend on this; without it the controller would still look alive.
void dropDeletedObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}

// Qt Test runs cleanup after every test function, so each test starts with an empty dependency
// container and gets a controller with default state.
class TestBookLine : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // Data-driven: one row per language key, each expecting the text of its own column.
    void textByLanguageKey_data();
    void textByLanguageKey();
    // An unknown key gives the string "language not supported", not nullopt. It does so even for a
    // line with no response, so the key is checked before the response. Matching is exact:
    // "English" and "german-t" are unknown.
    void unknownKeyIsNotSupportedWithOrWithoutText();
    void absentAndEmptyTextsGiveNoText_data();
    void absentAndEmptyTextsGiveNoText();
    void transliteratedKeysRewriteTheirBaseText();
    void transliteratedKeyWithoutItsLanguageGivesNoText();

    void verseString_data();
    void verseString();

    void jsonFormHasEveryKey();

    void linesShareTheRegisteredController();
    void controllerStartsWithArabicThenCopticTransliteration();
    void controllerGoesWithItsRoute();
    void controllerNotifiesEachChange();
};

// The container is cleared first and deferred deletions are flushed second. The next test's first
// line then builds a new controller instead of reusing the old one.
void TestBookLine::cleanup()
{
    DependencyContainer::instance().clear();
    dropDeletedObjects();
}

void TestBookLine::textByLanguageKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Expected values come from the same fixture as the line, so they track everyColumn if it
    // changes.
    const Response r = everyColumn();
    QTest::newRow("english") << "english" << *r.english();
    QTest::newRow("arabic") << "arabic" << *r.arabic();
    QTest::newRow("coptic") << "coptic" << *r.coptic();
    QTest::newRow("german") << "german" << *r.german();
    QTest::newRow("french") << "french" << *r.french();
    QTest::newRow("dutch") << "dutch" << *r.dutch();
    QTest::newRow("spanish") << "spanish" << *r.spanish();
    QTest::newRow("italian") << "italian" << *r.italian();
    QTest::newRow("turkish") << "turkish" << *r.turkish();
    QTest::newRow("portuguese") << "portuguese" << *r.portuguese();
    QTest::newRow("urdu") << "urdu" << *r.urdu();
    QTest::newRow("indonesian") << "indonesian" << *r.indonesian();
    QTest::newRow("thai") << "thai" << *r.thai();
    QTest::newRow("simplifiedChinese") << "simplifiedChinese" << *r.simplifiedChinese();
    QTest::newRow("traditionalChinese") << "traditionalChinese" << *r.traditionalChinese();
}

void TestBookLine::textByLanguageKey()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const BookLine line(everyColumn(), Role::priest);
    QCOMPARE(orInvalid(line.getLocalizedResponse(key)), QVariant(expected));
}

void TestBookLine::unknownKeyIsNotSupportedWithOrWithoutText()
{
    // This is a value, not an absence. It is what separates an unsupported key from a known key
    // whose text is missing.
    const QString notSupported = QStringLiteral("language not supported");
    // The empty key and the near-misses (wrong case, a transliteration suffix on a language that
    // has none) all count as unknown.
    for (const QString &key : {QStringLiteral("klingon"), QStringLiteral("English"), QStringLiteral("german-t"),
                               QStringLiteral("arabicT-transliterated"), QString()}) {
        QCOMPARE(orInvalid(BookLine(everyColumn()).getLocalizedResponse(key)), QVariant(notSupported));
        QCOMPARE(orInvalid(BookLine().getLocalizedResponse(key)), QVariant(notSupported));
    }
}

void TestBookLine::absentAndEmptyTextsGiveNoText_data()
{
    // The english column is a QVariant: an invalid one means the column is absent, while a valid
    // empty string means the text is present but empty. Both must give nullopt.
    QTest::addColumn<bool>("hasResponse");
    QTest::addColumn<QVariant>("english");
    QTest::addColumn<QString>("key");
    QTest::newRow("no response") << false << QVariant() << "english";
    QTest::newRow("absent text") << true << QVariant() << "english";
    QTest::newRow("empty text") << true << QVariant(QString()) << "english";
    // An empty base text stays "no text" after transliteration; it does not become an empty
    // string.
    QTest::newRow("empty text, transliterated") << true << QVariant(QString()) << "coptic-t";
    QTest::newRow("no response, transliterated") << false << QVariant() << "arabic-t";
}

void TestBookLine::absentAndEmptyTextsGiveNoText()
{
    QFETCH(bool, hasResponse);
    QFETCH(QVariant, english);
    QFETCH(QString, key);
    std::optional<Response> response;
    if (hasResponse) {
        // Only the id is set, so every text column starts absent.
        Response::Fields fields{.responseId = 1};
        // The same value goes into english, coptic and arabic, so the transliterated rows read a
        // base column in the same state as the english row.
        if (english.isValid()) {
            fields.english = english.toString();
            fields.coptic = english.toString();
            fields.arabic = english.toString();
        }
        response = Response(fields);
    }
    const BookLine line(response);
    QVERIFY(!line.getLocalizedResponse(key).has_value());
}

void TestBookLine::transliteratedKeysRewriteTheirBaseText()
{
    const BookLine line(everyColumn());
    // The expected strings come from TransliteratedLanguage objects built with the same rules. The
    // test therefore checks that each key reaches the right base column and rules, not any
    // particular spelling.
    const QString coptic = TransliteratedLanguage(QStringLiteral("coptic-t"),
                                                  CopticTransliterationRules::unicodeToEnglishRules())
                               .transliterate(kCoptic);
    const QString arabic = TransliteratedLanguage(QStringLiteral("arabic-t"),
                                                  ArabicTransliterationRules::arabicToEnglishRules())
                               .transliterate(kArabic);
    QCOMPARE(orInvalid(line.getLocalizedResponse(QStringLiteral("coptic-t"))), QVariant(coptic));
    QCOMPARE(orInvalid(line.getLocalizedResponse(QStringLiteral("arabic-t"))), QVariant(arabic));
    // Latin letters, not the stored script: the rules really ran.
    QVERIFY(coptic != kCoptic && !coptic.isEmpty());
    QVERIFY(arabic != kArabic && !arabic.isEmpty());
    // 0x2C80 to 0x2CFF is the Unicode Coptic block. No character of the transliteration may come
    // from it.
    for (const QChar c : coptic)
        QVERIFY2(c.unicode() < 0x2C80 || c.unicode() > 0x2CFF, qPrintable(coptic));
}

void TestBookLine::transliteratedKeyWithoutItsLanguageGivesNoText()
{
    BookLine line(everyColumn());
    QVERIFY(line.bookReaderController);
    // Only the Coptic transliteration left: the Arabic one has nothing to answer with.
    QList<TransliteratedLanguage> copticOnly;
    // The controller is shared by every line of the reader, so narrowing its list changes what
    // every such line can answer.
    for (const TransliteratedLanguage &language : line.bookReaderController->transliteratedLanguages()) {
        if (language.langKey() == QLatin1String("coptic-t"))
            copticOnly << language;
    }
    line.bookReaderController->setTransliteratedLanguages(copticOnly);
    // arabic-t stays a known key even with its transliterator gone. It gives nullopt, not the "not
    // supported" string.
    QVERIFY(!line.getLocalizedResponse(QStringLiteral("arabic-t")).has_value());
    QVERIFY(line.getLocalizedResponse(QStringLiteral("coptic-t")).has_value());

    // A line that outlives its reader's controller keeps its stored texts only.
    DependencyContainer::instance().clear();
    dropDeletedObjects();
    // After the container is cleared and deferred deletions are flushed, the line's pointer to the
    // controller reads null.
    QVERIFY(!line.bookReaderController);
    // With no controller, transliterated keys give no text. Plain columns still answer from the
    // stored response.
    QVERIFY(!line.getLocalizedResponse(QStringLiteral("coptic-t")).has_value());
    QCOMPARE(orInvalid(line.getLocalizedResponse(QStringLiteral("coptic"))), QVariant(kCoptic));
}

void TestBookLine::verseString_data()
{
    QTest::addColumn<QString>("key");
    // The -1 sentinel is mapped to nullopt in verseString, because a data column cannot hold an
    // optional.
    QTest::addColumn<qint64>("chapter"); // -1: none
    QTest::addColumn<qint64>("verse");   // -1: none
    QTest::addColumn<QVariant>("expected");
    // The expected Coptic prefix is built with CopticNumeral::format. The row then checks the
    // separator, order and trailing space, not the numeral letters themselves.
    const QString coptic316 = CopticNumeral::format(3) + QLatin1Char(':') + CopticNumeral::format(16) + QLatin1Char(' ');
    QTest::newRow("english") << "english" << 3LL << 16LL << QVariant(QStringLiteral("3:16 "));
    // In logical order the Arabic prefix is verse, colon, chapter (16:3), written in Arabic-Indic
    // digits, with the same trailing space.
    QTest::newRow("arabic: verse first, Arabic-Indic digits")
        << "arabic" << 3LL << 16LL << QVariant(QStringLiteral("١٦:٣ "));
    QTest::newRow("coptic numerals") << "coptic" << 3LL << 16LL << QVariant(coptic316);
    QTest::newRow("coptic-t in Latin digits") << "coptic-t" << 3LL << 16LL << QVariant(QStringLiteral("3:16 "));
    QTest::newRow("arabic-t in Latin digits") << "arabic-t" << 3LL << 16LL << QVariant(QStringLiteral("3:16 "));
    // German groups thousands with a full stop: verse 1234 prints as 1.234.
    QTest::newRow("german grouping") << "german" << 2LL << 1234LL << QVariant(QStringLiteral("2:1.234 "));
    // Unlike text lookup, an unknown key does not answer "not supported" here; it falls back to
    // the English format.
    QTest::newRow("unknown key formats as English") << "klingon" << 3LL << 16LL << QVariant(QStringLiteral("3:16 "));
    // A verse of 0 counts as no verse: there is no prefix, even though a chapter is set.
    QTest::newRow("verse 0") << "english" << 3LL << 0LL << QVariant();
    QTest::newRow("no verse") << "english" << 3LL << -1LL << QVariant();
    QTest::newRow("no verse, coptic") << "coptic" << 3LL << -1LL << QVariant();
    // A verse with no chapter prints the verse number alone, still followed by a space.
    QTest::newRow("verse without chapter") << "english" << -1LL << 5LL << QVariant(QStringLiteral("5 "));
    QTest::newRow("verse without chapter, arabic") << "arabic" << -1LL << 5LL << QVariant(QStringLiteral("٥ "));
}

void TestBookLine::verseString()
{
    QFETCH(QString, key);
    QFETCH(qint64, chapter);
    QFETCH(qint64, verse);
    QFETCH(QVariant, expected);
    // The chapter and verse are passed only when the data row gives a non-negative number.
    const BookLine line(everyColumn(), Role::bible,
                        {.chapter = chapter < 0 ? std::nullopt : std::optional<qint64>(chapter),
                         .verse = verse < 0 ? std::nullopt : std::optional<qint64>(verse)});
    QCOMPARE(orInvalid(line.getVerseString(key)), expected);
}

void TestBookLine::jsonFormHasEveryKey()
{
    // A bare line must serialise exactly these six keys, each as null. The size check guards
    // against extra keys.
    const QStringList keys{"line_id", "role", "season", "section", "response", "updated_at"};
    const BookLine bare;
    QJsonObject json = bare.toJson();
    QCOMPARE(QStringList(json.keys()).size(), keys.size());
    for (const QString &key : keys)
        QVERIFY2(json.value(key).isNull(), qPrintable(key));

    const BookLine full(everyColumn(), Role::priest,
                        {.lineId = 2, .chapter = 3, .verse = 16, .season = Season(),
                         .section = UISection({.id = 4, .english = QStringLiteral("Vespers")})});
    json = full.toJson();
    QCOMPARE(json.value("line_id").toInteger(), 2);
    // Role::priest serialises as the integer 3.
    QCOMPARE(json.value("role").toInteger(), 3);
    QVERIFY(json.value("season").isObject());
    QCOMPARE(json.value("section").toObject().value("id").toInteger(), 4);
    QCOMPARE(json.value("section").toObject().value("english").toString(), QStringLiteral("Vespers"));
    // The response is nested as an object, carrying the fixture's id 9.
    QCOMPARE(json.value("response").toObject().value("response_id").toInteger(), 9);
    // updated_at stays null even on a full line, because no update time was given.
    QVERIFY(json.value("updated_at").isNull());
}

void TestBookLine::linesShareTheRegisteredController()
{
    auto &container = DependencyContainer::instance();
    // No controller exists until a line is constructed. The first BookLine is what makes the
    // container provide one.
    QVERIFY(!container.isRegistered<BookReaderController>());
    const BookLine first;
    QVERIFY(container.isPrepared<BookReaderController>());
    const BookLine second(everyColumn());
    QCOMPARE(first.bookReaderController.data(), container.find<BookReaderController>());
    // Every line holds the same controller instance.
    QCOMPARE(second.bookReaderController.data(), first.bookReaderController.data());
}

void TestBookLine::controllerStartsWithArabicThenCopticTransliteration()
{
    BookReaderController *controller = BookReaderController::registered();
    // The defaults a fresh controller starts with: quick settings closed, menu shown, book id 0
    // and reading progress 0.
    QCOMPARE(controller->quickSettingsOpen(), false);
    QCOMPARE(controller->menuShown(), true);
    QCOMPARE(controller->currentBookId(), 0);
    QCOMPARE(controller->readingProgress(), 0.0);
    QStringList keys;
    for (const TransliteratedLanguage &language : controller->transliteratedLanguages())
        keys << language.langKey();
    // The order matters: arabic-t comes first, then coptic-t.
    QCOMPARE(keys, (QStringList{"arabic-t", "coptic-t"}));
    // The transliterator holds the same two languages in the same order.
    QCOMPARE(controller->transliterator().languages().size(), 2);
    QCOMPARE(controller->transliterator().languages().first().langKey(), QStringLiteral("arabic-t"));
    // The property system sees the same list (the views bind to it).
    QCOMPARE(controller->property("transliteratedLanguages").value<QList<TransliteratedLanguage>>().size(), 2);
}

void TestBookLine::controllerGoesWithItsRoute()
{
    auto &container = DependencyContainer::instance();
    // The controller belongs to the route that is current when the first line is built.
    container.setCurrentRoute(QStringLiteral("route-1"));
    const BookLine line;
    QPointer<BookReaderController> firstVisit = line.bookReaderController;
    firstVisit->setMenuShown(false);
    firstVisit->setQuickSettingsOpen(true);
    firstVisit->setCurrentBookId(12);

    // Removing the route, then flushing deferred deletions, destroys the controller. The state set
    // on the first visit does not survive.
    container.routeRemoved(QStringLiteral("route-1"));
    dropDeletedObjects();
    QVERIFY(firstVisit.isNull());
    QVERIFY(!container.isRegistered<BookReaderController>());

    // A new route gets a new controller, with the defaults and both transliterated languages
    // again.
    container.setCurrentRoute(QStringLiteral("route-2"));
    const BookLine again;
    QVERIFY(again.bookReaderController);
    QCOMPARE(again.bookReaderController->menuShown(), true);
    QCOMPARE(again.bookReaderController->quickSettingsOpen(), false);
    QCOMPARE(again.bookReaderController->currentBookId(), 0);
    QCOMPARE(again.bookReaderController->transliteratedLanguages().size(), 2);
}

void TestBookLine::controllerNotifiesEachChange()
{
    BookReaderController *controller = BookReaderController::registered();
    // updated fires on every change, alongside the property's own signal.
    QSignalSpy updated(controller, &BookReaderController::updated);
    QSignalSpy progress(controller, &BookReaderController::readingProgressChanged);
    QSignalSpy menu(controller, &BookReaderController::menuShownChanged);

    // Setting a value equal to the current one emits nothing.
    controller->setMenuShown(true); // unchanged: no notification
    QCOMPARE(updated.count(), 0);
    controller->setMenuShown(false);
    controller->setReadingProgress(0.25);
    // Out-of-range progress is clamped: 7.0 is stored as 1.0, the value carried by the second
    // signal.
    controller->setReadingProgress(7.0);
    // NaN is stored as 0.0. It still counts as a change from 1.0 and emits a signal.
    controller->setReadingProgress(std::nan(""));
    QCOMPARE(menu.count(), 1);
    QCOMPARE(progress.count(), 3);
    QCOMPARE(progress.at(1).at(0).toDouble(), 1.0);
    QCOMPARE(controller->readingProgress(), 0.0);
    // 4 = one menu change plus three progress changes.
    QCOMPARE(updated.count(), 4);
}

// A QCoreApplication without a GUI is enough. The tests need only the application object for
// posted deferred deletes.
QTEST_GUILESS_MAIN(TestBookLine)
#include "tst_book_line.moc"
