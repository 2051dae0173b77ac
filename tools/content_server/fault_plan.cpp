/*
 * Builds a FaultPlan from a control object and answers the two questions decide asks of it:
 * whether a request fits, and what the fault is called. fromJson reads each optional number
 * through jsonInteger, so fractional values are refused, and absent or null keys take the defaults
 * shown. faultFromName and name map between names and the Fault enum in both directions, and a
 * status name carries its code.
 */
#include "fault_plan.h"

#include "json_values.h"

#include <stdexcept>

FaultPlan::Fault FaultPlan::faultFromName(const QString &name, int *code)
{
    // An empty or absent name means no fault, so an object without "fault" stages nothing.
    if (name.isEmpty() || name == QLatin1String("none"))
        return Fault::None;
    // Digits after "status" set the code directly, so "status503" gives 503, while a bare "status"
    // keeps the code read from "code". A non-number or a code outside 100 to 599 throws.
    if (name.startsWith(QLatin1String("status"))) {
        const QString digits = name.mid(6);
        if (!digits.isEmpty()) {
            bool ok = false;
            const int value = digits.toInt(&ok);
            if (!ok || value < 100 || value > 599)
                throw std::runtime_error("unknown fault " + name.toStdString());
            *code = value;
        }
        return Fault::Status;
    }
    if (name == QLatin1String("not_json"))
        return Fault::NotJson;
    if (name == QLatin1String("json_array"))
        return Fault::JsonArray;
    if (name == QLatin1String("wrong_type"))
        return Fault::WrongType;
    if (name == QLatin1String("bad_gzip"))
        return Fault::BadGzip;
    if (name == QLatin1String("drop"))
        return Fault::Drop;
    if (name == QLatin1String("close"))
        return Fault::Close;
    if (name == QLatin1String("delay"))
        return Fault::Delay;
    if (name == QLatin1String("endless"))
        return Fault::Endless;
    if (name == QLatin1String("oversized"))
        return Fault::Oversized;
    throw std::runtime_error("unknown fault " + name.toStdString());
}

FaultPlan FaultPlan::fromJson(const QJsonObject &object)
{
    FaultPlan plan;
    const auto integer = [&](const char *key, qint64 fallback) {
        const QJsonValue value = object.value(QLatin1String(key));
        // Absent or null keys take the fallback; any other value that is not a whole number, such
        // as 1.5 or a string, throws.
        if (value.isUndefined() || value.isNull())
            return fallback;
        const auto number = jsonInteger(value);
        if (!number)
            throw std::runtime_error(std::string("\"") + key + "\" must be a whole number");
        return *number;
    };
    // code is read before the fault name so that a name such as "status500" can override it; for a
    // bare "status" this value must lie from 100 to 599.
    plan.code = int(integer("code", 0));
    plan.fault = faultFromName(object.value(QLatin1String("fault")).toString(), &plan.code);
    if (plan.fault == Fault::Status && (plan.code < 100 || plan.code > 599))
        throw std::runtime_error("fault \"status\" needs a \"code\" from 100 to 599");
    plan.afterRequests = integer("after_requests", 0);
    plan.count = integer("count", -1);
    plan.page = integer("page", 0);
    // A delay fault without delay_ms waits 2000 ms; other faults default to no delay.
    plan.delayMs = int(integer("delay_ms", plan.fault == Fault::Delay ? 2000 : 0));
    plan.pageSize = integer("page_size", 0);
    plan.size = integer("size", defaultOversizedBytes);
    if (plan.size < 0)
        throw std::runtime_error("\"size\" must not be negative");
    plan.kind = object.value(QLatin1String("kind")).toString(QStringLiteral("any"));
    if (plan.kind != QLatin1String("any") && plan.kind != QLatin1String("data") && plan.kind != QLatin1String("count"))
        throw std::runtime_error("\"kind\" must be \"any\", \"data\" or \"count\"");
    return plan;
}

bool FaultPlan::matches(bool isCount, qint64 requestPage) const
{
    if (kind == QLatin1String("data") && isCount)
        return false;
    if (kind == QLatin1String("count") && !isCount)
        return false;
    // A page of 0 or below matches every page; otherwise only that exact page matches. Example:
    // page 2 matches a data request for page 2 but not one for page 3.
    return page <= 0 || page == requestPage;
}

QString FaultPlan::name() const
{
    switch (fault) {
    case Fault::None:
        return QStringLiteral("none");
    case Fault::Status:
        // The code joins the name, so {"fault":"status","code":503} is reported as "status503".
        return QStringLiteral("status%1").arg(code);
    case Fault::NotJson:
        return QStringLiteral("not_json");
    case Fault::JsonArray:
        return QStringLiteral("json_array");
    case Fault::WrongType:
        return QStringLiteral("wrong_type");
    case Fault::BadGzip:
        return QStringLiteral("bad_gzip");
    case Fault::Drop:
        return QStringLiteral("drop");
    case Fault::Close:
        return QStringLiteral("close");
    case Fault::Delay:
        return QStringLiteral("delay");
    case Fault::Endless:
        return QStringLiteral("endless");
    case Fault::Oversized:
        return QStringLiteral("oversized");
    }
    return {};
}
