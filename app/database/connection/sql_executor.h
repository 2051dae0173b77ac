#pragma once

#include "database/connection/result_set.h"
#include "database/connection/statement_row.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class SqlExecutor;
class SqliteLibrary;
struct sqlite3;
struct sqlite3_stmt;

// The values of one statement, bound position by position (from 1) by a caller
// that builds a large statement itself, so no list of QVariants is made on the way.
// Texts are bound as UTF-8, the database's own encoding.
class StatementBinding
{
public:
    int parameterCount() const { return _parameters; }
    void bindNull(int index);
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    void bindText(int index, const QString &text);
    // By the rules of the executor's argument lists.
    void bindValue(int index, const QVariant &value);

private:
    friend class SqlExecutor;
    StatementBinding(SqlExecutor &executor, sqlite3_stmt *statement, const QString &sql, int parameters)
        : _executor(executor)
        , _statement(statement)
        , _sql(sql)
        , _parameters(parameters)
    {
    }
    void check(int rc);

    SqlExecutor &_executor;
    sqlite3_stmt *_statement;
    const QString &_sql;
    int _parameters;
};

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
    // The same statement stepped row by row: each row goes to eachRow as it comes,
    // read in place, with no result set in between. beforeFirst (when given) sees
    // the statement once before its first step, when its column names are known.
    void selectEach(const QString &sql, const QVariantList &args,
                    const std::function<void(const StatementRow &)> &beforeFirst,
                    const std::function<void(const StatementRow &)> &eachRow);
    // Returns the number of rows changed.
    qint64 execute(const QString &sql, const QVariantList &args = {});
    // The same with the values bound by the caller.
    qint64 execute(const QString &sql, const std::function<void(StatementBinding &)> &bindValues);
    // Several statements without arguments (schema scripts).
    void executeScript(const QString &sql);

    int userVersion();
    void setUserVersion(int version);
    qint64 lastInsertRowId() const;
    bool inTransaction() const;

    SqliteLibrary &library() const { return *_lib; }
    QString path() const { return _path; }

private:
    friend class StatementBinding;

    sqlite3_stmt *prepare(const QString &sql);
    qint64 step(const QString &sql, sqlite3_stmt *statement);
    // The UTF-8 form of a text, kept until the statement is released.
    const QByteArray &keepUtf8(const QString &text);
    // Clears the bindings and drops the texts bound since `texts` (the count when
    // the statement started), then keeps the statement for its next use or finalizes it.
    void release(const QString &sql, sqlite3_stmt *statement, bool keep, size_t texts);
    void bind(sqlite3_stmt *statement, const QString &sql, const QVariantList &args);
    [[noreturn]] void fail(const QString &sql);

    std::shared_ptr<SqliteLibrary> _lib;
    QString _path;
    sqlite3 *_db = nullptr;
    // A few prepared statements are kept, since the bulk loads repeat theirs.
    QHash<QString, sqlite3_stmt *> _cache;
    // The UTF-8 texts bound to the running statement; bound without a copy, so
    // they live until its bindings are cleared.
    std::vector<QByteArray> _boundTexts;
};
