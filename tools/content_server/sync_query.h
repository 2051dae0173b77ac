#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class ContentSchema;
class JsonTextWriter;
class SqliteConnection;
struct ContentColumn;
struct ContentTable;

// The request objects of one sync document, checked against the schema and turned
// into SQL. Request texts reach SQL only as bound values, or as names that the
// schema holds, quoted.
class SyncQuery final
{
public:
    // Throws RequestError(400) for anything the schema does not hold or the
    // exchange does not allow. The schema must outlive the query.
    SyncQuery(const ContentSchema &schema, const QJsonArray &requests);

    // The number of rows that all request objects select together.
    qint64 total(SqliteConnection &connection);

    // Writes the rows from position offset (0-based, across the request objects in
    // request order) as {"object": ..., "data": {...}} elements of an open JSON
    // array; returns how many it wrote.
    qint64 writeRows(SqliteConnection &connection, qint64 offset, qint64 limit, JsonTextWriter &out);

    QStringList objectNames() const;

private:
    struct Compiled
    {
        const ContentTable *table = nullptr;
        QList<const ContentColumn *> fields;
        QString where;
        QVariantList binds;
        qint64 count = -1;
    };

    Compiled compileRequest(const QJsonValue &request, int index) const;
    QString compileFilters(const QJsonValue &filters, const ContentTable &table, QVariantList &binds, int depth) const;
    QString compileGroup(const QJsonValue &group, const ContentTable &table, QVariantList &binds, int depth) const;
    QString compileCondition(const QJsonObject &condition, const ContentTable &table, QVariantList &binds) const;
    qint64 count(SqliteConnection &connection, Compiled &request);

    const ContentSchema &_schema;
    QList<Compiled> _requests;
};
