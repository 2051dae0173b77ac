/*
 * Holds a sync request to the exchange's exact form, beyond what JSON or multipart parsing
 * enforces: the order of the form fields, the key order at each level of the sync document, the
 * absence of blanks between tokens, the page limit, each object's column list and the shape of
 * nested filter groups. The document is parsed as nlohmann ordered_json so that key order
 * survives, then walked top-down: the document, each request, its fields, then filter groups and
 * their members recursively. What it does not judge, such as text that is not JSON or members of
 * the wrong type, it leaves to the later parsers and the query; every refusal is a RequestError
 * with status 400.
 */
#include "exchange_form.h"

#include "request_error.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// This is the single exit for refusals, and it throws, so no check goes on past the first
// mismatch.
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

// True only when the object has exactly the expected keys in exactly that order, so {"b":1,"a":2}
// fails for the expected (a, b) even though both keys are present.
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

// Accepts the object if it matches any one of the allowed key lists; otherwise the refusal names
// the keys found and every allowed list, for example "request 0: members out of order or
// unexpected (field, object), the exchange has (object, field) or (object, field, filter)".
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

// The columns the exchange asks for, in its order, by object: every object that is
// not one of the named tables is a book's line table (the query tells whether the
// catalogue has such a book).
const std::vector<std::string> &exchangeFields(const std::string &object)
{
    static const std::vector<std::string> book { "id", "table", "lines", "english", "arabic", "german", "french",
        "dutch", "spanish", "italian", "turkish", "simplified_chinese", "traditional_chinese", "portuguese", "urdu",
        "indonesian", "thai", "description_english", "description_arabic", "description_german",
        "description_french", "description_dutch", "description_spanish", "description_italian",
        "description_turkish", "description_simplified_chinese", "description_traditional_chinese",
        "description_portuguese", "description_urdu", "description_indonesian", "description_thai", "price",
        "released", "updated_at" };
    static const std::vector<std::string> section { "id", "english", "arabic", "coptic", "german", "french", "dutch",
        "spanish", "italian", "turkish", "simplified_chinese", "traditional_chinese", "portuguese", "urdu",
        "indonesian", "thai", "is_collapsed", "updated_at" };
    static const std::vector<std::string> responses { "response_id", "english", "arabic", "coptic", "german",
        "french", "dutch", "spanish", "italian", "turkish", "simplified_chinese", "traditional_chinese", "portuguese",
        "urdu", "indonesian", "thai", "bible_reference", "updated_at" };
    static const std::vector<std::string> subsection { "id", "english", "arabic", "coptic", "german", "french",
        "dutch", "spanish", "italian", "turkish", "simplified_chinese", "traditional_chinese", "portuguese", "urdu",
        "indonesian", "thai", "updated_at" };
    static const std::vector<std::string> readings { "id", "KataType", "DayID", "ReadingTime", "Order1",
        "ReadingType", "BookID", "StartChapter", "StartVerse", "EndChapter", "EndVerse", "StartSkipWords",
        "EndSkipWords", "updated_at" };
    static const std::vector<std::string> days { "_id", "MonthID", "Day", "FromMonth", "FromDay", "updated_at" };
    static const std::vector<std::string> sundays { "_id", "Month", "Week", "updated_at" };
    static const std::vector<std::string> lines { "line_id", "response_id", "role", "season", "section",
        "subsection", "updated_at" };
    static const std::vector<std::string> bibleLines { "line_id", "response_id", "role", "season", "section",
        "subsection", "updated_at", "chapter", "verse" };
    static const std::vector<std::pair<std::string, const std::vector<std::string> *>> named {
        { "book", &book }, { "section", &section }, { "responses", &responses }, { "subsection", &subsection },
        { "internal_readings", &readings }, { "internal_days", &days }, { "internal_sundays", &sundays },
    };
    // This is a linear search over seven names; any other object falls through to a line table,
    // and only "bible" gets the two extra trailing columns, chapter and verse.
    for (const auto &[name, fields] : named) {
        if (name == object)
            return *fields;
    }
    return object == "bible" ? bibleLines : lines;
}

QString joined(const std::vector<std::string> &names)
{
    QStringList list;
    for (const std::string &name : names)
        list.append(QString::fromStdString(name));
    return list.join(QLatin1String(", "));
}

// A client whose column lists drift from the exchange's is refused, so the drift
// shows at once rather than as rows with columns missing.
void checkFields(const Json &request, const QString &what)
{
    // checkRequest has already required object and field through expectKeys, so these lookups on a
    // const value name keys that are present.
    const Json &object = request["object"];
    const Json &field = request["field"];
    if (!object.is_string() || !field.is_array())
        return; // what is wrong with them, the query says
    std::vector<std::string> asked;
    for (const Json &name : field) {
        if (!name.is_string())
            return;
        asked.push_back(name.get<std::string>());
    }
    const std::vector<std::string> &expected = exchangeFields(object.get<std::string>());
    // Whole lists are compared, so a missing, extra or reordered column is refused; for example,
    // asking subsection for (id, english) fails against its seventeen columns.
    if (asked != expected)
        reject(QStringLiteral("%1: \"field\" of %2 is (%3); the exchange asks for (%4)")
                   .arg(what, QString::fromStdString(object.get<std::string>()), joined(asked), joined(expected)));
}

void checkGroup(const Json &group, int depth);

void checkMember(const Json &member, int depth)
{
    if (!member.is_object() || member.empty())
        return; // what the member is, the query says
    // The first key alone tells a condition from a nested group: a member that starts with "field"
    // must be a three- or five-key condition, and any other object is checked as a group one level
    // deeper.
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
    // A group has exactly logic and then filter, so both lookups below find their keys.
    expectKeys(group, { { "logic", "filter" } }, QStringLiteral("filter group"));
    const Json &members = group["filter"];
    if (!members.is_array())
        return;
    const Json &logic = group["logic"];
    // Only AND and OR are counted: {"logic":"AND","filter":[c]} is refused, while
    // {"logic":null,"filter":[c]} passes on to its member.
    if (logic.is_string() && (logic == "AND" || logic == "OR") && members.size() < 2)
        reject(QStringLiteral("filter group: \"%1\" over %2 member(s); a group of one member has \"logic\" null")
                   .arg(QString::fromStdString(logic.get<std::string>()))
                   .arg(members.size()));
    for (const Json &member : members)
        checkMember(member, depth);
}

// The index counts from 0 and appears in every refusal as "request N".
void checkRequest(const Json &request, size_t index)
{
    if (!request.is_object())
        return;
    const QString what = QStringLiteral("request %1").arg(index);
    expectKeys(request, { { "object", "field" }, { "object", "field", "filter" } }, what);
    checkFields(request, what);
    if (!request.contains("filter"))
        return;
    const Json &filter = request["filter"];
    // A top-level filter array may hold zero or one group; a filter that is not an array is left
    // to the query.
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
    // This scans the raw bytes with a small state machine: inside a string, a backslash skips the
    // next character, so an escaped quote does not end the string and blanks inside strings pass.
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
            // For example, {"a": 1} is refused at offset 5, the blank after the colon.
            reject(QStringLiteral("sync document: whitespace between tokens at offset %1; the exchange writes none").arg(i));
        }
    }
}

}

void ExchangeForm::checkFieldOrder(const QStringList &fieldNames)
{
    // The names must equal this list exactly: an extra, missing, repeated or reordered field is
    // refused.
    static const QStringList expected { "hs", "g", "t", "a", "m", "d", "s" };
    if (fieldNames != expected)
        reject(QStringLiteral("form fields %1; the exchange sends %2 in that order")
                   .arg(fieldNames.join(QLatin1String(", ")), expected.join(QLatin1String(", "))));
}

void ExchangeForm::checkSyncDocument(const QByteArray &text)
{
    // What is not JSON at all, the document's own parser reports.
    const Json document = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    // With exceptions off, bad JSON yields a discarded value; such text, like JSON that is not an
    // object, is left to the sync document's own parser.
    if (document.is_discarded() || !document.is_object())
        return;
    // Blanks are checked only once the text is known to be valid JSON, so the string tracking
    // meets well-formed quotes and escapes.
    checkNoWhitespace(text);
    expectKeys(document, { { "version", "limit", "page", "count", "request" } }, QStringLiteral("sync document"));
    const Json &limit = document["limit"];
    // A float, or a string naming the same number, is refused too, and dump() shows the value as
    // it was sent.
    if (!limit.is_number_integer() || limit.get<qint64>() != pageLimit)
        reject(QStringLiteral("sync document: \"limit\" is %1; the exchange asks for %2")
                   .arg(QString::fromStdString(limit.dump()))
                   .arg(pageLimit));
    const Json &requests = document["request"];
    if (!requests.is_array())
        return;
    // Requests are checked in order, and the first refusal ends the whole check.
    for (size_t i = 0; i < requests.size(); ++i)
        checkRequest(requests[i], i);
}
