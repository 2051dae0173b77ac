// Full downloads from the loopback sample server: the 20,000-line synthetic book
// with its sections and texts, and a book grown by 100,000 generated rows. Prints
// rows per second end to end, then the same pages fetched, decoded and stored one
// step at a time to split the time, and the plain way of storing them (one row a
// statement, one book lookup per row) beside the controller's way.

#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "platform/build_settings.h"
#include "services/gzip_interceptor.h"
#include "services/service.h"
#include "services/sync_document.h"

#include "common/coro_test.h"
#include "sync_test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoronetworkreply.h>

#include <cstdio>

namespace {

// Runs a task on a real event loop: the tests' runTask polls with pauses of 10 ms,
// which would dominate every figure here.
template<typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, coro_test::Outcome<T> *out, QEventLoop *loop)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    loop->quit();
}

QCoro::Task<void> settleVoid(QCoro::Task<void> task, coro_test::Outcome<bool> *out, QEventLoop *loop)
{
    try {
        co_await std::move(task);
        out->value.emplace(true);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    loop->quit();
}

template<typename T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    coro_test::Outcome<T> out;
    auto running = settle<T>(std::move(task), &out, &loop);
    if (!out.done)
        loop.exec();
    if (out.error)
        std::rethrow_exception(out.error);
    return std::move(*out.value);
}

void await(QCoro::Task<void> task)
{
    QEventLoop loop;
    coro_test::Outcome<bool> out;
    auto running = settleVoid(std::move(task), &out, &loop);
    if (!out.done)
        loop.exec();
    if (out.error)
        std::rethrow_exception(out.error);
}

// Lets the queue's final steps (prunes, the update count) end.
void awaitIdle(SyncController &controller)
{
    QEventLoop loop;
    QObject::connect(&controller, &SyncController::isSyncingChanged, &loop, &QEventLoop::quit);
    if (controller.isSyncing())
        loop.exec();
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The same signed form as the client's, posted by a bare network manager that
// keeps the raw gzip bytes: the transfer alone.
QCoro::Task<QByteArray> fetchRaw(QNetworkAccessManager *manager, QList<SyncRequest> body, int page)
{
    const Service::ApiParameters fields = Service::instance().formFields(false, body, page);
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + name.toLatin1() + '"');
        part.setBody(value.toUtf8());
        form->append(part);
    }
    QNetworkRequest request(Service::endpoint());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(BuildSettings::contentCaFile()));
    request.setSslConfiguration(tls);
    request.setRawHeader("Accept-Encoding", "gzip");
    QNetworkReply *reply = manager->post(request, form);
    form->setParent(reply);
    co_await reply;
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    co_return bytes;
}

QCoro::Task<QList<QByteArray>> fetchAllRaw(QNetworkAccessManager *manager, QList<SyncRequest> body)
{
    QList<QByteArray> pages;
    pages.append(co_await fetchRaw(manager, body, 1));
    const QJsonObject first = GzipInterceptor::decodeJson(GzipInterceptor::inflate(pages.first())).toObject();
    const int count = first.value(QStringLiteral("pages")).toInt();
    for (int page = 2; page <= count; ++page)
        pages.append(co_await fetchRaw(manager, body, page));
    co_return pages;
}

// One book lookup per row and one row a statement, each table in its transaction.
QCoro::Task<void> storePlainly(const AppDatabase *db, QJsonArray rows)
{
    QList<QPair<QString, QList<ServerRow>>> groups;
    for (const QJsonValue &element : std::as_const(rows)) {
        const QJsonObject item = element.toObject();
        const QString name = item.value(QStringLiteral("object")).toString();
        const std::optional<qint64> bookId = co_await db->getBookIdFromTable(name);
        ServerRow row = ServerRow::fromJson(item.value(QStringLiteral("data")).toObject());
        QString table = name;
        if (bookId) {
            row.insert(QStringLiteral("book_id"), *bookId);
            table = QStringLiteral("book_contents");
        }
        if (groups.isEmpty() || groups.last().first != table)
            groups.append({table, {}});
        groups.last().second.append(row);
    }
    for (const auto &group : std::as_const(groups)) {
        co_await db->connection().execute(QStringLiteral("BEGIN"));
        for (const ServerRow &row : group.second) {
            const QList<ServerRow> one{row};
            co_await db->customBulkInsert(group.first, one);
        }
        co_await db->connection().execute(QStringLiteral("COMMIT"));
    }
}

struct Figures
{
    qint64 rows = 0;
    double total = 0;
};

Figures downloadWithController(SyncTestEnvironment &env, const QString &bookTable)
{
    SyncController &controller = env.controller();
    await(controller.syncBooks(await(controller.getBookSync())));
    awaitIdle(controller);
    const qint64 before = env.count("book_contents") + env.count("section") + env.count("responses");
    QElapsedTimer timer;
    timer.start();
    await(controller.downloadBooks({bookTable}));
    Figures figures;
    figures.total = seconds(timer);
    figures.rows = env.count("book_contents") + env.count("section") + env.count("responses") - before;
    awaitIdle(controller);
    return figures;
}

QCoro::Task<void> storeAll(SyncController *controller, QList<QJsonArray> pages)
{
    for (const QJsonArray &rows : pages)
        co_await controller->parseAndLoadResponse(rows);
}

QCoro::Task<void> storeAllPlainly(const AppDatabase *db, QList<QJsonArray> pages)
{
    for (const QJsonArray &rows : pages)
        co_await storePlainly(db, rows);
}

void emptyTheBook(SyncTestEnvironment &env)
{
    for (const char *table : {"book_contents", "section", "responses"})
        await(env.database().connection().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
}

qint64 storedRows(SyncTestEnvironment &env)
{
    return env.count("book_contents") + env.count("section") + env.count("responses");
}

void run(const char *title, const SampleServer::Options &options, int addedLines, const QString &bookTable)
{
    SyncTestEnvironment env(options);
    if (!env.isReady()) {
        std::printf("%s: the sample server did not start: %s\n", title, qPrintable(env.problem()));
        return;
    }
    if (addedLines > 0 && !env.server().addLines(bookTable, addedLines)) {
        std::printf("%s: could not add lines\n", title);
        return;
    }
    std::printf("\n%s\n", title);

    const Figures endToEnd = downloadWithController(env, bookTable);
    std::printf("  end to end (downloadBooks, pages of %d rows): %lld rows in %.2f s = %.0f rows/s\n",
                SyncDocument::limit, static_cast<long long>(endToEnd.rows), endToEnd.total,
                endToEnd.rows / endToEnd.total);

    // The same pages again, one step at a time.
    SyncController &controller = env.controller();
    emptyTheBook(env);
    QList<SyncRequest> body = await(controller.getBookContentsSyncForBooks({bookTable}));
    body += await(controller.getSectionSyncForBooks({bookTable}));
    body += await(controller.getResponsesSyncForBooks({bookTable}));

    QNetworkAccessManager manager;
    QElapsedTimer timer;
    timer.start();
    const QList<QByteArray> raw = await(fetchAllRaw(&manager, body));
    const double transfer = seconds(timer);
    qint64 wireBytes = 0;
    for (const QByteArray &page : raw)
        wireBytes += page.size();

    timer.restart();
    QList<QByteArray> inflated;
    for (const QByteArray &page : raw)
        inflated.append(GzipInterceptor::inflate(page));
    const double inflating = seconds(timer);
    qint64 jsonBytes = 0;
    timer.restart();
    QList<QJsonArray> pages;
    for (const QByteArray &page : inflated) {
        jsonBytes += page.size();
        pages.append(GzipInterceptor::decodeJson(page).toObject().value(QStringLiteral("data")).toArray());
    }
    const double parsing = seconds(timer);
    qint64 rows = 0;
    for (const QJsonArray &page : pages)
        rows += page.size();

    timer.restart();
    await(storeAll(&controller, pages));
    const double storing = seconds(timer);
    const qint64 stored = storedRows(env);

    emptyTheBook(env);
    timer.restart();
    await(storeAllPlainly(&env.database(), pages));
    const double plain = seconds(timer);
    const qint64 storedPlainly = storedRows(env);

    std::printf("  %d pages, %lld rows, %.1f MB gzip on the wire, %.1f MB of JSON\n", int(raw.size()),
                static_cast<long long>(rows), wireBytes / 1e6, jsonBytes / 1e6);
    std::printf("  transfer (signed post, raw bytes):   %6.2f s\n", transfer);
    std::printf("  decoding: inflate %.2f s + JSON %.2f s = %6.2f s\n", inflating, parsing, inflating + parsing);
    std::printf("  storing (parseAndLoadResponse):      %6.2f s = %.0f rows/s (%lld rows stored)\n", storing,
                rows / storing, static_cast<long long>(stored));
    std::printf("  plain storing (a lookup and a statement per row): %6.2f s = %.0f rows/s (%lld rows stored), "
                "%.1fx slower\n",
                plain, rows / plain, static_cast<long long>(storedPlainly), plain / storing);
    std::printf("  the steps add up to %.2f s of the %.2f s end to end\n", transfer + inflating + parsing + storing,
                endToEnd.total);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    SampleServer::Options big;
    big.bigBook = true;
    run("synthetic book: 20,000 lines with their sections and texts", big, 0, QStringLiteral("synthetic_book"));
    run("generated rows: 50,000 added lines with 50,000 new texts", {}, 50000, QStringLiteral("liturgy"));
    return 0;
}
