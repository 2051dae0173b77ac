#pragma once

#include "database/connection/result_set.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <memory>

class SqliteLibrary;
struct sqlite3;
struct sqlite3_stmt;

// Runs statements on one open SQLite connection, synchronously. It lives on the
// database worker; the rest of the app reaches it only through DatabaseConnection.
// Arguments bind to ?1, ?2, ... (or plain ?) in order: null, bool (1/0), integers,
// reals, texts and byte arrays; any other kind (a list, a map) fails the statement.
class SqlExecutor
{
public:
    SqlExecutor(std::shared_ptr<SqliteLibrary> library, const QString &path);
    ~SqlExecutor();
    SqlExecutor(const SqlExecutor &) = delete;
    SqlExecutor &operator=(const SqlExecutor &) = delete;

    ResultSet select(const QString &sql, const QVariantList &args = {});
    // Returns the number of rows changed.
    qint64 execute(const QString &sql, const QVariantList &args = {});
    // Several statements without arguments (schema scripts).
    void executeScript(const QString &sql);

    int userVersion();
    void setUserVersion(int version);
    qint64 lastInsertRowId() const;
    bool inTransaction() const;

    SqliteLibrary &library() const { return *_lib; }
    QString path() const { return _path; }

private:
    sqlite3_stmt *prepare(const QString &sql);
    void release(const QString &sql, sqlite3_stmt *statement, bool keep);
    void bind(sqlite3_stmt *statement, const QString &sql, const QVariantList &args);
    [[noreturn]] void fail(const QString &sql);

    std::shared_ptr<SqliteLibrary> _lib;
    QString _path;
    sqlite3 *_db = nullptr;
    // A few prepared statements are kept, since the bulk loads repeat theirs.
    QHash<QString, sqlite3_stmt *> _cache;
};
