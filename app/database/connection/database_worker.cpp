/*
 * Serializes all database work on one dedicated QThread. Each call queues a lambda onto a bare
 * QObject moved to that thread, so jobs run one at a time in posting order. The first job runs
 * openOnWorker, which leaves either an open executor or a captured exception, and every job
 * receives both. setMigrationStrategy is queued the same way, so it shapes the open only when
 * called before the first post.
 */
#include "database/connection/database_worker.h"

#include "database/connection/migration_strategy.h"
#include "database/connection/sql_executor.h"
#include "database/connection/sqlite_library.h"

#include <QMetaObject>

DatabaseWorker::DatabaseWorker(Locator locator, QStringList libraryNames)
    : _locator(std::move(locator))
    , _libraryNames(std::move(libraryNames))
{
    _thread.setObjectName(QStringLiteral("database"));
    _context = new QObject;
    _context->moveToThread(&_thread);
    _thread.start();
}

DatabaseWorker::~DatabaseWorker()
{
    // The connection closes on the thread that opened it; the context object can
    // only be deleted once its thread has stopped.
    QMetaObject::invokeMethod(_context, [this] { _executor.reset(); }, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
    delete _context;
}

void DatabaseWorker::setMigrationStrategy(std::shared_ptr<MigrationStrategy> strategy)
{
    QMetaObject::invokeMethod(_context, [this, strategy] { _strategy = strategy; }, Qt::QueuedConnection);
}

QString DatabaseWorker::libraryName() const
{
    return _libraryName;
}

void DatabaseWorker::post(Job job)
{
    QMetaObject::invokeMethod(_context, [this, job = std::move(job)] {
        if (!_openAttempted)
            openOnWorker();
        job(_executor.get(), _openError);
    }, Qt::QueuedConnection);
}

void DatabaseWorker::openOnWorker()
{
    // Set before trying, so a failed open is never retried and every later job gets the same
    // stored exception.
    _openAttempted = true;
    try {
        const QString path = _locator();
        auto library = SqliteLibrary::load(_libraryNames);
        auto executor = std::make_unique<SqlExecutor>(library, path);
        if (_strategy) {
            const int target = _strategy->schemaVersion();
            const int stored = executor->userVersion();
            // A user_version of 0 means a new file, so it is created. Otherwise, with stored 3 and
            // target 5, onUpgrade(3, 5) runs and the version is then stored as 5.
            if (stored == 0) {
                _strategy->onCreate(*executor);
            } else if (stored != target) {
                _strategy->onUpgrade(*executor, stored, target);
            }
            if (stored != target)
                executor->setUserVersion(target);
            _strategy->beforeOpen(*executor);
        }
        _libraryName = library->loadedName();
        // Published only after every step succeeded. If anything threw, the local executor is
        // destroyed with the file, and jobs see a null executor.
        _executor = std::move(executor);
    } catch (...) {
        _openError = std::current_exception();
    }
}
