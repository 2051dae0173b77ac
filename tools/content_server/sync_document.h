#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

// The sync document of form field "s": which page of how many rows, whether only
// the count is wanted, and the request objects.
class SyncDocument final
{
public:
    // Throws RequestError(400) when the text is not a well-formed sync document.
    static SyncDocument parse(const QByteArray &text);

    int version() const { return _version; }
    qint64 limit() const { return _limit; }
    qint64 page() const { return _page; }
    bool isCount() const { return _count; }
    const QJsonArray &requests() const { return _requests; }
    const QJsonObject &json() const { return _json; }

private:
    int _version = 0;
    qint64 _limit = 0;
    qint64 _page = 0;
    bool _count = false;
    QJsonArray _requests;
    QJsonObject _json;
};
