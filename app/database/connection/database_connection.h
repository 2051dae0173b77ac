#pragma once

#include "database/connection/async_gate.h"
#include "database/connection/result_set.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <qcorofuture.h>
#include <qcorotask.h>

#include <functional>
#include <memory>

class DatabaseTransaction;
class DatabaseWorker;
class MigrationStrategy;
class SqlExecutor;

// The file "app.db" in the documents folder (it need not exist).
[[nodiscard]] QCoro::Task<QString> databaseFile();

// The app's handle on its SQLite file. Statements go to one worker thread and run
// there one at a time in the order issued; results come back on the caller's
// thread as awaitable tasks. A transaction holds the connection: statements of
// other callers wait until it ends.
class DatabaseConnection
{
public:
    // Returns at once. The documents folder is looked up and the worker started
    // right away; the file is opened (and created or upgraded) by the first statement.
    static std::shared_ptr<DatabaseConnection> connect();
    // The same for a given file and library names (tests, tools).
    static std::shared_ptr<DatabaseConnection> forFile(const QString &path,
                                                       const QStringList &libraryNames = {});

    ~DatabaseConnection();

    // Must be set before the first statement.
    void setMigrationStrategy(std::shared_ptr<MigrationStrategy> strategy);

    [[nodiscard]] QCoro::Task<ResultSet> select(QString sql, QVariantList args = {});
    [[nodiscard]] QCoro::Task<qint64> execute(QString sql, QVariantList args = {});
    // Runs `work` on the worker with the open connection, in statement order.
    template<typename R>
    [[nodiscard]] QCoro::Task<R> run(std::function<R(SqlExecutor &)> work);

    // BEGIN, the body, then COMMIT; on any failure ROLLBACK and the failure passed
    // on unchanged. The body issues its statements through the transaction.
    [[nodiscard]] QCoro::Task<void> transaction(std::function<QCoro::Task<void>(DatabaseTransaction &)> body);

    // Which SQLite library was loaded (empty before the file is open).
    QString libraryName() const;

private:
    friend class DatabaseTransaction;
    DatabaseConnection(std::function<QString()> locator, QStringList libraryNames);

    template<typename R>
    QFuture<R> post(std::function<R(SqlExecutor &)> work);

    std::unique_ptr<DatabaseWorker> _worker;
    AsyncGate _gate;
};

// The statements of one transaction; valid only inside the transaction's body.
class DatabaseTransaction
{
public:
    [[nodiscard]] QCoro::Task<ResultSet> select(QString sql, QVariantList args = {});
    [[nodiscard]] QCoro::Task<qint64> execute(QString sql, QVariantList args = {});
    template<typename R>
    [[nodiscard]] QCoro::Task<R> run(std::function<R(SqlExecutor &)> work);

private:
    friend class DatabaseConnection;
    explicit DatabaseTransaction(DatabaseConnection *connection) : _connection(connection) {}
    DatabaseConnection *_connection;
};

// ---- templates ----

#include "database/connection/database_worker.h"

template<typename R>
QFuture<R> DatabaseConnection::post(std::function<R(SqlExecutor &)> work)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    _worker->post([promise, work = std::move(work)](SqlExecutor *executor, std::exception_ptr openError) {
        try {
            if (!executor)
                std::rethrow_exception(openError);
            if constexpr (std::is_void_v<R>) {
                work(*executor);
            } else {
                promise->addResult(work(*executor));
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

namespace database_detail {
template<typename R>
[[nodiscard]] QCoro::Task<R> awaitResult(QFuture<R> future)
{
    if constexpr (std::is_void_v<R>) {
        co_await future;
        // Awaiting a void future does not rethrow; waiting on the finished one does.
        future.waitForFinished();
    } else {
        co_return co_await future;
    }
}
}

template<typename R>
[[nodiscard]] QCoro::Task<R> DatabaseConnection::run(std::function<R(SqlExecutor &)> work)
{
    co_await _gate.pass();
    co_return co_await database_detail::awaitResult<R>(post<R>(std::move(work)));
}

template<typename R>
[[nodiscard]] QCoro::Task<R> DatabaseTransaction::run(std::function<R(SqlExecutor &)> work)
{
    co_return co_await database_detail::awaitResult<R>(_connection->post<R>(std::move(work)));
}
