#pragma once

#include <QObject>
#include <QStringList>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>

class MigrationStrategy;
class SqlExecutor;

// The one thread that owns the SQLite connection. Jobs run in the order posted;
// the first job opens the file (loading SQLite and bringing the schema up to
// date), and when that fails every later job fails with the same error.
class DatabaseWorker final : public QObject
{
    Q_OBJECT
public:
    using Locator = std::function<QString()>;
    using Job = std::function<void(SqlExecutor *executor, std::exception_ptr openError)>;

    DatabaseWorker(Locator locator, QStringList libraryNames);
    ~DatabaseWorker() override;

    void setMigrationStrategy(std::shared_ptr<MigrationStrategy> strategy);
    void post(Job job);
    // The library that was loaded (empty until the file is open).
    QString libraryName() const;

private:
    void openOnWorker();

    Locator _locator;
    QStringList _libraryNames;
    std::shared_ptr<MigrationStrategy> _strategy;
    QThread _thread;
    QObject *_context = nullptr;
    std::unique_ptr<SqlExecutor> _executor;
    std::exception_ptr _openError;
    bool _openAttempted = false;
    QString _libraryName;
};
