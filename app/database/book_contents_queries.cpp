#include "database/book_contents_queries.h"

#include "controllers/book_reader_controller.h"
#include "database/app_database.h"
#include "database/book_completeness.h"
#include "database/connection/sql_executor.h"
#include "database/sql_identifier.h"
#include "database/stored_date_times.h"
#include "database/stored_value.h"
#include "enums/errors.h"
#include "platform/diagnostics.h"

#include <qcorofuture.h>

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QtConcurrent>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The lines as the worker makes them, behind a pointer: the worker's answer is
// copied out of the future that carries it, and copying a book's worth of lines
// would cost as much as making them.
using BookLines = std::shared_ptr<QList<BookLine>>;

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
        _countSql = QStringLiteral("SELECT COUNT(*) FROM ") + _bc.fromClause() + QStringLiteral(" WHERE ")
            + _bc.bookId().nameInQuery() + QStringLiteral(" = ?1");
    }

    // Runs on the worker: the rows are read in place as they are stepped, and
    // every line is made here but for its controller, which only the UI thread
    // may look up.
    BookLines read(SqlExecutor &db, const QVariant &bookId) const
    {
        const auto book = std::make_shared<QList<BookLine>>();
        QList<BookLine> &lines = *book;
        QList<int> bcAt, sAt, rAt;
        int sectionIdAt = -1;
        StoredDateTimes dates;
        // A section's joined row is the same for every line of it: it is read
        // once, and its lines share the one record, which nobody changes.
        QHash<qint64, SharedRecord<UISection>> sections;
        const auto positions = [&](const StatementRow &row) {
            QStringList names;
            names.reserve(row.columnCount());
            for (int c = 0; c < row.columnCount(); ++c)
                names << row.columnName(c);
            bcAt = _bc.columnPositions(names, QStringLiteral("bc"));
            sAt = _s.columnPositions(names, QStringLiteral("s"));
            rAt = _r.columnPositions(names, QStringLiteral("r"));
            sectionIdAt = sAt.at(0);
        };
        const auto append = [&](const StatementRow &row) {
            const BookContent stored = _bc.read(row, bcAt, dates);
            std::optional<Role> role;
            if (const auto index = stored.role(); index) {
                if (*index < 0 || *index > 14)
                    throw RangeError::value(*index, 0, 14, QStringLiteral("role"));
                if (*index != 0)
                    role = static_cast<Role>(*index);
            }
            SharedRecord<UISection> section;
            if (row.kind(sectionIdAt) == StatementRow::Kind::Integer) {
                const qint64 id = row.integer(sectionIdAt);
                auto known = sections.constFind(id);
                if (known == sections.constEnd())
                    known = sections.insert(id, UISection(_s.read(row, sAt, dates).fields()));
                section = *known;
            } else {
                section = UISection(_s.read(row, sAt, dates).fields());
            }
            SharedRecord<Response> text;
            Response response = _r.read(row, rAt, dates);
            // The text's key is its primary key: NULL exactly when no text was joined.
            if (response.responseId().has_value())
                text = std::move(response);
            lines.append(BookLine(std::move(text), role,
                                  {.lineId = stored.lineId(),
                                   .chapter = stored.chapter(),
                                   .verse = stored.verse(),
                                   .season = stored.season().has_value() ? std::optional<Season>(Season()) : std::nullopt,
                                   .section = std::move(section)},
                                  QPointer<BookReaderController>()));
        };
        // Counted first (the key's own index, without reading a line), so the
        // lines are laid out once instead of moved on every growth.
        const ResultSet count = db.select(_countSql, {bookId});
        lines.reserve(qsizetype(std::max<qint64>(0, count.isEmpty() ? 0 : count.rowValues(0).at(0).toLongLong())));
        db.selectEach(_sql, {bookId}, positions, append);
        return book;
    }

private:
    BookContents _bc;
    Section _s;
    Responses _r;
    QString _sql;
    QString _countSql;
};

QCoro::Task<QList<BookLine>> assembleLines(QCoro::Task<BookLines> pending, std::function<bool()> wanted = {})
{
    const BookLines book = co_await std::move(pending);
    if ((wanted && !wanted()) || book->isEmpty())
        co_return QList<BookLine>();
    // Every line reaches the reader's controller, which lives in the dependency
    // container of the UI thread: it is looked up here, once, and handed to the
    // lines on a pool thread, so that a long book does not hold the screen.
    const QPointer<BookReaderController> controller(BookReaderController::registered());
    // Kept in a local rather than awaited as a temporary: the compiler would
    // destroy the temporary's captures once too often.
    QFuture<void> handed = QtConcurrent::run([book, controller] {
        for (BookLine &line : *book)
            line.bookReaderController = controller;
    });
    co_await handed;
    QList<BookLine> lines = std::move(*book);
    co_return lines;
}

QCoro::Task<bool> comparePresence(QCoro::Task<BookCompleteness> pending, UIBook book)
{
    const BookCompleteness stored = co_await std::move(pending);
    const qint64 count = stored.lines;
    const qint64 lines = book.lines().value_or(0);
    const QString id = book.id() ? QString::number(*book.id()) : QStringLiteral("null");
    diagnostic(vmkDatabase(), QStringLiteral("book: ") + book.getBookName() + QStringLiteral(" (") + id
                                  + QStringLiteral(") -> [") + QString::number(count) + QStringLiteral(" / ")
                                  + QString::number(lines) + QLatin1Char(']'));
    // Lines whose section or text never arrived would show role labels over empty
    // columns; such a book is downloaded again like one with lines missing.
    co_return count >= lines && !stored.lacksSectionsOrResponses();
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
    auto pending = database.connection().run<BookLines>(
        [query = BookLinesQuery(database), bookId](SqlExecutor &db) { return query.read(db, bookId); });
    return assembleLines(std::move(pending));
}

QCoro::Task<QList<BookLine>> getBookContents(const AppDatabase &database, const UIBook &book, const QObject *caller)
{
    const QVariant bookId = StoredValue::bindable(book.id());
    auto pending = database.connection().run<BookLines>(
        [query = BookLinesQuery(database), bookId](SqlExecutor &db) { return query.read(db, bookId); });
    return assembleLines(std::move(pending), [guard = QPointer<const QObject>(caller)] { return !guard.isNull(); });
}

QCoro::Task<bool> isBookPresent(const AppDatabase &database, const UIBook &book)
{
    // Without an id no line matches (not even those of a book 0).
    return comparePresence(getBookCompleteness(database, book.id()), book);
}

QCoro::Task<std::optional<SectionData>> getSection(const AppDatabase &database, qint64 id)
{
    const Section &s = database.section();
    QString sql = QStringLiteral("SELECT * FROM ") + s.escapedName() + QStringLiteral(" WHERE ") + s.id().escapedName()
        + QStringLiteral(" = ?1");
    auto pending = database.connection().select(std::move(sql), {id});
    return firstSection(std::move(pending), s);
}
