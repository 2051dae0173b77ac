// Sections and books as the reader shows them: section equality within a book's
// runs, and names in the main language with English as the fallback.

#include "controllers/preference_controller.h"
#include "models/language.h"
#include "models/ui_book.h"
#include "models/ui_section.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Registers the enum with the meta-type system, so it can be a QTest data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(LANGUAGES)

namespace {

// Every name column of a section holds the name of its own language.
SectionData::Fields everySectionName()
{
    // Every column, coptic included, holds a distinct name. If a language read Coptic or the wrong
    // column, the result would show it.
    return {
        .id = 4,
        .english = QStringLiteral("english name"),
        .arabic = QStringLiteral("arabic name"),
        .coptic = QStringLiteral("coptic name"),
        .german = QStringLiteral("german name"),
        .french = QStringLiteral("french name"),
        .dutch = QStringLiteral("dutch name"),
        .spanish = QStringLiteral("spanish name"),
        .italian = QStringLiteral("italian name"),
        .turkish = QStringLiteral("turkish name"),
        .simplifiedChinese = QStringLiteral("simplifiedChinese name"),
        .traditionalChinese = QStringLiteral("traditionalChinese name"),
        .portuguese = QStringLiteral("portuguese name"),
        .urdu = QStringLiteral("urdu name"),
        .indonesian = QStringLiteral("indonesian name"),
        .thai = QStringLiteral("thai name"),
        .isCollapsed = 0,
    };
}

// Every field is set, so the fromBook comparison covers them all. There is no Coptic name column,
// which is why books and sections agree on the cop rows.
BookData::Fields everyBookField()
{
    return {
        .id = 12, .table = QStringLiteral("psalmody"), .lines = 120,
        .english = QStringLiteral("english name"), .arabic = QStringLiteral("arabic name"),
        .german = QStringLiteral("german name"), .french = QStringLiteral("french name"),
        .dutch = QStringLiteral("dutch name"), .spanish = QStringLiteral("spanish name"),
        .italian = QStringLiteral("italian name"), .turkish = QStringLiteral("turkish name"),
        .simplifiedChinese = QStringLiteral("simplifiedChinese name"),
        .traditionalChinese = QStringLiteral("traditionalChinese name"),
        .portuguese = QStringLiteral("portuguese name"), .urdu = QStringLiteral("urdu name"),
        .indonesian = QStringLiteral("indonesian name"), .thai = QStringLiteral("thai name"),
        .descriptionEnglish = QStringLiteral("d en"), .descriptionArabic = QStringLiteral("d ar"),
        .descriptionGerman = QStringLiteral("d de"), .descriptionFrench = QStringLiteral("d fr"),
        .descriptionDutch = QStringLiteral("d nl"), .descriptionSpanish = QStringLiteral("d es"),
        .descriptionItalian = QStringLiteral("d it"), .descriptionTurkish = QStringLiteral("d tr"),
        .descriptionSimplifiedChinese = QStringLiteral("d zh1"), .descriptionTraditionalChinese = QStringLiteral("d zh2"),
        .descriptionPortuguese = QStringLiteral("d pt"), .descriptionUrdu = QStringLiteral("d ur"),
        .descriptionIndonesian = QStringLiteral("d id"), .descriptionThai = QStringLiteral("d th"),
        .price = 1.5, .released = 1,
        .updatedAt = QDateTime::fromSecsSinceEpoch(1700000000),
    };
}

}

class TestUiModels : public QObject
{
    Q_OBJECT

private slots:
    // Test mode keeps QStandardPaths away from the user's real locations. VMK_DOCUMENTS_DIR points
    // at _documents, which lives as long as the test object.
    void initTestCase();
    void cleanup();

    void sectionsEqualByIdAndFirstLine();

    void namesInEachLanguage_data();
    void namesInEachLanguage();
    void missingNamesFallBackToEnglishThenEmpty_data();
    void missingNamesFallBackToEnglishThenEmpty();
    void namesFollowTheMainLanguage();

    void fromBookCopiesEveryField();

private:
    QTemporaryDir _documents;
};

void TestUiModels::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_documents.isValid());
    qputenv("VMK_DOCUMENTS_DIR", _documents.path().toUtf8());
}

// The container is cleared before the deferred deletions are flushed, and the stores are reset. A
// PreferenceController with Arabic as main language, put in by one test, therefore cannot affect
// the next.
void TestUiModels::cleanup()
{
    DependencyContainer::instance().clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KeyValueStore::resetAll();
}

void TestUiModels::sectionsEqualByIdAndFirstLine()
{
    UISection a({.id = 4, .english = QStringLiteral("Vespers")});
    UISection b({.id = 4, .english = QStringLiteral("Another name")});
    // Equality looks at the id and the first line id only. Two sections with the same id and no
    // first line id are equal whatever their names.
    QVERIFY(a == b); // names do not decide, the run does
    a.setFirstLineId(10);
    QVERIFY(!(a == b));
    // The hash does not depend on the first line id. Sections that differ only by run hash alike
    // and are told apart by operator==.
    QCOMPARE(qHash(a), qHash(b));
    b.setFirstLineId(10);
    QVERIFY(a == b);
    QVERIFY(!(a == UISection({.id = 5})));

    // Two runs of one section stay two entries of a set.
    UISection secondRun = a;
    secondRun.setFirstLineId(40);
    const QSet<UISection> runs{a, b, secondRun};
    QCOMPARE(runs.size(), 2);
    QCOMPARE(a.firstLineId(), std::optional<qint64>(10));
    // A section built from SectionData has no first line id.
    QVERIFY(!UISection(SectionData(everySectionName())).firstLineId().has_value());
}

void TestUiModels::namesInEachLanguage_data()
{
    QTest::addColumn<LANGUAGES>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ar") << LANGUAGES::ar << "arabic name";
    QTest::newRow("de") << LANGUAGES::de << "german name";
    QTest::newRow("en") << LANGUAGES::en << "english name";
    QTest::newRow("es") << LANGUAGES::es << "spanish name";
    QTest::newRow("fr") << LANGUAGES::fr << "french name";
    QTest::newRow("id") << LANGUAGES::id << "indonesian name";
    QTest::newRow("it") << LANGUAGES::it << "italian name";
    QTest::newRow("nl") << LANGUAGES::nl << "dutch name";
    QTest::newRow("pt") << LANGUAGES::pt << "portuguese name";
    QTest::newRow("th") << LANGUAGES::th << "thai name";
    QTest::newRow("tr") << LANGUAGES::tr << "turkish name";
    QTest::newRow("ur") << LANGUAGES::ur << "urdu name";
    QTest::newRow("zh_Hans") << LANGUAGES::zh_Hans << "simplifiedChinese name";
    QTest::newRow("zh_Hant") << LANGUAGES::zh_Hant << "traditionalChinese name";
    // A section's Coptic text is never its name; the transliterations read English too.
    QTest::newRow("cop") << LANGUAGES::cop << "english name";
    QTest::newRow("cop_t") << LANGUAGES::cop_t << "english name";
    QTest::newRow("ar_t") << LANGUAGES::ar_t << "english name";
}

void TestUiModels::namesInEachLanguage()
{
    QFETCH(LANGUAGES, language);
    QFETCH(QString, expected);
    const Language lang = Language::defined(language);
    // The same row is checked against sections and books, so their fallback rules must match.
    QCOMPARE(UISection(everySectionName()).getSectionName(lang), expected);
    // Books have no Coptic title column either, so the rows agree.
    QCOMPARE(UIBook(everyBookField())._getBookForLanguage(lang), expected);
}

void TestUiModels::missingNamesFallBackToEnglishThenEmpty_data()
{
    QTest::addColumn<LANGUAGES>("language");
    QTest::addColumn<QVariant>("english");
    QTest::addColumn<QVariant>("arabic");
    QTest::addColumn<QString>("expected");
    // English is used only when the requested column is absent. An empty but present column gives
    // the empty string, as the third row shows.
    QTest::newRow("no arabic: english") << LANGUAGES::ar << QVariant("english name") << QVariant() << "english name";
    QTest::newRow("no arabic, no english: empty") << LANGUAGES::ar << QVariant() << QVariant() << "";
    QTest::newRow("empty arabic stays empty") << LANGUAGES::ar << QVariant("english name") << QVariant(QString()) << "";
    // Falling back from cop goes to English only. A present Arabic name is never used, so with no
    // English the result is empty.
    QTest::newRow("coptic, no english: empty") << LANGUAGES::cop << QVariant() << QVariant("arabic name") << "";
    QTest::newRow("english absent in english") << LANGUAGES::en << QVariant() << QVariant("arabic name") << "";
}

void TestUiModels::missingNamesFallBackToEnglishThenEmpty()
{
    QFETCH(LANGUAGES, language);
    QFETCH(QVariant, english);
    QFETCH(QVariant, arabic);
    QFETCH(QString, expected);
    // An invalid QVariant maps to nullopt; a valid one maps to its string, even an empty one. This
    // is how absent and empty are told apart.
    const auto text = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
    const Language lang = Language::defined(language);
    // The coptic column is filled so that the cop row proves it is not read.
    const UISection section({.id = 1, .english = text(english), .arabic = text(arabic), .coptic = QStringLiteral("ⲡⲓ")});
    const UIBook book({.id = 1, .english = text(english), .arabic = text(arabic)});
    QCOMPARE(section.getSectionName(lang), expected);
    QCOMPARE(book._getBookForLanguage(lang), expected);
}

void TestUiModels::namesFollowTheMainLanguage()
{
    const UISection section(everySectionName());
    const UIBook book(everyBookField());
    // Before the preferences exist (tools, start-up), names are English.
    QCOMPARE(section.getSectionName(), QStringLiteral("english name"));
    QCOMPARE(book.getBookName(), QStringLiteral("english name"));

    // The container takes ownership through the unique_ptr and returns a raw pointer; cleanup's
    // clear releases it.
    auto *preferences = DependencyContainer::instance().put(std::make_unique<PreferenceController>());
    preferences->setMainLang(Language::defined(LANGUAGES::ar));
    // The same objects, built before the preference existed, now answer in Arabic. The main
    // language is read when the name is asked for, not when the object is built.
    QCOMPARE(section.getSectionName(), QStringLiteral("arabic name"));
    QCOMPARE(book.getBookName(), QStringLiteral("arabic name"));
    // An explicit language wins over the main one.
    QCOMPARE(section.getSectionName(Language::defined(LANGUAGES::de)), QStringLiteral("german name"));
}

void TestUiModels::fromBookCopiesEveryField()
{
    const BookData row(everyBookField());
    const UIBook book = UIBook::fromBook(row);
    // fromBook copies every field unchanged.
    QVERIFY(book.fields() == row.fields());
    // A default BookData converts to default-constructed fields.
    QVERIFY(UIBook::fromBook(BookData()).fields() == BookData::Fields{});
}

QTEST_GUILESS_MAIN(TestUiModels)
#include "tst_ui_models.moc"
