// The content server client: the signature and the form, the gzip hooks, and
// real exchanges with the sample content server over loopback TLS, its staged
// failures included.

#include "common/diagnostic_categories.h"
#include "platform/build_settings.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "services/crypt.h"
#include "services/gzip_interceptor.h"
#include "services/service.h"
#include "services/session_manager.h"
#include "services/sync_document.h"
#include "services/sync_request.h"

#include "common/coro_test.h"
#include "exchange_fields.h"
#include "sample_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <zlib.h>

#include <memory>

// Lets SampleServer::Fault be used as a QTest data column in failuresGiveTheEmptyMap_data.
Q_DECLARE_METATYPE(SampleServer::Fault)

namespace {

// Compresses in a single deflate call. Passing 16 + MAX_WBITS selects the gzip header and trailer
// instead of the zlib wrapper. The buffer is deflateBound plus 32 bytes so that Z_FINISH can
// complete in one pass.
QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // total_out is the length deflate wrote, so the buffer shrinks to the compressed stream.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Field names in their order, used to check the form's field order.
QStringList names(const Service::ApiParameters &fields)
{
    QStringList out;
    for (const auto &field : fields)
        out << field.first;
    return out;
}

// A missing name gives "<absent>", so a missing field fails a comparison with an empty string
// instead of passing it.
QString valueOf(const Service::ApiParameters &fields, const QString &name)
{
    for (const auto &field : fields) {
        if (field.first == name)
            return field.second;
    }
    return QStringLiteral("<absent>");
}

QList<SyncRequest> bookRequest()
{
    return {SyncRequest(QStringLiteral("book"), ExchangeFields::of(QStringLiteral("book")))};
}

// Declared after the server, so the client lets go of its kept-alive connection
// before the server is asked to stop (it waits for open connections).
struct ConnectionsDropped
{
    ~ConnectionsDropped() { Service::instance().clearConnectionCache(); }
};

} // namespace

class TestService : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so init can create a new folder for each test and cleanup can delete it.
    std::unique_ptr<QTemporaryDir> _dir;
    // Filled by the sink set in init; tests search it for "sync response error: " lines.
    QStringList _diagnostics;

private Q_SLOTS:
    // Test mode makes QStandardPaths return test-only locations, keeping the user's real folders
    // out of the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        qputenv("VMK_DOCUMENTS_DIR", _dir->path().toUtf8());
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        _diagnostics.clear();
        enableDiagnostics({"vmk.sync"});
        setDiagnosticSink([this](const QString &line) { _diagnostics << line; });
        // Inflation by the interceptor is the default; some rows of the exchange tests switch it.
        Service::instance().setClientInflates(false);
    }

    void cleanup()
    {
        setDiagnosticSink({});
        // Restores the answer limit that oversizedAnswersGiveTheEmptyMap lowers and the locale
        // that signatureFollowsTheUtcMinute changes, so the next test sees the defaults.
        Service::instance().setMaxAnswerSize(GzipInterceptor::maxInflatedSize);
        QLocale::setDefault(QLocale::c());
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        // Destroying the QTemporaryDir removes the folder and everything written into it.
        _dir.reset();
    }

    // ---------------------------------------------------------------- signature

    void digests()
    {
        // Standard SHA-1 test vectors; the digest comes back as lowercase hex.
        QCOMPARE(sha1(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
        QCOMPARE(sha1(QString()), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
        // One byte per code unit, its low 8 bits: U+0141 signs as "A".
        QCOMPARE(sha1(QString(QChar(0x0141))), sha1(QStringLiteral("A")));
        // Each byte becomes two lowercase hex digits, leading zeros kept.
        QCOMPARE(formatBytesAsHexString(QByteArray("\x00\x0f\x10\xff", 4)), QStringLiteral("000f10ff"));
        QCOMPARE(formatBytesAsHexString({}), QString());
    }

    void apiParameters()
    {
        // The seconds, 59, are dropped from the t stamp below.
        const QDateTime moment(QDate(2025, 1, 31), QTime(23, 5, 59), QTimeZone::utc());
        const Service::ApiParameters fields = Service::getApiParameters(moment, QStringLiteral("abc123"));
        QCOMPARE(names(fields), (QStringList{"hs", "g", "t", "a", "m", "d"}));
        QCOMPARE(valueOf(fields, "t"), QStringLiteral("2025:01:31:23:05"));
        // hs signs the signing constant, a bar and the t stamp, so it changes only when the minute
        // does.
        QCOMPARE(valueOf(fields, "hs"), sha1(BuildSettings::signingConstant() + "|2025:01:31:23:05"));
        QCOMPARE(valueOf(fields, "hs").size(), 40);
        QCOMPARE(valueOf(fields, "g"), BuildSettings::gValue());
        // The "a" field is present but empty, which valueOf tells apart from "<absent>".
        QCOMPARE(valueOf(fields, "a"), QString());
        QCOMPARE(valueOf(fields, "m"), QStringLiteral("vellumark.sync"));
        QCOMPARE(valueOf(fields, "d"), QStringLiteral("abc123"));
    }

    void signatureFollowsTheUtcMinute()
    {
        const QDateTime start(QDate(2024, 12, 31), QTime(23, 59, 0), QTimeZone::utc());
        const QString hs = valueOf(Service::getApiParameters(start, {}), "hs");
        // Any second within the same minute signs alike. At 60 seconds the minute, day and year
        // all roll over, and so does the hash.
        QCOMPARE(valueOf(Service::getApiParameters(start.addSecs(59), {}), "hs"), hs);
        QVERIFY(valueOf(Service::getApiParameters(start.addSecs(60), {}), "hs") != hs);
        QCOMPARE(valueOf(Service::getApiParameters(start.addSecs(60), {}), "t"), QStringLiteral("2025:01:01:00:00"));

        // A local time east of UTC, under a UI language with its own digits.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        // 05:29:30 in Asia/Kolkata (UTC+5:30) is 23:59:30 UTC the day before, the same minute as
        // start. So t and hs match start even under a locale with its own digits.
        const QDateTime kolkata(QDate(2025, 1, 1), QTime(5, 29, 30), QTimeZone(QByteArrayLiteral("Asia/Kolkata")));
        QCOMPARE(valueOf(Service::getApiParameters(kolkata, {}), "t"), QStringLiteral("2024:12:31:23:59"));
        QCOMPARE(valueOf(Service::getApiParameters(kolkata, {}), "hs"), hs);
    }

    void formHasSevenFieldsInOrder()
    {
        const QList<SyncRequest> books{SyncRequest(QStringLiteral("book"), {"id", "table", "lines"})};
        // The count flag true becomes "count":true in s, and page 3 becomes "page":3.
        const Service::ApiParameters fields = Service::instance().formFields(true, books, 3);
        QCOMPARE(names(fields), (QStringList{"hs", "g", "t", "a", "m", "d", "s"}));
        QCOMPARE(valueOf(fields, "d"), sessionManager().getBaseHash());
        // s is compact JSON with version 1 and a limit of 4000; each request lists its object and
        // its fields in the given order.
        QCOMPARE(valueOf(fields, "s"),
                 QStringLiteral("{\"version\":1,\"limit\":4000,\"page\":3,\"count\":true,"
                                "\"request\":[{\"object\":\"book\",\"field\":[\"id\",\"table\",\"lines\"]}]}"));
        QVERIFY(_diagnostics.contains(QStringLiteral("service baseHash: ") + sessionManager().getBaseHash()));
        // Without requests the "request" array is still present, only empty.
        QCOMPARE(valueOf(Service::instance().formFields(false, {}, 1), "s"),
                 QStringLiteral("{\"version\":1,\"limit\":4000,\"page\":1,\"count\":false,\"request\":[]}"));
    }

    // ---------------------------------------------------------------- gzip hooks

    void requestHook_data()
    {
        // given is a flat list of header names and values, read in pairs.
        QTest::addColumn<QByteArrayList>("given");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("no headers") << QByteArrayList{} << QByteArray("gzip") << QByteArray("application/json");
        // A Content-Type that is already set is kept, not replaced by application/json.
        QTest::newRow("form type kept") << QByteArrayList{"Content-Type", "multipart/form-data; boundary=x"}
                                        << QByteArray("gzip") << QByteArray("multipart/form-data; boundary=x");
        // A Content-Encoding set under a lower-case name counts as set: it is kept and no
        // Content-Type is added.
        QTest::newRow("own encoding kept")
            << QByteArrayList{"content-encoding", "identity"} << QByteArray("identity") << QByteArray();
    }

    void requestHook()
    {
        QFETCH(QByteArrayList, given);
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, type);
        QNetworkRequest request;
        // Reads the list two at a time; a trailing name without a value is ignored.
        for (qsizetype i = 0; i + 1 < given.size(); i += 2)
            request.setRawHeader(given.at(i), given.at(i + 1));
        GzipInterceptor().onRequest(request);
        QCOMPARE(request.rawHeader("Content-Encoding"), encoding);
        QCOMPARE(request.rawHeader("Content-Type"), type);
    }

    void answerHook_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("inflatedByClient");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rejected");
        const QByteArray object = R"({"page":1,"pages":2,"data":[]})";
        const QJsonValue decoded = QJsonDocument::fromJson(object).object();
        // json holds the expected decoded value; Undefined means the body must come back as bytes
        // with no JSON.
        QTest::newRow("raw gzip JSON") << QByteArray("gzip") << QByteArray("application/json; charset=utf-8") << false
                                       << gzip(object) << decoded << QByteArray() << false;
        // A bare JSON value that is not an object still decodes.
        QTest::newRow("raw gzip plain value") << QByteArray("gzip") << QByteArray("application/json") << false
                                              << gzip("42") << QJsonValue(42) << QByteArray() << false;
        // A non-JSON content type is inflated but returned as bytes.
        QTest::newRow("raw gzip text") << QByteArray("gzip") << QByteArray("text/plain") << false << gzip("hello")
                                       << QJsonValue(QJsonValue::Undefined) << QByteArray("hello") << false;
        // When the client already inflated, the gzip label is ignored and the body passes through
        // unchanged.
        QTest::newRow("inflated by the client") << QByteArray("gzip") << QByteArray("application/json") << true
                                                << object << QJsonValue(QJsonValue::Undefined) << object << false;
        QTest::newRow("not compressed") << QByteArray() << QByteArray("application/json") << false << object
                                        << QJsonValue(QJsonValue::Undefined) << object << false;
        // Each rejected row must make both the whole-body call and the piecewise reader throw
        // BadAnswer.
        QTest::newRow("not a gzip stream") << QByteArray("gzip") << QByteArray("application/json") << false
                                           << QByteArray("this is not a gzip stream {}") << QJsonValue() << QByteArray()
                                           << true;
        // Twelve bytes are only the start of the stream, so it ends midway.
        QTest::newRow("cut-off gzip stream") << QByteArray("gzip") << QByteArray("application/json") << false
                                             << gzip(object).left(12) << QJsonValue() << QByteArray() << true;
        // An empty body labelled gzip is refused, not read as an empty answer.
        QTest::newRow("empty gzip body") << QByteArray("gzip") << QByteArray("application/json") << false
                                         << QByteArray() << QJsonValue() << QByteArray() << true;
        // Inflation succeeds, but the text is not JSON despite its label.
        QTest::newRow("gzip of HTML labelled JSON") << QByteArray("gzip") << QByteArray("application/json") << false
                                                    << gzip("<html></html>") << QJsonValue() << QByteArray() << true;
    }

    void answerHook()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, type);
        QFETCH(bool, inflatedByClient);
        QFETCH(QByteArray, body);
        QFETCH(QJsonValue, json);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rejected);
        const GzipInterceptor::AnswerHead head{encoding, type, inflatedByClient};
        // Whole, and as it arrives from the network: a piece at a time.
        for (const qsizetype piece : {body.size(), qsizetype(1), qsizetype(5)}) {
            try {
                GzipInterceptor::Body out;
                if (piece == body.size()) {
                    out = GzipInterceptor().onResponse(head, body);
                } else {
                    GzipInterceptor::AnswerReader reader(head, GzipInterceptor::maxInflatedSize);
                    // mid gives the short tail, so 12 bytes in pieces of 5 arrive as 5, 5 and 2.
                    for (qsizetype at = 0; at < body.size(); at += piece)
                        reader.append(body.mid(at, piece));
                    out = reader.finish();
                }
                // Reached only when no exception was thrown.
                QVERIFY2(!rejected, "the answer should have been rejected");
                if (json.isUndefined()) {
                    QVERIFY(!out.json);
                    QCOMPARE(out.bytes, bytes);
                } else {
                    QVERIFY(out.json);
                    QCOMPARE(*out.json, json);
                }
            } catch (const GzipInterceptor::BadAnswer &) {
                QVERIFY2(rejected, "the answer should have passed");
            }
        }
    }

    void answerPastTheLimitIsRefusedAsItArrives_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        const qsizetype limit = 1024 * 1024;
        // Three mebibytes of '0' compress to a small body, so only inflation crosses the limit.
        QTest::newRow("inflates past the limit") << QByteArray("gzip") << gzip(QByteArray(3 * limit, '0')) << true;
        // Inflating to exactly the limit is accepted: the limit is inclusive.
        QTest::newRow("inflates to the limit") << QByteArray("gzip") << gzip(QByteArray(limit, '0')) << false;
        // Without an encoding the raw bytes count, and one byte over is refused.
        QTest::newRow("arrives past the limit") << QByteArray() << QByteArray(limit + 1, '0') << true;
        QTest::newRow("arrives at the limit") << QByteArray() << QByteArray(limit, '0') << false;
        // A gzip header, then stored blocks that are never the last, as an answer
        // without end sends them.
        QByteArray endless("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
        // Each pass adds a five-byte block header and 0x4000 bytes, until the body holds at least
        // three times the limit.
        while (endless.size() < 3 * limit)
            endless += QByteArray("\x00\x00\x40\xff\xbf", 5) + QByteArray(0x4000, '0');
        QTest::newRow("never ends") << QByteArray("gzip") << endless << true;
    }

    void answerPastTheLimitIsRefusedAsItArrives()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        const qsizetype limit = 1024 * 1024;
        // Pieces of 4096 bytes, as a network read might deliver them.
        const qsizetype piece = 4096;
        // text/plain keeps the reader from parsing JSON, so only size decides.
        GzipInterceptor::AnswerReader reader(GzipInterceptor::AnswerHead{encoding, "text/plain", false}, limit);
        qsizetype fed = 0;
        try {
            for (; fed < body.size(); fed += piece)
                reader.append(body.mid(fed, piece));
            const GzipInterceptor::Body out = reader.finish();
            QVERIFY2(!refused, "the answer should have been refused");
            // Both accepted rows yield exactly limit bytes.
            QCOMPARE(out.bytes.size(), limit);
        } catch (const GzipInterceptor::TooLarge &) {
            QVERIFY2(refused, "the answer should have passed");
            // Refused with the piece that took it past the limit, not at the end.
            if (encoding.isEmpty() || body.size() > 2 * limit)
                QVERIFY2(fed <= limit + piece, qPrintable(QString::number(fed)));
        }
    }

    void inflatesLargeAnswers()
    {
        // 200000 records of about 52 bytes each make a body of roughly ten megabytes for inflate
        // to return whole.
        QByteArray big;
        for (int i = 0; i < 200000; ++i)
            big += "{\"object\":\"responses\",\"data\":{\"response_id\":" + QByteArray::number(i) + "}},";
        QCOMPARE(GzipInterceptor::inflate(gzip(big)), big);
    }

    // ---------------------------------------------------------------- exchanges

    void answersPagesOfTheRequest_data()
    {
        // false lets the interceptor inflate and true leaves it to the network client; both must
        // give the same answer.
        QTest::addColumn<bool>("clientInflates");
        QTest::newRow("interceptor inflates") << false;
        QTest::newRow("client inflates") << true;
    }

    void answersPagesOfTheRequest()
    {
        QFETCH(bool, clientInflates);
        SampleServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        ConnectionsDropped dropped;
        server.useForApp();
        // With two rows a page, the sample's six books make three pages, so page 2 holds two rows.
        server.setPageSize(2);
        Service::instance().setClientInflates(clientInflates);

        const QJsonObject answer = runTask(Service::instance().sync(false, bookRequest(), 2));
        QCOMPARE(answer.value("page").toInt(), 2);
        QCOMPARE(answer.value("pages").toInt(), 3);
        const QJsonArray rows = answer.value("data").toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toObject().value("object").toString(), QStringLiteral("book"));
        QCOMPARE(rows.at(0).toObject().value("data").toObject().value("table").toString(), QStringLiteral("psalmody"));

        // The server records each request it handled, with the status it answered.
        const QList<QJsonObject> received = server.receivedRequests();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().value("status").toInt(), 200);
        QCOMPARE(received.first().value("page").toInt(), 2);

        // With count set and no page given, the answer carries total, here all six books.
        const QJsonObject count = runTask(Service::instance().sync(true, bookRequest()));
        QCOMPARE(count.value("total").toInt(), 6);
        // The full diagnostics are printed if an error line slipped in.
        QVERIFY2(!_diagnostics.join('\n').contains("sync response error"), qPrintable(_diagnostics.join('\n')));
    }

    // Each failure's diagnostic line names its cause.
    void failuresGiveTheEmptyMap_data()
    {
        QTest::addColumn<SampleServer::Fault>("fault");
        QTest::addColumn<bool>("clientInflates");
        QTest::addColumn<QString>("cause");
        auto fault = [](const char *name, int code = 0) {
            SampleServer::Fault f;
            f.fault = QString::fromLatin1(name);
            f.code = code;
            return f;
        };
        for (const bool clientInflates : {false, true}) {
            const char *mode = clientInflates ? " (client inflates)" : "";
            // Each fault runs once per inflating mode; cause is text that the single error line
            // must contain.
            QTest::addRow("status 500%s", mode) << fault("status500") << clientInflates << "Internal Server Error";
            QTest::addRow("status 404%s", mode) << fault("status", 404) << clientInflates << "Not Found";
            // 2xx statuses other than 200 also fail, both with the same message.
            QTest::addRow("status 201%s", mode) << fault("status201") << clientInflates << "Failed to submit sync request";
            QTest::addRow("status 204%s", mode) << fault("status204") << clientInflates << "Failed to submit sync request";
            QTest::addRow("JSON array%s", mode) << fault("json_array") << clientInflates << "the answer is not a JSON object";
            QTest::addRow("not JSON%s", mode) << fault("not_json") << clientInflates << "the answer is not valid JSON";
            QTest::addRow("text content type%s", mode) << fault("wrong_type") << clientInflates
                                                      << "the answer is not JSON (content type";
            // The wording depends on which layer finds the bad stream.
            QTest::addRow("bad gzip%s", mode) << fault("bad_gzip") << clientInflates
                                             << (clientInflates ? "Decompression failed" : "not a valid gzip stream");
            // The client that inflates by itself drops the answer's length with its
            // encoding, and then takes the close for the answer's end.
            QTest::addRow("dropped connection%s", mode)
                << fault("drop") << clientInflates
                << (clientInflates ? "the answer is not valid JSON" : "the connection closed before the whole answer came");
            QTest::addRow("connection closed before the answer%s", mode)
                << fault("close") << clientInflates << "the connection closed before the answer";
        }
    }

    void failuresGiveTheEmptyMap()
    {
        QFETCH(SampleServer::Fault, fault);
        QFETCH(bool, clientInflates);
        QFETCH(QString, cause);
        SampleServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        ConnectionsDropped dropped;
        server.useForApp();
        QVERIFY(server.setFault(fault));
        Service::instance().setClientInflates(clientInflates);

        const QJsonObject answer = runTask(Service::instance().sync(false, bookRequest()));
        // On failure the message shows the answer that came instead of the empty map.
        QVERIFY2(answer.isEmpty(), QJsonDocument(answer).toJson().constData());
        // Sent once, whatever became of the answer.
        QCOMPARE(server.receivedRequests().size(), 1);
        // filter matches anywhere in a line, so startsWith then checks that the line opens with
        // the prefix.
        const QStringList errors = _diagnostics.filter(QStringLiteral("sync response error: "));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(QStringLiteral("sync response error: ")));
        QVERIFY2(errors.first().contains(cause), qPrintable(errors.first()));

        // The client is not left in a bad state: the next request succeeds.
        QVERIFY(server.clearFault());
        const QJsonObject next = runTask(Service::instance().sync(false, bookRequest()));
        QCOMPARE(next.value("pages").toInt(), 1);
    }

    // The transport sends a request again when its connection closes before the
    // answer, a few times over one connection; after that it reports the close
    // itself. Either way no byte of the answer came, and the line says so.
    void connectionClosedBeforeAnyByteSaysSo()
    {
        SampleServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        ConnectionsDropped dropped;
        server.useForApp();
        SampleServer::Fault close;
        close.fault = QStringLiteral("close");
        QVERIFY(server.setFault(close));
        // Seven rounds run past the transport's resends, so both kinds of close are seen, and each
        // round must give exactly this one line.
        for (int attempt = 1; attempt <= 7; ++attempt) {
            // Cleared each round so that only this round's lines are compared.
            _diagnostics.clear();
            QVERIFY(runTask(Service::instance().sync(false, bookRequest())).isEmpty());
            QCOMPARE(_diagnostics.filter(QStringLiteral("sync response error: ")),
                     QStringList{QStringLiteral("sync response error: the connection closed before the answer")});
        }
        QVERIFY(server.clearFault());
        QCOMPARE(runTask(Service::instance().sync(false, bookRequest())).value("pages").toInt(), 1);
    }

    void oversizedAnswersGiveTheEmptyMap_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<bool>("clientInflates");
        for (const bool clientInflates : {false, true}) {
            const char *mode = clientInflates ? " (client inflates)" : "";
            // Without a limit on what is read, an answer without end is never done.
            QTest::addRow("answer without end%s", mode) << "endless" << qsizetype(1024 * 1024) << clientInflates;
            QTest::addRow("real answer above the limit%s", mode) << "none" << qsizetype(2048) << clientInflates;
        }
    }

    void oversizedAnswersGiveTheEmptyMap()
    {
        QFETCH(QString, fault);
        QFETCH(qsizetype, limit);
        QFETCH(bool, clientInflates);
        SampleServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        ConnectionsDropped dropped;
        server.useForApp();
        SampleServer::Fault staged;
        staged.fault = fault;
        QVERIFY(server.setFault(staged));
        Service::instance().setClientInflates(clientInflates);
        // The limit applies to the answer as read.
        Service::instance().setMaxAnswerSize(limit);

        // Every text of the sample: some ten kilobytes compressed, far more inflated.
        const QList<SyncRequest> texts{
            SyncRequest(QStringLiteral("responses"), ExchangeFields::of(QStringLiteral("responses")))};
        const QJsonObject answer = runTask(Service::instance().sync(false, texts));
        QVERIFY2(answer.isEmpty(), QJsonDocument(answer).toJson().constData());
        QCOMPARE(_diagnostics.filter(QStringLiteral("sync response error: ")),
                 QStringList{QStringLiteral("sync response error: the answer is larger than the client accepts")});

        // Within the limit the same request is answered in full.
        QVERIFY(server.clearFault());
        // Back to the default limit so the same request can succeed.
        Service::instance().setMaxAnswerSize(GzipInterceptor::maxInflatedSize);
        const QJsonObject whole = runTask(Service::instance().sync(false, texts));
        QCOMPARE(whole.value("pages").toInt(), 1);
        // Shows the real answer really is larger than the limit that refused it; the endless row
        // has no whole answer to measure.
        QVERIFY(QJsonDocument(whole).toJson(QJsonDocument::Compact).size() > limit || fault == "endless");
    }

    void unreachableServerGivesTheEmptyMap()
    {
        // The server starts and stops inside this scope, leaving the app pointed at a port that no
        // longer listens.
        quint16 port = 0;
        {
            SampleServer server;
            QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
            server.useForApp();
            port = server.port();
        }
        // A nonzero port shows the app was pointed at a real address before the server went away.
        QVERIFY(port != 0);
        const QJsonObject answer = runTask(Service::instance().sync(false, bookRequest()));
        QVERIFY(answer.isEmpty());
        QCOMPARE(_diagnostics.filter(QStringLiteral("sync response error: ")),
                 QStringList{QStringLiteral("sync response error: the host refused the connection")});
    }

    void untrustedCertificateIsRefused()
    {
        SampleServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        ConnectionsDropped dropped;
        server.useForApp();
        // With the CA file setting emptied, the handshake must fail before any request reaches the
        // server, as the zero count below checks.
        qputenv("VMK_CONTENT_CA_FILE", QByteArray());
        const QJsonObject answer = runTask(Service::instance().sync(false, bookRequest()));
        QVERIFY(answer.isEmpty());
        QCOMPARE(server.receivedRequests().size(), 0);
        // Exactly one error line, whatever the TLS layer's wording.
        QCOMPARE(_diagnostics.filter(QStringLiteral("sync response error: ")).size(), 1);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
