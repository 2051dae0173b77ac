#pragma once

#include "services/sync_filter_group.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One request object of a sync document: the server table to read, the columns
// wanted, and the filter groups its rows must meet (no filter: every row).
class SyncRequest
{
public:
    SyncRequest() = default;
    SyncRequest(QString object, QStringList fields, QList<SyncFilterGroup> filter = {});

    const QString &object() const { return _object; }
    const QStringList &fields() const { return _fields; }
    const QList<SyncFilterGroup> &filter() const { return _filter; }
    bool hasFilter() const { return !_filter.isEmpty(); }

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
};

Q_DECLARE_METATYPE(SyncRequest)
