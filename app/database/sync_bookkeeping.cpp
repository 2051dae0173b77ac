#include "database/sync_bookkeeping.h"

#include "platform/key_value_store.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString unfinishedKey = QStringLiteral("syncUnfinishedDownloads");
const QString absentKey = QStringLiteral("syncAbsentFromServer");

QString kindName(SyncScope::Kind kind)
{
    switch (kind) {
    case SyncScope::Kind::table:
        return QString();
    case SyncScope::Kind::bookLines:
        return QStringLiteral("lines");
    case SyncScope::Kind::bookSections:
        return QStringLiteral("section");
    case SyncScope::Kind::bookResponses:
        return QStringLiteral("responses");
    }
    return QString();
}

QString absentEntry(qint64 bookId, SyncScope::Kind kind)
{
    return QString::number(bookId) + QLatin1Char('/') + kindName(kind);
}

QJsonArray toJson(const MissingReferences &missing)
{
    return {missing.lines, missing.lineIdTotal, missing.referenceTotal};
}

// Numbers come back from the file as integers or reals, whichever they were written
// as; they are compared as numbers.
bool sameMissing(const QJsonValue &recorded, const MissingReferences &missing)
{
    const QJsonArray values = recorded.toArray();
    return values.size() == 3 && values.at(0).toDouble(-1) == double(missing.lines)
        && values.at(1).toDouble(-1) == missing.lineIdTotal && values.at(2).toDouble(-1) == missing.referenceTotal;
}

} // namespace

SyncScope SyncScope::changedAfter(Kind kind, QString table, QString from)
{
    return SyncScope{kind, std::move(table), std::move(from), false};
}

SyncScope SyncScope::everything(Kind kind, QString table, std::optional<QString> storedWatermark)
{
    return SyncScope{kind, std::move(table), std::move(storedWatermark), true};
}

QString SyncScope::key(Kind kind, const QString &table)
{
    // A table's name has no "/": the two kinds of name cannot meet.
    return kind == Kind::table ? table : kindName(kind) + QLatin1Char('/') + table;
}

QCoro::Task<SyncBookkeeping> SyncBookkeeping::open()
{
    KeyValueStore *store = co_await KeyValueStore::open(QStringLiteral("appData"));
    co_return SyncBookkeeping(store);
}

SyncBookkeeping::SyncBookkeeping(KeyValueStore *store)
    : _store(store)
{
}

bool SyncBookkeeping::canWrite() const
{
    // A store written before it was read would replace the file with the little it
    // holds in memory.
    return _store && _store->isOpen();
}

std::optional<QString> SyncBookkeeping::unfinishedFrom(SyncScope::Kind kind, const QString &table) const
{
    if (!_store)
        return std::nullopt;
    const QJsonValue from = _store->read(unfinishedKey).toObject().value(SyncScope::key(kind, table));
    if (!from.isString())
        return std::nullopt;
    return from.toString();
}

std::optional<QString> SyncBookkeeping::startingWatermark(SyncScope::Kind kind, const QString &table,
                                                          const std::optional<QString> &stored) const
{
    // Nothing stored: the whole scope is asked for anyway.
    if (!stored)
        return std::nullopt;
    const std::optional<QString> unfinished = unfinishedFrom(kind, table);
    // A download that started from nothing and was cut off: the rows it stored say
    // nothing of the rows it never sent, whatever their dates.
    if (unfinished && unfinished->isEmpty())
        return std::nullopt;
    // The texts are "yyyy-MM-dd HH:mm:ss" throughout, so they order as the times do.
    if (unfinished && *unfinished < *stored)
        return unfinished;
    return stored;
}

void SyncBookkeeping::change(const QString &key, const std::function<void(QJsonObject &)> &edit)
{
    if (!canWrite())
        return;
    const QJsonObject before = _store->read(key).toObject();
    QJsonObject after = before;
    edit(after);
    // Nothing is written for nothing changed, so a download that changes nothing
    // costs no write.
    if (after == before)
        return;
    if (after.isEmpty())
        _store->remove(key);
    else
        _store->write(key, after);
}

void SyncBookkeeping::downloadStarted(const QList<SyncScope> &scopes)
{
    change(unfinishedKey, [&scopes](QJsonObject &unfinished) {
        for (const SyncScope &scope : scopes) {
            std::optional<QString> from = scope.from;
            // A table fetched whole into nothing is unfinished from nothing, the
            // empty text, older than any date. A book's lines resume after the last
            // stored one instead, and its sections and texts by what its lines miss.
            if (!from && scope.whole && scope.kind == SyncScope::Kind::table)
                from = QString();
            if (!from)
                continue;
            const QJsonValue kept = unfinished.value(scope.key());
            if (!kept.isString() || *from < kept.toString())
                unfinished.insert(scope.key(), *from);
        }
    });
}

void SyncBookkeeping::downloadFinished(const QList<SyncScope> &scopes)
{
    change(unfinishedKey, [&scopes](QJsonObject &unfinished) {
        for (const SyncScope &scope : scopes) {
            const QJsonValue kept = unfinished.value(scope.key());
            // A download that started later than the one left unfinished did not
            // ask for the rows changed in between.
            if (kept.isString() && (scope.whole || (scope.from && *scope.from <= kept.toString())))
                unfinished.remove(scope.key());
        }
    });
}

void SyncBookkeeping::setAbsentFromServer(qint64 bookId, SyncScope::Kind kind, const MissingReferences &missing)
{
    change(absentKey, [entry = absentEntry(bookId, kind), &missing](QJsonObject &absent) {
        if (missing.lines == 0)
            absent.remove(entry);
        else if (!sameMissing(absent.value(entry), missing))
            absent.insert(entry, toJson(missing));
    });
}

qint64 SyncBookkeeping::linesAbsentFromServer(qint64 bookId, SyncScope::Kind kind,
                                              const MissingReferences &missing) const
{
    if (!_store || missing.lines == 0)
        return 0;
    const QJsonValue recorded = _store->read(absentKey).toObject().value(absentEntry(bookId, kind));
    return sameMissing(recorded, missing) ? missing.lines : 0;
}

QCoro::Task<void> SyncBookkeeping::flush() const
{
    if (_store)
        co_await _store->flush();
}
