// The sample content server, spoken to over real TLS on loopback with the CA
// trusted and verification on, the way the app's client speaks to it: a signed
// multipart form labelled "Content-Encoding: gzip" but sent uncompressed.

#include "exchange_fields.h"
#include "sample_server.h"
#include "signed_sync_client.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

// QFETCH and QTest::addColumn need these types registered with the meta-type system.
Q_DECLARE_METATYPE(SampleServer::Fault)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

using Fields = SignedSyncClient::Fields;

// Computed once when the program starts; each holds the columns the app asks for, in its order.
const QStringList bookFields = ExchangeFields::of("book");
const QStringList lineFields = ExchangeFields::of("liturgy");
const QStringList textFields = ExchangeFields::of("responses");

// A request object asking for exactly the columns the app asks for.
QJsonObject request(const QString &object, const QJsonArray &filter = {})
{
    // The filter member is left out when empty, because the strict server refuses an empty filter;
    // member order is fixed later by exchangeJson, since QJsonObject sorts by name.
    QJsonObject r { { "object", object }, { "field", QJsonArray::fromStringList(ExchangeFields::of(object)) } };
    if (!filter.isEmpty())
        r.insert("filter", filter);
    return r;
}

// The same with other columns, which only a lenient server takes.
QJsonObject requestWith(const QString &object, const QStringList &fields, const QJsonArray &filter = {})
{
    QJsonObject r { { "object", object }, { "field", QJsonArray::fromStringList(fields) } };
    if (!filter.isEmpty())
        r.insert("filter", filter);
    return r;
}

// logic is null for a group of one member and "AND" or "OR" for more, as badRequest checks.
QJsonObject group(const QJsonValue &logic, const QJsonArray &members)
{
    return QJsonObject { { "logic", logic }, { "filter", members } };
}

QJsonObject condition(const QString &field, const QString &op, const QJsonValue &value)
{
    return QJsonObject { { "field", field }, { "operator", op }, { "value", value } };
}

QJsonObject inTable(const QString &field, const QString &table, const QString &column)
{
    // A membership test against a column of another table: value is null and table and column name
    // where the ids come from.
    return QJsonObject { { "field", field }, { "operator", "IN" }, { "value", QJsonValue::Null }, { "table", table }, { "column", column } };
}

QByteArray syncDocument(const QJsonArray &requests, int page = 1, bool count = false, int limit = 4000)
{
    return SignedSyncClient::syncDocument(requests, page, count, limit);
}

QString timeText(const QDateTime &time)
{
    return SignedSyncClient::timeText(time);
}

QByteArray signature(const QString &t, const QString &constant = SampleServer::signingConstant())
{
    return SignedSyncClient::signature(t, constant);
}

Fields signedFields(const QByteArray &sync, const QDateTime &now = QDateTime::currentDateTimeUtc())
{
    return SignedSyncClient::signedFields(sync, now);
}

// Changes only the first field of that name; an empty value removes it, and a name not present
// leaves the list as it was.
Fields replaced(Fields fields, const QByteArray &name, const std::optional<QByteArray> &value)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].first == name) {
            if (value)
                fields[i].second = *value;
            else
                fields.removeAt(i);
            return fields;
        }
    }
    return fields;
}

using Answer = SignedSyncClient::Answer;

// Every test speaks to the one shared server unless it needs its own.
class Client final
{
public:
    // Each client trusts only the sample CA, the same one the server's certificate is signed by.
    explicit Client(const QString &host)
        : _client(host, SampleServer::caFile())
    {
    }
    Answer post(const Fields &fields) { return _client.post(fields); }
    Answer postUrlEncoded(const QByteArray &body) { return _client.postUrlEncoded(body); }

private:
    SignedSyncClient _client;
};

// Ids the test's own SQL selects from the served copy: the oracle for the server's
// filter evaluation.
QList<qint64> selectIds(const QString &database, const QString &sql)
{
    QList<qint64> ids;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // The handle is closed even on failure, because sqlite can hand one back when opening
        // fails.
        sqlite3_close(db);
        return { -1 };
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        qWarning() << sqlite3_errmsg(db);
        ids = { -1 };
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW)
            ids.append(sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ids;
}

// Reads data[i].data[key] from each row, -1 where missing; count below 0 means to the end. With
// from 2 and count 3 it reads rows 2, 3 and 4.
QList<qint64> idsOf(const QJsonArray &data, const QString &key, qsizetype from = 0, qsizetype count = -1)
{
    QList<qint64> ids;
    for (qsizetype i = from; i < data.size() && (count < 0 || i < from + count); ++i)
        ids.append(data.at(i).toObject().value("data").toObject().value(key).toInteger(-1));
    return ids;
}

}

class TstContentServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dataAnswerIsPagedGzipJson();
    void countAnswerSumsEveryRequestObject();
    void emptyResultHasNoPages();
    void conditions_data();
    void conditions();

    void refusedSignature_data();
    void refusedSignature();
    void requestTimeWithinSkewIsAccepted();
    void badRequest_data();
    void badRequest();
    void formThatIsNotMultipart();
    void formFieldsOutOfOrder_data();
    void formFieldsOutOfOrder();
    void anyInstallationIdIsTaken_data();
    void anyInstallationIdIsTaken();
    void lenientServerTakesLooserForms();

    void faults_data();
    void faults();
    void faultOnSecondPageOnly();
    void faultAfterRequestsForCount();
    void faultFromCommandLine();
    void sharedValuesFromCommandLine();
    void startUpErrors_data();
    void startUpErrors();
    void pageSizeOverridesLimit();

    void adminChangesShowAsUpdates();
    void requestsAreLogged();
    void stopsWhenParentEnds();

private:
    // Both start once in initTestCase and serve every test that needs neither its own content nor
    // its own arguments.
    std::unique_ptr<SampleServer> _server;
    std::unique_ptr<SampleServer> _lenientServer;
};

void TstContentServer::initTestCase()
{
    _server = std::make_unique<SampleServer>();
    QVERIFY2(_server->isRunning(), qPrintable(_server->errorString()));
    SampleServer::Options lenient;
    lenient.extraArguments = QStringList { "--lenient" };
    // The lenient server takes forms the strict one refuses, so that badRequest can reach checks
    // the strict form would hide.
    _lenientServer = std::make_unique<SampleServer>(lenient);
    QVERIFY2(_lenientServer->isRunning(), qPrintable(_lenientServer->errorString()));
}

void TstContentServer::dataAnswerIsPagedGzipJson()
{
    Client client(_server->host());
    const QJsonArray requests { request("book"), request("agpeya") };
    // The database's own ids, sorted, are what the pages must add up to.
    const QList<qint64> books = selectIds(_server->databasePath(), "SELECT id FROM book ORDER BY id");
    const QList<qint64> lines = selectIds(_server->databasePath(), "SELECT line_id FROM agpeya ORDER BY line_id");
    const qint64 total = books.size() + lines.size();
    // The exchange always asks for 4000 rows a page; the server's page size makes
    // several pages of the sample.
    const int limit = 5;
    QVERIFY(_server->setPageSize(limit));
    // The guard puts the page size back even when a failed check returns early, so later tests see
    // the limit the request asks for.
    auto cleanup = qScopeGuard([this] { _server->setPageSize(0); });
    // Pages round up: 23 rows with 5 a page give (23 + 4) / 5 = 5 pages, the last holding 23 - 4 *
    // 5 = 3 rows.
    const qint64 pages = (total + limit - 1) / limit;
    QVERIFY(pages >= 3);

    QJsonArray all;
    for (int page = 1; page <= pages; ++page) {
        const Answer answer = client.post(signedFields(syncDocument(requests, page)));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        QCOMPARE(answer.contentEncoding, QByteArray("gzip"));
        QVERIFY2(answer.body, "the answer is a valid gzip stream");
        const QJsonObject object = answer.object();
        QCOMPARE(object.value("page").toInt(), page);
        QCOMPARE(object.value("pages").toInteger(), pages);
        const QJsonArray data = answer.data();
        QCOMPARE(data.size(), page < pages ? limit : int(total - (pages - 1) * limit));
        for (const QJsonValue &row : data)
            all.append(row);

        // Each row keeps its columns in the order asked for.
        if (page == 1) {
            // The first row of page 1 is a catalogue row, so its column names are looked for one
            // after another in the body text, each after the one before.
            const QByteArray text = *answer.body;
            qsizetype at = text.indexOf("\"data\":{");
            for (const QString &field : bookFields) {
                const qsizetype next = text.indexOf("\"" + field.toUtf8() + "\":", at);
                QVERIFY2(next > at, qPrintable(field));
                at = next;
            }
        }
    }

    // Request order: the catalogue first, then the book's lines, each by key.
    QCOMPARE(all.size(), int(total));
    QList<QString> objects;
    for (const QJsonValue &row : all)
        objects.append(row.toObject().value("object").toString());
    QCOMPARE(objects.count("book"), books.size());
    // The catalogue rows come first, so the first line row sits right after the last of them.
    QCOMPARE(objects.indexOf("agpeya"), books.size());
    QCOMPARE(idsOf(all, "id", 0, books.size()), books);
    QCOMPARE(idsOf(all, "line_id", books.size()), lines);

    // Dates are checked as text, since the server writes "yyyy-MM-dd HH:mm:ss" in UTC.
    static const QRegularExpression dateText("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$");
    for (const QJsonValue &row : all) {
        const QJsonObject data = row.toObject().value("data").toObject();
        QVERIFY(dateText.match(data.value("updated_at").toString()).hasMatch());
        // A NULL column travels as null, so that every row has the same keys.
        QVERIFY(data.size() == (row.toObject().value("object") == "book" ? bookFields.size() : lineFields.size()));
    }
    // The catalogue row whose id is 18 is expected to name the table bible and to carry a string
    // in its turkish column.
    const QJsonObject bible = all.at(int(books.indexOf(18))).toObject().value("data").toObject();
    QCOMPARE(bible.value("table").toString(), QStringLiteral("bible"));
    QVERIFY(bible.value("turkish").isString());
    const QJsonObject firstLine = all.at(books.size()).toObject().value("data").toObject();
    QVERIFY(firstLine.value("season").isNull());

    // A page past the last one is empty, and says how many there are.
    const Answer past = client.post(signedFields(syncDocument(requests, int(pages) + 1)));
    QCOMPARE(past.status, 200);
    QCOMPARE(past.data().size(), 0);
    QCOMPARE(past.object().value("pages").toInteger(), pages);
}

void TstContentServer::countAnswerSumsEveryRequestObject()
{
    Client client(_server->host());
    const QJsonArray requests {
        request("book"),
        request("liturgy", { group(QJsonValue::Null, { condition("line_id", ">", 40) }) }),
        request("internal_days"),
    };
    // Each COUNT(*) oracle gives one row; internal_days is taken as 366 rows rather than queried.
    const qint64 expected = selectIds(_server->databasePath(), "SELECT COUNT(*) FROM book").first()
        + selectIds(_server->databasePath(), "SELECT COUNT(*) FROM liturgy WHERE line_id > 40").first() + 366;
    const Answer answer = client.post(signedFields(syncDocument(requests, 1, true)));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.contentEncoding, QByteArray("gzip"));
    // Compared as a whole object, so a count answer has total and nothing else.
    QCOMPARE(answer.object(), QJsonObject({ { "total", expected } }));
}

void TstContentServer::emptyResultHasNoPages()
{
    Client client(_server->host());
    // An empty IN list selects no row; the answer is still page 1 but with 0 pages.
    const QJsonArray requests { request("section", { group(QJsonValue::Null, { condition("id", "IN", QJsonArray()) }) }) };
    const Answer answer = client.post(signedFields(syncDocument(requests)));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.object(), QJsonObject({ { "page", 1 }, { "pages", 0 }, { "data", QJsonArray() } }));
    // A request array with no objects answers the same.
    const Answer none = client.post(signedFields(syncDocument(QJsonArray())));
    QCOMPARE(none.object(), QJsonObject({ { "page", 1 }, { "pages", 0 }, { "data", QJsonArray() } }));
}

void TstContentServer::conditions_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonArray>("filter");
    QTest::addColumn<QString>("oracle");

    // Date conditions compare as text, which the oracle can do too because this form sorts in time
    // order.
    const QString base = QStringLiteral("2024-09-11 08:00:00");
    QTest::newRow("date later than a watermark")
        << "section" << "id" << QJsonArray { group(QJsonValue::Null, { condition("updated_at", ">", base) }) }
        << "SELECT id FROM section WHERE updated_at > '2024-09-11 08:00:00' ORDER BY id";
    QTest::newRow("line id after the last stored line")
        << "liturgy" << "line_id" << QJsonArray { group(QJsonValue::Null, { condition("line_id", ">", 40) }) }
        << "SELECT line_id FROM liturgy WHERE line_id > 40 ORDER BY line_id";
    QTest::newRow("integer on a Bible column")
        << "bible" << "line_id" << QJsonArray { group(QJsonValue::Null, { condition("chapter", ">", 100) }) }
        << "SELECT line_id FROM bible WHERE chapter > 100 ORDER BY line_id";
    // The list is unsorted and names an id that does not exist; the answer still comes ordered by
    // key without it.
    QTest::newRow("ids in a list, one unknown")
        << "section" << "id" << QJsonArray { group(QJsonValue::Null, { condition("id", "IN", QJsonArray { 9, 1, 3, 99999 }) }) }
        << "SELECT id FROM section WHERE id IN (1, 3, 9) ORDER BY id";
    // "WHERE 0" makes the oracle select nothing.
    QTest::newRow("ids in an empty list")
        << "subsection" << "id" << QJsonArray { group(QJsonValue::Null, { condition("id", "IN", QJsonArray()) }) }
        << "SELECT id FROM subsection WHERE 0";
    // The section ids that appear in the section column of liturgy.
    QTest::newRow("sections of a book")
        << "section" << "id" << QJsonArray { group(QJsonValue::Null, { inTable("id", "liturgy", "section") }) }
        << "SELECT id FROM section WHERE id IN (SELECT section FROM liturgy) ORDER BY id";
    QTest::newRow("texts of a book")
        << "responses" << "response_id" << QJsonArray { group(QJsonValue::Null, { inTable("response_id", "hymns", "response_id") }) }
        << "SELECT response_id FROM responses WHERE response_id IN (SELECT response_id FROM hymns) ORDER BY response_id";
    QTest::newRow("AND: texts of a book changed after a watermark")
        << "responses" << "response_id"
        << QJsonArray { group("AND", { inTable("response_id", "liturgy", "response_id"), condition("updated_at", ">", base) }) }
        << "SELECT response_id FROM responses WHERE response_id IN (SELECT response_id FROM liturgy) AND updated_at > '2024-09-11 08:00:00' ORDER BY response_id";
    // The nested groups mirror the oracle's OR of a plain membership test and a parenthesised AND.
    QTest::newRow("OR of two book groups")
        << "section" << "id"
        << QJsonArray { group("OR", { group(QJsonValue::Null, { inTable("id", "agpeya", "section") }),
                                      group("AND", { inTable("id", "hymns", "section"), condition("updated_at", ">", base) }) }) }
        << "SELECT id FROM section WHERE id IN (SELECT section FROM agpeya) OR (id IN (SELECT section FROM hymns) AND updated_at > '2024-09-11 08:00:00') ORDER BY id";
    QTest::newRow("AND over the stored ids and a watermark")
        << "subsection" << "id"
        << QJsonArray { group("AND", { condition("id", "IN", QJsonArray { 1, 2 }), condition("updated_at", ">", "2024-01-01 00:00:00") }) }
        << "SELECT id FROM subsection WHERE id IN (1, 2) AND updated_at > '2024-01-01 00:00:00' ORDER BY id";
    // With no filter the request has no filter member at all, and every row of the table comes
    // back.
    QTest::newRow("no filter: the whole table")
        << "internal_sundays" << "_id" << QJsonArray()
        << "SELECT _id FROM internal_sundays ORDER BY _id";
}

void TstContentServer::conditions()
{
    QFETCH(QString, object);
    QFETCH(QString, key);
    QFETCH(QJsonArray, filter);
    QFETCH(QString, oracle);

    const QList<qint64> expected = selectIds(_server->databasePath(), oracle);
    // -1 only appears when selectIds failed, which would make the comparison meaningless.
    QVERIFY(!expected.contains(-1));
    Client client(_server->host());
    const Answer answer = client.post(signedFields(syncDocument({ request(object, filter) })));
    QCOMPARE(answer.status, 200);
    QCOMPARE(idsOf(answer.data(), key), expected);
    // Every row must name the object it was asked for.
    for (const QJsonValue &row : answer.data())
        QCOMPARE(row.toObject().value("object").toString(), object);
}

void TstContentServer::refusedSignature_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<std::optional<QByteArray>>("value");

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Ten minutes back and fifteen ahead both fall outside what the server takes, while
    // requestTimeWithinSkewIsAccepted shows two minutes back passing.
    const QString stale = timeText(now.addSecs(-10 * 60));
    QTest::newRow("wrong signature") << QByteArray("hs") << std::optional<QByteArray>(signature(timeText(now), "vmk-other-k1x"));
    // The server compares the hex digits exactly, so upper case does not match.
    QTest::newRow("signature in upper case") << QByteArray("hs") << std::optional<QByteArray>(signature(timeText(now)).toUpper());
    QTest::newRow("stale time, signed for it") << QByteArray("t") << std::optional<QByteArray>(stale.toLatin1());
    QTest::newRow("time in the future") << QByteArray("t") << std::optional<QByteArray>(timeText(now.addSecs(15 * 60)).toLatin1());
    QTest::newRow("time not in the form") << QByteArray("t") << std::optional<QByteArray>(now.toString(Qt::ISODate).toLatin1());
    QTest::newRow("wrong method") << QByteArray("m") << std::optional<QByteArray>("vellumark.other");
    QTest::newRow("wrong g") << QByteArray("g") << std::optional<QByteArray>("not-the-g-value!");
    QTest::newRow("a not empty") << QByteArray("a") << std::optional<QByteArray>("x");
    // An empty value makes replaced remove the field rather than change it.
    QTest::newRow("hs missing") << QByteArray("hs") << std::optional<QByteArray>();
    QTest::newRow("d missing") << QByteArray("d") << std::optional<QByteArray>();
}

void TstContentServer::refusedSignature()
{
    QFETCH(QByteArray, field);
    QFETCH(std::optional<QByteArray>, value);

    Fields fields = replaced(signedFields(syncDocument({ request("book") })), field, value);
    // A changed time stays correctly signed, so only its age can be what fails.
    if (field == "t" && value)
        fields = replaced(fields, "hs", signature(QString::fromLatin1(*value)));
    Client client(_server->host());
    const Answer answer = client.post(fields);
    QCOMPARE(answer.status, 403);
    // A refusal carries no body at all, unlike a 400.
    QVERIFY(answer.raw.isEmpty());
}

void TstContentServer::requestTimeWithinSkewIsAccepted()
{
    Client client(_server->host());
    // Signed for a time two minutes old, with hs and t agreeing.
    const Answer answer = client.post(signedFields(syncDocument({ request("book") }), QDateTime::currentDateTimeUtc().addSecs(-2 * 60)));
    QCOMPARE(answer.status, 200);
}

void TstContentServer::badRequest_data()
{
    QTest::addColumn<QByteArray>("sync");
    QTest::addColumn<QString>("reason");
    // The server's own checks of names and conditions, which the strict form
    // would refuse earlier for another reason.
    QTest::addColumn<bool>("lenient");

    // Both lambdas build a one-request document; filtered puts a single member inside a group with
    // null logic.
    const auto one = [](const QJsonObject &r) { return syncDocument(QJsonArray { r }); };
    const auto filtered = [&](const QString &object, const QJsonObject &member) {
        return one(request(object, { group(QJsonValue::Null, { member }) }));
    };
    QTest::newRow("unknown column asked for") << one(requestWith("book", { "id", "title" })) << "is not a column of book" << true;
    QTest::newRow("unknown object") << one(requestWith("books", { "id" })) << "unknown object" << true;
    QTest::newRow("the app's own line table") << one(requestWith("book_contents", { "book_id" })) << "unknown object" << true;
    // A column name holding quotes and SQL must be refused by name, not run.
    QTest::newRow("a name that tries SQL") << one(requestWith("book", { "id\" FROM book; --" })) << "is not a column" << true;
    QTest::newRow("Bible columns of a plain book") << one(requestWith("liturgy", { "line_id", "chapter" })) << "is not a column of liturgy" << true;
    QTest::newRow("no fields") << one(requestWith("book", {})) << "\"field\"" << false;
    QTest::newRow("condition on an unknown column") << filtered("section", condition("title", ">", 1)) << "is not a column of section" << false;
    QTest::newRow("IN over a table that is no book") << filtered("section", inTable("id", "section", "id")) << "is not the line table of a book" << false;
    QTest::newRow("IN over an unknown column") << filtered("section", inTable("id", "liturgy", "chapter")) << "is not a column of liturgy" << false;
    QTest::newRow("IN with ids that are not numbers") << filtered("section", condition("id", "IN", QJsonArray { "1" })) << "is not a whole number" << false;
    QTest::newRow("unknown operator") << filtered("section", condition("id", "<", 3)) << "unknown operator" << false;
    QTest::newRow("date text that is not a date") << filtered("section", condition("updated_at", ">", "2024-13-01 00:00:00")) << "is not a date text" << false;
    QTest::newRow("date text on a number column") << filtered("section", condition("id", ">", "2024-01-01 00:00:00")) << "holds no dates" << false;
    QTest::newRow("number on a date column") << filtered("section", condition("updated_at", ">", 5)) << "holds no whole numbers" << false;
    QTest::newRow("logic null over two members")
        << one(request("section", { group(QJsonValue::Null, { condition("id", ">", 1), condition("id", ">", 2) }) })) << "logic" << false;
    QTest::newRow("unknown logic")
        << one(request("section", { group("XOR", { condition("id", ">", 1) }) })) << "logic" << false;
    // request() leaves out an empty filter, so one is spliced in after the field list; this relies
    // on section's field list ending with updated_at.
    QTest::newRow("empty filter") << one(request("section")).replace("\"updated_at\"]", "\"updated_at\"],\"filter\":[]") << "\"filter\"" << false;
    QTest::newRow("s is not JSON") << QByteArray("{\"version\":1,") << "not JSON" << false;
    // The document's members are fixed by syncDocument, so version 2 is made by editing its text.
    QTest::newRow("version 2") << syncDocument({}).replace("\"version\":1", "\"version\":2") << "version" << false;
    QTest::newRow("page 0") << syncDocument({}, 0) << "page" << false;
    QTest::newRow("limit 0") << syncDocument({}, 1, false, 0) << "limit" << false;

    // The exchange's exact form, which the app always keeps.
    const auto fields = [](const QString &object) {
        return SignedSyncClient::exchangeJson(QJsonArray::fromStringList(ExchangeFields::of(object)));
    };
    const QByteArray book = SignedSyncClient::exchangeJson(request("book"));
    const QByteArray sectionFields = fields("section");
    // Written by hand because exchangeJson would put misordered members back in order; the
    // document's own header is already in exchange form.
    const auto document = [](const QByteArray &requests) {
        return QByteArray(R"({"version":1,"limit":4000,"page":1,"count":false,"request":[)") + requests + "]}";
    };
    QTest::newRow("limit other than 4000") << syncDocument({}, 1, false, 5) << "\"limit\" is 5" << false;
    QTest::newRow("limit above 4000") << syncDocument({}, 1, false, 4001) << "\"limit\" is 4001" << false;
    // The replace adds one blank between two members; the next rows add a line break at the end
    // and a blank inside a request.
    QTest::newRow("blank between members") << document(book).replace(",\"page\"", ", \"page\"") << "whitespace" << false;
    QTest::newRow("line break at the end") << document(book) + "\n" << "whitespace" << false;
    QTest::newRow("blank inside a request") << document(QByteArray(book).replace("\"object\":", "\"object\": ")) << "whitespace" << false;
    QTest::newRow("document members out of order")
        << QByteArray(R"({"limit":4000,"version":1,"page":1,"count":false,"request":[]})") << "sync document: members out of order" << false;
    QTest::newRow("document with an extra member")
        << QByteArray(R"({"version":1,"limit":4000,"page":1,"count":false,"request":[],"extra":1})") << "sync document: members out of order" << false;
    QTest::newRow("request members out of order")
        << document(R"({"field":)" + fields("book") + R"(,"object":"book"})") << "request 0: members out of order" << false;
    QTest::newRow("filter before field")
        << document(R"({"object":"section","filter":[{"logic":null,"filter":[{"field":"id","operator":">","value":1}]}],"field":)" + sectionFields + "}")
        << "request 0: members out of order" << false;
    QTest::newRow("group members out of order")
        << document(R"({"object":"section","field":)" + sectionFields + R"(,"filter":[{"filter":[{"field":"id","operator":">","value":1}],"logic":null}]})")
        << "filter group: members out of order" << false;
    QTest::newRow("condition members out of order")
        << document(R"({"object":"section","field":)" + sectionFields + R"(,"filter":[{"logic":null,"filter":[{"field":"id","value":1,"operator":">"}]}]})")
        << "condition: members out of order" << false;
    QTest::newRow("IN condition with column before table")
        << document(R"({"object":"section","field":)" + sectionFields + R"(,"filter":[{"logic":null,"filter":[{"field":"id","operator":"IN","value":null,"column":"section","table":"liturgy"}]}]})")
        << "condition: members out of order" << false;
    QTest::newRow("AND over one member")
        << one(request("section", { group("AND", { condition("id", ">", 1) }) })) << "\"AND\" over 1 member" << false;
    QTest::newRow("OR over one group")
        << one(request("section", { group("OR", { group(QJsonValue::Null, { condition("id", ">", 1) }) }) }))
        << "\"OR\" over 1 member" << false;
    QTest::newRow("AND over one member, nested")
        << one(request("section", { group("OR", { group("AND", { condition("id", ">", 1) }),
                                                  group(QJsonValue::Null, { condition("id", ">", 2) }) }) }))
        << "\"AND\" over 1 member" << false;
    // The strict form wants a single group at the top; lenientServerTakesLooserForms shows the
    // same two groups both holding on a lenient server.
    QTest::newRow("two groups at the top")
        << one(request("subsection", { group(QJsonValue::Null, { condition("id", "IN", QJsonArray { 1, 2 }) }),
                                       group(QJsonValue::Null, { condition("updated_at", ">", "2024-01-01 00:00:00") }) }))
        << "2 groups at the top" << false;

    // Columns other than the app's lists, though every one of them exists.
    QStringList reversed = ExchangeFields::of("section");
    // The same columns in reverse order, so only their order differs from what the app asks for.
    std::reverse(reversed.begin(), reversed.end());
    QStringList withoutDate = lineFields;
    // Drops the last of the line columns, the update time.
    withoutDate.removeLast();
    QTest::newRow("the catalogue's ids only") << one(requestWith("book", { "id" })) << "\"field\" of book is (id)" << false;
    QTest::newRow("lines without their update time") << one(requestWith("liturgy", withoutDate)) << "\"field\" of liturgy" << false;
    QTest::newRow("the Bible without chapter and verse") << one(requestWith("bible", lineFields)) << "\"field\" of bible" << false;
    QTest::newRow("section columns in another order") << one(requestWith("section", reversed)) << "\"field\" of section" << false;
    QTest::newRow("a Sunday's picture as well")
        << one(requestWith("internal_sundays", ExchangeFields::of("internal_sundays") + QStringList { "Image" }))
        << "\"field\" of internal_sundays" << false;
}

void TstContentServer::badRequest()
{
    QFETCH(QByteArray, sync);
    QFETCH(QString, reason);
    QFETCH(bool, lenient);

    // Rows marked lenient go to the lenient server, whose own name and condition checks answer
    // instead of the form check.
    Client client(lenient ? _lenientServer->host() : _server->host());
    const Answer answer = client.post(signedFields(sync));
    QCOMPARE(answer.status, 400);
    // Error answers are gzip JSON, with the reason under "error".
    QVERIFY2(answer.body, "the error answer is gzip JSON too");
    QVERIFY2(answer.object().value("error").toString().contains(reason), qPrintable(answer.object().value("error").toString()));
}

void TstContentServer::formThatIsNotMultipart()
{
    Client client(_server->host());
    // A url-encoded form with no signature is refused with 400.
    QCOMPARE(client.postUrlEncoded("hs=1&g=2").status, 400);
}

void TstContentServer::formFieldsOutOfOrder_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QByteArray>("extra");

    // Positions in hs, g, t, a, m, d, s.
    QTest::newRow("g before hs") << QList<int> { 1, 0, 2, 3, 4, 5, 6 } << QByteArray();
    QTest::newRow("s before d") << QList<int> { 0, 1, 2, 3, 4, 6, 5 } << QByteArray();
    QTest::newRow("s first") << QList<int> { 6, 0, 1, 2, 3, 4, 5 } << QByteArray();
    QTest::newRow("a field more") << QList<int> { 0, 1, 2, 3, 4, 5, 6 } << QByteArray("x");
    QTest::newRow("s twice") << QList<int> { 0, 1, 2, 3, 4, 5, 6, 6 } << QByteArray();
}

void TstContentServer::formFieldsOutOfOrder()
{
    QFETCH(QList<int>, order);
    QFETCH(QByteArray, extra);

    const Fields fields = signedFields(syncDocument({ request("book") }));
    Fields sent;
    for (int i : order)
        sent.append(fields.at(i));
    // An extra field named x with value 1 goes after the seven.
    if (!extra.isEmpty())
        sent.append({ extra, "1" });
    Client client(_server->host());
    const Answer answer = client.post(sent);
    QCOMPARE(answer.status, 400);
    QVERIFY2(answer.object().value("error").toString().contains("form fields"), qPrintable(answer.object().value("error").toString()));
    // The same fields in their order pass.
    QCOMPARE(client.post(fields).status, 200);
}

void TstContentServer::anyInstallationIdIsTaken_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::newRow("32 hex digits") << QByteArray("0123456789abcdef0123456789abcdef");
    QTest::newRow("upper case") << QByteArray("0123456789ABCDEF0123456789ABCDEF");
    QTest::newRow("a UUID") << QByteArray("6f1c3c52-3f0e-4c59-9a8e-5e0b0b8e2f61");
    QTest::newRow("short") << QByteArray("ABC");
    QTest::newRow("empty") << QByteArray();
}

void TstContentServer::anyInstallationIdIsTaken()
{
    QFETCH(QByteArray, id);
    Client client(_server->host());
    // d holds whatever is given, even nothing; the server does not check it.
    const Answer answer = client.post(replaced(signedFields(syncDocument({ request("book") })), "d", id));
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.data().size() > 0);
}

void TstContentServer::lenientServerTakesLooserForms()
{
    SampleServer::Options options;
    options.extraArguments = QStringList { "--lenient" };
    SampleServer server(options);
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    Client client(server.host());

    // A small limit pages by itself.
    const Answer paged = client.post(signedFields(syncDocument({ request("agpeya") }, 1, false, 5)));
    QCOMPARE(paged.status, 200);
    QCOMPARE(paged.data().size(), 5);
    QCOMPARE(paged.object().value("pages").toInt(), (21 + 4) / 5);

    // Two groups at the top must both hold.
    const QJsonArray twoGroups { group(QJsonValue::Null, { condition("id", "IN", QJsonArray { 1, 2 }) }),
                                 group(QJsonValue::Null, { condition("updated_at", ">", "2024-01-01 00:00:00") }) };
    const Answer both = client.post(signedFields(syncDocument({ request("subsection", twoGroups) })));
    QCOMPARE(both.status, 200);
    // Both top groups hold at once, so the oracle joins them with AND.
    QCOMPARE(idsOf(both.data(), "id"),
             selectIds(server.databasePath(), "SELECT id FROM subsection WHERE id IN (1, 2) AND updated_at > '2024-01-01 00:00:00' ORDER BY id"));

    // Members in any order, blanks, "AND" over one member, fields out of order.
    const QByteArray loose = R"({ "request": [ { "field": ["id"], "object": "section",
        "filter": [ { "filter": [ { "value": 1, "operator": ">", "field": "id" } ], "logic": "AND" } ] } ],
        "count": false, "page": 1, "limit": 4000, "version": 1 })";
    Fields fields = signedFields(loose);
    // Moves s from last to first among the fields.
    fields.move(6, 0);
    const Answer answer = client.post(fields);
    QCOMPARE(answer.status, 200);
    // The filter says id greater than 1, whatever order and spacing its members have.
    QCOMPARE(idsOf(answer.data(), "id"), selectIds(server.databasePath(), "SELECT id FROM section WHERE id > 1 ORDER BY id"));
}

void TstContentServer::faults_data()
{
    QTest::addColumn<SampleServer::Fault>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expect");

    // Only the fault, code and delay change; the rest keeps the Fault defaults, so every request
    // of any page and kind fails from the first on.
    const auto fault = [](const char *name, int code = 0, int delayMs = 0) {
        SampleServer::Fault f;
        f.fault = QString::fromLatin1(name);
        f.code = code;
        f.delayMs = delayMs;
        return f;
    };
    QTest::newRow("status 500") << fault("status500") << 500 << "no data";
    QTest::newRow("status 201 with the real answer") << fault("status201") << 201 << "data";
    QTest::newRow("status 204") << fault("status204") << 204 << "empty";
    QTest::newRow("any status") << fault("status", 503) << 503 << "no data";
    QTest::newRow("body that is not JSON") << fault("not_json") << 200 << "not json";
    QTest::newRow("JSON array") << fault("json_array") << 200 << "array";
    QTest::newRow("answer as plain text") << fault("wrong_type") << 200 << "text type";
    QTest::newRow("gzip label on bytes that are not gzip") << fault("bad_gzip") << 200 << "bad gzip";
    QTest::newRow("connection dropped halfway") << fault("drop") << 200 << "dropped";
    QTest::newRow("connection closed before the answer") << fault("close") << 0 << "dropped";
    QTest::newRow("delay") << fault("delay", 0, 1200) << 200 << "delayed";
    SampleServer::Fault oversized = fault("oversized");
    // The inflated body is to be exactly this many bytes long.
    oversized.size = 300001;
    QTest::newRow("oversized answer without a length") << oversized << 200 << "oversized";
}

void TstContentServer::faults()
{
    QFETCH(SampleServer::Fault, fault);
    QFETCH(int, status);
    QFETCH(QString, expect);

    QVERIFY(_server->setFault(fault));
    // The fault stays on the shared server until cleared, so the guard clears it even when a check
    // fails.
    auto cleanup = qScopeGuard([this] { _server->clearFault(); });
    Client client(_server->host());
    // Enough rows that half an answer is well short of the whole.
    const Answer answer = client.post(signedFields(syncDocument({ request("bible"), request("responses") })));

    if (expect == "dropped") {
        // The status is not compared here: a connection closed before the answer gives 0, one
        // dropped halfway may already have given 200.
        QVERIFY2(answer.error != QNetworkReply::NoError, "the client sees the connection end early");
        QVERIFY(!answer.body || QJsonDocument::fromJson(*answer.body).isNull());
        return;
    }
    QCOMPARE(answer.status, status);
    if (expect == "data" || expect == "delayed") {
        QCOMPARE(answer.contentEncoding, QByteArray("gzip"));
        QVERIFY(answer.data().size() > 0);
        if (expect == "delayed")
            QVERIFY2(answer.elapsedMs >= 1200, qPrintable(QString::number(answer.elapsedMs)));
    } else if (expect == "no data" || expect == "empty") {
        // Error statuses and 204 come without a gzip label and with a body that is not JSON, empty
        // for 204.
        QVERIFY(answer.contentEncoding.isEmpty());
        QVERIFY(QJsonDocument::fromJson(answer.raw).isNull());
        if (expect == "empty")
            QVERIFY(answer.raw.isEmpty());
    } else if (expect == "not json") {
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        QVERIFY(answer.body);
        QVERIFY(QJsonDocument::fromJson(*answer.body).isNull());
    } else if (expect == "array") {
        QVERIFY(answer.body);
        QVERIFY(QJsonDocument::fromJson(*answer.body).isArray());
    } else if (expect == "text type") {
        QVERIFY(answer.contentType.startsWith("text/plain"));
        // The plain text type still carries the usual object with data.
        QVERIFY(answer.object().contains("data"));
    } else if (expect == "oversized") {
        QCOMPARE(answer.contentEncoding, QByteArray("gzip"));
        QVERIFY2(answer.body, "a whole gzip stream");
        // The inflated body has exactly the size set in faults_data.
        QCOMPARE(answer.body->size(), 300001);
        QVERIFY(answer.object().value("data").toArray().size() > 100000);
    } else if (expect == "bad gzip") {
        QCOMPARE(answer.contentEncoding, QByteArray("gzip"));
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        // Labelled gzip and JSON, yet inflateGzip refuses the bytes, so body is empty.
        QVERIFY2(!answer.body, "the bytes do not inflate");
    }
}

void TstContentServer::faultOnSecondPageOnly()
{
    SampleServer::Fault fault;
    fault.fault = "status500";
    fault.page = 2;
    fault.kind = "data";
    QVERIFY(_server->setFault(fault));
    auto cleanup = qScopeGuard([this] { _server->clearFault(); });

    // Ten rows a page gives the bible request several pages to ask for.
    QVERIFY(_server->setPageSize(10));
    auto pageSize = qScopeGuard([this] { _server->setPageSize(0); });

    Client client(_server->host());
    const QJsonArray requests { request("bible") };
    QList<int> statuses;
    // Page 2 is asked twice; with count -1 every matching request fails, not only the first.
    for (int page : { 1, 2, 3, 2 })
        statuses.append(client.post(signedFields(syncDocument(requests, page))).status);
    // A count request for page 2 passes, because the fault's kind is data.
    statuses.append(client.post(signedFields(syncDocument(requests, 2, true))).status);
    QCOMPARE(statuses, QList<int>({ 200, 500, 200, 500, 200 }));
}

void TstContentServer::faultAfterRequestsForCount()
{
    SampleServer::Fault fault;
    fault.fault = "drop";
    fault.afterRequests = 1;
    fault.count = 1;
    QVERIFY(_server->setFault(fault));
    auto cleanup = qScopeGuard([this] { _server->clearFault(); });

    Client client(_server->host());
    const QByteArray sync = syncDocument({ request("bible") });
    // afterRequests 1 lets the first request through, count 1 drops only the second, and the third
    // passes again.
    QCOMPARE(client.post(signedFields(sync)).error, QNetworkReply::NoError);
    QVERIFY(client.post(signedFields(sync)).error != QNetworkReply::NoError);
    QCOMPARE(client.post(signedFields(sync)).error, QNetworkReply::NoError);

    // Writing the plan again starts its count afresh.
    fault.afterRequests = 0;
    // Writing the control file again resets the server's count, so with afterRequests 0 the very
    // next request fails.
    QVERIFY(_server->setFault(fault));
    QVERIFY(client.post(signedFields(sync)).error != QNetworkReply::NoError);
    QCOMPARE(client.post(signedFields(sync)).error, QNetworkReply::NoError);
}

void TstContentServer::faultFromCommandLine()
{
    SampleServer::Options options;
    // Given on the command line the fault holds from the start; its kind count lets data requests
    // through.
    options.extraArguments = QStringList { "--fault", "status500", "--fault-kind", "count" };
    SampleServer server(options);
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    Client client(server.host());
    QCOMPARE(client.post(signedFields(syncDocument({ request("book") }))).status, 200);
    QCOMPARE(client.post(signedFields(syncDocument({ request("book") }, 1, true))).status, 500);
}

void TstContentServer::sharedValuesFromCommandLine()
{
    SampleServer::Options options;
    options.extraArguments = QStringList { "--signing-constant", "other-signing", "--g", "other-g-value-16" };
    SampleServer server(options);
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    Client client(server.host());
    const QByteArray sync = syncDocument({ request("book") });
    // The default fields are signed with the build's constant and g, which this server no longer
    // takes.
    QCOMPARE(client.post(signedFields(sync)).status, 403);

    const QString t = timeText(QDateTime::currentDateTimeUtc());
    Fields fields = replaced(signedFields(sync), "t", t.toLatin1());
    fields = replaced(fields, "hs", signature(t, "other-signing"));
    // The signature now matches this server's constant, but g still does not, so both are checked.
    QCOMPARE(client.post(fields).status, 403);
    fields = replaced(fields, "g", QByteArray("other-g-value-16"));
    QCOMPARE(client.post(fields).status, 200);
}

void TstContentServer::startUpErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // The server's certificate and key are expected beside the CA file.
    const QString certificates = QFileInfo(SampleServer::caFile()).absolutePath() + "/";
    const QStringList tls { "--cert", certificates + "server.crt", "--key", certificates + "server.key", "--port", "0" };
    QTest::newRow("no such database") << (QStringList { "--db", "/nonexistent/content.db" } + tls) << "no such file";
    // The literal EMPTY is swapped in startUpErrors for the path of a zero-byte file.
    QTest::newRow("a database without a catalogue") << (QStringList { "--db", "EMPTY" } + tls) << "holds no book catalogue";
    // The certificate argument names the key file, so reading the certificate fails.
    QTest::newRow("the key in place of the certificate")
        << QStringList { "--db", SampleServer::sampleDatabase(), "--cert", certificates + "server.key", "--key", certificates + "server.key", "--port", "0" }
        << "certificate";
    QTest::newRow("unknown fault") << (QStringList { "--db", SampleServer::sampleDatabase(), "--fault", "explode" } + tls) << "unknown fault";
    QTest::newRow("unknown option") << (QStringList { "--db", SampleServer::sampleDatabase(), "--verbose" } + tls) << "unknown option";
}

void TstContentServer::startUpErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.db");
    // Opening for writing creates the file with no bytes in it.
    QFile(empty).open(QIODevice::WriteOnly);
    // The anchored pattern changes only an argument that is exactly EMPTY.
    arguments.replaceInStrings(QRegularExpression("^EMPTY$"), empty);
    QProcess server;
    server.start(SampleServer::serverBinary(), arguments);
    QVERIFY(server.waitForFinished(10000));
    // Each start-up error ends the process with exit code 2 and its message on standard error.
    QCOMPARE(server.exitCode(), 2);
    const QString error = QString::fromUtf8(server.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    // Nothing on standard output means the server never reported listening.
    QVERIFY(server.readAllStandardOutput().isEmpty());
}

void TstContentServer::pageSizeOverridesLimit()
{
    QVERIFY(_server->setPageSize(4));
    auto cleanup = qScopeGuard([this] { _server->setPageSize(0); });
    Client client(_server->host());
    const Answer answer = client.post(signedFields(syncDocument({ request("agpeya") })));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.data().size(), 4);
    // The request asks for 4000, but four rows a page gives (21 + 3) / 4 = 6 pages for the 21
    // agpeya rows.
    QCOMPARE(answer.object().value("pages").toInt(), (21 + 3) / 4);
}

void TstContentServer::adminChangesShowAsUpdates()
{
    // Its own server, since touch, addLines and truncate change the served copy.
    SampleServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    Client client(server.host());
    const auto changedSince = [&](const QString &object, const QString &key, const QString &watermark) {
        const Answer answer = client.post(signedFields(syncDocument(
            { request(object, { group(QJsonValue::Null, { condition("updated_at", ">", watermark) }) }) })));
        return answer.data();
    };
    // The largest updated_at over all rows; the text form sorts in time order, so a string maximum
    // is the latest, and starting from an empty string any date wins.
    const auto newest = [&](const QString &object, const QString &key) {
        QString max;
        const Answer answer = client.post(signedFields(syncDocument({ request(object) })));
        for (const QJsonValue &row : answer.data())
            max = qMax(max, row.toObject().value("data").toObject().value("updated_at").toString());
        return max;
    };

    const QString sectionWatermark = newest("section", "id");
    // Nothing is newer than the newest row until the admin tool changes something.
    QVERIFY(changedSince("section", "id", sectionWatermark).isEmpty());
    QVERIFY2(server.touch("section", { 101, 9 }), qPrintable(server.errorString()));
    const QJsonArray changed = changedSince("section", "id", sectionWatermark);
    // Touched as 101 and 9, the rows come back ordered by key.
    QCOMPARE(idsOf(changed, "id"), QList<qint64>({ 9, 101 }));

    // Touched twice within one second, rows still come out newer than before.
    const QString afterTouch = newest("section", "id");
    // A second touch right after the first still gives a later update time, so the row shows as
    // changed since the last watermark.
    QVERIFY(server.touch("section", { 1 }));
    QCOMPARE(idsOf(changedSince("section", "id", afterTouch), "id"), QList<qint64>({ 1 }));

    const QString bookWatermark = newest("book", "id");
    const QString textWatermark = newest("responses", "response_id");
    QVERIFY2(server.addLines("liturgy", 3), qPrintable(server.errorString()));
    const Answer book = client.post(signedFields(syncDocument(
        { request("book", { group(QJsonValue::Null, { condition("updated_at", ">", bookWatermark) }) }) })));
    QCOMPARE(book.data().size(), 1);
    const QJsonObject changedBook = book.data().first().toObject().value("data").toObject();
    // Adding three lines updates the catalogue row with id 2, whose line count goes from 50 to 53.
    QCOMPARE(changedBook.value("id").toInt(), 2);
    QCOMPARE(changedBook.value("lines").toInt(), 53);
    const Answer added = client.post(signedFields(syncDocument(
        { request("liturgy", { group(QJsonValue::Null, { condition("line_id", ">", 50) }) }),
          request("responses", { group("AND", { inTable("response_id", "liturgy", "response_id"),
                                                                              condition("updated_at", ">", textWatermark) }) }) })));
    // The new lines are 51 to 53, and with the three texts they bring the answer holds six rows,
    // the lines first.
    QCOMPARE(idsOf(added.data(), "line_id", 0, 3), QList<qint64>({ 51, 52, 53 }));
    QCOMPARE(added.data().size(), 6);
    QCOMPARE(added.data().last().toObject().value("data").toObject().value("english").toString(), QStringLiteral("Added line 53"));

    QVERIFY(server.truncate("liturgy", 45));
    // Truncating to 45 lines sets both the catalogue's line count and the largest line id.
    QCOMPARE(selectIds(server.databasePath(), "SELECT lines FROM book WHERE id = 2"), QList<qint64>({ 45 }));
    QCOMPARE(selectIds(server.databasePath(), "SELECT MAX(line_id) FROM liturgy"), QList<qint64>({ 45 }));

    // An id that does not exist and a table that is not a book make the admin tool fail, so both
    // calls return false.
    QVERIFY(!server.touch("section", { 424242 }));
    QVERIFY(!server.addLines("section", 1));
}

void TstContentServer::requestsAreLogged()
{
    // Its own server, so the log holds only this test's two requests.
    SampleServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    QVERIFY(server.setPageSize(10));
    Client client(server.host());
    const QByteArray sync = syncDocument({ request("agpeya") });
    client.post(signedFields(sync));
    client.post(replaced(signedFields(sync), "g", QByteArray("wrong-g-value!!!")));

    const QList<QJsonObject> received = server.receivedRequests();
    QCOMPARE(received.size(), 2);
    QCOMPARE(received[0].value("status").toInt(), 200);
    QCOMPARE(received[0].value("kind").toString(), QStringLiteral("data"));
    // Ten rows a page make 3 pages of the 21 agpeya rows, and the first page holds 10.
    QCOMPARE(received[0].value("pages").toInt(), 3);
    QCOMPARE(received[0].value("rows").toInt(), 10);
    // The logged sync document is compared as parsed JSON, so the text's member order does not
    // matter here.
    QCOMPARE(received[0].value("sync").toObject(), QJsonDocument::fromJson(sync).object());
    QCOMPARE(received[1].value("status").toInt(), 403);
    // The refusal logs a reason naming g, the field that was wrong.
    QVERIFY(received[1].value("reason").toString().contains("g"));
    QVERIFY(server.log().contains("refused"));

    server.clearReceivedRequests();
    QVERIFY(server.receivedRequests().isEmpty());
}

void TstContentServer::stopsWhenParentEnds()
{
    QProcess parent;
    // A sleeping process stands as the parent whose end the server watches.
    parent.start("sleep", { "60" });
    QVERIFY(parent.waitForStarted());

    QProcess server;
    const QString certificates = QFileInfo(SampleServer::caFile()).absolutePath() + "/";
    server.start(SampleServer::serverBinary(),
                 { "--db", SampleServer::sampleDatabase(), "--cert", certificates + "server.crt", "--key", certificates + "server.key",
                   "--port", "0", "--parent-pid", QString::number(parent.processId()) });
    // The server's first output is its listening line, so the test waits for it before going on.
    QVERIFY(server.waitForReadyRead(10000));
    QVERIFY(server.readAllStandardOutput().startsWith("listening on 127.0.0.1:"));

    parent.kill();
    parent.waitForFinished();
    QVERIFY2(server.waitForFinished(5000), "the server ends within seconds of its parent");
    // Ending because the parent ended is a normal exit, with code 0.
    QCOMPARE(server.exitCode(), 0);
}

// Runs the tests with a core application and no GUI; the network replies still need its event
// loop.
QTEST_GUILESS_MAIN(TstContentServer)
#include "tst_content_server.moc"
