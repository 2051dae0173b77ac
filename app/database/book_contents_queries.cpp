#include "database/book_contents_queries.h"

#include "models/book_store.h"
#include "database/app_database.h"
#include "database/book_completeness.h"
#include "database/connection/sql_executor.h"
#include "database/sql_identifier.h"
#include "database/stored_date_times.h"
#include "database/stored_value.h"
#include "enums/errors.h"
#include "platform/diagnostics.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

using Store = std::shared_ptr<const BookStore>;

// The store, with what its pass saw of the book's completeness.
struct ReadLines
{
    Store store;
    qint64 lines = 0;
    // A line names a section or a text that is not stored.
    bool missingReferences = false;
};

// The line isBookPresent writes for every book it weighs.
void writePresence(const UIBook &book, qint64 count)
{
    const QString id = book.id() ? QString::number(*book.id()) : QStringLiteral("null");
    diagnostic(vmkDatabase(), QStringLiteral("book: ") + book.getBookName() + QStringLiteral(" (") + id
                                  + QStringLiteral(") -> [") + QString::number(count) + QStringLiteral(" / ")
                                  + QString::number(book.lines().value_or(0)) + QLatin1Char(']'));
}

// A column of the aliased table under the key "alias.column" that the table
// objects read back with a prefix.
void selectColumn(const TableInfo &table, const TableColumn &column, QStringList &into)
{
    into << column.nameInQuery() + QStringLiteral(" AS ")
            + SqlIdentifier::quote(table.nameInQuery() + QLatin1Char('.') + column.name());
}

void selectEveryColumn(const TableInfo &table, QStringList &into)
{
    for (const TableColumn &column : table.columnList())
        selectColumn(table, column, into);
}

void selectColumns(const TableInfo &table, std::initializer_list<const TableColumn *> columns, QStringList &into)
{
    for (const TableColumn *column : columns)
        selectColumn(table, *column, into);
}

std::optional<qint64> integerAt(const StatementRow &row, int column)
{
    return StoredValue::toInteger(row, column);
}

class BookLinesQuery
{
public:
    explicit BookLinesQuery(const AppDatabase &database)
        : _bc(database.bookContents().createAlias(QStringLiteral("bc")))
        , _s(database.section().createAlias(QStringLiteral("s")))
        , _r(database.responses().createAlias(QStringLiteral("r")))
    {
        // The line's columns the reader uses and its text's: a section's columns
        // would be the same for every line of it, so its rows are read once, by
        // a query of their own.
        QStringList columns;
        selectColumns(_bc,
                      {&_bc.lineId(), &_bc.role(), &_bc.season(), &_bc.chapter(), &_bc.verse(), &_bc.section(),
                       &_bc.responseId()},
                      columns);
        selectEveryColumn(_r, columns);
        _sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + _bc.fromClause() + QStringLiteral(" LEFT OUTER JOIN ") + _r.fromClause() + QStringLiteral(" ON ")
            + _r.responseId().nameInQuery() + QStringLiteral(" = ") + _bc.responseId().nameInQuery()
            + QStringLiteral(" WHERE ") + _bc.bookId().nameInQuery() + QStringLiteral(" = ?1 ORDER BY ")
            + _bc.lineId().nameInQuery() + QStringLiteral(" ASC");
        QStringList sectionColumns;
        selectEveryColumn(_s, sectionColumns);
        _sectionsSql = QStringLiteral("SELECT ") + sectionColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + _s.fromClause() + QStringLiteral(" WHERE ") + _s.id().nameInQuery() + QStringLiteral(" IN (SELECT ")
            + _bc.section().nameInQuery() + QStringLiteral(" FROM ") + _bc.fromClause() + QStringLiteral(" WHERE ")
            + _bc.bookId().nameInQuery() + QStringLiteral(" = ?1)");
        _countSql = QStringLiteral("SELECT COUNT(*) FROM ") + _bc.fromClause() + QStringLiteral(" WHERE ")
            + _bc.bookId().nameInQuery() + QStringLiteral(" = ?1");
    }

    BookReadStatements statements() const { return {_countSql, _sectionsSql, _sql}; }

    // Runs on the worker: the rows are read in place as they are stepped, their
    // texts decoded straight into the store's blocks, with no record per line.
    ReadLines read(SqlExecutor &db, const QVariant &bookId) const
    {
        ReadLines read;
        // Counted first (the key's own index, without reading a line), so the
        // arrays are laid out once instead of moved on every growth.
        const ResultSet count = db.select(_countSql, {bookId});
        BookStore::Builder store(qsizetype(std::max<qint64>(0, count.isEmpty() ? 0 : count.rowValues(0).at(0).toLongLong())));
        QList<int> bcAt, sAt, rAt;
        StoredDateTimes dates;
        const auto namesOf = [](const StatementRow &row) {
            QStringList names;
            names.reserve(row.columnCount());
            for (int c = 0; c < row.columnCount(); ++c)
                names << row.columnName(c);
            return names;
        };
        // The sections the book's lines name, each read once.
        QHash<qint64, UISection> sections;
        const int storedIdAt = columnIndex(_s, _s.id());
        db.selectEach(
            _sectionsSql, {bookId}, [&](const StatementRow &row) { sAt = _s.columnPositions(namesOf(row), QStringLiteral("s")); },
            [&](const StatementRow &row) {
                if (const std::optional<qint64> id = integerAt(row, sAt.at(storedIdAt)))
                    sections.insert(*id, UISection(_s.read(row, sAt, dates).fields()));
            });
        const auto positions = [&](const StatementRow &row) {
            const QStringList names = namesOf(row);
            bcAt = _bc.columnPositions(names, QStringLiteral("bc"));
            rAt = _r.columnPositions(names, QStringLiteral("r"));
        };
        const int lineIdAt = columnIndex(_bc, _bc.lineId());
        const int roleAt = columnIndex(_bc, _bc.role());
        const int seasonAt = columnIndex(_bc, _bc.season());
        const int chapterAt = columnIndex(_bc, _bc.chapter());
        const int verseAt = columnIndex(_bc, _bc.verse());
        const int responseIdAt = columnIndex(_r, _r.responseId());
        const int updatedAtAt = columnIndex(_r, _r.updatedAt());
        const int firstTextAt = columnIndex(_r, _r.english());
        const int referenceAt = columnIndex(_r, _r.bibleReference());
        const int sectionReferenceAt = columnIndex(_bc, _bc.section());
        const int responseReferenceAt = columnIndex(_bc, _bc.responseId());
        const auto append = [&](const StatementRow &row) {
            ++read.lines;
            BookStore::Builder::Line line;
            line.lineId = integerAt(row, bcAt.at(lineIdAt));
            if (const std::optional<qint64> index = integerAt(row, bcAt.at(roleAt)); index) {
                if (*index < 0 || *index > 14)
                    throw RangeError::value(*index, 0, 14, QStringLiteral("role"));
                if (*index != 0)
                    line.role = static_cast<Role>(*index);
            }
            line.season = row.kind(bcAt.at(seasonAt)) != StatementRow::Kind::Null;
            line.chapter = integerAt(row, bcAt.at(chapterAt));
            line.verse = integerAt(row, bcAt.at(verseAt));
            // A section the line names that is not among those read is not stored.
            const int sectionReference = bcAt.at(sectionReferenceAt);
            const StatementRow::Kind sectionKind = row.kind(sectionReference);
            if (sectionKind == StatementRow::Kind::Integer) {
                const qint64 id = row.integer(sectionReference);
                if (sections.contains(id))
                    line.sectionId = id;
            }
            // The text's key is its primary key: NULL exactly when no text was joined.
            const int responseId = rAt.at(responseIdAt);
            line.hasResponse = row.kind(responseId) != StatementRow::Kind::Null;
            // The join is on a primary key: a reference that finds no row is a
            // text that is not stored.
            if ((!line.sectionId && sectionKind != StatementRow::Kind::Null)
                || (!line.hasResponse && row.kind(bcAt.at(responseReferenceAt)) != StatementRow::Kind::Null))
                read.missingReferences = true;
            if (line.hasResponse) {
                line.responseId = integerAt(row, responseId);
                // Kept as stored; only a line that is asked for makes a date-time
                // of it, which costs the system's time zone every time.
                const int updatedAt = rAt.at(updatedAtAt);
                if (row.kind(updatedAt) == StatementRow::Kind::Integer)
                    line.updatedAt = row.integer(updatedAt);
                else if (const std::optional<QDateTime> updated = dates.read(row, updatedAt))
                    line.updatedAt = StoredValue::toStoredSeconds(*updated);
            }
            std::optional<UISection> section;
            if (store.startsRun(line))
                section = line.sectionId ? sections.value(*line.sectionId) : UISection();
            store.beginLine(line, std::move(section));
            if (!line.hasResponse)
                return;
            for (int column = 0; column < BookStore::textColumns; ++column) {
                const int at = rAt.at(column == BookStore::readingReferenceColumn ? referenceAt : firstTextAt + column);
                switch (row.kind(at)) {
                case StatementRow::Kind::Null:
                    break;
                case StatementRow::Kind::Text:
                    store.text(column, row.utf8(at));
                    break;
                default:
                    store.text(column, StoredValue::toText(row, at));
                    break;
                }
            }
        };
        db.selectEach(_sql, {bookId}, positions, append);
        read.store = store.finish();
        return read;
    }

private:
    // A column's place in its table's declaration order, as columnPositions lists them.
    static int columnIndex(const TableInfo &table, const TableColumn &column)
    {
        const QList<TableColumn> &columns = table.columnList();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i).name() == column.name())
                return int(i);
        }
        return -1;
    }

    BookContents _bc;
    Section _s;
    Responses _r;
    QString _sql;
    QString _sectionsSql;
    QString _countSql;
};

[[nodiscard]] QCoro::Task<ReadLines> readLines(const AppDatabase &database, const UIBook &book)
{
    // Without an id NULL is bound, which matches no line (not even those stored under
    // a placeholder id such as -1).
    const QVariant bookId = StoredValue::bindable(book.id());
    return database.connection().run<ReadLines>(
        [query = BookLinesQuery(database), bookId](SqlExecutor &db) { return query.read(db, bookId); });
}

[[nodiscard]] QCoro::Task<Store> storeOf(QCoro::Task<ReadLines> pending)
{
    ReadLines read = co_await std::move(pending);
    co_return std::move(read.store);
}

[[nodiscard]] QCoro::Task<Store> readStore(const AppDatabase &database, const UIBook &book)
{
    return storeOf(readLines(database, book));
}

// Whether the caller that was given is gone (a caller never given is never gone).
class Caller
{
public:
    explicit Caller(const QObject *caller) : _given(caller != nullptr), _caller(caller) {}
    bool gone() const { return _given && !_caller; }

private:
    bool _given;
    QPointer<const QObject> _caller;
};

[[nodiscard]] QCoro::Task<Store> keepIfWanted(QCoro::Task<Store> pending, Caller caller)
{
    Store store = co_await std::move(pending);
    if (caller.gone())
        co_return BookStore::Builder().finish();
    co_return store;
}

// Every line of the store as a BookLine of its own, with the section rows as
// stored: the lines of one section share its one record, whose firstLineId is
// left for the reader to set.
[[nodiscard]] QCoro::Task<QList<BookLine>> linesOf(QCoro::Task<Store> pending, QPointer<BookReaderController> controller)
{
    const Store store = co_await std::move(pending);
    QList<BookLine> lines;
    if (store->isEmpty())
        co_return lines;
    std::vector<SharedRecord<UISection>> sections(std::size_t(store->runCount()));
    std::map<std::optional<qint64>, SharedRecord<UISection>> byId;
    for (qsizetype run = 0; run < store->runCount(); ++run) {
        UISection section = *store->runSection(int(run));
        section.setFirstLineId(std::nullopt);
        auto known = byId.find(section.id());
        if (known == byId.end())
            known = byId.emplace(section.id(), SharedRecord<UISection>(std::move(section))).first;
        sections[std::size_t(run)] = known->second;
    }
    lines.reserve(store->size());
    for (qsizetype i = 0; i < store->size(); ++i) {
        BookLine line = store->line(i, controller);
        if (store->runOf(i) >= 0)
            line.section = sections[std::size_t(store->runOf(i))];
        lines.append(std::move(line));
    }
    co_return lines;
}

[[nodiscard]] QCoro::Task<bool> comparePresence(QCoro::Task<BookCompleteness> pending, UIBook book)
{
    const BookCompleteness stored = co_await std::move(pending);
    const qint64 count = stored.lines;
    const qint64 lines = book.lines().value_or(0);
    writePresence(book, count);
    // Lines whose section or text never arrived would show role labels over empty
    // columns; such a book is downloaded again like one with lines missing.
    co_return count >= lines && !stored.lacksSectionsOrResponses();
}

[[nodiscard]] QCoro::Task<std::optional<SectionData>> firstSection(QCoro::Task<ResultSet> pending, Section table)
{
    const ResultSet rows = co_await std::move(pending);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return table.map(rows.row(0));
}

}

[[nodiscard]] QCoro::Task<QList<BookLine>> getBookContents(const AppDatabase &database, const UIBook &book,
                                                           QPointer<BookReaderController> controller)
{
    return linesOf(readStore(database, book), std::move(controller));
}

[[nodiscard]] QCoro::Task<std::shared_ptr<const BookStore>> getBookStore(const AppDatabase &database,
                                                                         const UIBook &book, const QObject *caller)
{
    return keepIfWanted(readStore(database, book), Caller(caller));
}

[[nodiscard]] QCoro::Task<bool> isBookPresent(const AppDatabase &database, const UIBook &book)
{
    // Without an id no line matches (not even those of a book 0).
    return comparePresence(getBookCompleteness(database, book.id()), book);
}

namespace {

[[nodiscard]] QCoro::Task<OpenedBook> weighOpened(QCoro::Task<ReadLines> pending, const AppDatabase *database,
                                                  UIBook book, Caller caller)
{
    ReadLines read = co_await std::move(pending);
    OpenedBook opened;
    if (!caller.gone() && read.lines >= book.lines().value_or(0) && !read.missingReferences) {
        writePresence(book, read.lines);
        opened.present = true;
    } else if (!caller.gone()) {
        opened.present = co_await isBookPresent(*database, book);
    }
    if (caller.gone())
        opened = OpenedBook{BookStore::Builder().finish(), false};
    else
        opened.store = std::move(read.store);
    co_return opened;
}

}

QCoro::Task<OpenedBook> openBookStore(const AppDatabase &database, const UIBook &book, const QObject *caller)
{
    return weighOpened(readLines(database, book), &database, book, Caller(caller));
}

BookReadStatements bookReadStatements(const AppDatabase &database)
{
    return BookLinesQuery(database).statements();
}

[[nodiscard]] QCoro::Task<std::optional<SectionData>> getSection(const AppDatabase &database, qint64 id)
{
    const Section &s = database.section();
    QString sql = QStringLiteral("SELECT * FROM ") + s.escapedName() + QStringLiteral(" WHERE ") + s.id().escapedName()
        + QStringLiteral(" = ?1");
    auto pending = database.connection().select(std::move(sql), {id});
    return firstSection(std::move(pending), s);
}
