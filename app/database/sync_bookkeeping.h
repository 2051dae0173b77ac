#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class KeyValueStore;

// A part of the stored content that one request of a sync brings up to date: a
// whole table (the catalogue, the subsections, a lectionary table) or the lines,
// sections or texts of one book.
struct SyncScope
{
    enum class Kind { table, bookLines, bookSections, bookResponses };

    Kind kind = Kind::table;
    // The table, or the book's `table` value.
    QString table;
    // The date text ("yyyy-MM-dd HH:mm:ss") the request asks for rows changed after;
    // for a request of the whole scope, the newest stored update time when the
    // request was built (none when nothing was stored, the empty text when the
    // stored times could not be read).
    std::optional<QString> from;
    // The request has no date condition: every row of the scope comes.
    bool whole = false;

    static SyncScope changedAfter(Kind kind, QString table, QString from);
    static SyncScope everything(Kind kind, QString table, std::optional<QString> storedWatermark);

    // How the scope is named in the store.
    QString key() const { return key(kind, table); }
    static QString key(Kind kind, const QString &table);

    friend bool operator==(const SyncScope &, const SyncScope &) = default;
};

// What a book's lines miss of one kind (sections or texts): how many name one that
// is not stored, and which (the totals of the line ids and of the ids they name),
// so that the same lines missing the same ones are told apart from others.
struct MissingReferences
{
    qint64 lines = 0;
    double lineIdTotal = 0;
    double referenceTotal = 0;

    friend bool operator==(const MissingReferences &, const MissingReferences &) = default;
};

// What the sync remembers besides the rows, in the "appData" store, so that it
// outlives a crash (the store is on disk before the first page of a download is
// asked for) and is erased with the content by the application reset:
//
// - The watermark each unfinished download started from, by scope. The server
//   pages rows in key order, not by time, so a download cut off after some pages
//   may have stored the newest row while older changed ones never came: until a
//   download of that scope has received all its pages, later requests start from
//   the older watermark again. A whole table downloaded into an empty one started
//   from nothing (kept as the empty text): until it has received all its pages,
//   later requests ask for the whole table again.
// - For a book whose sections or texts were all fetched (no date condition, every
//   page received), which of its lines name one that the server does not hold
//   either: the book counts as complete while exactly those lines miss exactly
//   those, rather than being fetched again at every sync and every open.
class SyncBookkeeping
{
public:
    // Over the "appData" store, opened (read from disk) first.
    [[nodiscard]] static QCoro::Task<SyncBookkeeping> open();
    // Over a store; reads and writes nothing while the store is not open.
    explicit SyncBookkeeping(KeyValueStore *store);

    // The watermark to ask for a scope's changes from: the stored one, or the older
    // one an unfinished download started from. None (ask for every row) when nothing
    // is stored or an unfinished download started from nothing.
    std::optional<QString> startingWatermark(SyncScope::Kind kind, const QString &table,
                                             const std::optional<QString> &stored) const;

    // Before a download's first page: its scopes are unfinished from their `from`
    // (an older one already kept stays).
    void downloadStarted(const QList<SyncScope> &scopes);
    // Every page arrived: a scope fetched whole or from no later than where its
    // unfinished download started is finished.
    void downloadFinished(const QList<SyncScope> &scopes);

    // A whole fetch of a book's sections or texts left these lines missing them.
    void setAbsentFromServer(qint64 bookId, SyncScope::Kind kind, const MissingReferences &missing);
    // How many of those lines miss what the server lacks: all when they are the
    // lines a whole fetch left, none otherwise.
    qint64 linesAbsentFromServer(qint64 bookId, SyncScope::Kind kind, const MissingReferences &missing) const;

    // Completes when every change made so far is on disk.
    [[nodiscard]] QCoro::Task<void> flush() const;

private:
    std::optional<QString> unfinishedFrom(SyncScope::Kind kind, const QString &table) const;
    bool canWrite() const;
    // Reads the object under key, lets edit change it and writes it back when it
    // changed (removing the key once the object is empty).
    void change(const QString &key, const std::function<void(QJsonObject &)> &edit);

    KeyValueStore *_store;
};
