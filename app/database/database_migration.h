#pragma once

#include "database/connection/migration_strategy.h"

#include <functional>

// A migration strategy made of its three actions, which the connection runs on
// the database worker while it opens the file.
class DatabaseMigration final : public MigrationStrategy
{
public:
    using Action = std::function<void(SqlExecutor &)>;
    using Upgrade = std::function<void(SqlExecutor &, int from, int to)>;

    DatabaseMigration(int version, Action onCreate, Upgrade onUpgrade, Action beforeOpen)
        : _version(version)
        , _onCreate(std::move(onCreate))
        , _onUpgrade(std::move(onUpgrade))
        , _beforeOpen(std::move(beforeOpen))
    {
    }

    int schemaVersion() const override { return _version; }
    void onCreate(SqlExecutor &db) override { if (_onCreate) _onCreate(db); }
    void onUpgrade(SqlExecutor &db, int from, int to) override { if (_onUpgrade) _onUpgrade(db, from, to); }
    void beforeOpen(SqlExecutor &db) override { if (_beforeOpen) _beforeOpen(db); }

private:
    int _version;
    Action _onCreate;
    Upgrade _onUpgrade;
    Action _beforeOpen;
};
