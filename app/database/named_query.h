#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "database/connection/database_connection.h"
#include "database/connection/result_set.h"
#include "database/connection/sql_executor.h"
#include "enums/errors.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

// A fixed statement with its arguments, ready to run in one of two ways: every row,
// or the single row (absent for none, a "Too many elements" StateError for more
// than one). Nothing runs until get() or getSingleOrNull() is awaited.
template<typename T>
class NamedQuery
{
public:
    using Mapper = std::function<QList<T>(const ResultSet &)>;

    NamedQuery(std::shared_ptr<DatabaseConnection> connection, QString sql, QVariantList args, Mapper mapper)
        : _connection(std::move(connection))
        , _sql(std::move(sql))
        , _args(std::move(args))
        , _mapper(std::move(mapper))
    {
    }

    const QString &sql() const { return _sql; }
    const QVariantList &arguments() const { return _args; }

    // Inside a transaction, pass it: the connection is held by it until it ends.
    // The task keeps its own copies, so it may outlive this query object.
    [[nodiscard]] QCoro::Task<QList<T>> get(DatabaseTransaction *transaction = nullptr) const
    {
        return all(_connection, _sql, _args, _mapper, transaction);
    }

    [[nodiscard]] QCoro::Task<std::optional<T>> getSingleOrNull(DatabaseTransaction *transaction = nullptr) const
    {
        return single(_connection, _sql, _args, _mapper, transaction);
    }

private:
    [[nodiscard]] static QCoro::Task<ResultSet> select(std::shared_ptr<DatabaseConnection> connection, QString sql,
                                                       QVariantList args, DatabaseTransaction *transaction)
    {
        // Bound to a name first: GCC 12 destroys a lambda inside a co_await expression twice.
        std::function<ResultSet(SqlExecutor &)> work = [sql = std::move(sql), args = std::move(args)](SqlExecutor &db) {
            return db.select(sql, args);
        };
        if (transaction)
            co_return co_await transaction->run<ResultSet>(std::move(work));
        co_return co_await connection->run<ResultSet>(std::move(work));
    }

    [[nodiscard]] static QCoro::Task<QList<T>> all(std::shared_ptr<DatabaseConnection> connection, QString sql,
                                                   QVariantList args, Mapper mapper, DatabaseTransaction *transaction)
    {
        const ResultSet rows = co_await select(std::move(connection), std::move(sql), std::move(args), transaction);
        co_return mapper(rows);
    }

    [[nodiscard]] static QCoro::Task<std::optional<T>> single(std::shared_ptr<DatabaseConnection> connection,
                                                              QString sql, QVariantList args, Mapper mapper,
                                                              DatabaseTransaction *transaction)
    {
        const ResultSet rows = co_await select(std::move(connection), std::move(sql), std::move(args), transaction);
        if (rows.size() > 1)
            throw StateError::tooManyElements();
        if (rows.isEmpty())
            co_return std::nullopt;
        co_return mapper(rows).first();
    }

    std::shared_ptr<DatabaseConnection> _connection;
    QString _sql;
    QVariantList _args;
    Mapper _mapper;
};
