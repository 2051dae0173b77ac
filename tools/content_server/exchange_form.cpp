#include "exchange_form.h"

#include "request_error.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void reject(const QString &reason)
{
    throw RequestError(400, reason);
}

QString keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &item : object.items())
        keys.append(QString::fromStdString(item.key()));
    return keys.join(QLatin1String(", "));
}

bool hasKeys(const Json &object, const std::vector<std::string> &expected)
{
    if (object.size() != expected.size())
        return false;
    size_t i = 0;
    for (const auto &item : object.items()) {
        if (item.key() != expected[i++])
            return false;
    }
    return true;
}

void expectKeys(const Json &object, const std::vector<std::vector<std::string>> &forms, const QString &what)
{
    for (const auto &form : forms) {
        if (hasKeys(object, form))
            return;
    }
    QStringList allowed;
    for (const auto &form : forms) {
        QStringList names;
        for (const std::string &name : form)
            names.append(QString::fromStdString(name));
        allowed.append(names.join(QLatin1String(", ")));
    }
    reject(QStringLiteral("%1: members out of order or unexpected (%2), the exchange has (%3)")
               .arg(what, keysOf(object), allowed.join(QLatin1String(") or ("))));
}

void checkGroup(const Json &group, int depth);

void checkMember(const Json &member, int depth)
{
    if (!member.is_object() || member.empty())
        return; // what the member is, the query says
    if (member.begin().key() == "field")
        expectKeys(member, { { "field", "operator", "value" }, { "field", "operator", "value", "table", "column" } },
                   QStringLiteral("condition"));
    else
        checkGroup(member, depth + 1);
}

void checkGroup(const Json &group, int depth)
{
    // The query bounds the depth and says why; here only the form is looked at.
    if (depth > 32 || !group.is_object())
        return;
    expectKeys(group, { { "logic", "filter" } }, QStringLiteral("filter group"));
    const Json &members = group["filter"];
    if (!members.is_array())
        return;
    const Json &logic = group["logic"];
    if (logic.is_string() && (logic == "AND" || logic == "OR") && members.size() < 2)
        reject(QStringLiteral("filter group: \"%1\" over %2 member(s); a group of one member has \"logic\" null")
                   .arg(QString::fromStdString(logic.get<std::string>()))
                   .arg(members.size()));
    for (const Json &member : members)
        checkMember(member, depth);
}

void checkRequest(const Json &request, size_t index)
{
    if (!request.is_object())
        return;
    const QString what = QStringLiteral("request %1").arg(index);
    expectKeys(request, { { "object", "field" }, { "object", "field", "filter" } }, what);
    if (!request.contains("filter"))
        return;
    const Json &filter = request["filter"];
    if (filter.is_array() && filter.size() > 1)
        reject(QStringLiteral("%1: \"filter\" holds %2 groups at the top; the exchange puts one there (\"OR\" or "
                              "\"AND\" combines more)")
                   .arg(what)
                   .arg(filter.size()));
    if (filter.is_array())
        for (const Json &group : filter)
            checkGroup(group, 1);
}

// JSON allows blanks between tokens; the exchange writes none.
void checkNoWhitespace(const QByteArray &text)
{
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            reject(QStringLiteral("sync document: whitespace between tokens at offset %1; the exchange writes none").arg(i));
        }
    }
}

}

void ExchangeForm::checkFieldOrder(const QStringList &fieldNames)
{
    static const QStringList expected { "hs", "g", "t", "a", "m", "d", "s" };
    if (fieldNames != expected)
        reject(QStringLiteral("form fields %1; the exchange sends %2 in that order")
                   .arg(fieldNames.join(QLatin1String(", ")), expected.join(QLatin1String(", "))));
}

void ExchangeForm::checkSyncDocument(const QByteArray &text)
{
    // What is not JSON at all, the document's own parser reports.
    const Json document = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return;
    checkNoWhitespace(text);
    expectKeys(document, { { "version", "limit", "page", "count", "request" } }, QStringLiteral("sync document"));
    const Json &limit = document["limit"];
    if (!limit.is_number_integer() || limit.get<qint64>() != pageLimit)
        reject(QStringLiteral("sync document: \"limit\" is %1; the exchange asks for %2")
                   .arg(QString::fromStdString(limit.dump()))
                   .arg(pageLimit));
    const Json &requests = document["request"];
    if (!requests.is_array())
        return;
    for (size_t i = 0; i < requests.size(); ++i)
        checkRequest(requests[i], i);
}
