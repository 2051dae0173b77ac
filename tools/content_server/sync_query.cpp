/*
 * Compiles each request object of a sync document into a table, a list of columns, a WHERE text
 * with ? marks and the values to bind, then runs them against SQLite for counts and pages of rows.
 * The constructor does all the checking and throws through reject, so total and writeRows only run
 * SQL. Each request's row count is computed on first use and cached in Compiled::count, and
 * writeRows relies on it to place a page. Paging treats the requests as one sequence: the rows of
 * request 0 in table order, then those of request 1, and so on.
 */
#include "sync_query.h"

#include "content_schema.h"
#include "date_text.h"
#include "json_text_writer.h"
#include "json_values.h"
#include "request_error.h"
#include "sqlite_connection.h"
#include "sqlite_statement.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

namespace {

// Deeper nesting than any client builds; the bound keeps hostile documents from
// recursing without end.
constexpr int maximumFilterDepth = 16;

// Marked noreturn so that callers may end a branch with it instead of a return.
[[noreturn]] void reject(const QString &reason)
{
    throw RequestError(400, reason);
}

bool isDateText(const QString &text)
{
    return parseDateText(text).isValid();
}

// Renders a JSON value for error messages. A missing key shows as nothing, and strings keep their
// quotes.
QString describe(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isUndefined())
        return QStringLiteral("nothing");
    return value.toVariant().toString();
}

// The order columns give LIMIT and OFFSET a fixed row sequence, so consecutive pages over
// unchanged data neither repeat nor skip rows.
QString orderBy(const ContentTable &table)
{
    QStringList parts;
    for (const QString &column : table.orderColumns)
        parts.append(column == QLatin1String("rowid") ? column : quotedIdentifier(column));
    return parts.join(QLatin1String(", "));
}

}

SyncQuery::SyncQuery(const ContentSchema &schema, const QJsonArray &requests)
    : _schema(schema)
{
    // Requests compile in order. The first bad one throws, and its index appears in the message.
    for (int i = 0; i < requests.size(); ++i)
        _requests.append(compileRequest(requests.at(i), i));
}

SyncQuery::Compiled SyncQuery::compileRequest(const QJsonValue &value, int index) const
{
    if (!value.isObject())
        reject(QStringLiteral("request %1 is not an object").arg(index));
    const QJsonObject request = value.toObject();

    const QJsonValue object = request.value(QLatin1String("object"));
    if (!object.isString())
        reject(QStringLiteral("request %1: \"object\" must be a text").arg(index));
    Compiled compiled;
    // Only tables known to the schema pass, which lets the name be quoted into SQL later.
    compiled.table = _schema.table(object.toString());
    if (!compiled.table)
        reject(QStringLiteral("request %1: unknown object %2").arg(index).arg(describe(object)));

    const QJsonValue fields = request.value(QLatin1String("field"));
    if (!fields.isArray() || fields.toArray().isEmpty())
        reject(QStringLiteral("request %1: \"field\" must be a non-empty array of column names").arg(index));
    // Each field must name a column of that table. Their order fixes the column order of the
    // SELECT and of the written data.
    for (const QJsonValue &field : fields.toArray()) {
        const ContentColumn *column = field.isString() ? compiled.table->column(field.toString()) : nullptr;
        if (!column)
            reject(QStringLiteral("request %1: %2 is not a column of %3").arg(index).arg(describe(field), compiled.table->name));
        compiled.fields.append(column);
    }

    // Without a filter, where stays empty and every row of the table is selected.
    if (request.contains(QLatin1String("filter")))
        compiled.where = compileFilters(request.value(QLatin1String("filter")), *compiled.table, compiled.binds, 0);
    return compiled;
}

// The groups of a "filter" array must all hold.
QString SyncQuery::compileFilters(const QJsonValue &filters, const ContentTable &table, QVariantList &binds, int depth) const
{
    if (!filters.isArray() || filters.toArray().isEmpty())
        reject(QStringLiteral("\"filter\" must be a non-empty array of filter groups"));
    QStringList parts;
    for (const QJsonValue &group : filters.toArray())
        parts.append(compileGroup(group, table, binds, depth + 1));
    // Several top-level groups are joined with AND, and a single group stands without parentheses.
    // For example, groups A and B give (A AND B).
    return parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QLatin1String(" AND ")) + QLatin1Char(')');
}

QString SyncQuery::compileGroup(const QJsonValue &value, const ContentTable &table, QVariantList &binds, int depth) const
{
    // compileFilters passes depth 1 to its groups, and each nested group adds one, so 16 levels
    // pass and a 17th throws.
    if (depth > maximumFilterDepth)
        reject(QStringLiteral("filter groups are nested deeper than %1").arg(maximumFilterDepth));
    if (!value.isObject())
        reject(QStringLiteral("filter group %1 is not an object").arg(describe(value)));
    const QJsonObject group = value.toObject();

    const QJsonValue logic = group.value(QLatin1String("logic"));
    QString joiner;
    // logic is compared exactly as given, so "and" matches neither branch and is rejected.
    if (logic == QLatin1String("AND"))
        joiner = QStringLiteral(" AND ");
    else if (logic == QLatin1String("OR"))
        joiner = QStringLiteral(" OR ");
    else if (!logic.isNull() && !logic.isUndefined())
        reject(QStringLiteral("filter group: \"logic\" must be null, \"AND\" or \"OR\", not %1").arg(describe(logic)));

    const QJsonValue members = group.value(QLatin1String("filter"));
    if (!members.isArray() || members.toArray().isEmpty())
        reject(QStringLiteral("filter group: \"filter\" must be a non-empty array"));
    const QJsonArray list = members.toArray();
    // Without a logic there is no way to tell how two members combine.
    if (joiner.isEmpty() && list.size() > 1)
        reject(QStringLiteral("filter group: \"logic\" is null but the group holds %1 members").arg(list.size()));

    QStringList parts;
    // A member with a field key is a condition even if it also has a filter key. toObject gives an
    // empty object for non-objects, which is why isObject is tested as well.
    for (const QJsonValue &member : list) {
        const QJsonObject object = member.toObject();
        if (member.isObject() && object.contains(QLatin1String("field")))
            parts.append(compileCondition(object, table, binds));
        else if (member.isObject() && object.contains(QLatin1String("filter")))
            parts.append(compileGroup(member, table, binds, depth + 1));
        else
            reject(QStringLiteral("filter member %1 is neither a condition nor a group").arg(describe(member)));
    }
    // The parentheses keep a group's joiner intact inside an enclosing one. For example, members
    // c1 and c2 under OR give (c1 OR c2).
    return parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(joiner) + QLatin1Char(')');
}

// Appends values to binds in the order their ? marks appear in the returned text. This order holds
// because members are compiled left to right in the same order their parts are joined.
QString SyncQuery::compileCondition(const QJsonObject &condition, const ContentTable &table, QVariantList &binds) const
{
    const QJsonValue field = condition.value(QLatin1String("field"));
    const ContentColumn *column = field.isString() ? table.column(field.toString()) : nullptr;
    if (!column)
        reject(QStringLiteral("condition: %1 is not a column of %2").arg(describe(field), table.name));
    const QString name = quotedIdentifier(column->name);
    const QJsonValue op = condition.value(QLatin1String("operator"));
    const QJsonValue value = condition.value(QLatin1String("value"));

    // ">" compares a date column with a valid date text or an integer column with a whole number.
    // In both cases the value is bound, not written into the SQL.
    if (op == QLatin1String(">")) {
        if (value.isString()) {
            if (!column->isDate)
                reject(QStringLiteral("condition: %1 holds no dates, so it cannot be compared with %2").arg(column->name, describe(value)));
            if (!isDateText(value.toString()))
                reject(QStringLiteral("condition: %1 is not a date text \"yyyy-MM-dd HH:mm:ss\"").arg(describe(value)));
            binds.append(value.toString());
            return name + QLatin1String(" > ?");
        }
        const auto number = jsonInteger(value);
        if (!number)
            reject(QStringLiteral("condition: \">\" takes a date text or a whole number, not %1").arg(describe(value)));
        if (!column->isInteger)
            reject(QStringLiteral("condition: %1 holds no whole numbers, so it cannot be compared with %2").arg(column->name).arg(*number));
        binds.append(*number);
        return name + QLatin1String(" > ?");
    }

    if (op == QLatin1String("IN")) {
        if (!column->isInteger)
            reject(QStringLiteral("condition: %1 holds no ids, so \"IN\" does not apply").arg(column->name));
        // When table or column is present, the ids come from a subquery over a book's line table,
        // and value must be missing or null.
        if (condition.contains(QLatin1String("table")) || condition.contains(QLatin1String("column"))) {
            if (!value.isNull() && !value.isUndefined())
                reject(QStringLiteral("condition: \"IN\" with \"table\" takes \"value\" null, not %1").arg(describe(value)));
            const QJsonValue tableName = condition.value(QLatin1String("table"));
            const ContentTable *source = tableName.isString() ? _schema.bookTable(tableName.toString()) : nullptr;
            if (!source)
                reject(QStringLiteral("condition: %1 is not the line table of a book").arg(describe(tableName)));
            const QJsonValue columnName = condition.value(QLatin1String("column"));
            const ContentColumn *sourceColumn = columnName.isString() ? source->column(columnName.toString()) : nullptr;
            if (!sourceColumn)
                reject(QStringLiteral("condition: %1 is not a column of %2").arg(describe(columnName), source->name));
            const QString sourceColumnName = quotedIdentifier(sourceColumn->name);
            // NULL entries of the source column are left out of the subquery.
            return QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %2 IS NOT NULL)")
                .arg(name, sourceColumnName, quotedIdentifier(source->name));
        }
        if (!value.isArray())
            reject(QStringLiteral("condition: \"IN\" takes an array of ids, not %1").arg(describe(value)));
        // The ids travel as one bound JSON array, whatever their number.
        QByteArray ids = "[";
        // The ids are rebuilt from parsed integers, so [3, 7] becomes the text [3,7]. An empty
        // array gives [], which matches no row.
        for (const QJsonValue &id : value.toArray()) {
            const auto number = jsonInteger(id);
            if (!number)
                reject(QStringLiteral("condition: %1 is not a whole number").arg(describe(id)));
            if (ids.size() > 1)
                ids.append(',');
            ids.append(QByteArray::number(*number));
        }
        ids.append(']');
        // json_each expands the bound text back into one row per id, so any number of ids needs
        // only one ? mark.
        binds.append(QString::fromLatin1(ids));
        return name + QLatin1String(" IN (SELECT value FROM json_each(?))");
    }

    // Any operator other than ">" and "IN", including a missing one, ends here.
    reject(QStringLiteral("condition: unknown operator %1").arg(describe(op)));
}

qint64 SyncQuery::count(SqliteConnection &connection, Compiled &request)
{
    // count starts at -1, so a cached value, even 0, is returned without a query.
    if (request.count >= 0)
        return request.count;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quotedIdentifier(request.table->name);
    if (!request.where.isEmpty())
        sql += QLatin1String(" WHERE ") + request.where;
    SqliteStatement statement = connection.prepare(sql);
    statement.bindAll(request.binds);
    // COUNT(*) yields one row, and its where text uses the same binds as the row query.
    request.count = statement.step() ? statement.int64(0) : 0;
    return request.count;
}

qint64 SyncQuery::total(SqliteConnection &connection)
{
    qint64 sum = 0;
    // This also fills each request's cached count, which writeRows later reuses.
    for (Compiled &request : _requests)
        sum += count(connection, request);
    return sum;
}

// Example: with counts 3 and 5, offset 2 and limit 4, the loop takes row 2 of request 0 and then
// rows 0 to 2 of request 1, writing 4 rows.
qint64 SyncQuery::writeRows(SqliteConnection &connection, qint64 offset, qint64 limit, JsonTextWriter &out)
{
    qint64 written = 0;
    qint64 start = 0;
    for (Compiled &request : _requests) {
        if (written >= limit)
            break;
        const qint64 rows = count(connection, request);
        const qint64 end = start + rows;
        // The next position, offset + written, falls inside this request only when it lies below
        // end.
        if (offset + written < end) {
            // skip is the position within this request. It is 0 for every request after the first
            // one touched, because start has then caught up with offset + written.
            const qint64 skip = offset + written - start;
            const qint64 take = qMin(limit - written, rows - skip);

            QStringList columns;
            for (const ContentColumn *column : request.fields)
                columns.append(quotedIdentifier(column->name));
            QString sql = QStringLiteral("SELECT ") + columns.join(QLatin1String(", ")) + QLatin1String(" FROM ")
                + quotedIdentifier(request.table->name);
            if (!request.where.isEmpty())
                sql += QLatin1String(" WHERE ") + request.where;
            sql += QLatin1String(" ORDER BY ") + orderBy(*request.table) + QLatin1String(" LIMIT ? OFFSET ?");

            SqliteStatement statement = connection.prepare(sql);
            // The copy leaves the cached binds as the where text needs them. take and skip fill
            // the last two ? marks, LIMIT and then OFFSET.
            QVariantList binds = request.binds;
            binds << take << skip;
            statement.bindAll(binds);

            const QByteArray object = request.table->name.toUtf8();
            while (statement.step()) {
                out.beginObject();
                out.key("object");
                out.utf8String(object);
                out.key("data");
                out.beginObject();
                // Values are read by position, which matches the field order of the SELECT. The
                // keys are the schema's column names.
                for (int c = 0; c < request.fields.size(); ++c) {
                    out.key(request.fields.at(c)->name);
                    switch (statement.columnType(c)) {
                    case SQLITE_INTEGER:
                        out.integer(statement.int64(c));
                        break;
                    case SQLITE_FLOAT:
                        out.real(statement.real(c));
                        break;
                    case SQLITE_TEXT:
                        out.utf8String(statement.utf8(c));
                        break;
                    // BLOB and NULL values are both written as null.
                    default:
                        out.null();
                    }
                }
                out.endObject();
                out.endObject();
                ++written;
            }
        }
        // start moves past this request whether or not any rows were taken from it.
        start = end;
    }
    return written;
}

QStringList SyncQuery::objectNames() const
{
    // Gives one name per request, in request order, so a table requested twice appears twice.
    QStringList names;
    for (const Compiled &request : _requests)
        names.append(request.table->name);
    return names;
}
