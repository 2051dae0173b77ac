/*
 * Creates the app's DatabaseConnection and routes its statements to the worker. connect starts the
 * file lookup on the thread pool and gives the worker a locator that blocks on it; forFile uses a
 * fixed path instead. select, execute and run pass the AsyncGate before posting. A transaction
 * closes the gate for its whole body, so while it lasts only its own statements, posted directly
 * through DatabaseTransaction, reach the worker.
 */
#include "database/connection/database_connection.h"

#include "database/connection/database_worker.h"
#include "database/connection/migration_strategy.h"
#include "database/connection/sql_executor.h"
#include "database/connection/sqlite_library.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QtConcurrent>

#include <exception>

// Looks up the documents folder off the calling thread, then joins the name; the file itself is
// neither checked nor created.
[[nodiscard]] QCoro::Task<QString> databaseFile()
{
    const QString folder = co_await QtConcurrent::run([] { return AppPaths::documentsFolder(); });
    co_return QDir(folder).filePath(QStringLiteral("app.db"));
}

std::shared_ptr<DatabaseConnection> DatabaseConnection::connect()
{
    // The lookup starts now, so it overlaps with the rest of start-up; the worker
    // waits for it only when the first statement opens the file.
    auto located = std::make_shared<QFuture<QString>>(QtConcurrent::run([] {
        return QDir(AppPaths::documentsFolder()).filePath(QStringLiteral("app.db"));
    }));
    // The constructor is private, so std::make_shared cannot reach it and the pointer is built
    // with new.
    return std::shared_ptr<DatabaseConnection>(
        new DatabaseConnection([located] { return located->result(); }, SqliteLibrary::defaultNames()));
}

std::shared_ptr<DatabaseConnection> DatabaseConnection::forFile(const QString &path, const QStringList &libraryNames)
{
    return std::shared_ptr<DatabaseConnection>(
        new DatabaseConnection([path] { return path; },
                               libraryNames.isEmpty() ? SqliteLibrary::defaultNames() : libraryNames));
}

DatabaseConnection::DatabaseConnection(std::function<QString()> locator, QStringList libraryNames)
    : _worker(std::make_unique<DatabaseWorker>(std::move(locator), std::move(libraryNames)))
{
}

DatabaseConnection::~DatabaseConnection() = default;

void DatabaseConnection::setMigrationStrategy(std::shared_ptr<MigrationStrategy> strategy)
{
    _worker->setMigrationStrategy(std::move(strategy));
}

QString DatabaseConnection::libraryName() const
{
    return _worker->libraryName();
}

// Not coroutines themselves: the statement text is moved into the job, never
// captured from a coroutine frame (GCC 12 miscounts such copies).
QCoro::Task<ResultSet> DatabaseConnection::select(QString sql, QVariantList args)
{
    return run<ResultSet>([sql = std::move(sql), args = std::move(args)](SqlExecutor &db) { return db.select(sql, args); });
}

QCoro::Task<qint64> DatabaseConnection::execute(QString sql, QVariantList args)
{
    return run<qint64>([sql = std::move(sql), args = std::move(args)](SqlExecutor &db) { return db.execute(sql, args); });
}

QCoro::Task<void> DatabaseConnection::transaction(std::function<QCoro::Task<void>(DatabaseTransaction &)> body)
{
    // pass and close run without a suspension between them, so no other waiter can slip in after
    // this one is let through.
    co_await _gate.pass();
    _gate.close();
    DatabaseTransaction tx(this);
    std::exception_ptr failure;
    try {
        co_await tx.execute(QStringLiteral("BEGIN"));
        co_await body(tx);
        co_await tx.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Only roll back what is still open (a failed COMMIT may have ended it).
        try {
            // The rollback goes through tx.run, which skips the gate this call has closed. A
            // failure of the rollback itself is swallowed, so the body's original failure is the
            // one rethrown.
            co_await tx.run<void>([](SqlExecutor &db) {
                if (db.inTransaction())
                    db.execute(QStringLiteral("ROLLBACK"));
            });
        } catch (...) {
        }
    }
    // The gate reopens before any rethrow, so waiting callers are released whether the transaction
    // committed or failed.
    _gate.open();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<ResultSet> DatabaseTransaction::select(QString sql, QVariantList args)
{
    return run<ResultSet>([sql = std::move(sql), args = std::move(args)](SqlExecutor &db) { return db.select(sql, args); });
}

QCoro::Task<qint64> DatabaseTransaction::execute(QString sql, QVariantList args)
{
    return run<qint64>([sql = std::move(sql), args = std::move(args)](SqlExecutor &db) { return db.execute(sql, args); });
}
