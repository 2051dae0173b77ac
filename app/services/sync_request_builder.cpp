/*
 * Turns what the local database stores into sync requests that ask the server only for missing or
 * changed rows. Each public getter hands the database pointer to a static coroutine. That
 * coroutine opens the sync bookkeeping, reads stored update times through readWatermark, and lets
 * startingWatermark choose between a dated filter and a whole download. Each request is paired
 * with the scopes it completes. One UnreadableTimes per build keeps an unreadable table to one
 * report, and fullSync calls the other builders in a fixed order, sharing one completeness map
 * between the sections and texts passes.
 */
#include "services/sync_request_builder.h"

#include "database/app_database.h"
#include "database/book_completeness.h"
#include "database/connection/database_connection.h"
#include "database/stored_value.h"
#include "database/sync_bookkeeping.h"
#include "enums/errors.h"
#include "platform/diagnostics.h"
#include "services/error_text.h"

#include <QSet>

#include <vector>

// The tables of one build whose stored update times could not be read, each named
// in one diagnostic line however many of its watermarks were read.
class UnreadableTimes
{
public:
    // Only the first error for a table is written; later ones for the same name, from other books
    // or watermarks, return at once. For example, the sections table noted from two books gives
    // one line.
    void note(const QString &table, const QString &error)
    {
        if (_named.contains(table))
            return;
        _named.insert(table);
        diagnostic(vmkSync(),
                   QStringLiteral("A stored update time of %1 cannot be read, so all of it is asked for: %2").arg(table, error));
    }

private:
    // Table names already reported by this instance; each build creates its own, so it starts
    // empty.
    QSet<QString> _named;
};

namespace {

// Compared with a book's table name to decide whether chapter and verse are asked for.
const QString bibleTable = QStringLiteral("bible");

// Every column of the table, in columnList order.
QStringList namesOf(const TableInfo &table)
{
    QStringList names;
    for (const TableColumn &column : table.columnList())
        names.append(column.name());
    return names;
}

// Only the listed columns, in the order given; each pointer is dereferenced, so none may be null.
QStringList namesOf(std::initializer_list<const TableColumn *> columns)
{
    QStringList names;
    for (const TableColumn *column : columns)
        names.append(column->name());
    return names;
}

// Shared by bookLineFields and the line requests, so both always name the same columns.
QStringList lineFieldsOf(const AppDatabase &db, const QString &bookTable)
{
    const BookContents &bc = db.bookContents();
    // The lines' book is set when they are stored; chapter and verse exist only
    // in the Bible's table.
    QStringList names = namesOf({&bc.lineId(), &bc.responseId(), &bc.role(), &bc.season(), &bc.section(),
                                 &bc.subsection(), &bc.updatedAt()});
    // Example: the "bible" table gets nine names, the seven shared ones then chapter and verse;
    // any other book table gets the seven.
    if (bookTable == bibleTable)
        names += namesOf({&bc.chapter(), &bc.verse()});
    return names;
}

// Six chosen columns of the days table rather than all of its columns.
QStringList dayFieldsOf(const AppDatabase &db)
{
    const InternalDays &d = db.internalDays();
    return namesOf({&d.id(), &d.monthID(), &d.day(), &d.fromMonth(), &d.fromDay(), &d.updatedAt()});
}

// Four chosen columns of the Sundays table.
QStringList sundayFieldsOf(const AppDatabase &db)
{
    const InternalSundays &s = db.internalSundays();
    return namesOf({&s.id(), &s.month(), &s.week(), &s.updatedAt()});
}

// One group holding one condition, written as {"logic":null,"filter":[condition]}.
QList<SyncFilterGroup> filterOf(const SyncCondition &condition)
{
    return {SyncFilterGroup::of(condition)};
}

// Both the column whose maximum gives a table's watermark and the column the after-conditions
// compare.
const QString updatedAt = QStringLiteral("updated_at");

// No stored time stays none; a time becomes server text through dateText.
std::optional<QString> textOf(const std::optional<QDateTime> &watermark)
{
    return watermark ? std::optional<QString>(SyncRequestBuilder::dateText(*watermark)) : std::nullopt;
}

// The date text of a watermark, or none when nothing is stored.
struct StoredWatermark
{
    // Set by readWatermark from the stored maximum; it stays none when nothing is stored or the
    // read threw a FormatError.
    std::optional<QString> text;
    // A stored time that cannot be read (out of range, not a number): the scope is
    // asked for as if nothing of it were stored, so the server's rows replace the
    // unreadable ones, rather than failing the whole request and every other
    // table's updates with it.
    bool unreadable = false;

    // What a whole download of the scope started from: nothing, when the stored
    // times could not be read (the empty text, older than any date). Until such a
    // download has received all its pages, the rows it did not replace may still
    // be older than the newest it stored.
    std::optional<QString> wholeFrom() const { return unreadable ? std::optional<QString>(QString()) : text; }
};

// Awaits the given read and converts it to text. Only FormatError becomes an unreadable watermark
// with one diagnostic; any other exception leaves this coroutine for the caller's handler. The
// tracker pointer must stay valid until the task finishes.
[[nodiscard]] QCoro::Task<StoredWatermark> readWatermark(QCoro::Task<std::optional<QDateTime>> read, QString table,
                                                         UnreadableTimes *unreadable)
{
    StoredWatermark watermark;
    try {
        watermark.text = textOf(co_await std::move(read));
    } catch (const FormatError &error) {
        watermark.unreadable = true;
        unreadable->note(table, QString::fromUtf8(error.what()));
    }
    co_return watermark;
}

// A whole table's changes after its watermark, or an unfinished download's older
// one; all of it when nothing (readable) is stored.
SyncRequest changedRowsOf(const SyncBookkeeping &bookkeeping, const QString &table, QStringList fields,
                          const StoredWatermark &watermark)
{
    const std::optional<QString> stored = watermark.text;
    const std::optional<QString> from = bookkeeping.startingWatermark(SyncScope::Kind::table, table, stored);
    // Nothing to start from: no filter, so every row is sent, and the everything scope keeps the
    // stored text.
    if (!from) {
        return SyncRequest(table, std::move(fields), {},
                           {SyncScope::everything(SyncScope::Kind::table, table, stored)});
    }
    // Otherwise one after-condition on updated_at is added, and the scope records that same
    // starting text.
    return SyncRequest(table, std::move(fields), filterOf(SyncCondition::after(updatedAt, *from)),
                       {SyncScope::changedAfter(SyncScope::Kind::table, table, *from)});
}

} // namespace

// Only the pointer is kept; the builder neither owns nor checks it.
SyncRequestBuilder::SyncRequestBuilder(const AppDatabase *database)
    : _database(database)
{
}

// Each field getter calls the same helper as the matching request, so its columns always agree
// with what is asked for.
QStringList SyncRequestBuilder::bookFields() const { return namesOf(_database->book()); }
QStringList SyncRequestBuilder::bookLineFields(const QString &bookTable) const { return lineFieldsOf(*_database, bookTable); }
QStringList SyncRequestBuilder::sectionFields() const { return namesOf(_database->section()); }
QStringList SyncRequestBuilder::responseFields() const { return namesOf(_database->responses()); }
QStringList SyncRequestBuilder::subsectionFields() const { return namesOf(_database->subsection()); }
QStringList SyncRequestBuilder::internalReadingFields() const { return namesOf(_database->internalReadings()); }
QStringList SyncRequestBuilder::internalDayFields() const { return dayFieldsOf(*_database); }
QStringList SyncRequestBuilder::internalSundayFields() const { return sundayFieldsOf(*_database); }

// The time is converted to local time before formatting. The format has no milliseconds or zone,
// so two times in the same local second give the same text.
QString SyncRequestBuilder::dateText(const QDateTime &time)
{
    // A format string always gives ASCII digits, whatever the UI language.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---------------------------------------------------------------- the catalogue

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getBookSync() const
{
    // The static coroutine receives only the database pointer, so the task does not refer to this
    // builder once started; the other getters work the same way.
    return bookSync(_database);
}

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::bookSync(const AppDatabase *database)
{
    try {
        // The bookkeeping is opened before the watermark is read; an exception from either, other
        // than a format error, lands in the catch below.
        const SyncBookkeeping bookkeeping = co_await SyncBookkeeping::open();
        UnreadableTimes unreadable;
        const StoredWatermark watermark = co_await readWatermark(
            database->getMaxUpdatedAtForTable(updatedAt, database->book().sqlName()), database->book().sqlName(),
            &unreadable);
        QList<SyncRequest> requests;
        requests.append(changedRowsOf(bookkeeping, database->book().sqlName(), namesOf(database->book()), watermark));
        co_return requests;
    } catch (...) {
        // The failure is logged, then an empty list is returned. On success the list always holds
        // exactly one request, so empty means failure.
        diagnostic(vmkSync(), QStringLiteral("getBookSync Error: \n") + currentErrorText());
    }
    co_return QList<SyncRequest>();
}

// ---------------------------------------------------------------- book lines

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getBookContentsSyncForBooks(QStringList tables,
                                                                                bool ignoreDates) const
{
    return bookContentsSync(_database, std::move(tables), ignoreDates);
}

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::bookContentsSync(const AppDatabase *database, QStringList tables,
                                                                     bool ignoreDates)
{
    try {
        QList<SyncRequest> requests;
        UnreadableTimes unreadable;
        // Tables are handled one after another and share one tracker. A throw in any of them, such
        // as bookLineRequest's StateError, discards the requests already built, since the list is
        // local to the try.
        for (const QString &table : tables)
            requests.append(co_await bookLineRequest(database, table, ignoreDates, &unreadable));
        co_return requests;
    } catch (...) {
        diagnostic(vmkSync(), QStringLiteral("Error in getBookContentsSyncForBooks: ") + currentErrorText());
    }
    co_return QList<SyncRequest>();
}

// Chooses one of three filters for a book table. While the stored book is short of its line count,
// it asks for the lines after the last stored one. Otherwise it asks for the lines changed after
// the starting watermark, and failing that, for no filter at all.
QCoro::Task<SyncRequest> SyncRequestBuilder::bookLineRequest(const AppDatabase *database, QString table,
                                                             bool ignoreDates, UnreadableTimes *unreadable)
{
    const SyncBookkeeping bookkeeping = co_await SyncBookkeeping::open();
    std::optional<SyncCondition> condition;
    QList<SyncScope> scopes;
    StoredWatermark stored;
    // A table with no book id skips the stored checks; stored stays empty and the date path below
    // decides with no stored text.
    const std::optional<qint64> bookId = co_await database->getBookIdFromTable(table);
    if (bookId) {
        const std::optional<BookData> book = co_await database->getBookFromId(*bookId);
        // Example: a line count of 500 and a highest stored line of 320 give lineId greater than
        // 320. A highest line of 500 leaves condition unset and falls through to the dates.
        const std::optional<qint64> maxLine = co_await database->getBookMaxLineId(*bookId);
        stored = co_await readWatermark(database->getBookContentsMaxUpdatedAtForBook(*bookId), table, unreadable);
        // A line whose time cannot be read: every line is asked for, the stored
        // ones replaced, whether or not the book was complete.
        if (maxLine && !stored.unreadable) {
            // A stored line with a missing book or line count stops the build with StateError
            // rather than guessing where to resume.
            if (!book || !book->lines())
                throw StateError(QStringLiteral("book %1 has stored lines but no line count").arg(*bookId));
            // An unfinished download resumes after its last stored line, whatever
            // the dates say: the lines after it were never fetched. The lines
            // before it are brought up to date by a later request.
            if (*maxLine < *book->lines())
                condition = SyncCondition::greaterThan(database->bookContents().lineId().name(), *maxLine);
        }
    }
    // When the resume condition was set this block is skipped and scopes stay empty, so a resumed
    // download names no scope, and ignoreDates has no effect on it.
    if (!condition) {
        // ignoreDates forces the whole book even when a starting watermark exists.
        const std::optional<QString> from =
            ignoreDates ? std::nullopt : bookkeeping.startingWatermark(SyncScope::Kind::bookLines, table, stored.text);
        if (from) {
            condition = SyncCondition::after(updatedAt, *from);
            scopes.append(SyncScope::changedAfter(SyncScope::Kind::bookLines, table, *from));
        } else {
            // The whole-book scope starts from the stored text, from the empty text when a time
            // was unreadable, or from none when nothing was stored.
            scopes.append(SyncScope::everything(SyncScope::Kind::bookLines, table, stored.wholeFrom()));
        }
    }
    // No condition gives an empty filter list, so the JSON has no "filter" key and every line is
    // sent.
    QList<SyncFilterGroup> filter;
    if (condition)
        filter = filterOf(*condition);
    co_return SyncRequest(table, lineFieldsOf(*database, table), filter, scopes);
}

// ---------------------------------------------------------------- sections and texts

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getSectionSyncForBooks(QStringList tables, bool ignoreDates) const
{
    // Sections and texts share usedTextsSync; the kind picks the table, key column, line column
    // and scope kind.
    return usedTextsSync(_database, UsedTexts::sections, std::move(tables), ignoreDates);
}

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getResponsesSyncForBooks(QStringList tables,
                                                                             bool ignoreDates) const
{
    return usedTextsSync(_database, UsedTexts::responses, std::move(tables), ignoreDates);
}

// Gathers one filter group and one scope per book table into a single request for the sections or
// responses table. There is no try here, so failures reach the caller.
QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::usedTextsSync(const AppDatabase *database, UsedTexts kind,
                                                                  QStringList tables, bool ignoreDates,
                                                                  KnownCompleteness known)
{
    // No tables gives no request at all, and the bookkeeping is not opened.
    if (tables.isEmpty())
        co_return QList<SyncRequest>();
    const SyncBookkeeping bookkeeping = co_await SyncBookkeeping::open();
    std::vector<SyncFilterGroup> groups;
    QList<SyncScope> scopes;
    UnreadableTimes unreadable;
    for (const QString &table : tables) {
        const UsedTextsGroup part =
            co_await usedTextsGroup(database, bookkeeping, kind, table, ignoreDates, &unreadable, known);
        groups.push_back(part.group);
        scopes.append(part.scope);
    }
    QList<SyncFilterGroup> filter;
    // Example: one table keeps its group as the only filter entry. Two tables give one OR group
    // holding both, so a row matching either book's group is sent.
    if (groups.size() == 1)
        filter.append(groups.front());
    else
        filter.append(SyncFilterGroup::anyOf(groups));
    // Both accessors are cast to TableInfo so the conditional has one type; the target names the
    // request and supplies its columns.
    const TableInfo &target = kind == UsedTexts::sections ? static_cast<const TableInfo &>(database->section())
                                                          : static_cast<const TableInfo &>(database->responses());
    QList<SyncRequest> requests;
    requests.append(SyncRequest(target.sqlName(), namesOf(target), filter, scopes));
    co_return requests;
}

// Builds the group for one book table. Its first condition is always inColumnOf on the key and the
// book table's line column, and an after-condition is added only when a starting watermark was
// found.
QCoro::Task<SyncRequestBuilder::UsedTextsGroup>
SyncRequestBuilder::usedTextsGroup(const AppDatabase *database, const SyncBookkeeping &bookkeeping, UsedTexts kind,
                                   QString table, bool ignoreDates, UnreadableTimes *unreadable,
                                   KnownCompleteness known)
{
    const bool sections = kind == UsedTexts::sections;
    const SyncScope::Kind scopeKind = sections ? SyncScope::Kind::bookSections : SyncScope::Kind::bookResponses;
    // Sections are keyed by their id and texts by their responseId; the matching line column is
    // the book table's section or responseId column.
    const QString key = sections ? database->section().id().name() : database->responses().responseId().name();
    const QString lineColumn = sections ? database->bookContents().section().name()
                                        : database->bookContents().responseId().name();
    QList<SyncCondition> conditions;
    conditions.append(SyncCondition::inColumnOf(key, table, lineColumn));
    StoredWatermark stored;
    std::optional<QString> from;
    const std::optional<qint64> bookId = co_await database->getBookIdFromTable(table);
    const QString target = sections ? database->section().sqlName() : database->responses().sqlName();
    // Only this branch can set from; with ignoreDates or without a book id the group always asks
    // for the whole set.
    if (bookId && !ignoreDates) {
        // The server sends rows in key order, so when a download was cut off among
        // the sections or texts, the ones it never sent may be older than the
        // newest stored: only the whole set brings them. The same pass over the
        // lines gives the newest stored, for both kinds: a long book's lines are
        // walked once, not four times.
        std::optional<BookCompleteness> completeness;
        // A cached entry from an earlier pass over the same book is reused; known is null outside
        // fullSync.
        if (known) {
            if (const auto found = known->find(*bookId); found != known->end())
                completeness = found->second;
        }
        // When the map is shared, this is computed at most once per book: the sections pass
        // inserts it and the texts pass finds it.
        if (!completeness) {
            completeness = co_await getBookCompleteness(*database, bookId);
            if (known)
                known->insert_or_assign(*bookId, *completeness);
        }
        // A non-empty reason means the newest time of this kind could not be read; it is reported
        // under the target table, as readWatermark would do.
        const QString &why = sections ? completeness->newestSectionUnreadable : completeness->newestResponseUnreadable;
        if (why.isEmpty()) {
            stored.text = textOf(sections ? completeness->newestSection : completeness->newestResponse);
            // When the stored lines name sections or texts that are not stored, from stays none
            // and the whole set is asked for.
            if (!completeness->lacksSectionsOrResponses())
                from = bookkeeping.startingWatermark(scopeKind, table, stored.text);
        } else {
            stored.unreadable = true;
            unreadable->note(target, why);
        }
    } else if (bookId && sections) {
        // With ignoreDates the watermark is still read, but only to give the whole scope its
        // starting text.
        stored = co_await readWatermark(database->getSectionMaxUpdatedAtForBook(*bookId), target, unreadable);
    } else if (bookId) {
        stored = co_await readWatermark(database->getResponseMaxUpdatedAtForBook(*bookId), target, unreadable);
    }
    // Example: without from the group holds one condition, so its logic is null; with from it
    // holds two and becomes AND.
    if (!from) {
        co_return UsedTextsGroup{SyncFilterGroup::allOf(conditions),
                                 SyncScope::everything(scopeKind, table, stored.wholeFrom())};
    }
    conditions.append(SyncCondition::after(updatedAt, *from));
    co_return UsedTextsGroup{SyncFilterGroup::allOf(conditions), SyncScope::changedAfter(scopeKind, table, *from)};
}

// ---------------------------------------------------------------- subsections

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getSubsectionSync() const
{
    return subsectionSync(_database);
}

// Asks again only for subsections already stored, by listing their ids. There is no try, so
// failures reach the caller.
QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::subsectionSync(const AppDatabase *database)
{
    const Subsection &subsection = database->subsection();
    // Reads just the id column of every stored subsection, using escaped names.
    const QString sql = QStringLiteral("SELECT ") + subsection.id().escapedName() + QStringLiteral(" FROM ")
        + subsection.escapedName();
    const SyncBookkeeping bookkeeping = co_await SyncBookkeeping::open();
    // All ids are selected before the watermark is read, even when the early return below discards
    // them.
    const ResultSet rows = co_await database->connection().select(sql);
    UnreadableTimes unreadable;
    const StoredWatermark stored = co_await readWatermark(
        database->getMaxUpdatedAtForTable(updatedAt, subsection.sqlName()), subsection.sqlName(), &unreadable);
    // Subsections are asked for only once stored; one whose time cannot be read is
    // stored all the same, and all of them are asked for again.
    if (!stored.text && !stored.unreadable)
        co_return QList<SyncRequest>();
    const std::optional<QString> from =
        bookkeeping.startingWatermark(SyncScope::Kind::table, subsection.sqlName(), stored.text);
    // Ids whose stored value does not convert to an integer are skipped without a report.
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (const std::optional<qint64> id = StoredValue::toInteger(rows.row(i).value(subsection.id().name())))
            ids.append(*id);
    }
    QList<SyncCondition> conditions;
    // The id list limits the request to stored subsections, with one entry per converted row.
    conditions.append(SyncCondition::in(subsection.id().name(), ids));
    // Without a watermark to start from, every stored subsection is asked for again.
    SyncScope scope = SyncScope::everything(SyncScope::Kind::table, subsection.sqlName(), stored.text);
    // A starting watermark adds an after-condition, which makes the group AND, and replaces the
    // scope with changedAfter.
    if (from) {
        conditions.append(SyncCondition::after(updatedAt, *from));
        scope = SyncScope::changedAfter(SyncScope::Kind::table, subsection.sqlName(), *from);
    }
    QList<SyncFilterGroup> filter;
    filter.append(SyncFilterGroup::allOf(conditions));
    QList<SyncRequest> requests;
    requests.append(SyncRequest(subsection.sqlName(), namesOf(subsection), filter, {scope}));
    co_return requests;
}

// ---------------------------------------------------------------- lectionary tables

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getInternalTablesSync() const
{
    return internalTablesSync(_database);
}

// Reads the three watermarks (days, readings, then Sundays) before building any request. The
// requests come out as readings, days, then Sundays, and all three share one tracker.
QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::internalTablesSync(const AppDatabase *database)
{
    const SyncBookkeeping bookkeeping = co_await SyncBookkeeping::open();
    UnreadableTimes unreadable;
    const QString daysTable = database->internalDays().sqlName();
    const QString readingsTable = database->internalReadings().sqlName();
    const QString sundaysTable = database->internalSundays().sqlName();
    const StoredWatermark days =
        co_await readWatermark(database->getMaxUpdatedAtForTable(updatedAt, daysTable), daysTable, &unreadable);
    const StoredWatermark readings = co_await readWatermark(database->getMaxUpdatedAtForTable(updatedAt, readingsTable),
                                                            readingsTable, &unreadable);
    const StoredWatermark sundays = co_await readWatermark(database->getMaxUpdatedAtForTable(updatedAt, sundaysTable),
                                                           sundaysTable, &unreadable);

    QList<SyncRequest> requests;
    requests.append(changedRowsOf(bookkeeping, database->internalReadings().sqlName(),
                                  namesOf(database->internalReadings()), readings));
    requests.append(changedRowsOf(bookkeeping, database->internalDays().sqlName(), dayFieldsOf(*database), days));
    requests.append(
        changedRowsOf(bookkeeping, database->internalSundays().sqlName(), sundayFieldsOf(*database), sundays));
    co_return requests;
}

// ---------------------------------------------------------------- everything stored

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getSyncRequest() const
{
    return fullSync(_database);
}

// Builds every part in a fixed order into one list; a failure anywhere keeps the requests appended
// before it.
QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::fullSync(const AppDatabase *database)
{
    QList<SyncRequest> requests;
    try {
        // Only downloaded books that have a table name contribute a table; the others are skipped.
        const QList<BookData> books = co_await database->getDownloadedBooks();
        QStringList tables;
        for (const BookData &book : books) {
            if (book.table())
                tables.append(*book.table());
        }
        // bookSync and bookContentsSync catch their own failures and add nothing; the later parts
        // throw into the catch here.
        requests += co_await bookSync(database);
        requests += co_await bookContentsSync(database, tables, false);
        // One map shared by both used-text passes, so each book's completeness is computed once.
        const auto known = std::make_shared<std::map<qint64, BookCompleteness>>();
        requests += co_await usedTextsSync(database, UsedTexts::sections, tables, false, known);
        requests += co_await usedTextsSync(database, UsedTexts::responses, tables, false, known);
        requests += co_await subsectionSync(database);
        requests += co_await internalTablesSync(database);
    } catch (...) {
        // The diagnostic names the failure, while requests keeps what was appended before the
        // throw.
        diagnostic(vmkSync(), QStringLiteral("getSyncRequest Error: ") + currentErrorText());
    }
    co_return requests;
}
