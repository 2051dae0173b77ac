/*
 * Parses the text of form field s into a SyncDocument. It checks version, limit, page, count and
 * request in that order and throws RequestError(400) at the first one that fails. The whole object
 * is kept in _json next to the checked values.
 */
#include "sync_document.h"

#include "json_values.h"
#include "request_error.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {
// Far above what the app asks for (4000), low enough that one page stays small.
constexpr qint64 maximumLimit = 100000;
}

SyncDocument SyncDocument::parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw RequestError(400, QStringLiteral("sync document is not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw RequestError(400, QStringLiteral("sync document is not a JSON object"));

    SyncDocument sync;
    sync._json = document.object();
    // A missing or non-integer version gives an empty optional, which also compares unequal to 1
    // and is rejected.
    const auto version = jsonInteger(sync._json.value(QLatin1String("version")));
    if (version != 1)
        throw RequestError(400, QStringLiteral("sync document: \"version\" must be 1"));
    sync._version = 1;

    const auto limit = jsonInteger(sync._json.value(QLatin1String("limit")));
    // The limit must lie from 1 to 100000: 0 and 100001 fail, while the app's 4000 passes.
    if (!limit || *limit < 1 || *limit > maximumLimit)
        throw RequestError(400, QStringLiteral("sync document: \"limit\" must be a whole number from 1 to %1").arg(maximumLimit));
    sync._limit = *limit;

    const auto page = jsonInteger(sync._json.value(QLatin1String("page")));
    if (!page || *page < 1)
        throw RequestError(400, QStringLiteral("sync document: \"page\" must be a whole number from 1"));
    sync._page = *page;

    const QJsonValue count = sync._json.value(QLatin1String("count"));
    // count must be a JSON boolean, so 0 or 1 is rejected.
    if (!count.isBool())
        throw RequestError(400, QStringLiteral("sync document: \"count\" must be true or false"));
    sync._count = count.toBool();

    const QJsonValue requests = sync._json.value(QLatin1String("request"));
    // Only the type is checked here. The array may be empty, and its members are not examined.
    if (!requests.isArray())
        throw RequestError(400, QStringLiteral("sync document: \"request\" must be an array"));
    sync._requests = requests.toArray();
    return sync;
}
