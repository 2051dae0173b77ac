#pragma once

#include <QString>

class SqlExecutor;
class TableColumn;
class TableInfo;

// The schema changes an upgrade step makes, each one statement issued at once on
// the database worker. Names come from the schema descriptions and go in quoted.
class Migrator
{
public:
    explicit Migrator(SqlExecutor &database) : _database(database) {}

    SqlExecutor &database() const { return _database; }

    // CREATE TABLE IF NOT EXISTS with the description's columns and table constraints.
    void createTable(const TableInfo &table);
    // ALTER TABLE ... ADD COLUMN with the column's name and type alone.
    void addColumn(const TableInfo &table, const TableColumn &column);
    void renameColumn(const TableInfo &table, const QString &oldName, const TableColumn &column);
    // Renames the table that the older schema called oldName to the table's name.
    void renameTable(const TableInfo &table, const QString &oldName);
    void deleteTable(const QString &name);

private:
    SqlExecutor &_database;
};
