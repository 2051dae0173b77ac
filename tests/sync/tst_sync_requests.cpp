// The request objects of a sync document and the builders that make them from
// what a real database file already holds. Runs east of UTC, so that watermarks
// must come back as the local times the server wrote.

#include "common/diagnostic_categories.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "database/sync_bookkeeping.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "services/sync_condition.h"
#include "services/sync_document.h"
#include "services/sync_filter_group.h"
#include "services/sync_request.h"
#include "services/sync_request_builder.h"

#include "common/coro_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Every field the catalogue request must name, in this order; the expected list for the "book"
// object whenever no other column set is asked for.
const QStringList bookColumns{
    "id", "table", "lines", "english", "arabic", "german", "french", "dutch", "spanish", "italian", "turkish",
    "simplified_chinese", "traditional_chinese", "portuguese", "urdu", "indonesian", "thai", "description_english",
    "description_arabic", "description_german", "description_french", "description_dutch", "description_spanish",
    "description_italian", "description_turkish", "description_simplified_chinese", "description_traditional_chinese",
    "description_portuguese", "description_urdu", "description_indonesian", "description_thai", "price", "released",
    "updated_at"};
// Fields of one book's line request. The "bible" request adds "chapter" and "verse" after these,
// and every other book uses exactly these seven.
const QStringList lineColumns{"line_id", "response_id", "role", "season", "section", "subsection", "updated_at"};
// Text columns shared by the section, responses and subsection field lists. Unlike the catalogue's
// columns, this list includes "coptic".
const QStringList textColumns{"english", "arabic", "coptic", "german", "french", "dutch", "spanish", "italian",
                              "turkish", "simplified_chinese", "traditional_chinese", "portuguese", "urdu",
                              "indonesian", "thai"};
// Fields expected for "internal_readings". Like the other lectionary lists, it keeps the server's
// own column spelling.
const QStringList readingColumns{"id", "KataType", "DayID", "ReadingTime", "Order1", "ReadingType", "BookID",
                                 "StartChapter", "StartVerse", "EndChapter", "EndVerse", "StartSkipWords",
                                 "EndSkipWords", "updated_at"};
const QStringList dayColumns{"_id", "MonthID", "Day", "FromMonth", "FromDay", "updated_at"};
const QStringList sundayColumns{"_id", "Month", "Week", "updated_at"};

// Reads a request's serialized bytes back as a JSON object, so that tests can compare its
// structure rather than its exact text and key order.
QJsonObject parsed(const SyncRequest &request)
{
    return QJsonDocument::fromJson(request.toJson()).object();
}

// Returns the request's "filter" array. When the request has no "filter" key, QJsonValue::toArray
// gives an empty array, so "no filter" and "[]" compare equal.
QJsonArray filterOf(const SyncRequest &request)
{
    return parsed(request).value("filter").toArray();
}

// The date a request asks for changes after, wherever it stands in the filter.
QString changedAfter(const QJsonValue &filter)
{
    // Searches depth-first, in member order, and returns the first non-empty hit. For
    // [{"logic":"AND","filter":[{IN on id},{updated_at > T}]}], the outer array leads to the
    // group, and the group's "filter" leads to its members. The IN member has no "filter" key and
    // yields empty, so the second member gives T.
    if (filter.isArray()) {
        for (const QJsonValue &member : filter.toArray()) {
            const QString found = changedAfter(member);
            if (!found.isEmpty())
                return found;
        }
        return QString();
    }
    const QJsonObject object = filter.toObject();
    // The value is read as a string only. A numeric value under "updated_at" would come back empty
    // and count as "no date".
    if (object.value("field") == QStringLiteral("updated_at"))
        return object.value("value").toString();
    return object.contains("filter") ? changedAfter(object.value("filter")) : QString();
}

// Object names of the requests in their built order, so one comparison checks both which requests
// exist and their sequence.
QStringList objects(const QList<SyncRequest> &requests)
{
    QStringList out;
    for (const SyncRequest &request : requests)
        out << request.object();
    return out;
}

} // namespace

// Each test function gets its own temporary directory and database file through init and cleanup.
// Diagnostics of the "vmk.sync" category are collected so tests can count error and warning lines.
class TestSyncRequests : public QObject
{
    Q_OBJECT

private:
    // Owns the directory holding the test database. It is destroyed after the database in cleanup.
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<AppDatabase> _db;
    // Lines received by the diagnostic sink during one test. It is cleared in init, and tests
    // count matches with QStringList::filter.
    QStringList _diagnostics;

    // A new builder over the current test database on every call.
    SyncRequestBuilder builder() const { return SyncRequestBuilder(_db.get()); }

    // Blocks through runTask until the bulk insert has finished, so rows are stored before the
    // next builder call reads them.
    void insert(const QString &table, const QList<ServerRow> &rows) { runTask(_db->customBulkInsert(table, rows)); }

    // Stores one catalogue row. A null QVariant for lines stores the row without a line count,
    // which one failure test relies on.
    void addBook(qint64 id, const QString &table, const QVariant &lines, const QString &updatedAt = "2024-09-11 08:00:00")
    {
        insert("book", {ServerRow{{"id", id}, {"table", table}, {"lines", lines}, {"updated_at", updatedAt}}});
    }

    // Lines first..last of a book, each using section 100 + n and text 1000 + n.
    void addLines(qint64 bookId, int first, int last, const QString &updatedAt = "2024-09-12 10:00:00")
    {
        QList<ServerRow> lines, sections, texts;
        for (int n = first; n <= last; ++n) {
            lines << ServerRow{{"book_id", bookId}, {"line_id", n},       {"response_id", 1000 + n},
                               {"section", 100 + n}, {"updated_at", updatedAt}};
            sections << ServerRow{{"id", 100 + n}, {"english", "S"}, {"updated_at", "2024-09-13 11:00:00"}};
            texts << ServerRow{{"response_id", 1000 + n}, {"english", "T"}, {"updated_at", "2024-09-14 12:30:05"}};
        }
        insert("book_contents", lines);
        insert("section", sections);
        insert("responses", texts);
    }

private Q_SLOTS:
    // Qt's test mode points QStandardPaths at test locations instead of the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        // Set before the database is opened, so that anything resolved from this variable lands in
        // the per-test directory.
        qputenv("VMK_DOCUMENTS_DIR", _dir->path().toUtf8());
        KeyValueStore::resetAll();
        _db = std::make_unique<AppDatabase>(DatabaseConnection::forFile(_dir->filePath("app.db")));
        _diagnostics.clear();
        // Only with this category enabled do the sync messages reach the sink below. Several tests
        // count "Error" and "cannot be read" lines.
        enableDiagnostics({"vmk.sync"});
        // The sink captures this object, so cleanup must remove it before the test object's state
        // goes.
        setDiagnosticSink([this](const QString &line) { _diagnostics << line; });
    }

    void cleanup()
    {
        // Removed first, while _diagnostics still exists, so no later message reaches a sink that
        // holds this object.
        setDiagnosticSink({});
        KeyValueStore::resetAll();
        // The database is released before its directory is deleted, so the file is closed first.
        _db.reset();
        _dir.reset();
    }

    // ---------------------------------------------------------------- JSON text

    void membersKeepTheirOrder()
    {
        // allOf gives an "AND" group. The serialized form below shows that inColumnOf writes a
        // null value plus "table" and "column" keys instead of a list.
        const SyncFilterGroup one = SyncFilterGroup::allOf(
            {SyncCondition::inColumnOf("id", "liturgy", "section"), SyncCondition::after("updated_at", "2024-09-11 08:00:00")});
        // A one-condition group written with "logic": null, not with "AND".
        const SyncFilterGroup two = SyncFilterGroup::of(SyncCondition::inColumnOf("id", "agpeya", "section"));
        // anyOf wraps whole groups in an "OR" group, which nests one level deeper than the groups
        // themselves.
        const SyncRequest request("section", {"id", "english"}, {SyncFilterGroup::anyOf({one, two})});
        // Compared byte for byte, unlike the other tests, so key order (object, field, filter;
        // field, operator, value, table, column) is part of what is checked.
        QCOMPARE(request.toJson(),
                 QByteArray(R"({"object":"section","field":["id","english"],"filter":[{"logic":"OR","filter":[)"
                            R"({"logic":"AND","filter":[{"field":"id","operator":"IN","value":null,"table":"liturgy","column":"section"},)"
                            R"({"field":"updated_at","operator":">","value":"2024-09-11 08:00:00"}]},)"
                            R"({"logic":null,"filter":[{"field":"id","operator":"IN","value":null,"table":"agpeya","column":"section"}]}]}]})"));
        // The IN list keeps the order it was given, not a sorted order.
        QCOMPARE(SyncCondition::in("id", {3, 1, 2}).toJson(), QByteArray(R"({"field":"id","operator":"IN","value":[3,1,2]})"));
        QCOMPARE(SyncCondition::greaterThan("line_id", 300).toJson(), QByteArray(R"({"field":"line_id","operator":">","value":300})"));
        // A request without groups writes no "filter" key at all, not an empty array.
        QCOMPARE(SyncRequest("book", {"id"}).toJson(), QByteArray(R"({"object":"book","field":["id"]})"));
        // Page and count come from the arguments. Version 1 and limit 4000 are not arguments here
        // and still appear, ahead of "page".
        QCOMPARE(SyncDocument(2, false, {SyncRequest("book", {"id"})}).toJson(),
                 QByteArray(R"({"version":1,"limit":4000,"page":2,"count":false,"request":[{"object":"book","field":["id"]}]})"));
        // Texts are escaped as JSON needs, and stay UTF-8.
        QCOMPARE(SyncCondition::after("x", "a\"b\\c\nⲁ").toJson(),
                 QByteArray(R"({"field":"x","operator":">","value":"a\"b\\c\n)") + QStringLiteral("ⲁ").toUtf8() + "\"}");
    }

    // ---------------------------------------------------------------- builders

    void emptyDatabase()
    {
        // With nothing stored, the catalogue is asked for whole: one request with all columns and
        // no filter.
        const QList<SyncRequest> books = runTask(builder().getBookSync());
        QCOMPARE(books.size(), 1);
        QCOMPARE(books.first().object(), QStringLiteral("book"));
        QCOMPARE(books.first().fields(), bookColumns);
        QVERIFY(!books.first().hasFilter());

        // The three lectionary tables always come in this order and, when empty, carry no filter.
        const QList<SyncRequest> lectionary = runTask(builder().getInternalTablesSync());
        QCOMPARE(objects(lectionary), (QStringList{"internal_readings", "internal_days", "internal_sundays"}));
        QCOMPARE(lectionary.at(0).fields(), readingColumns);
        QCOMPARE(lectionary.at(1).fields(), dayColumns);
        QCOMPARE(lectionary.at(2).fields(), sundayColumns);
        for (const SyncRequest &request : lectionary)
            QVERIFY(!request.hasFilter());

        // With no stored subsection there is nothing to refresh, so no subsection request is
        // built.
        QVERIFY(runTask(builder().getSubsectionSync()).isEmpty());
        // No book has stored lines, so the full request holds no line, section or response
        // requests, only the catalogue and the lectionary.
        QCOMPARE(objects(runTask(builder().getSyncRequest())),
                 (QStringList{"book", "internal_readings", "internal_days", "internal_sundays"}));
        // An empty book list gives empty results from all three per-book builders rather than a
        // request without conditions.
        QVERIFY(runTask(builder().getSectionSyncForBooks({})).isEmpty());
        QVERIFY(runTask(builder().getResponsesSyncForBooks({})).isEmpty());
        QVERIFY(runTask(builder().getBookContentsSyncForBooks({})).isEmpty());
    }

    // The watermark is the newest stored time of the table. Of 2024-09-11 08:00:00 and 2024-12-31
    // 23:59:59, the later wins, and it comes back as the same local text even though the test runs
    // east of UTC.
    void watermarksAreLocalDateTexts()
    {
        addBook(1, "agpeya", 3, "2024-09-11 08:00:00");
        addBook(2, "liturgy", 3, "2024-12-31 23:59:59");
        // Only "internal_days" gets a row, so only its request carries a date condition. The
        // readings and Sundays requests stay unfiltered.
        insert("internal_days", {ServerRow{{"_id", 1}, {"MonthID", 1}, {"updated_at", "2025-01-02 03:04:05"}}});
        const QList<SyncRequest> books = runTask(builder().getBookSync());
        QCOMPARE(filterOf(books.first()),
                 QJsonDocument::fromJson(R"([{"logic":null,"filter":[{"field":"updated_at","operator":">","value":"2024-12-31 23:59:59"}]}])").array());
        const QList<SyncRequest> lectionary = runTask(builder().getInternalTablesSync());
        QVERIFY(!lectionary.at(0).hasFilter());
        // Exact bytes here also confirm that the lectionary field list keeps its given order.
        QCOMPARE(lectionary.at(1).toJson(),
                 QByteArray(R"({"object":"internal_days","field":["_id","MonthID","Day","FromMonth","FromDay","updated_at"],)"
                            R"("filter":[{"logic":null,"filter":[{"field":"updated_at","operator":">","value":"2025-01-02 03:04:05"}]}]})"));
        QVERIFY(!lectionary.at(2).hasFilter());
    }

    // Rows combine the catalogue's line count, the lines actually stored and the ignore-dates
    // flag, and expect the request's filter.
    void bookLines_data()
    {
        QTest::addColumn<QVariant>("catalogueLines"); // null QVariant: no catalogue row
        QTest::addColumn<int>("storedLines");
        QTest::addColumn<bool>("ignoreDates");
        QTest::addColumn<QString>("filter"); // the JSON of "filter", empty for none
        const QString resume = R"([{"logic":null,"filter":[{"field":"line_id","operator":">","value":3}]}])";
        // A complete book, or one with more stored lines than the catalogue counts (3 stored
        // against 2), asks for lines changed after its newest line time, 2024-09-12 10:00:00.
        const QString changed = R"([{"logic":null,"filter":[{"field":"updated_at","operator":">","value":"2024-09-12 10:00:00"}]}])";
        QTest::newRow("unfinished download resumes") << QVariant(5) << 3 << false << resume;
        QTest::newRow("unfinished download resumes, dates ignored") << QVariant(5) << 3 << true << resume;
        QTest::newRow("complete book asks for changes") << QVariant(3) << 3 << false << changed;
        QTest::newRow("book that shrank asks for changes") << QVariant(2) << 3 << false << changed;
        // Complete with dates ignored, or nothing stored, or no catalogue row: the whole book is
        // asked for without any filter.
        QTest::newRow("complete book, dates ignored") << QVariant(3) << 3 << true << QString();
        QTest::newRow("book not stored yet") << QVariant(3) << 0 << false << QString();
        QTest::newRow("book without catalogue row") << QVariant() << 0 << false << QString();
    }

    void bookLines()
    {
        QFETCH(QVariant, catalogueLines);
        QFETCH(int, storedLines);
        QFETCH(bool, ignoreDates);
        QFETCH(QString, filter);
        // An invalid QVariant stands for "no catalogue row" and skips the insert entirely.
        if (catalogueLines.isValid())
            addBook(2, "liturgy", catalogueLines);
        if (storedLines > 0)
            addLines(2, 1, storedLines);
        // Exactly one request comes back in every case, even when the catalogue knows nothing of
        // "liturgy".
        const QList<SyncRequest> requests = runTask(builder().getBookContentsSyncForBooks({"liturgy"}, ignoreDates));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().object(), QStringLiteral("liturgy"));
        QCOMPARE(requests.first().fields(), lineColumns);
        if (filter.isEmpty())
            QVERIFY(!requests.first().hasFilter());
        else
            QCOMPARE(filterOf(requests.first()), QJsonDocument::fromJson(filter.toUtf8()).array());
    }

    void bibleAsksForChapterAndVerse()
    {
        // Nothing is stored, so neither request has a filter. Only the field lists differ.
        const QList<SyncRequest> requests = runTask(builder().getBookContentsSyncForBooks({"agpeya", "bible"}));
        QCOMPARE(objects(requests), (QStringList{"agpeya", "bible"}));
        QCOMPARE(requests.at(0).fields().size(), 7);
        QCOMPARE(requests.at(1).fields(), (lineColumns + QStringList{"chapter", "verse"}));
    }

    // "agpeya" alone would build fine. The "liturgy" row has stored lines but a null line count,
    // and that empties the result for every requested book, not just for that one. Exactly one
    // error line is logged.
    void storedLinesWithoutLineCountFailTheWholeList()
    {
        addBook(1, "agpeya", 3);
        addBook(2, "liturgy", QVariant());
        addLines(2, 1, 2);
        QVERIFY(runTask(builder().getBookContentsSyncForBooks({"agpeya", "liturgy"})).isEmpty());
        QCOMPARE(_diagnostics.filter("Error in getBookContentsSyncForBooks: ").size(), 1);
    }

    // Only "agpeya" has stored lines (1 and 2), so only its groups can carry a date condition.
    void usedSectionsAndTexts()
    {
        addBook(1, "agpeya", 2);
        addBook(2, "liturgy", 2);
        addLines(1, 1, 2);

        // One book: its group stands directly in "filter".
        const QList<SyncRequest> one = runTask(builder().getSectionSyncForBooks({"agpeya"}));
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().object(), QStringLiteral("section"));
        QCOMPARE(one.first().fields(), (QStringList{"id"} + textColumns + QStringList{"is_collapsed", "updated_at"}));
        // The IN condition names the book's table and its "section" column instead of listing ids.
        // The date is the newest stored section time, 11:00:00.
        QCOMPARE(filterOf(one.first()),
                 QJsonDocument::fromJson(R"([{"logic":"AND","filter":[{"field":"id","operator":"IN","value":null,"table":"agpeya","column":"section"},)"
                                         R"({"field":"updated_at","operator":">","value":"2024-09-13 11:00:00"}]}])").array());

        // Two books: one "OR" group of their groups; a book without stored lines,
        // or with the dates ignored, has only the IN condition.
        const QList<SyncRequest> two = runTask(builder().getResponsesSyncForBooks({"agpeya", "liturgy"}));
        QCOMPARE(two.first().object(), QStringLiteral("responses"));
        QCOMPARE(two.first().fields(), (QStringList{"response_id"} + textColumns + QStringList{"bible_reference", "updated_at"}));
        QCOMPARE(filterOf(two.first()),
                 QJsonDocument::fromJson(R"([{"logic":"OR","filter":[)"
                                         R"({"logic":"AND","filter":[{"field":"response_id","operator":"IN","value":null,"table":"agpeya","column":"response_id"},)"
                                         R"({"field":"updated_at","operator":">","value":"2024-09-14 12:30:05"}]},)"
                                         R"({"logic":null,"filter":[{"field":"response_id","operator":"IN","value":null,"table":"liturgy","column":"response_id"}]}]}])").array());

        // With dates ignored, every book, including one the catalogue does not know, still gets a
        // group, and each group holds just its IN condition.
        const QList<SyncRequest> ignored = runTask(builder().getSectionSyncForBooks({"agpeya", "unknown"}, true));
        // The single "OR" wrapper is at index 0. Its own "filter" holds one group per requested
        // book.
        const QJsonArray groups = filterOf(ignored.first()).at(0).toObject().value("filter").toArray();
        QCOMPARE(groups.size(), 2);
        for (const QJsonValue &group : groups) {
            QVERIFY(group.toObject().value("logic").isNull());
            QCOMPARE(group.toObject().value("filter").toArray().size(), 1);
        }
    }

    // Stored subsections are refreshed by id. The IN condition lists the stored ids, [2,7], as a
    // literal value, and the date is the newer of the two stored times.
    void storedSubsectionsAreRefreshed()
    {
        insert("subsection", {ServerRow{{"id", 2}, {"english", "b"}, {"updated_at", "2024-09-01 00:00:00"}},
                              ServerRow{{"id", 7}, {"english", "c"}, {"updated_at", "2024-10-01 00:00:00"}}});
        const QList<SyncRequest> requests = runTask(builder().getSubsectionSync());
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().fields(), (QStringList{"id"} + textColumns + QStringList{"updated_at"}));
        QCOMPARE(filterOf(requests.first()),
                 QJsonDocument::fromJson(R"([{"logic":"AND","filter":[{"field":"id","operator":"IN","value":[2,7]},)"
                                         R"({"field":"updated_at","operator":">","value":"2024-10-01 00:00:00"}]}])").array());
    }

    // "agpeya" has no stored lines, so it gets no line request. Only "liturgy" appears between the
    // catalogue and the section request.
    void fullRequestOrder()
    {
        addBook(1, "agpeya", 2);
        addBook(2, "liturgy", 2);
        addLines(2, 1, 2);
        insert("subsection", {ServerRow{{"id", 1}, {"updated_at", "2024-09-01 00:00:00"}}});
        const QList<SyncRequest> requests = runTask(builder().getSyncRequest());
        // The full order is catalogue, one request per downloaded book, sections, texts,
        // subsections, then the three lectionary tables.
        QCOMPARE(objects(requests), (QStringList{"book", "liturgy", "section", "responses", "subsection",
                                                 "internal_readings", "internal_days", "internal_sundays"}));
        // Only the downloaded book, incrementally.
        QCOMPARE(filterOf(requests.at(1)).at(0).toObject().value("filter").toArray().at(0).toObject().value("field").toString(),
                 QStringLiteral("updated_at"));
        // The "Error" filter matches both "getSyncRequest Error" and the per-builder error lines,
        // so none of them may appear.
        QVERIFY(_diagnostics.filter("Error").isEmpty());
    }

    // A stored update time that cannot be read asks for its table (or the book's
    // part of it) as if nothing of it were stored; the others keep their watermarks.
    void unreadableTimeAsksAsIfNothingWereStored_data()
    {
        // A raw SQL statement with %1 filled in from "value", storing something the builder cannot
        // read as a date.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("value");  // that the change stores
        QTest::addColumn<QString>("object"); // the request that loses its date condition
        QTest::newRow("a line's time beyond any date") << "UPDATE book_contents SET updated_at = %1 WHERE line_id = 2" << "100000000000000000" << "liturgy";
        QTest::newRow("a section's time as a word") << "UPDATE section SET updated_at = %1 WHERE id = 101" << "'noon'" << "section";
        QTest::newRow("a text's time as bytes") << "UPDATE responses SET updated_at = %1 WHERE response_id = 1001" << "X'01'" << "responses";
        QTest::newRow("a subsection's time of 1e17") << "UPDATE subsection SET updated_at = %1" << "1e17" << "subsection";
        QTest::newRow("a lectionary table's time as a word") << "UPDATE internal_readings SET updated_at = %1" << "'soon'" << "internal_readings";
    }

    // Every scope is first given a readable watermark, so only the corrupted one can be the
    // request without a date.
    void unreadableTimeAsksAsIfNothingWereStored()
    {
        QFETCH(QString, change);
        QFETCH(QString, value);
        QFETCH(QString, object);
        addBook(2, "liturgy", 2);
        addLines(2, 1, 2);
        insert("subsection", {ServerRow{{"id", 4}, {"updated_at", "2024-09-01 00:00:00"}}});
        insert("internal_readings", {ServerRow{{"id", 1}, {"updated_at", "2024-09-02 00:00:00"}}});
        insert("internal_days", {ServerRow{{"_id", 1}, {"updated_at", "2024-09-03 00:00:00"}}});
        insert("internal_sundays", {ServerRow{{"_id", 1}, {"updated_at", "2024-09-04 00:00:00"}}});
        // The raw statement bypasses the bulk insert, so the unreadable value reaches the file as
        // written.
        runTask(_db->connection().execute(change.arg(value)));

        const QList<SyncRequest> requests = runTask(builder().getSyncRequest());
        QCOMPARE(objects(requests), (QStringList{"book", "liturgy", "section", "responses", "subsection",
                                                 "internal_readings", "internal_days", "internal_sundays"}));
        // For each request, having no date must match being the corrupted object exactly. The
        // message names the request and the date it did carry.
        for (const SyncRequest &request : requests) {
            const QString after = changedAfter(filterOf(request));
            QVERIFY2(after.isEmpty() == (request.object() == object), qPrintable(request.object() + ": " + after));
        }
        const SyncRequest &asked = requests.at(objects(requests).indexOf(object));
        // The "liturgy" book is complete (2 of 2 lines), yet it loses both the date and the
        // line_id resume condition and has no "filter" at all.
        if (object == QStringLiteral("liturgy")) {
            // Not resumed either: every line.
            QVERIFY(!parsed(asked).contains("filter"));
        } else if (object == QStringLiteral("subsection")) {
            // Subsections still ask for their stored ids, here [4]; only the date condition is
            // dropped.
            QCOMPARE(filterOf(asked),
                     QJsonDocument::fromJson(R"([{"logic":null,"filter":[{"field":"id","operator":"IN","value":[4]}]}])").array());
        }
        // One warning names the affected object. It must not be logged as an error, which the next
        // checks confirm.
        QCOMPARE(_diagnostics.filter("cannot be read").size(), 1);
        QVERIFY2(_diagnostics.filter("cannot be read").first().startsWith("A stored update time of " + object + " cannot be read"),
                 qPrintable(_diagnostics.join('\n')));
        QVERIFY2(_diagnostics.filter("Error").isEmpty(), qPrintable(_diagnostics.join('\n')));

        // That whole download is cut off after replacing the unreadable row: the rows
        // it did not reach say nothing of the newest stored time, so the whole scope
        // is asked for until a download of it receives all its pages.
        SyncBookkeeping bookkeeping = runTask(SyncBookkeeping::open());
        // Marks every scope of this full request as started. Until they are finished, the record
        // overrides what the stored rows alone would give.
        const QList<SyncScope> scopes = SyncRequest::scopesOf(requests);
        bookkeeping.downloadStarted(scopes);
        // Replaces the unreadable value with a readable time, so any missing date after this comes
        // from the unfinished record, not from the bad row.
        runTask(_db->connection().execute(change.arg("1735689600")));
        const auto askedAfter = [this, &object] {
            for (const SyncRequest &request : runTask(builder().getSyncRequest())) {
                if (request.object() == object)
                    return changedAfter(parsed(request).value("filter"));
            }
            return QStringLiteral("no request");
        };
        // Started but not finished: the whole scope is still asked for without a date.
        QCOMPARE(askedAfter(), QString());
        bookkeeping.downloadFinished(scopes);
        // Once finished, the replaced row's time counts again, and a date condition returns.
        QVERIFY(!askedAfter().isEmpty());
    }

    // A download that did not receive all its pages leaves its scope asking from
    // the watermark it started from, whatever newer rows it stored.
    void unfinishedDownloadAsksFromWhereItStarted_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("object"); // the request that carries the scope
        QTest::addColumn<QString>("stored"); // its newest stored update time
        QTest::newRow("the catalogue") << int(SyncScope::Kind::table) << "book" << "book" << "2024-12-31 23:59:59";
        QTest::newRow("a lectionary table") << int(SyncScope::Kind::table) << "internal_days" << "internal_days" << "2025-01-02 03:04:05";
        QTest::newRow("the subsections") << int(SyncScope::Kind::table) << "subsection" << "subsection" << "2024-10-01 00:00:00";
        QTest::newRow("a book's lines") << int(SyncScope::Kind::bookLines) << "liturgy" << "liturgy" << "2024-09-12 10:00:00";
        QTest::newRow("a book's sections") << int(SyncScope::Kind::bookSections) << "liturgy" << "section" << "2024-09-13 11:00:00";
        QTest::newRow("a book's texts") << int(SyncScope::Kind::bookResponses) << "liturgy" << "responses" << "2024-09-14 12:30:05";
    }

    // The same stored rows serve every row of the data. Each case tests one scope kind and reads
    // the date from the request that carries it.
    void unfinishedDownloadAsksFromWhereItStarted()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, object);
        QFETCH(QString, stored);
        addBook(2, "liturgy", 3, "2024-12-31 23:59:59");
        addLines(2, 1, 3);
        insert("internal_days", {ServerRow{{"_id", 1}, {"MonthID", 1}, {"updated_at", "2025-01-02 03:04:05"}}});
        insert("subsection", {ServerRow{{"id", 1}, {"updated_at", "2024-10-01 00:00:00"}}});
        const auto askedAfter = [this, &object] {
            for (const SyncRequest &request : runTask(builder().getSyncRequest())) {
                if (request.object() == object)
                    return changedAfter(parsed(request).value("filter"));
            }
            return QStringLiteral("no request");
        };
        // Before any record, the date is simply the newest stored time of the scope.
        QCOMPARE(askedAfter(), stored);

        SyncBookkeeping bookkeeping = runTask(SyncBookkeeping::open());
        // An unfinished download that started from an older watermark, 2024-01-01 00:00:00.
        const SyncScope cut = SyncScope::changedAfter(SyncScope::Kind(kind), table, "2024-01-01 00:00:00");
        bookkeeping.downloadStarted({cut});
        // While it is open, the request falls back to where the open download started rather than
        // to the newer stored rows.
        QCOMPARE(askedAfter(), QStringLiteral("2024-01-01 00:00:00"));
        // A later download from a newer watermark does not cover the rows between.
        bookkeeping.downloadStarted({SyncScope::changedAfter(SyncScope::Kind(kind), table, stored)});
        bookkeeping.downloadFinished({SyncScope::changedAfter(SyncScope::Kind(kind), table, stored)});
        QCOMPARE(askedAfter(), QStringLiteral("2024-01-01 00:00:00"));
        // Every page of it arrived: the newest stored row is the watermark again.
        bookkeeping.downloadFinished({cut});
        QCOMPARE(askedAfter(), stored);

        // So after a whole download of the scope.
        bookkeeping.downloadStarted({cut});
        // Finishing a whole-scope download also clears a started changed-after scope of the same
        // kind and table.
        bookkeeping.downloadFinished({SyncScope::everything(SyncScope::Kind(kind), table, std::nullopt)});
        QCOMPARE(askedAfter(), stored);
    }

    // A table fetched whole into an empty one and cut off: what it stored says
    // nothing of what it never sent, so every row is asked for again until such a
    // download receives all its pages. A book's lines are not recorded so: they
    // resume after the last stored line, or, complete, from their watermark.
    void wholeDownloadIntoNothingAsksForEveryRowUntilFinished_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QByteArray>("filterWhileCut");
        QTest::addColumn<QString>("stored");
        QTest::newRow("the catalogue") << int(SyncScope::Kind::table) << "book" << "book" << QByteArray("[]")
                                       << "2024-12-31 23:59:59";
        QTest::newRow("a lectionary table") << int(SyncScope::Kind::table) << "internal_days" << "internal_days"
                                            << QByteArray("[]") << "2025-01-02 03:04:05";
        QTest::newRow("the subsections, every stored one")
            << int(SyncScope::Kind::table) << "subsection" << "subsection"
            << QByteArray(R"([{"logic":null,"filter":[{"field":"id","operator":"IN","value":[1]}]}])")
            << "2024-10-01 00:00:00";
        QTest::newRow("a book's lines") << int(SyncScope::Kind::bookLines) << "liturgy" << "liturgy"
                                        << QByteArray(R"([{"logic":null,"filter":[{"field":"updated_at",)"
                                                      R"("operator":">","value":"2024-09-12 10:00:00"}]}])")
                                        << "2024-09-12 10:00:00";
    }

    // Here the download is recorded as started before any rows exist, so the rows inserted next
    // stand for what it managed to store.
    void wholeDownloadIntoNothingAsksForEveryRowUntilFinished()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, object);
        QFETCH(QByteArray, filterWhileCut);
        QFETCH(QString, stored);
        const auto requestFor = [this, &object] {
            for (const SyncRequest &request : runTask(builder().getSyncRequest())) {
                if (request.object() == object)
                    return request;
            }
            return SyncRequest();
        };
        SyncBookkeeping bookkeeping = runTask(SyncBookkeeping::open());
        // A whole download into an empty table, with no watermark known when it started.
        const SyncScope cut = SyncScope::everything(SyncScope::Kind(kind), table, std::nullopt);
        bookkeeping.downloadStarted({cut});
        // What the cut download stored before it stopped.
        addBook(2, "liturgy", 3, "2024-12-31 23:59:59");
        addLines(2, 1, 3);
        insert("internal_days", {ServerRow{{"_id", 1}, {"MonthID", 1}, {"updated_at", "2025-01-02 03:04:05"}}});
        insert("subsection", {ServerRow{{"id", 1}, {"updated_at", "2024-10-01 00:00:00"}}});

        // While cut, tables are asked for whole ("[]"), and subsections are asked for by their
        // stored ids without a date. Lines still go by their own watermark.
        QCOMPARE(filterOf(requestFor()), QJsonDocument::fromJson(filterWhileCut).array());
        // So after a restart, with the record read back from the file.
        KeyValueStore::resetAll();
        QCOMPARE(filterOf(requestFor()), QJsonDocument::fromJson(filterWhileCut).array());
        // Its whole table came.
        bookkeeping = runTask(SyncBookkeeping::open());
        // Finished with the stored time as its watermark, so the request again asks for changes
        // after that time.
        bookkeeping.downloadFinished({SyncScope::everything(SyncScope::Kind(kind), table, stored)});
        QCOMPARE(changedAfter(filterOf(requestFor())), stored);
        QVERIFY(_diagnostics.filter("Error").isEmpty());
    }

    // Two catalogue rows name "liturgy". The catalogue request is already built when the line
    // builders fail on the lookup, so it stays first. The result lacks "internal_days" from later,
    // and one "getSyncRequest Error" line is logged.
    void fullRequestKeepsWhatWasBuiltBeforeAFailure()
    {
        addBook(2, "liturgy", 2);
        addLines(2, 1, 2);
        // Two catalogue rows share one table: the line builders fail on the lookup.
        addBook(3, "liturgy", 2);
        const QList<SyncRequest> requests = runTask(builder().getSyncRequest());
        QCOMPARE(objects(requests).first(), QStringLiteral("book"));
        QVERIFY(!objects(requests).contains("internal_days"));
        QCOMPARE(_diagnostics.filter("getSyncRequest Error: ").size(), 1);
    }
};

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSyncRequests)
#include "tst_sync_requests.moc"
