/*
 * Builds an isolated setting for each sync test and takes it down afterwards. The constructor
 * clears the process-wide container, session and stores, then sets up four things: a temporary
 * documents folder, an AppDatabase on a file in that folder, a recording navigation and a sink
 * that collects "vmk.sync" diagnostic lines. It then starts a SampleServer and points the app at
 * it if it runs. The destructor waits for the sync queue to finish and drops the client's
 * connection before the server stops, then undoes the rest. The helpers read the app database
 * through runTask, and read or write the server's SQLite file directly through the sqlite3 API.
 */
#include "sync_test_environment.h"

#include "common/diagnostic_categories.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "platform/dependency_container.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "services/service.h"
#include "services/session_manager.h"

#include "common/coro_test.h"

#include <QJsonObject>

#include <sqlite3.h>

SyncTestEnvironment::SyncTestEnvironment(const SampleServer::Options &options)
{
    // Points the documents folder at this test's temporary directory before anything that reads
    // the variable is created.
    qputenv("VMK_DOCUMENTS_DIR", _dir.path().toUtf8());
    // Clears the singletons an earlier test may have filled, so registrations and stored values
    // never carry over between tests.
    DependencyContainer::instance().clear();
    SessionManager::resetInstance();
    KeyValueStore::resetAll();
    // The container takes the unique_ptr and keeps ownership; _database is only a raw pointer into
    // it, valid until the container is cleared in the destructor.
    _database = DependencyContainer::instance().put(
        std::make_unique<AppDatabase>(DatabaseConnection::forFile(_dir.filePath(QStringLiteral("app.db")))));
    Navigation::setCurrent(&_navigation);
    enableDiagnostics({"vmk.sync"});
    // The sink captures this, so it must be removed before the environment is destroyed.
    setDiagnosticSink([this](const QString &line) { _diagnostics.append(line); });
    // Each test starts with the interceptor, not the network client, inflating answers.
    Service::instance().setClientInflates(false);
    _server = std::make_unique<SampleServer>(options);
    // When the server failed to start, the app is not pointed at it; isReady and problem let the
    // test report that up front.
    if (_server->isRunning())
        _server->useForApp();
}

SyncController &SyncTestEnvironment::controller()
{
    if (!_controller)
        _controller = std::make_unique<SyncController>();
    return *_controller;
}

SyncTestEnvironment::~SyncTestEnvironment()
{
    // A test that failed half-way may leave a queue running against this database.
    if (_controller) {
        // Polls for up to 30 seconds; a queue still running after that only draws a warning and
        // the controller is destroyed anyway.
        if (!QTest::qWaitFor([this] { return !_controller->isSyncing(); }, 30000))
            qWarning("the sync queue was still running when the test ended");
        _controller.reset();
    }
    // Let go of the kept-alive connection first: the server waits for open
    // connections before it stops.
    Service::instance().clearConnectionCache();
    _server.reset();
    Navigation::setCurrent(nullptr);
    // Removes the sink that appends to _diagnostics before that member is destroyed.
    setDiagnosticSink({});
    // Clearing the container frees the AppDatabase that _database points to.
    DependencyContainer::instance().clear();
    SessionManager::resetInstance();
    KeyValueStore::resetAll();
}

bool SyncTestEnvironment::isReady() const
{
    // Relies on the constructor always creating _server, which is only released in the destructor.
    return _server->isRunning();
}

QString SyncTestEnvironment::problem() const
{
    return _server->errorString();
}

QStringList SyncTestEnvironment::diagnosticsStartingWith(const QString &prefix) const
{
    QStringList out;
    for (const QString &line : _diagnostics) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

QStringList SyncTestEnvironment::snackbarTitles() const
{
    QStringList out;
    for (const auto &snackbar : _navigation.snackbars)
        out.append(snackbar.first);
    return out;
}

QVariant SyncTestEnvironment::scalar(const QString &sql)
{
    const ResultSet result = runTask(_database->connection().select(sql));
    // An empty result gives a null QVariant, which count turns into 0 through toLongLong.
    return result.isEmpty() ? QVariant() : result.row(0).at(0);
}

qint64 SyncTestEnvironment::count(const QString &table, const QString &where)
{
    // The table name is quoted as an identifier; where is appended as raw SQL, so count("book",
    // "id > 3") runs SELECT COUNT(*) FROM "book" WHERE id > 3.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return scalar(sql).toLongLong();
}

QStringList SyncTestEnvironment::rows(const QString &sql)
{
    const ResultSet result = runTask(_database->connection().select(sql));
    QStringList out;
    for (qsizetype i = 0; i < result.size(); ++i) {
        QStringList values;
        for (const QVariant &value : result.rowValues(i))
            values.append(value.isNull() ? QStringLiteral("NULL") : value.toString());
        // A row holding 1, NULL and "x" becomes "1|NULL|x".
        out.append(values.join(QLatin1Char('|')));
    }
    return out;
}

QStringList SyncTestEnvironment::serverRows(const QString &sql)
{
    QStringList out;
    sqlite3 *db = nullptr;
    // Opens a fresh read-only handle on each call. sqlite3_close runs even on failure because
    // sqlite3_open_v2 can return a handle when it fails.
    if (sqlite3_open_v2(_server->databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        // The failure comes back as the only entry, so a test that compares rows shows it in its
        // mismatch.
        return {QStringLiteral("cannot open the server's content")};
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_NULL)
                    values.append(QStringLiteral("NULL"));
                else
                    values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c))));
            }
            out.append(values.join(QLatin1Char('|')));
        }
    } else {
        // A statement that fails to prepare gives its error message as the only entry.
        out.append(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

bool SyncTestEnvironment::serverExec(const QString &sql)
{
    sqlite3 *db = nullptr;
    bool done = sqlite3_open_v2(_server->databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK;
    // The && skips exec when opening failed, and the handle is closed either way.
    done = done && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

QList<QJsonObject> SyncTestEnvironment::dataRequests() const
{
    QList<QJsonObject> out;
    for (const QJsonObject &request : _server->receivedRequests()) {
        // Keeps only requests whose "kind" is "data", in the order receivedRequests gives them.
        if (request.value(QStringLiteral("kind")).toString() == QStringLiteral("data"))
            out.append(request);
    }
    return out;
}
