#pragma once

#include <QString>

#include <string>

struct sqlite3;
class SqliteStatement;

// One SQLite connection of the sample content server or its admin tool.
// Every failure throws std::runtime_error with SQLite's own message.
class SqliteConnection final
{
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    SqliteConnection(const QString &path, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    SqliteStatement prepare(const QString &sql);
    void exec(const QString &sql);
    qint64 changes() const;

    sqlite3 *handle() const { return _db; }
    [[noreturn]] void fail(const std::string &what) const;

private:
    sqlite3 *_db = nullptr;
};

// Quotes a name for SQL. Names reach SQL only after they were checked against the
// schema; the quoting keeps keywords such as "table" usable as column names.
QString quotedIdentifier(const QString &name);
