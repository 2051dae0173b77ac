#pragma once

#include "services/sync_request.h"

#include <QByteArray>
#include <QList>

// The form field "s" of a sync: which page of the rows of the requests to send
// (or, for a count, how many rows wait), at most `limit` rows a page.
class SyncDocument
{
public:
    static constexpr int version = 1;
    static constexpr int limit = 4000;

    SyncDocument(int page, bool count, QList<SyncRequest> request);

    // {"version","limit","page","count","request"}, in that order, without whitespace.
    QByteArray toJson() const;

private:
    int _page;
    bool _count;
    QList<SyncRequest> _request;
};
