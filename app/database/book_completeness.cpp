/*
 * Counts a book's stored lines in one aggregate query: the lines are left-joined to their sections
 * and texts, and the query counts the lines whose reference finds no row, totals their line ids
 * and referenced ids, and takes the newest section and text update times. readCompleteness turns
 * the single result row into a BookCompleteness. When some line misses a section or text and the
 * book has an id, the sync bookkeeping then weighs those totals to find the lines the server lacks
 * as well.
 */
#include "database/book_completeness.h"

#include "database/app_database.h"
#include "database/stored_value.h"
#include "enums/errors.h"

namespace {

// Reads the three columns named by the prefix ("_lines", "_line_ids", "_ids") from the only row; a
// NULL or absent value counts as 0.
MissingReferences missingOf(const ResultSet &rows, const QString &prefix)
{
    const auto number = [&rows](const QString &column) {
        return StoredValue::toReal(rows.row(0).value(column)).value_or(0);
    };
    MissingReferences missing;
    missing.lines = StoredValue::toInteger(rows.row(0).value(prefix + QStringLiteral("_lines"))).value_or(0);
    missing.lineIdTotal = number(prefix + QStringLiteral("_line_ids"));
    missing.referenceTotal = number(prefix + QStringLiteral("_ids"));
    return missing;
}

// A stored time that cannot be converted throws FormatError; it is caught so that only this time
// is left empty, with the reason kept, and the rest of the count still stands.
void readNewest(const ResultSet &rows, const QString &column, std::optional<QDateTime> &time, QString &unreadable)
{
    try {
        time = StoredValue::toDateTime(rows.row(0).value(column));
    } catch (const FormatError &error) {
        time.reset();
        unreadable = QString::fromUtf8(error.what());
    }
}

// An empty result leaves every count at zero and both times absent.
[[nodiscard]] QCoro::Task<BookCompleteness> readCompleteness(QCoro::Task<ResultSet> pending,
                                                             std::optional<qint64> bookId)
{
    const ResultSet rows = co_await std::move(pending);
    BookCompleteness completeness;
    if (rows.isEmpty())
        co_return completeness;
    completeness.lines = StoredValue::toInteger(rows.row(0).value(QStringLiteral("count"))).value_or(0);
    completeness.missingSections = missingOf(rows, QStringLiteral("missing_section"));
    completeness.missingResponses = missingOf(rows, QStringLiteral("missing_response"));
    readNewest(rows, QStringLiteral("newest_section"), completeness.newestSection, completeness.newestSectionUnreadable);
    readNewest(rows, QStringLiteral("newest_response"), completeness.newestResponse,
               completeness.newestResponseUnreadable);
    // The bookkeeping is opened only when something is missing; otherwise the absent counts stay
    // 0, so lacksSectionsOrResponses is false.
    if (bookId && (completeness.missingSections.lines > 0 || completeness.missingResponses.lines > 0)) {
        const SyncBookkeeping bookkeeping = co_await SyncBookkeeping::open();
        completeness.linesAbsentSection =
            bookkeeping.linesAbsentFromServer(*bookId, SyncScope::Kind::bookSections, completeness.missingSections);
        completeness.linesAbsentResponse =
            bookkeeping.linesAbsentFromServer(*bookId, SyncScope::Kind::bookResponses, completeness.missingResponses);
    }
    co_return completeness;
}

// The lines whose reference is set but finds no row: how many, and the totals of
// their line ids and of the ids they name (TOTAL, a real, cannot overflow).
QString missingColumns(const QString &reference, const QString &joinedKey, const QString &lineId, const QString &prefix)
{
    // COUNT skips NULLs, so the difference counts references that joined nothing. For example, 4
    // lines with a section set, of which 3 find their row, give 4 - 3 = 1.
    const QString missing = reference + QStringLiteral(" IS NOT NULL AND ") + joinedKey + QStringLiteral(" IS NULL");
    return QStringLiteral("COUNT(") + reference + QStringLiteral(") - COUNT(") + joinedKey + QStringLiteral(") AS ")
        + prefix + QStringLiteral("_lines, TOTAL(CASE WHEN ") + missing + QStringLiteral(" THEN ") + lineId
        + QStringLiteral(" END) AS ") + prefix + QStringLiteral("_line_ids, TOTAL(CASE WHEN ") + missing
        + QStringLiteral(" THEN ") + reference + QStringLiteral(" END) AS ") + prefix + QStringLiteral("_ids");
}

}

[[nodiscard]] QCoro::Task<BookCompleteness> getBookCompleteness(const AppDatabase &database,
                                                                std::optional<qint64> bookId)
{
    // The aliases qualify every column, so the line's, the section's and the text's columns of the
    // same name stay apart in one statement.
    const BookContents bc = database.bookContents().createAlias(QStringLiteral("bc"));
    const Section s = database.section().createAlias(QStringLiteral("s"));
    const Responses r = database.responses().createAlias(QStringLiteral("r"));
    // Both joins are on primary keys, so the count of lines stays exact.
    QString sql = QStringLiteral("SELECT COUNT(*) AS count, ")
        + missingColumns(bc.section().nameInQuery(), s.id().nameInQuery(), bc.lineId().nameInQuery(),
                         QStringLiteral("missing_section"))
        + QStringLiteral(", ")
        + missingColumns(bc.responseId().nameInQuery(), r.responseId().nameInQuery(), bc.lineId().nameInQuery(),
                         QStringLiteral("missing_response"))
        // A line whose section or text is not stored joins NULL, which MAX passes over.
        + QStringLiteral(", MAX(") + s.updatedAt().nameInQuery() + QStringLiteral(") AS newest_section, MAX(")
        + r.updatedAt().nameInQuery() + QStringLiteral(") AS newest_response")
        + QStringLiteral(" FROM ") + bc.fromClause() + QStringLiteral(" LEFT OUTER JOIN ") + s.fromClause()
        + QStringLiteral(" ON ") + s.id().nameInQuery() + QStringLiteral(" = ") + bc.section().nameInQuery()
        + QStringLiteral(" LEFT OUTER JOIN ") + r.fromClause() + QStringLiteral(" ON ") + r.responseId().nameInQuery()
        + QStringLiteral(" = ") + bc.responseId().nameInQuery() + QStringLiteral(" WHERE ") + bc.bookId().nameInQuery()
        + QStringLiteral(" = ?1");
    // Without an id NULL is bound, which matches no line.
    auto pending = database.connection().select(std::move(sql), {StoredValue::bindable(bookId)});
    // The query is already issued; only reading its row waits for the worker.
    return readCompleteness(std::move(pending), bookId);
}
