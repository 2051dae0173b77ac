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
#include <vector>

namespace {

// One line as the worker reads it: everything a BookLine takes, so the UI thread
// only moves the pieces into place.
struct LinePieces
{
    std::optional<qint64> lineId;
    std::optional<qint64> chapter;
    std::optional<qint64> verse;
    std::optional<Role> role;
    bool season = false;
    // Into BookPieces::sections.
    qsizetype section = 0;
    std::optional<Response> response;
};

// The lines of a book with each distinct joined section row once; every line
// still gets a UISection of its own when the lines are assembled.
struct BookPieces
{
    std::vector<LinePieces> lines;
    QList<SectionData> sections;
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
        _countSql = QStringLiteral("SELECT COUNT(*) FROM ") + _bc.fromClause() + QStringLiteral(" WHERE ")
            + _bc.bookId().nameInQuery() + QStringLiteral(" = ?1");
    }

    // Runs on the worker: the rows are read in place as they are stepped.
    BookPieces read(SqlExecutor &db, const QVariant &bookId) const
    {
        BookPieces book;
        std::vector<LinePieces> &lines = book.lines;
        QList<int> bcAt, sAt, rAt;
        int sectionIdAt = -1;
        StoredDateTimes dates;
        // A section's joined row is the same for every line of it: it is read once
        // and its texts are shared.
        QHash<qint64, qsizetype> sectionAt;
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
            LinePieces &line = lines.emplace_back();
            line.lineId = stored.lineId();
            line.chapter = stored.chapter();
            line.verse = stored.verse();
            line.role = role;
            line.season = stored.season().has_value();
            if (row.kind(sectionIdAt) == StatementRow::Kind::Integer) {
                const qint64 id = row.integer(sectionIdAt);
                auto known = sectionAt.constFind(id);
                if (known == sectionAt.constEnd()) {
                    known = sectionAt.insert(id, book.sections.size());
                    book.sections.append(_s.read(row, sAt, dates));
                }
                line.section = *known;
            } else {
                line.section = book.sections.size();
                book.sections.append(_s.read(row, sAt, dates));
            }
            Response response = _r.read(row, rAt, dates);
            // The text's key is its primary key: NULL exactly when no text was joined.
            if (response.responseId().has_value())
                line.response.emplace(std::move(response));
        };
        // Counted first (the key's own index, without reading a line), so the
        // lines are laid out once instead of moved on every growth.
        const ResultSet count = db.select(_countSql, {bookId});
        lines.reserve(size_t(std::max<qint64>(0, count.isEmpty() ? 0 : count.rowValues(0).at(0).toLongLong())));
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

QCoro::Task<QList<BookLine>> assembleLines(QCoro::Task<BookPieces> pending, std::function<bool()> wanted = {})
{
    BookPieces book = co_await std::move(pending);
    if ((wanted && !wanted()) || book.lines.empty())
        co_return QList<BookLine>();
    // Every line reaches the reader's controller, which lives in the dependency
    // container of the UI thread: it is looked up here, once. The lines
    // themselves are made on a pool thread, so that a long book does not hold
    // the screen while they are.
    const QPointer<BookReaderController> controller(BookReaderController::registered());
    const auto pieces = std::make_shared<BookPieces>(std::move(book));
    QFuture<QList<BookLine>> made = QtConcurrent::run([pieces, controller] {
        BookPieces &book = *pieces;
        QList<BookLine> lines;
        lines.reserve(qsizetype(book.lines.size()));
        for (LinePieces &line : book.lines) {
            lines.append(BookLine(std::move(line.response), line.role,
                                  {.lineId = line.lineId,
                                   .chapter = line.chapter,
                                   .verse = line.verse,
                                   .season = line.season ? std::optional<Season>(Season()) : std::nullopt,
                                   .section = UISection(book.sections.at(line.section).fields())},
                                  controller));
        }
        return lines;
    });
    QList<BookLine> lines = co_await made;
    co_return lines;
}

QCoro::Task<bool> comparePresence(QCoro::Task<BookCompleteness> pending, UIBook book)
{
    const BookCompleteness stored = co_await std::move(pending);
    const qint64 count = stored.lines;
    const qint64 lines = book.lines().value_or(0);
    const QString id = book.id() ? QString::number(*book.id()) : QStringLiteral("null");
    diagnostic(QStringLiteral("book: ") + book.getBookName() + QStringLiteral(" (") + id + QStringLiteral(") -> [")
               + QString::number(count) + QStringLiteral(" / ") + QString::number(lines) + QLatin1Char(']'));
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
    auto pending = database.connection().run<BookPieces>(
        [query = BookLinesQuery(database), bookId](SqlExecutor &db) { return query.read(db, bookId); });
    return assembleLines(std::move(pending));
}

QCoro::Task<QList<BookLine>> getBookContents(const AppDatabase &database, const UIBook &book, const QObject *caller)
{
    const QVariant bookId = StoredValue::bindable(book.id());
    auto pending = database.connection().run<BookPieces>(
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
