#pragma once

class SqlExecutor;

// What the schema owner does while the connection opens, on the database worker,
// before any other statement runs: create a new file, upgrade an older one step
// by step, and the settings of every opening.
class MigrationStrategy
{
public:
    virtual ~MigrationStrategy() = default;
    virtual int schemaVersion() const = 0;
    virtual void onCreate(SqlExecutor &db) = 0;
    // Brings the file from `from` to `to`; stores each completed version itself.
    virtual void onUpgrade(SqlExecutor &db, int from, int to) = 0;
    virtual void beforeOpen(SqlExecutor &db) = 0;
};
