/*
 * Holds one request's table, columns, filter groups and scopes, and writes all but the scopes as
 * compact JSON. The static toJson joins several requests into one array, which SyncDocument places
 * under its "request" key. scopesOf gathers the scopes that the whole list brings up to date.
 */
#include "services/sync_request.h"

#include "services/json_text.h"

SyncRequest::SyncRequest(QString object, QStringList fields, QList<SyncFilterGroup> filter, QList<SyncScope> scopes)
    : _object(std::move(object))
    , _fields(std::move(fields))
    , _filter(std::move(filter))
    , _scopes(std::move(scopes))
{
}

QList<SyncScope> SyncRequest::scopesOf(const QList<SyncRequest> &requests)
{
    QList<SyncScope> scopes;
    // Scopes are concatenated as they come, so the same scope named by two requests appears twice.
    for (const SyncRequest &request : requests)
        scopes += request._scopes;
    return scopes;
}

void SyncRequest::appendJson(QByteArray &out) const
{
    out.append('{');
    JsonText::appendKey(out, QStringLiteral("object"));
    JsonText::appendString(out, _object);
    out.append(',');
    JsonText::appendKey(out, QStringLiteral("field"));
    out.append('[');
    for (qsizetype i = 0; i < _fields.size(); ++i) {
        if (i)
            out.append(',');
        JsonText::appendString(out, _fields.at(i));
    }
    out.append(']');
    // With no filter groups the "filter" key is left out rather than written as an empty array,
    // which is how a request asks for every row.
    if (!_filter.isEmpty()) {
        out.append(',');
        JsonText::appendKey(out, QStringLiteral("filter"));
        out.append('[');
        for (qsizetype i = 0; i < _filter.size(); ++i) {
            if (i)
                out.append(',');
            _filter.at(i).appendJson(out);
        }
        out.append(']');
    }
    out.append('}');
}

QByteArray SyncRequest::toJson() const
{
    QByteArray out;
    appendJson(out);
    return out;
}

QByteArray SyncRequest::toJson(const QList<SyncRequest> &requests)
{
    QByteArray out;
    out.append('[');
    // An empty list gives "[]"; each element is written by appendJson into the same buffer.
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (i)
            out.append(',');
        requests.at(i).appendJson(out);
    }
    out.append(']');
    return out;
}
