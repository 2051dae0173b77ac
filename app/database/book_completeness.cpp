#include "database/book_completeness.h"

#include "database/app_database.h"
#include "database/stored_value.h"

namespace {

QCoro::Task<BookCompleteness> readCompleteness(QCoro::Task<ResultSet> pending)
{
    const ResultSet rows = co_await std::move(pending);
    BookCompleteness completeness;
    if (rows.isEmpty())
        co_return completeness;
    const auto integer = [&rows](const QString &column) {
        return StoredValue::toInteger(rows.row(0).value(column)).value_or(0);
    };
    completeness.lines = integer(QStringLiteral("count"));
    completeness.linesMissingSection = integer(QStringLiteral("missing_sections"));
    completeness.linesMissingResponse = integer(QStringLiteral("missing_responses"));
    co_return completeness;
}

}

QCoro::Task<BookCompleteness> getBookCompleteness(const AppDatabase &database, std::optional<qint64> bookId)
{
    const BookContents bc = database.bookContents().createAlias(QStringLiteral("bc"));
    const Section s = database.section().createAlias(QStringLiteral("s"));
    const Responses r = database.responses().createAlias(QStringLiteral("r"));
    // A line's reference counts as missing when it is set and the join finds no
    // row; both joins are on primary keys, so the count of lines stays exact.
    QString sql = QStringLiteral("SELECT COUNT(*) AS count, COUNT(") + bc.section().nameInQuery()
        + QStringLiteral(") - COUNT(") + s.id().nameInQuery() + QStringLiteral(") AS missing_sections, COUNT(")
        + bc.responseId().nameInQuery() + QStringLiteral(") - COUNT(") + r.responseId().nameInQuery()
        + QStringLiteral(") AS missing_responses FROM ") + bc.fromClause() + QStringLiteral(" LEFT OUTER JOIN ")
        + s.fromClause() + QStringLiteral(" ON ") + s.id().nameInQuery() + QStringLiteral(" = ")
        + bc.section().nameInQuery() + QStringLiteral(" LEFT OUTER JOIN ") + r.fromClause() + QStringLiteral(" ON ")
        + r.responseId().nameInQuery() + QStringLiteral(" = ") + bc.responseId().nameInQuery()
        + QStringLiteral(" WHERE ") + bc.bookId().nameInQuery() + QStringLiteral(" = ?1");
    // Without an id NULL is bound, which matches no line.
    auto pending = database.connection().select(std::move(sql), {StoredValue::bindable(bookId)});
    return readCompleteness(std::move(pending));
}
