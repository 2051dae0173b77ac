#pragma once

#include "database/sync_bookkeeping.h"
#include "services/sync_filter_group.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One request object of a sync document: the server table to read, the columns
// wanted, and the filter groups its rows must meet (no filter: every row). The
// builder also tells which parts of the stored content it brings up to date once
// every page of it has arrived (its scopes); they are not sent.
class SyncRequest
{
public:
    SyncRequest() = default;
    SyncRequest(QString object, QStringList fields, QList<SyncFilterGroup> filter = {}, QList<SyncScope> scopes = {});

    const QString &object() const { return _object; }
    const QStringList &fields() const { return _fields; }
    const QList<SyncFilterGroup> &filter() const { return _filter; }
    bool hasFilter() const { return !_filter.isEmpty(); }
    const QList<SyncScope> &scopes() const { return _scopes; }
    // All the scopes of a list of requests, in order.
    static QList<SyncScope> scopesOf(const QList<SyncRequest> &requests);

    // {"object", "field"[, "filter"]}, in that order, without whitespace.
    void appendJson(QByteArray &out) const;
    QByteArray toJson() const;
    // The JSON array of a list of requests.
    static QByteArray toJson(const QList<SyncRequest> &requests);

    friend bool operator==(const SyncRequest &, const SyncRequest &) = default;

private:
    QString _object;
    QStringList _fields;
    QList<SyncFilterGroup> _filter;
    QList<SyncScope> _scopes;
};

Q_DECLARE_METATYPE(SyncRequest)
