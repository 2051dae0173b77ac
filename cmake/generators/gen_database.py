#!/usr/bin/env python3
"""Writes the database's generated C++ from its SQL declarations.

Inputs:  app/database/tables.sql (the current schema and the named queries) and
         app/database/schema_versions/v<N>.sql (each older schema, as an upgraded
         file has it).
Outputs: row_records.g.h/.cpp, table_objects.g.h/.cpp, query_results.g.h/.cpp,
         generated_app_database.g.h/.cpp and schema_versions.g.h/.cpp.

Every named query is prepared against the declared schema with Python's sqlite3,
and the newest schema version must describe the same columns as tables.sql, so a
typo in either file stops the build instead of surfacing at run time.
"""

import argparse
import os
import re
import sqlite3
import sys

TYPES = {
    # declared type: (C++ field type, TableColumn::Type, SQL type written to the file)
    "INTEGER": ("qint64", "Integer", "INTEGER"),
    "TEXT": ("QString", "Text", "TEXT"),
    "REAL": ("double", "Real", "REAL"),
    "DATETIME": ("QDateTime", "DateTime", "INTEGER"),
}

CPP_KEYWORDS = {"int", "long", "default", "delete", "new", "class", "struct", "union",
                "template", "operator", "private", "public", "protected", "this"}


class DeclarationError(Exception):
    pass


def camel(sql_name):
    parts = [p for p in sql_name.split("_") if p]
    if not parts:
        raise DeclarationError(f"cannot name a field after {sql_name!r}")
    first = parts[0][0].lower() + parts[0][1:]
    return first + "".join(p[0].upper() + p[1:] for p in parts[1:])


def upper_first(name):
    return name[0].upper() + name[1:]


def cpp_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return f'QStringLiteral("{escaped}")'


class Column:
    def __init__(self, name, decl_type, constraint, field):
        if decl_type not in TYPES:
            raise DeclarationError(f"column {name}: unknown type {decl_type}")
        self.name = name
        self.decl_type = decl_type
        self.constraint = constraint.strip()
        self.field = field or camel(name)
        if self.field in CPP_KEYWORDS:
            raise DeclarationError(f"column {name}: field name {self.field} is a C++ keyword")
        self.cpp_type, self.kind, self.sql_type = TYPES[decl_type]

    def signature(self):
        return (self.name, self.sql_type, self.decl_type, self.constraint)


class Table:
    def __init__(self, name):
        self.name = name
        self.columns = []
        self.constraints = []
        self.record = None
        self.object = None
        self.alias = None
        self.no_alias = False
        self.extensible = False

    def column(self, name):
        for c in self.columns:
            if c.name == name:
                return c
        return None

    def create_sql(self, for_sqlite=True):
        parts = [f'"{c.name}" {c.sql_type}' + (f" {c.constraint}" if c.constraint else "")
                 for c in self.columns]
        parts += self.constraints
        return f'CREATE TABLE IF NOT EXISTS "{self.name}" (' + ", ".join(parts) + ");"


class Query:
    def __init__(self, name, sql, params, result):
        self.name = name
        self.sql = sql
        self.params = params
        self.result = result
        self.kind = None          # "table", "integer" or "record"
        self.table = None
        self.scalar_column = None
        self.record = None
        self.fields = []          # (result column name, Column) for "record"


COLUMN_RE = re.compile(
    r'^"(?P<name>[^"]+)"\s+(?P<type>[A-Z]+)(?P<constraint>[^,]*?)\s*(?P<comma>,?)\s*'
    r'(?:--\s*@field\s+(?P<field>\w+))?\s*$')
CREATE_RE = re.compile(r'^CREATE TABLE IF NOT EXISTS "(?P<name>\w+)" \($')
QUERY_RE = re.compile(r'^(?P<name>[a-z]\w*):\s*(?P<sql>.*)$')


def parse(path, with_queries):
    tables, queries, order = [], [], None
    pending = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0

    def fail(message):
        raise DeclarationError(f"{path}:{i + 1}: {message}")

    while i < len(lines):
        line = lines[i].strip()
        if line.startswith("-- @"):
            key, _, value = line[4:].partition(" ")
            pending[key] = value.strip()
            i += 1
            continue
        if not line or line.startswith("--"):
            i += 1
            continue
        m = CREATE_RE.match(line)
        if m:
            table = Table(m.group("name"))
            table.record = pending.pop("record", None)
            table.object = pending.pop("object", None)
            table.alias = pending.pop("alias", None)
            table.no_alias = pending.pop("no-alias", None) is not None
            table.extensible = pending.pop("extensible", None) is not None
            i += 1
            while True:
                if i >= len(lines):
                    fail(f"table {table.name} is not closed")
                body = lines[i].strip()
                if body == ");":
                    break
                if body.startswith("PRIMARY KEY("):
                    table.constraints.append(body.rstrip(","))
                else:
                    cm = COLUMN_RE.match(body)
                    if not cm:
                        fail(f"cannot read column line {body!r}")
                    if table.constraints:
                        fail("a column follows the table constraints")
                    if table.column(cm.group("name")):
                        fail(f"column {cm.group('name')} declared twice")
                    table.columns.append(Column(cm.group("name"), cm.group("type"),
                                                cm.group("constraint"), cm.group("field")))
                i += 1
            if any(t.name == table.name for t in tables):
                fail(f"table {table.name} declared twice")
            tables.append(table)
            pending.clear()
            i += 1
            continue
        m = QUERY_RE.match(line)
        if m and with_queries:
            sql = m.group("sql")
            while not sql.rstrip().endswith(";"):
                i += 1
                if i >= len(lines):
                    fail(f"query {m.group('name')} does not end with ';'")
                sql += " " + lines[i].strip()
            sql = re.sub(r"\s+", " ", sql.strip()[:-1]).strip()
            sql = sql.replace("( ", "(").replace(" )", ")")
            params = [p.strip() for p in pending.pop("params", "").split(",") if p.strip()]
            if "result" not in pending:
                fail(f"query {m.group('name')} has no @result")
            queries.append(Query(m.group("name"), sql, params, pending.pop("result")))
            pending.clear()
            i += 1
            continue
        if line.startswith("CREATE"):
            fail("write CREATE TABLE IF NOT EXISTS \"name\" ( on a line of its own")
        fail(f"unexpected line {line!r}")
    if "table-order" in pending:
        order = [t.strip() for t in pending.pop("table-order").split(",")]
    return tables, queries, order


def parse_current(path):
    tables, queries, order = parse(path, True)
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("-- @table-order"):
                order = [t.strip() for t in line.split(" ", 2)[2].split(",")]
    names = [t.name for t in tables]
    if not order or sorted(order) != sorted(names):
        raise DeclarationError(f"@table-order must list every table once: {order} vs {names}")
    for t in tables:
        if not t.record or not t.object:
            raise DeclarationError(f"table {t.name} needs @record and @object")
    return tables, queries, order


def check_queries(tables, queries):
    db = sqlite3.connect(":memory:")
    for t in tables:
        db.execute(t.create_sql())
    by_name = {t.name: t for t in tables}
    by_record = {t.record: t for t in tables}
    for q in queries:
        numbers = [int(n) for n in re.findall(r"\?(\d+)", q.sql)]
        if re.search(r"\?(?!\d)", q.sql):
            raise DeclarationError(f"{q.name}: use numbered parameters ?1, ?2, ...")
        count = max(numbers) if numbers else 0
        if sorted(set(numbers)) != list(range(1, count + 1)):
            raise DeclarationError(f"{q.name}: parameters must be ?1 to ?{count} without gaps")
        if len(q.params) != count:
            raise DeclarationError(f"{q.name}: @params names {len(q.params)} of {count} parameters")
        try:
            cursor = db.execute(q.sql, [None] * count)
        except sqlite3.Error as e:
            raise DeclarationError(f"{q.name}: {e}")
        result_columns = [d[0] for d in cursor.description]
        sources = [by_name[n] for n in re.findall(r"\b(?:FROM|JOIN)\s+(\w+)", q.sql)
                   if n in by_name]
        result = q.result
        if result in by_record:
            q.kind = "table"
            q.table = by_record[result]
            if result_columns != [c.name for c in q.table.columns]:
                raise DeclarationError(f"{q.name}: must select every column of {q.table.name}")
        elif result.startswith("integer "):
            q.kind = "integer"
            q.scalar_column = result.split(" ", 1)[1].strip()
            if result_columns != [q.scalar_column]:
                raise DeclarationError(f"{q.name}: expected the single column {q.scalar_column}")
        else:
            name, _, cols = result.partition(":")
            q.kind = "record"
            q.record = name.strip()
            for col in [c.strip() for c in cols.split(",") if c.strip()]:
                if col not in result_columns:
                    raise DeclarationError(f"{q.name}: keeps {col}, which it does not select")
                # A name that several joined tables share reads the later table's column.
                owner = None
                for t in sources:
                    if t.column(col):
                        owner = t.column(col)
                if owner is None:
                    raise DeclarationError(f"{q.name}: no source table has a column {col}")
                q.fields.append((col, owner))
    db.close()


def check_versions(current, versions):
    newest = max(versions)
    described = {t.name: sorted(c.signature() for c in t.columns) for t in versions[newest]}
    declared = {t.name: sorted(c.signature() for c in t.columns) for t in current}
    if described != declared:
        diff = []
        for name in sorted(set(described) | set(declared)):
            a, b = set(described.get(name, [])), set(declared.get(name, []))
            if a != b:
                diff.append(f"{name}: only in v{newest}: {sorted(a - b)}, only in tables.sql: {sorted(b - a)}")
        raise DeclarationError("schema version %d does not match tables.sql:\n  %s" % (newest, "\n  ".join(diff)))
    for t in versions[newest]:
        other = next(c for c in current if c.name == t.name)
        if t.constraints != other.constraints:
            raise DeclarationError(f"{t.name}: table constraints differ between v{newest} and tables.sql")
    for n, tables in versions.items():
        db = sqlite3.connect(":memory:")
        for t in tables:
            try:
                db.execute(t.create_sql())
            except sqlite3.Error as e:
                raise DeclarationError(f"v{n}.sql table {t.name}: {e}")
        db.close()


HEADER_NOTE = "// Generated by cmake/generators/gen_database.py from app/database/*.sql. Do not edit.\n"


def field_type(column):
    return f"std::optional<{column.cpp_type}>"


def column_specs(columns):
    return ",\n".join(
        f"        {{{cpp_string(c.name)}, TableColumn::Type::{c.kind}, {cpp_string(c.constraint)}, {cpp_string(c.field)}}}"
        for c in columns)


def reader_call(column, value):
    return {
        "Integer": f"StoredValue::toInteger({value})",
        "Text": f"StoredValue::toText({value})",
        "Real": f"StoredValue::toReal({value})",
        "DateTime": f"StoredValue::toDateTime({value})",
    }[column.kind]


def stepped_reader_call(column, position):
    if column.kind == "DateTime":
        return f"dates.read(row, {position})"
    return f"StoredValue::to{column.kind}(row, {position})"


def json_value(column, value):
    if column.kind == "DateTime":
        return f"{value} ? QJsonValue({value}->toMSecsSinceEpoch()) : QJsonValue(QJsonValue::Null)"
    return f"{value} ? QJsonValue(*{value}) : QJsonValue(QJsonValue::Null)"


# ---------------------------------------------------------------- row records

def gen_records(tables):
    h = ["#pragma once", "", HEADER_NOTE,
         "#include <QDateTime>", "#include <QJsonObject>", "#include <QString>", "",
         "#include <functional>", "#include <optional>", ""]
    cpp = [HEADER_NOTE, '#include "database/row_records.g.h"', "", '#include "database/record_fields.h"', ""]
    for t in tables:
        r = t.record
        fields = "\n".join(f"        {field_type(c)} {c.field}{{}};" for c in t.columns)
        accessors = "\n".join(
            f"    const {field_type(c)} &{c.field}() const {{ return _fields.{c.field}; }}" for c in t.columns)
        open_note = ("// Open to extension: a derived type compares equal to its base by the base's fields.\n"
                     if t.extensible else "")
        h.append(f"""// One row of "{t.name}". Immutable: built with any subset of its fields by name,
// e.g. {r}({{.{t.columns[0].field} = 1}}); an absent field is a NULL or missing column.
{open_note}class {r}{"" if t.extensible else " final"}
{{
public:
    struct Fields
    {{
{fields}

        friend bool operator==(const Fields &, const Fields &) = default;
    }};

    {r}() = default;
    {r}(Fields fields) : _fields(std::move(fields)) {{}}

    const Fields &fields() const {{ return _fields; }}
{accessors}

    QJsonObject toJson() const;
    QString toString() const;

    friend bool operator==(const {r} &a, const {r} &b) {{ return a._fields == b._fields; }}

private:
    Fields _fields;
}};

size_t qHash(const {r} &record, size_t seed = 0) noexcept;
""")
        json_lines = "\n".join(
            f"    json.insert({cpp_string(c.name)}, {json_value(c, '_fields.' + c.field)});" for c in t.columns)
        text_parts = " + QStringLiteral(\", \")\n        + ".join(
            f"QStringLiteral(\"{c.field}: \") + RecordFields::text(_fields.{c.field})" for c in t.columns)
        hash_lines = "\n".join(f"    seed = RecordFields::hash(seed, f.{c.field});" for c in t.columns)
        cpp.append(f"""QJsonObject {r}::toJson() const
{{
    QJsonObject json;
{json_lines}
    return json;
}}

QString {r}::toString() const
{{
    return QStringLiteral("{r}(")
        + {text_parts}
        + QStringLiteral(")");
}}

size_t qHash(const {r} &record, size_t seed) noexcept
{{
    const auto &f = record.fields();
{hash_lines}
    return seed;
}}
""")
    h.append("namespace std {")
    for t in tables:
        h.append(f"template<> struct hash<{t.record}>\n{{\n    size_t operator()(const {t.record} &r) const noexcept {{ return qHash(r); }}\n}};")
    h.append("} // namespace std\n")
    return "\n".join(h), "\n".join(cpp)


# ---------------------------------------------------------------- table objects

def gen_table_objects(tables):
    h = ["#pragma once", "", HEADER_NOTE,
         '#include "database/table_info.h"', '#include "database/row_records.g.h"', "",
         '#include "database/connection/result_set.h"', "",
         "#include <QList>", "", "class GeneratedAppDatabase;", "class StatementRow;", "class StoredDateTimes;", ""]
    cpp = [HEADER_NOTE, '#include "database/table_objects.g.h"', "", '#include "database/connection/statement_row.h"',
           '#include "database/stored_date_times.h"', '#include "database/stored_value.h"', ""]
    for t in tables:
        o, r = t.object, t.record
        accessors = "\n".join(
            f"    const TableColumn &{c.field}() const {{ return columnAt({i}); }}" for i, c in enumerate(t.columns))
        if t.no_alias:
            ctor = f"    explicit {o}(const GeneratedAppDatabase *database = nullptr);"
            alias_decl = ""
        else:
            ctor = (f"    explicit {o}(const GeneratedAppDatabase *database = nullptr,\n"
                    f"        std::optional<QString> alias = std::nullopt);")
            alias_decl = f"    // The same table under another name in a query (\"{t.alias}\" in this system's joins).\n    {o} createAlias(const QString &alias) const;\n"
        h.append(f"""// The table "{t.name}": its columns in declaration order and the mapping of a
// result row to {r}.
class {o} final : public TableInfo
{{
public:
{ctor}
{alias_decl}
{accessors}

    // Reads the record from one row; with a prefix p the keys are "p.<column>".
    {r} map(const ResultSet::Row &row, const QString &prefix = {{}}) const;
    // The same for every row of a result, with the column positions looked up once.
    QList<{r}> mapAll(const ResultSet &rows, const QString &prefix = {{}}) const;
    // The same from the current row of a stepped statement, with the positions
    // of columnPositions and the date-times converted once per distinct value.
    {r} read(const StatementRow &row, const QList<int> &index, StoredDateTimes &dates) const;

    const GeneratedAppDatabase *attachedDatabase() const {{ return _database; }}

private:
    const GeneratedAppDatabase *_database;
}};
""")
        constraints = "{" + ", ".join(cpp_string(c) for c in t.constraints) + "}"
        if t.no_alias:
            cpp.append(f"""{o}::{o}(const GeneratedAppDatabase *database)
    : TableInfo({cpp_string(t.name)}, std::nullopt, {{
{column_specs(t.columns)}
    }}, {constraints})
    , _database(database)
{{
}}
""")
        else:
            cpp.append(f"""{o}::{o}(const GeneratedAppDatabase *database, std::optional<QString> alias)
    : TableInfo({cpp_string(t.name)}, std::move(alias), {{
{column_specs(t.columns)}
    }}, {constraints})
    , _database(database)
{{
}}

{o} {o}::createAlias(const QString &alias) const
{{
    return {o}(_database, alias);
}}
""")
        fields_from_row = ",\n".join(
            "        .%s = %s" % (c.field, reader_call(c, 'row.value(key(QStringLiteral("%s")))' % c.name))
            for c in t.columns)
        fields_from_index = ",\n".join(
            f"            .{c.field} = {reader_call(c, f'StoredValue::at(values, index[{i}])')}"
            for i, c in enumerate(t.columns))
        fields_from_statement = ",\n".join(
            f"        .{c.field} = {stepped_reader_call(c, f'index.at({i})')}" for i, c in enumerate(t.columns))
        cpp.append(f"""{r} {o}::read(const StatementRow &row, const QList<int> &index, StoredDateTimes &dates) const
{{
    return {r}({r}::Fields{{
{fields_from_statement},
    }});
}}
""")
        cpp.append(f"""{r} {o}::map(const ResultSet::Row &row, const QString &prefix) const
{{
    const auto key = [&prefix](const QString &name) {{
        return prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
    }};
    return {r}({r}::Fields{{
{fields_from_row},
    }});
}}

QList<{r}> {o}::mapAll(const ResultSet &rows, const QString &prefix) const
{{
    const QList<int> index = columnPositions(rows, prefix);
    QList<{r}> records;
    records.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {{
        const QVariantList &values = rows.rowValues(i);
        records.append({r}({r}::Fields{{
{fields_from_index},
        }}));
    }}
    return records;
}}
""")
    return "\n".join(h), "\n".join(cpp)


# ---------------------------------------------------------------- query results

def gen_query_results(queries):
    h = ["#pragma once", "", HEADER_NOTE,
         '#include "database/connection/result_set.h"', "",
         "#include <QDateTime>", "#include <QList>", "#include <QString>", "", "#include <optional>", ""]
    cpp = [HEADER_NOTE, '#include "database/query_results.g.h"', "", '#include "database/stored_value.h"', ""]
    for q in queries:
        if q.kind != "record":
            continue
        r = q.record
        fields = "\n".join(f"        {field_type(c)} {c.field}{{}};" for _, c in q.fields)
        accessors = "\n".join(
            f"    const {field_type(c)} &{c.field}() const {{ return _fields.{c.field}; }}" for _, c in q.fields)
        h.append(f"""// One row of the named query {q.name}.
class {r} final
{{
public:
    struct Fields
    {{
{fields}
    }};

    {r}() = default;
    {r}(Fields fields) : _fields(std::move(fields)) {{}}

    const Fields &fields() const {{ return _fields; }}
{accessors}

    // Reads every row; a column name that occurs twice reads its later occurrence.
    static QList<{r}> mapAll(const ResultSet &rows);

private:
    Fields _fields;
}};
""")
        names = ", ".join(cpp_string(col) for col, _ in q.fields)
        fields_from_index = ",\n".join(
            f"            .{c.field} = {reader_call(c, f'StoredValue::at(values, index[{i}])')}"
            for i, (_, c) in enumerate(q.fields))
        cpp.append(f"""QList<{r}> {r}::mapAll(const ResultSet &rows)
{{
    const QList<int> index = StoredValue::lastPositions(rows, {{{names}}});
    QList<{r}> records;
    records.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {{
        const QVariantList &values = rows.rowValues(i);
        records.append({r}(Fields{{
{fields_from_index},
        }}));
    }}
    return records;
}}
""")
    return "\n".join(h), "\n".join(cpp)


# ---------------------------------------------------------------- database base

def gen_database(tables, queries, order):
    by_name = {t.name: t for t in tables}
    h = ["#pragma once", "", HEADER_NOTE,
         '#include "database/named_query.h"', '#include "database/query_results.g.h"', '#include "database/table_objects.g.h"', "",
         "#include <QList>", "#include <QStringList>", "", "#include <memory>", "#include <optional>", "",
         "class DatabaseConnection;", ""]
    members = "\n".join(f"    const {t.object} &{camel(t.name)}() const {{ return _{camel(t.name)}; }}" for t in tables)
    storage = "\n".join(f"    {t.object} _{camel(t.name)}{{this}};" for t in tables)
    query_decls = []
    for q in queries:
        args = ", ".join(f"std::optional<qint64> {p}" for p in q.params)
        if q.kind == "table":
            result = q.table.record
        elif q.kind == "integer":
            result = "qint64"
        else:
            result = q.record
        query_decls.append(f"    NamedQuery<{result}> {q.name}({args}) const;")
    h.append(f"""// What the declarations fix about the content database: the table objects, the
// order of the tables, the statements that create them and the named queries.
class GeneratedAppDatabase
{{
public:
    explicit GeneratedAppDatabase(std::shared_ptr<DatabaseConnection> connection);
    virtual ~GeneratedAppDatabase();
    GeneratedAppDatabase(const GeneratedAppDatabase &) = delete;
    GeneratedAppDatabase &operator=(const GeneratedAppDatabase &) = delete;

    DatabaseConnection &connection() const {{ return *_connection; }}
    const std::shared_ptr<DatabaseConnection> &sharedConnection() const {{ return _connection; }}

{members}

    // The tables in the order in which they are created and cleared.
    QList<const TableInfo *> allTables() const;
    // The table whose SQL name is name, if the schema has one.
    const TableInfo *tableNamed(const QString &name) const;
    // One CREATE TABLE statement per table, in the order of allTables().
    static QStringList createStatements();

{chr(10).join(query_decls)}

private:
    std::shared_ptr<DatabaseConnection> _connection;
{storage}
}};
""")
    cpp = [HEADER_NOTE, '#include "database/generated_app_database.g.h"', "",
           '#include "database/connection/database_connection.h"', "",
           "GeneratedAppDatabase::GeneratedAppDatabase(std::shared_ptr<DatabaseConnection> connection)",
           "    : _connection(std::move(connection))", "{", "}", "",
           "GeneratedAppDatabase::~GeneratedAppDatabase() = default;", ""]
    cpp.append("QList<const TableInfo *> GeneratedAppDatabase::allTables() const\n{\n    return {"
               + ", ".join(f"&_{camel(n)}" for n in order) + "};\n}\n")
    cpp.append("""const TableInfo *GeneratedAppDatabase::tableNamed(const QString &name) const
{
    for (const TableInfo *table : allTables()) {
        if (table->sqlName() == name)
            return table;
    }
    return nullptr;
}
""")
    cpp.append("QStringList GeneratedAppDatabase::createStatements()\n{\n    return {\n"
               + ",\n".join(f"        {cpp_string(by_name[n].create_sql())}" for n in order) + ",\n    };\n}\n")
    for q in queries:
        args = ", ".join(f"std::optional<qint64> {p}" for p in q.params)
        bound = ", ".join(f"StoredValue::bindable({p})" for p in q.params)
        if q.kind == "table":
            result = q.table.record
            mapper = f"[table = _{camel(q.table.name)}](const ResultSet &rows) {{ return table.mapAll(rows); }}"
        elif q.kind == "integer":
            result = "qint64"
            mapper = (f"[](const ResultSet &rows) {{ return StoredValue::integerColumn(rows, "
                      f"{cpp_string(q.scalar_column)}); }}")
        else:
            result = q.record
            mapper = f"&{q.record}::mapAll"
        cpp.append(f"""NamedQuery<{result}> GeneratedAppDatabase::{q.name}({args}) const
{{
    return NamedQuery<{result}>(_connection,
        {cpp_string(q.sql)},
        {{{bound}}},
        {mapper});
}}
""")
    cpp.insert(3, '#include "database/stored_value.h"')
    return "\n".join(h), "\n".join(cpp)


# ---------------------------------------------------------------- schema versions

def gen_versions(versions):
    h = ["#pragma once", "", HEADER_NOTE, '#include "database/table_info.h"', ""]
    cpp = [HEADER_NOTE, '#include "database/schema_versions.g.h"', ""]
    for n in sorted(versions):
        tables = versions[n]
        cls = f"Schema{n}"
        nested = []
        for t in tables:
            tcls = upper_first(camel(t.name))
            accessors = "\n".join(
                f"        const TableColumn &{c.field}() const {{ return columnAt({i}); }}"
                for i, c in enumerate(t.columns))
            nested.append(f"""    class {tcls} final : public TableInfo
    {{
    public:
        {tcls}();
{accessors}
    }};
""")
            constraints = "{" + ", ".join(cpp_string(c) for c in t.constraints) + "}"
            cpp.append(f"""{cls}::{tcls}::{tcls}()
    : TableInfo({cpp_string(t.name)}, std::nullopt, {{
{column_specs(t.columns)}
    }}, {constraints})
{{
}}
""")
        members = "\n".join(f"    const {upper_first(camel(t.name))} &{camel(t.name)}() const {{ return _{camel(t.name)}; }}"
                            for t in tables)
        storage = "\n".join(f"    {upper_first(camel(t.name))} _{camel(t.name)};" for t in tables)
        h.append(f"""// The tables of schema version {n}.
class {cls} final
{{
public:
{"".join(nested)}
{members}
    QList<const TableInfo *> allTables() const {{ return {{{", ".join("&_" + camel(t.name) for t in tables)}}}; }}

private:
{storage}
}};
""")
    return "\n".join(h), "\n".join(cpp)


def write_output(path, text):
    text = text.rstrip("\n") + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tables", required=True)
    ap.add_argument("--versions", nargs="*", default=[])
    ap.add_argument("--out", required=True, help="folder that receives the *.g.h and *.g.cpp files")
    args = ap.parse_args()
    try:
        tables, queries, order = parse_current(args.tables)
        check_queries(tables, queries)
        versions = {}
        for path in args.versions:
            m = re.search(r"v(\d+)\.sql$", path)
            if not m:
                raise DeclarationError(f"{path}: schema files are named v<N>.sql")
            versions[int(m.group(1))] = parse(path, False)[0]
        if versions:
            check_versions(tables, versions)
    except DeclarationError as e:
        print(f"gen_database: {e}", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    outputs = {
        "row_records.g": gen_records(tables),
        "table_objects.g": gen_table_objects(tables),
        "query_results.g": gen_query_results(queries),
        "generated_app_database.g": gen_database(tables, queries, order),
        "schema_versions.g": gen_versions(versions),
    }
    for base, (header, source) in outputs.items():
        write_output(os.path.join(args.out, base + ".h"), header)
        write_output(os.path.join(args.out, base + ".cpp"), source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
