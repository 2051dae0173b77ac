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
        Delay,      // the real answer after delayMs
        Endless,    // 200, gzip JSON whose body never ends
    };

    Fault fault = Fault::None;
    int code = 0;
    qint64 afterRequests = 0;
    qint64 count = -1;
    qint64 page = 0;          // 0: any page
    QString kind = QStringLiteral("any"); // "any", "data" or "count"
    int delayMs = 0;
    qint64 pageSize = 0;      // above 0: pages hold at most this many rows

    // {"fault": "status500", "after_requests": 1, "count": 1, "page": 2, "kind": "data",
    //  "delay_ms": 0, "code": 503, "page_size": 3}; throws std::runtime_error.
    static FaultPlan fromJson(const QJsonObject &object);
    // A fault by name: none, status500, status201, status204, status (with code),
    // not_json, json_array, wrong_type, bad_gzip, drop, delay, endless.
    static Fault faultFromName(const QString &name, int *code);

    bool matches(bool isCount, qint64 requestPage) const;
    QString name() const;
};
