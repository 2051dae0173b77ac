#pragma once

#include <QJsonObject>
#include <QString>

// Which failure the server stages, and for which requests: the first afterRequests
// matching requests pass, then count of them (every one when count is negative)
// get the fault. A request matches when its page and kind fit the plan.
struct FaultPlan
{
    enum class Fault {
        None,
        Status,     // answer with status code (500, 201, 204, ...)
        NotJson,    // 200, gzip, JSON content type, but the text is not JSON
        JsonArray,  // 200, a JSON array instead of an object
        WrongType,  // 200, the real answer under a text/plain content type
        BadGzip,    // 200, Content-Encoding gzip, bytes that are no gzip stream
        Drop,       // the connection closes halfway through the answer
        Close,      // the connection closes before the answer begins
        Delay,      // the real answer after delayMs
        Endless,    // 200, gzip JSON whose body never ends
        Oversized,  // 200, gzip JSON of size inflated bytes, without a length
    };

    Fault fault = Fault::None;
    int code = 0;
    qint64 afterRequests = 0;
    qint64 count = -1;
    qint64 page = 0;          // 0: any page
    QString kind = QStringLiteral("any"); // "any", "data" or "count"
    int delayMs = 0;
    qint64 pageSize = 0;      // above 0: pages hold at most this many rows
    qint64 size = defaultOversizedBytes; // of the fault "oversized"

    // 520 MiB: past the app's limit of 512 MiB.
    static constexpr qint64 defaultOversizedBytes = qint64(520) * 1024 * 1024;

    // {"fault": "status500", "after_requests": 1, "count": 1, "page": 2, "kind": "data",
    //  "delay_ms": 0, "code": 503, "page_size": 3, "size": 1048576}; throws std::runtime_error.
    static FaultPlan fromJson(const QJsonObject &object);
    // A fault by name: none, status500, status201, status204, status (with code),
    // not_json, json_array, wrong_type, bad_gzip, drop, close, delay, endless, oversized.
    static Fault faultFromName(const QString &name, int *code);

    bool matches(bool isCount, qint64 requestPage) const;
    QString name() const;
};
