/*
 * Writes the sync form field as one compact JSON object. It starts with the class's version and
 * limit constants, then the page and count flag given at construction, then the requests' array
 * built by SyncRequest::toJson. Each comma is placed by hand, so a new key needs its own separator
 * before it.
 */
#include "services/sync_document.h"

#include "services/json_text.h"

SyncDocument::SyncDocument(int page, bool count, QList<SyncRequest> request)
    : _page(page)
    , _count(count)
    , _request(std::move(request))
{
}

QByteArray SyncDocument::toJson() const
{
    QByteArray out;
    out.append('{');
    JsonText::appendKey(out, QStringLiteral("version"));
    JsonText::appendInteger(out, version);
    out.append(',');
    JsonText::appendKey(out, QStringLiteral("limit"));
    JsonText::appendInteger(out, limit);
    out.append(',');
    JsonText::appendKey(out, QStringLiteral("page"));
    JsonText::appendInteger(out, _page);
    out.append(',');
    JsonText::appendKey(out, QStringLiteral("count"));
    JsonText::appendBool(out, _count);
    out.append(',');
    JsonText::appendKey(out, QStringLiteral("request"));
    out.append(SyncRequest::toJson(_request));
    out.append('}');
    return out;
}
