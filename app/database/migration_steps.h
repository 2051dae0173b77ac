#pragma once

#include "database/schema_versions.g.h"

#include <functional>

class Migrator;
class SqlExecutor;

// The eight upgrade steps of the schema, one per start version, each working
// against the description of the version it produces.
struct MigrationSteps
{
    std::function<void(Migrator &, const Schema2 &)> from1To2;
    std::function<void(Migrator &, const Schema3 &)> from2To3;
    std::function<void(Migrator &, const Schema4 &)> from3To4;
    std::function<void(Migrator &, const Schema5 &)> from4To5;
    std::function<void(Migrator &, const Schema6 &)> from5To6;
    std::function<void(Migrator &, const Schema7 &)> from6To7;
    std::function<void(Migrator &, const Schema8 &)> from7To8;
    std::function<void(Migrator &, const Schema9 &)> from8To9;

    // Runs the one step that starts at `from` and returns from + 1. Any other start
    // fails with the ArgumentError "Unknown migration from <from>".
    int run(int from, SqlExecutor &database) const;
};

using UpgradeAction = std::function<void(SqlExecutor &database, int from, int to)>;

// The on-upgrade action: from the stored version up to `to`, one step after the
// other. Each step runs in a transaction of its own together with the write of
// the version it reaches, so a step that fails leaves nothing half done: the file
// keeps the versions of the completed steps and the next opening retries the
// failed step from its first statement. A stored version above `to` runs nothing.
UpgradeAction stepByStep(MigrationSteps steps);
