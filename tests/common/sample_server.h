#pragma once

// SampleServer: the real sample content server, for tests that talk to it over
// HTTPS on loopback.
//
// Each instance starts its own vmk_content_server on a free port of 127.0.0.1,
// serving a fresh copy of the sample content in a temporary folder, and stops it in
// its destructor (the server also stops by itself if the test process dies).
//
//     SampleServer server;
//     QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
//     server.useForApp();              // VMK_CONTENT_HOST / VMK_CONTENT_CA_FILE for BuildSettings
//     ... run the code under test against server.host() ...
//     server.setFault({ .fault = QStringLiteral("status500"), .page = 2 }); // fail page 2 only
//     server.setPageSize(3);           // small pages, whatever limit the client asks for
//     server.touch(QStringLiteral("section"), { 101 });   // a row changed on the server
//     server.addLines(QStringLiteral("liturgy"), 5);      // a book grew
//     const QList<QJsonObject> sent = server.receivedRequests();
//
// The server checks the signature with the build settings VMK_SIGNING_CONSTANT and
// VMK_G_VALUE (signingConstant(), gValue()), and refuses with 400 any request that
// strays from the exchange's exact form (field order, member order, whitespace, a
// limit other than 4000, ...); Options::extraArguments { "--lenient" } allows them. It answers pages with rows ordered by
// key within each request object, dates as "yyyy-MM-dd HH:mm:ss" in UTC, and
// "pages" 0 for a request that selects no row.
//
// Link the CMake target vmk_sample_server; it depends on the server, the admin tool
// and the sample content, so building the test builds them.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SampleServer final
{
public:
    struct Options
    {
        // The content to serve (copied first); empty: the sample content.
        QString database;
        // Serve the sample content with the large synthetic book (20,000 lines)
        // instead; needs the target vmk_sample_content_big built.
        bool bigBook = false;
        // Passed on to vmk_content_server, e.g. { "--fault", "status500" }.
        QStringList extraArguments;
    };

    // Which requests fail and how; the fields are those of the server's control
    // file. fault: "none", "status500", "status201", "status204", "status" (with
    // code), "not_json", "json_array", "wrong_type", "bad_gzip", "drop" (the
    // connection closes halfway through the answer), "close" (the connection
    // closes before the answer begins), "delay" (delayMs, then the real answer),
    // "endless" (an answer without end) or "oversized" (an answer of size inflated
    // bytes without a length; 520 MiB when size is negative). The first
    // afterRequests matching requests pass, then count of them fail (every later
    // one when count is negative). A request matches when its page equals page
    // (any page when 0) and its kind ("data" or "count") fits kind ("any", "data",
    // "count").
    struct Fault
    {
        QString fault = QStringLiteral("none");
        int code = 0;
        int afterRequests = 0;
        int count = -1;
        int page = 0;
        QString kind = QStringLiteral("any");
        int delayMs = 0;
        qint64 size = -1;
    };

    SampleServer();
    explicit SampleServer(const Options &options);
    ~SampleServer();
    SampleServer(const SampleServer &) = delete;
    SampleServer &operator=(const SampleServer &) = delete;

    bool isRunning() const;
    // Why it is not running, with the server's own output.
    QString errorString() const;

    quint16 port() const { return _port; }
    // "127.0.0.1:PORT", the form of VMK_CONTENT_HOST.
    QString host() const;
    // The CA certificate that signed the server's certificate.
    static QString caFile();
    // The served copy of the content, which the admin calls below change.
    QString databasePath() const;
    // Points the app's BuildSettings at this server (environment variables).
    void useForApp() const;

    bool setFault(const Fault &fault);
    bool clearFault();
    // At most this many rows per page (0: the limit the request asks for).
    bool setPageSize(int rows);

    // The facts the server logged for every request so far, oldest first: "status",
    // "kind", "page", "fault", "objects", "rows", "pages", "total", "reason" and
    // "sync" (the sync document as the client sent it).
    QList<QJsonObject> receivedRequests() const;
    void clearReceivedRequests();
    // The server's log lines so far (one per request).
    QString log();

    // Content changes, each with a new update time later than every stored one.
    bool touch(const QString &table, const QList<qint64> &ids);
    bool addLines(const QString &bookTable, int count);
    bool truncate(const QString &bookTable, int lines);

    void stop();

    static QString signingConstant();
    static QString gValue();
    static QString serverBinary();
    static QString adminBinary();
    static QString sampleDatabase();
    static QString bigSampleDatabase();

private:
    bool writeControl();
    bool runAdmin(const QStringList &arguments);

    QTemporaryDir _dir;
    QProcess _process;
    quint16 _port = 0;
    QString _error;
    QString _log;
    Fault _fault;
    int _pageSize = 0;
};
