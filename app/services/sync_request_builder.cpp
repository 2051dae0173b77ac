#include "services/sync_request_builder.h"

#include "database/app_database.h"
#include "database/book_completeness.h"
#include "database/connection/database_connection.h"
#include "database/stored_value.h"
#include "enums/errors.h"
#include "platform/diagnostics.h"
#include "services/error_text.h"

#include <vector>

namespace {

const QString bibleTable = QStringLiteral("bible");

QStringList namesOf(const TableInfo &table)
{
    QStringList names;
    for (const TableColumn &column : table.columnList())
        names.append(column.name());
    return names;
}

QStringList namesOf(std::initializer_list<const TableColumn *> columns)
{
    QStringList names;
    for (const TableColumn *column : columns)
        names.append(column->name());
    return names;
}

QStringList lineFieldsOf(const AppDatabase &db, const QString &bookTable)
{
    const BookContents &bc = db.bookContents();
    // The lines' book is set when they are stored; chapter and verse exist only
    // in the Bible's table.
    QStringList names = namesOf({&bc.lineId(), &bc.responseId(), &bc.role(), &bc.season(), &bc.section(),
                                 &bc.subsection(), &bc.updatedAt()});
    if (bookTable == bibleTable)
        names += namesOf({&bc.chapter(), &bc.verse()});
    return names;
}

QStringList dayFieldsOf(const AppDatabase &db)
{
    const InternalDays &d = db.internalDays();
    return namesOf({&d.id(), &d.monthID(), &d.day(), &d.fromMonth(), &d.fromDay(), &d.updatedAt()});
}

QStringList sundayFieldsOf(const AppDatabase &db)
{
    const InternalSundays &s = db.internalSundays();
    return namesOf({&s.id(), &s.month(), &s.week(), &s.updatedAt()});
}

QList<SyncFilterGroup> filterOf(const SyncCondition &condition)
{
    return {SyncFilterGroup::of(condition)};
}

const QString updatedAt = QStringLiteral("updated_at");

} // namespace

SyncRequestBuilder::SyncRequestBuilder(const AppDatabase *database)
    : _database(database)
{
}

QStringList SyncRequestBuilder::bookFields() const { return namesOf(_database->book()); }
QStringList SyncRequestBuilder::bookLineFields(const QString &bookTable) const { return lineFieldsOf(*_database, bookTable); }
QStringList SyncRequestBuilder::sectionFields() const { return namesOf(_database->section()); }
QStringList SyncRequestBuilder::responseFields() const { return namesOf(_database->responses()); }
QStringList SyncRequestBuilder::subsectionFields() const { return namesOf(_database->subsection()); }
QStringList SyncRequestBuilder::internalReadingFields() const { return namesOf(_database->internalReadings()); }
QStringList SyncRequestBuilder::internalDayFields() const { return dayFieldsOf(*_database); }
QStringList SyncRequestBuilder::internalSundayFields() const { return sundayFieldsOf(*_database); }

QString SyncRequestBuilder::dateText(const QDateTime &time)
{
    // A format string always gives ASCII digits, whatever the UI language.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---------------------------------------------------------------- the catalogue

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getBookSync() const
{
    return bookSync(_database);
}

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::bookSync(const AppDatabase *database)
{
    try {
        const std::optional<QDateTime> watermark =
            co_await database->getMaxUpdatedAtForTable(updatedAt, database->book().sqlName());
        QList<SyncFilterGroup> filter;
        if (watermark)
            filter = filterOf(SyncCondition::after(updatedAt, dateText(*watermark)));
        QList<SyncRequest> requests;
        requests.append(SyncRequest(database->book().sqlName(), namesOf(database->book()), filter));
        co_return requests;
    } catch (...) {
        diagnostic(QStringLiteral("getBookSync Error: \n") + currentErrorText());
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
        for (const QString &table : tables)
            requests.append(co_await bookLineRequest(database, table, ignoreDates));
        co_return requests;
    } catch (...) {
        diagnostic(QStringLiteral("Error in getBookContentsSyncForBooks: ") + currentErrorText());
    }
    co_return QList<SyncRequest>();
}

QCoro::Task<SyncRequest> SyncRequestBuilder::bookLineRequest(const AppDatabase *database, QString table,
                                                             bool ignoreDates)
{
    std::optional<SyncCondition> condition;
    const std::optional<qint64> bookId = co_await database->getBookIdFromTable(table);
    if (bookId) {
        const std::optional<BookData> book = co_await database->getBookFromId(*bookId);
        const std::optional<qint64> maxLine = co_await database->getBookMaxLineId(*bookId);
        const std::optional<QDateTime> watermark = co_await database->getBookContentsMaxUpdatedAtForBook(*bookId);
        if (maxLine) {
            if (!book || !book->lines())
                throw StateError(QStringLiteral("book %1 has stored lines but no line count").arg(*bookId));
            // An unfinished download resumes after its last stored line, whatever
            // the dates say: the lines after it were never fetched.
            if (*maxLine < *book->lines())
                condition = SyncCondition::greaterThan(database->bookContents().lineId().name(), *maxLine);
        }
        if (!condition && watermark && !ignoreDates)
            condition = SyncCondition::after(updatedAt, dateText(*watermark));
    }
    QList<SyncFilterGroup> filter;
    if (condition)
        filter = filterOf(*condition);
    co_return SyncRequest(table, lineFieldsOf(*database, table), filter);
}

// ---------------------------------------------------------------- sections and texts

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getSectionSyncForBooks(QStringList tables, bool ignoreDates) const
{
    return usedTextsSync(_database, UsedTexts::sections, std::move(tables), ignoreDates);
}

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getResponsesSyncForBooks(QStringList tables,
                                                                             bool ignoreDates) const
{
    return usedTextsSync(_database, UsedTexts::responses, std::move(tables), ignoreDates);
}

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::usedTextsSync(const AppDatabase *database, UsedTexts kind,
                                                                  QStringList tables, bool ignoreDates)
{
    if (tables.isEmpty())
        co_return QList<SyncRequest>();
    std::vector<SyncFilterGroup> groups;
    for (const QString &table : tables)
        groups.push_back(co_await usedTextsGroup(database, kind, table, ignoreDates));
    QList<SyncFilterGroup> filter;
    if (groups.size() == 1)
        filter.append(groups.front());
    else
        filter.append(SyncFilterGroup::anyOf(groups));
    const TableInfo &target = kind == UsedTexts::sections ? static_cast<const TableInfo &>(database->section())
                                                          : static_cast<const TableInfo &>(database->responses());
    QList<SyncRequest> requests;
    requests.append(SyncRequest(target.sqlName(), namesOf(target), filter));
    co_return requests;
}

QCoro::Task<SyncFilterGroup> SyncRequestBuilder::usedTextsGroup(const AppDatabase *database, UsedTexts kind,
                                                                QString table, bool ignoreDates)
{
    const bool sections = kind == UsedTexts::sections;
    const QString key = sections ? database->section().id().name() : database->responses().responseId().name();
    const QString lineColumn = sections ? database->bookContents().section().name()
                                        : database->bookContents().responseId().name();
    QList<SyncCondition> conditions;
    conditions.append(SyncCondition::inColumnOf(key, table, lineColumn));
    if (!ignoreDates) {
        const std::optional<qint64> bookId = co_await database->getBookIdFromTable(table);
        // The server sends rows in key order, so when a download was cut off among
        // the sections or texts, the ones it never sent may be older than the
        // newest stored: only the whole set brings them.
        bool incomplete = false;
        if (bookId) {
            const BookCompleteness stored = co_await getBookCompleteness(*database, bookId);
            incomplete = stored.lacksSectionsOrResponses();
        }
        if (bookId && !incomplete) {
            std::optional<QDateTime> watermark;
            if (sections)
                watermark = co_await database->getSectionMaxUpdatedAtForBook(*bookId);
            else
                watermark = co_await database->getResponseMaxUpdatedAtForBook(*bookId);
            if (watermark)
                conditions.append(SyncCondition::after(updatedAt, dateText(*watermark)));
        }
    }
    co_return SyncFilterGroup::allOf(conditions);
}

// ---------------------------------------------------------------- subsections

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getSubsectionSync() const
{
    return subsectionSync(_database);
}

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::subsectionSync(const AppDatabase *database)
{
    const Subsection &subsection = database->subsection();
    const QString sql = QStringLiteral("SELECT ") + subsection.id().escapedName() + QStringLiteral(" FROM ")
        + subsection.escapedName();
    const ResultSet rows = co_await database->connection().select(sql);
    const std::optional<QDateTime> watermark =
        co_await database->getMaxUpdatedAtForTable(updatedAt, subsection.sqlName());
    if (!watermark)
        co_return QList<SyncRequest>();
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (const std::optional<qint64> id = StoredValue::toInteger(rows.row(i).value(subsection.id().name())))
            ids.append(*id);
    }
    QList<SyncCondition> conditions;
    conditions.append(SyncCondition::in(subsection.id().name(), ids));
    conditions.append(SyncCondition::after(updatedAt, dateText(*watermark)));
    QList<SyncFilterGroup> filter;
    filter.append(SyncFilterGroup::allOf(conditions));
    QList<SyncRequest> requests;
    requests.append(SyncRequest(subsection.sqlName(), namesOf(subsection), filter));
    co_return requests;
}

// ---------------------------------------------------------------- lectionary tables

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getInternalTablesSync() const
{
    return internalTablesSync(_database);
}

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::internalTablesSync(const AppDatabase *database)
{
    const std::optional<QDateTime> days =
        co_await database->getMaxUpdatedAtForTable(updatedAt, database->internalDays().sqlName());
    const std::optional<QDateTime> readings =
        co_await database->getMaxUpdatedAtForTable(updatedAt, database->internalReadings().sqlName());
    const std::optional<QDateTime> sundays =
        co_await database->getMaxUpdatedAtForTable(updatedAt, database->internalSundays().sqlName());

    auto filterAfter = [](const std::optional<QDateTime> &watermark) {
        return watermark ? filterOf(SyncCondition::after(updatedAt, dateText(*watermark))) : QList<SyncFilterGroup>();
    };
    QList<SyncRequest> requests;
    requests.append(SyncRequest(database->internalReadings().sqlName(), namesOf(database->internalReadings()),
                                filterAfter(readings)));
    requests.append(SyncRequest(database->internalDays().sqlName(), dayFieldsOf(*database), filterAfter(days)));
    requests.append(
        SyncRequest(database->internalSundays().sqlName(), sundayFieldsOf(*database), filterAfter(sundays)));
    co_return requests;
}

// ---------------------------------------------------------------- everything stored

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::getSyncRequest() const
{
    return fullSync(_database);
}

QCoro::Task<QList<SyncRequest>> SyncRequestBuilder::fullSync(const AppDatabase *database)
{
    QList<SyncRequest> requests;
    try {
        const QList<BookData> books = co_await database->getDownloadedBooks();
        QStringList tables;
        for (const BookData &book : books) {
            if (book.table())
                tables.append(*book.table());
        }
        requests += co_await bookSync(database);
        requests += co_await bookContentsSync(database, tables, false);
        requests += co_await usedTextsSync(database, UsedTexts::sections, tables, false);
        requests += co_await usedTextsSync(database, UsedTexts::responses, tables, false);
        requests += co_await subsectionSync(database);
        requests += co_await internalTablesSync(database);
    } catch (...) {
        diagnostic(QStringLiteral("getSyncRequest Error: ") + currentErrorText());
    }
    co_return requests;
}
