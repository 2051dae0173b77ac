/*
 * Each upgrade step is a callback in MigrationSteps; run dispatches the one for a start version,
 * and the action from stepByStep loops over versions, wrapping each step and its version write in
 * BEGIN/COMMIT and rolling back on any exception before rethrowing it.
 */
#include "database/migration_steps.h"

#include "database/connection/sql_executor.h"
#include "database/migrator.h"
#include "enums/errors.h"

namespace {

template<typename Schema>
void runStep(const std::function<void(Migrator &, const Schema &)> &step, SqlExecutor &database)
{
    // An unset step changes nothing, yet run still reports the next version, so the version
    // advances past it.
    if (!step)
        return;
    // One schema description per Schema type, built on first use and shared by every later call.
    static const Schema schema;
    Migrator migrator(database);
    step(migrator, schema);
}

} // namespace

int MigrationSteps::run(int from, SqlExecutor &database) const
{
    switch (from) {
    case 1:
        runStep(from1To2, database);
        break;
    case 2:
        runStep(from2To3, database);
        break;
    case 3:
        runStep(from3To4, database);
        break;
    case 4:
        runStep(from4To5, database);
        break;
    case 5:
        runStep(from5To6, database);
        break;
    case 6:
        runStep(from6To7, database);
        break;
    case 7:
        runStep(from7To8, database);
        break;
    case 8:
        runStep(from8To9, database);
        break;
    default:
        throw ArgumentError(QStringLiteral("Unknown migration from %1").arg(from));
    }
    return from + 1;
}

UpgradeAction stepByStep(MigrationSteps steps)
{
    return [steps = std::move(steps)](SqlExecutor &database, int from, int to) {
        int current = from;
        while (current < to) {
            database.execute(QStringLiteral("BEGIN"));
            try {
                const int reached = steps.run(current, database);
                try {
                    database.setUserVersion(reached);
                } catch (...) {
                    // The version is a bookkeeping write; the schema change stands.
                }
                database.execute(QStringLiteral("COMMIT"));
                current = reached;
            } catch (...) {
                // A failed COMMIT may already have ended the transaction; a ROLLBACK then would
                // fail and replace the original exception.
                if (database.inTransaction())
                    database.execute(QStringLiteral("ROLLBACK"));
                throw;
            }
        }
    };
}
