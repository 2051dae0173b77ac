#include "database/sync_bookkeeping.h"

#include "platform/key_value_store.h"

#include <QJsonObject>

namespace {

const QString unfinishedKey = QStringLiteral("syncUnfinishedDownloads");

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
    // The texts are "yyyy-MM-dd HH:mm:ss" throughout, so they order as the times do.
    if (unfinished && *unfinished < *stored)
        return unfinished;
    return stored;
}

void SyncBookkeeping::downloadStarted(const QList<SyncScope> &scopes)
{
    if (!canWrite())
        return;
    QJsonObject unfinished = _store->read(unfinishedKey).toObject();
    const QJsonObject before = unfinished;
    for (const SyncScope &scope : scopes) {
        if (!scope.from)
            continue;
        const QJsonValue kept = unfinished.value(scope.key());
        if (!kept.isString() || *scope.from < kept.toString())
            unfinished.insert(scope.key(), *scope.from);
    }
    if (unfinished != before)
        _store->write(unfinishedKey, unfinished);
}

void SyncBookkeeping::downloadFinished(const QList<SyncScope> &scopes)
{
    if (!canWrite())
        return;
    QJsonObject unfinished = _store->read(unfinishedKey).toObject();
    const QJsonObject before = unfinished;
    for (const SyncScope &scope : scopes) {
        const QJsonValue kept = unfinished.value(scope.key());
        if (!kept.isString())
            continue;
        // A download that started later than the one left unfinished did not ask
        // for the rows changed in between.
        if (scope.whole || (scope.from && *scope.from <= kept.toString()))
            unfinished.remove(scope.key());
    }
    if (unfinished == before)
        return;
    if (unfinished.isEmpty())
        _store->remove(unfinishedKey);
    else
        _store->write(unfinishedKey, unfinished);
}

QCoro::Task<void> SyncBookkeeping::flush() const
{
    if (_store)
        co_await _store->flush();
}
