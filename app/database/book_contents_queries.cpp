#include "database/book_contents_queries.h"

#include "controllers/book_reader_controller.h"
#include "database/app_database.h"
#include "database/connection/sql_executor.h"
#include "database/sql_identifier.h"
#include "database/stored_value.h"
#include "enums/errors.h"
#include "platform/diagnostics.h"

#include <qcorofuture.h>

#include <QPointer>
#include <QtConcurrent>
#include <QStringList>

#include <functional>
#include <memory>

namespace {

// The joined rows, already turned into records on the worker so that the UI
// thread only assembles the lines.
struct JoinedLines
{
    QList<BookContent> lines;
    QList<SectionData> sections;
    QList<Response> responses;
    QList<bool> hasResponse;
};

// Every column of the aliased table, each under the key "alias.column" that the
// table objects read back with a prefix.
void selectEveryColumn(const TableInfo &table, QStringList &into)
{
    const QString alias = table.nameInQuery();
    for (const TableColumn &column : table.columnList())
        into << column.nameInQuery() + QStringLiteral(" AS ")
                    + SqlIdentifier::quote(alias + QLatin1Char('.') + column.name());
}

class BookLinesQuery
{
public:
    explicit BookLinesQuery(const AppDatabase &database)
        : _bc(database.bookContents().createAlias(QStringLiteral("bc")))
        , _s(database.section().createAlias(QStringLiteral("s")))
        , _r(database.responses().createAlias(QStringLiteral("r")))
    {
        QStringList columns;
        selectEveryColumn(_bc, columns);
        selectEveryColumn(_s, columns);
        selectEveryColumn(_r, columns);
        _sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + _bc.fromClause() + QStringLiteral(" LEFT OUTER JOIN ") + _s.fromClause() + QStringLiteral(" ON ")
            + _s.id().nameInQuery() + QStringLiteral(" = ") + _bc.section().nameInQuery()
            + QStringLiteral(" LEFT OUTER JOIN ") + _r.fromClause() + QStringLiteral(" ON ")
            + _r.responseId().nameInQuery() + QStringLiteral(" = ") + _bc.responseId().nameInQuery()
            + QStringLiteral(" WHERE ") + _bc.bookId().nameInQuery() + QStringLiteral(" = ?1 ORDER BY ")
            + _bc.lineId().nameInQuery() + QStringLiteral(" ASC");
    }

    // Runs on the worker.
    JoinedLines read(SqlExecutor &db, const QVariant &bookId) const
    {
        const ResultSet rows = db.select(_sql, {bookId});
        JoinedLines joined;
        joined.lines = _bc.mapAll(rows, QStringLiteral("bc"));
        for (const BookContent &line : joined.lines) {
            if (const auto role = line.role(); role && (*role < 0 || *role > 14))
                throw RangeError::value(*role, 0, 14, QStringLiteral("role"));
        }
        joined.sections = _s.mapAll(rows, QStringLiteral("s"));
        joined.responses = _r.mapAll(rows, QStringLiteral("r"));
        // The text's key is its primary key: NULL exactly when no text was joined.
        joined.hasResponse.reserve(joined.responses.size());
        for (const Response &response : joined.responses)
            joined.hasResponse << response.responseId().has_value();
        return joined;
    }

private:
    BookContents _bc;
    Section _s;
    Responses _r;
    QString _sql;
};

QCoro::Task<QList<BookLine>> assembleLines(QCoro::Task<JoinedLines> pending, std::function<bool()> wanted = {})
{
    JoinedLines joined = co_await std::move(pending);
    if ((wanted && !wanted()) || joined.lines.isEmpty())
        co_return QList<BookLine>();
    // Every line reaches the reader's controller, which lives in the dependency
    // container of the UI thread: it is looked up here, once. The lines
    // themselves, a record or two each, are made on a pool thread, so that a long
    // book does not hold the screen while they are.
    const QPointer<BookReaderController> controller(BookReaderController::registered());
    const auto rows = std::make_shared<const JoinedLines>(std::move(joined));
    QFuture<QList<BookLine>> made = QtConcurrent::run([rows, controller] {
        const JoinedLines &joined = *rows;
        QList<BookLine> lines;
        lines.reserve(joined.lines.size());
        for (qsizetype i = 0; i < joined.lines.size(); ++i) {
            const BookContent &stored = joined.lines.at(i);
            std::optional<Role> role;
            if (const auto index = stored.role(); index && *index != 0)
                role = static_cast<Role>(*index);
            std::optional<Response> response;
            if (joined.hasResponse.at(i))
                response = joined.responses.at(i);
            lines.append(BookLine(std::move(response), role,
                                  {.lineId = stored.lineId(),
                                   .chapter = stored.chapter(),
                                   .verse = stored.verse(),
                                   .season = stored.season() ? std::optional<Season>(Season()) : std::nullopt,
                                   .section = UISection(joined.sections.at(i))},
                                  controller));
        }
        return lines;
    });
    QList<BookLine> lines = co_await made;
    co_return lines;
}

QCoro::Task<bool> comparePresence(QCoro::Task<ResultSet> pending, UIBook book)
{
    const ResultSet rows = co_await std::move(pending);
    const qint64 count = rows.isEmpty() ? 0 : StoredValue::toInteger(rows.row(0).value(QStringLiteral("count"))).value_or(0);
    const qint64 lines = book.lines().value_or(0);
    const QString id = book.id() ? QString::number(*book.id()) : QStringLiteral("null");
    diagnostic(QStringLiteral("book: ") + book.getBookName() + QStringLiteral(" (") + id + QStringLiteral(") -> [")
               + QString::number(count) + QStringLiteral(" / ") + QString::number(lines) + QLatin1Char(']'));
    co_return count >= lines;
}

QCoro::Task<std::optional<SectionData>> firstSection(QCoro::Task<ResultSet> pending, Section table)
{
    const ResultSet rows = co_await std::move(pending);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return table.map(rows.row(0));
}

}

QCoro::Task<QList<BookLine>> getBookContents(const AppDatabase &database, const UIBook &book)
{
    // Without an id NULL is bound, which matches no line (not even those stored under
    // a placeholder id such as -1).
    const QVariant bookId = StoredValue::bindable(book.id());
    auto pending = database.connection().run<JoinedLines>(
        [query = BookLinesQuery(database), bookId](SqlExecutor &db) { return query.read(db, bookId); });
    return assembleLines(std::move(pending));
}

QCoro::Task<QList<BookLine>> getBookContents(const AppDatabase &database, const UIBook &book, const QObject *caller)
{
    const QVariant bookId = StoredValue::bindable(book.id());
    auto pending = database.connection().run<JoinedLines>(
        [query = BookLinesQuery(database), bookId](SqlExecutor &db) { return query.read(db, bookId); });
    return assembleLines(std::move(pending), [guard = QPointer<const QObject>(caller)] { return !guard.isNull(); });
}

QCoro::Task<bool> isBookPresent(const AppDatabase &database, const UIBook &book)
{
    const BookContents &bc = database.bookContents();
    QString sql = QStringLiteral("SELECT COUNT(*) as count FROM ") + bc.escapedName() + QStringLiteral(" WHERE ")
        + bc.bookId().escapedName() + QStringLiteral(" = ?1");
    // Without an id NULL is bound, which matches no line (not even those of a book 0).
    auto pending = database.connection().select(std::move(sql), {StoredValue::bindable(book.id())});
    return comparePresence(std::move(pending), book);
}

QCoro::Task<std::optional<SectionData>> getSection(const AppDatabase &database, qint64 id)
{
    const Section &s = database.section();
    QString sql = QStringLiteral("SELECT * FROM ") + s.escapedName() + QStringLiteral(" WHERE ") + s.id().escapedName()
        + QStringLiteral(" = ?1");
    auto pending = database.connection().select(std::move(sql), {id});
    return firstSection(std::move(pending), s);
}
