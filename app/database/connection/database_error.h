#pragma once

#include <QString>

#include <stdexcept>

// An error of SQLite or of the connection around it. The text carries SQLite's
// own message, so the caller sees exactly what the failing statement raised.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int code, const QString &message, const QString &sql = {})
        : std::runtime_error(QStringLiteral("SqliteException(%1): %2%3")
                                 .arg(code)
                                 .arg(message, sql.isEmpty() ? QString() : QStringLiteral(", SQL: ") + sql)
                                 .toStdString())
        , _code(code)
        , _message(message)
    {
    }

    int code() const { return _code; }
    QString message() const { return _message; }

private:
    int _code;
    QString _message;
};
