/*
 * Each method formats one DDL statement and runs it at once through the executor; names from the
 * descriptions use their escaped forms, while old names passed as text are quoted with
 * SqlIdentifier.
 */
#include "database/migrator.h"

#include "database/connection/sql_executor.h"
#include "database/sql_identifier.h"
#include "database/table_info.h"

void Migrator::createTable(const TableInfo &table)
{
    _database.execute(table.createStatement());
}

void Migrator::addColumn(const TableInfo &table, const TableColumn &column)
{
    _database.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                          .arg(table.escapedName(), column.escapedName(), column.sqlType()));
}

void Migrator::renameColumn(const TableInfo &table, const QString &oldName, const TableColumn &column)
{
    _database.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                          .arg(table.escapedName(), SqlIdentifier::quote(oldName), column.escapedName()));
}

void Migrator::renameTable(const TableInfo &table, const QString &oldName)
{
    _database.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                          .arg(SqlIdentifier::quote(oldName), table.escapedName()));
}

void Migrator::deleteTable(const QString &name)
{
    // IF EXISTS lets a step drop a table that the file never had without failing.
    _database.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(SqlIdentifier::quote(name)));
}
