#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "services/sync_request.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class AppDatabase;
struct BookCompleteness;
class SyncBookkeeping;
class UnreadableTimes;

// Builds the request objects of a sync from what the database already holds, so
// that the server sends only what is missing or changed: the catalogue, the lines
// of chosen books with the sections and texts they use, the stored subsections and
// the three lectionary tables. A watermark is the newest stored update time, or the
// older one an unfinished download of the same scope started from (SyncBookkeeping);
// each request names the scopes it brings up to date. A stored update time that
// cannot be read asks for its table or book as if nothing of it were stored.
class SyncRequestBuilder
{
public:
    // The database must outlive every task this builder starts.
    explicit SyncRequestBuilder(const AppDatabase *database);

    // The "book" request, filtered by the catalogue's watermark; empty on failure.
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getBookSync() const;
    // One request per book table: the lines after the last stored one while a
    // download is unfinished, else the lines changed since the book's watermark
    // (unless ignoreDates), else all. Empty on failure.
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getBookContentsSyncForBooks(QStringList tables,
                                                                              bool ignoreDates = false) const;
    // The sections / texts that the books' lines use, changed since each book's
    // watermark (unless ignoreDates, or the book's stored lines name sections or
    // texts that are not stored: then all of them); empty for no tables. Failures
    // reach the caller.
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getSectionSyncForBooks(QStringList tables,
                                                                         bool ignoreDates = false) const;
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getResponsesSyncForBooks(QStringList tables,
                                                                           bool ignoreDates = false) const;
    // The stored subsections changed since the table's watermark; empty when none is stored.
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getSubsectionSync() const;
    // internal_readings, internal_days, internal_sundays, each after its watermark.
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getInternalTablesSync() const;
    // Everything stored that may have changed: catalogue, downloaded books' lines,
    // sections and texts, subsections, lectionary tables. On failure, what was
    // built up to that point.
    [[nodiscard]] QCoro::Task<QList<SyncRequest>> getSyncRequest() const;

    // The columns asked for, by object (a book's line table: `bookLineFields`).
    QStringList bookFields() const;
    QStringList bookLineFields(const QString &bookTable) const;
    QStringList sectionFields() const;
    QStringList responseFields() const;
    QStringList subsectionFields() const;
    QStringList internalReadingFields() const;
    QStringList internalDayFields() const;
    QStringList internalSundayFields() const;

    // A watermark as the server writes update times: "yyyy-MM-dd HH:mm:ss", local time.
    static QString dateText(const QDateTime &time);

private:
    [[nodiscard]] static QCoro::Task<QList<SyncRequest>> bookSync(const AppDatabase *database);
    [[nodiscard]] static QCoro::Task<QList<SyncRequest>> bookContentsSync(const AppDatabase *database,
                                                                          QStringList tables, bool ignoreDates);
    [[nodiscard]] static QCoro::Task<SyncRequest> bookLineRequest(const AppDatabase *database, QString table,
                                                                  bool ignoreDates, UnreadableTimes *unreadable);
    enum class UsedTexts { sections, responses };
    // What the book's lines find and miss, by book id, asked once for both kinds
    // of a full request.
    using KnownCompleteness = std::shared_ptr<std::map<qint64, BookCompleteness>>;
    [[nodiscard]] static QCoro::Task<QList<SyncRequest>> usedTextsSync(const AppDatabase *database, UsedTexts kind,
                                                                       QStringList tables, bool ignoreDates,
                                                                       KnownCompleteness known = {});
    struct UsedTextsGroup
    {
        SyncFilterGroup group;
        SyncScope scope;
    };
    [[nodiscard]] static QCoro::Task<UsedTextsGroup> usedTextsGroup(const AppDatabase *database,
                                                                    const SyncBookkeeping &bookkeeping, UsedTexts kind,
                                                                    QString table, bool ignoreDates,
                                                                    UnreadableTimes *unreadable,
                                                                    KnownCompleteness known);
    [[nodiscard]] static QCoro::Task<QList<SyncRequest>> subsectionSync(const AppDatabase *database);
    [[nodiscard]] static QCoro::Task<QList<SyncRequest>> internalTablesSync(const AppDatabase *database);
    [[nodiscard]] static QCoro::Task<QList<SyncRequest>> fullSync(const AppDatabase *database);

    const AppDatabase *_database;
};
