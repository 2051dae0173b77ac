#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "database/generated_app_database.g.h"
#include "database/server_row.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DatabaseTransaction;
class IsoDateText;
class MigrationStrategy;
class SqlExecutor;
struct MigrationSteps;

// The one content database of the process. Every operation is asynchronous and
// runs on the connection's worker; the table objects and the named queries come
// from the declarations (GeneratedAppDatabase).
//
// Operations that take a DatabaseTransaction run inside that transaction when one
// is given. Pass it from inside a transaction's body: the transaction holds the
// connection, so a statement issued without it would wait for the transaction to
// end, which waits for the body.
class AppDatabase : public GeneratedAppDatabase
{
public:
    static constexpr int schemaVersion = 9;

    // Keeps the connection and installs the migration; touches nothing on disk.
    explicit AppDatabase(std::shared_ptr<DatabaseConnection> connection);
    ~AppDatabase() override;

    // On create: every table of the current version, in table order. On upgrade:
    // the steps one after the other. Before open: foreign keys on.
    static std::shared_ptr<MigrationStrategy> migration();
    // The eight upgrade steps, 1 to 2 first.
    static MigrationSteps upgradeSteps();
    // Runs the step that starts at `from` and returns from + 1; any other start
    // fails with the ArgumentError "Unknown migration from <from>".
    static int migrationSteps(int from, SqlExecutor &database);

    // A statement of the caller's own, on the worker (inside the transaction when given).
    [[nodiscard]] QCoro::Task<ResultSet> customSelect(QString sql, QVariantList args = {},
                                                      DatabaseTransaction *transaction = nullptr) const;
    // Returns the number of rows changed.
    [[nodiscard]] QCoro::Task<qint64> customStatement(QString sql, QVariantList args = {},
                                                      DatabaseTransaction *transaction = nullptr) const;

    // BEGIN, the body, COMMIT; ROLLBACK and the failure passed on when anything fails.
    [[nodiscard]] QCoro::Task<void> transaction(std::function<QCoro::Task<void>(DatabaseTransaction &)> body) const;

    // ---- maintenance

    // Deletes every row of every table in one transaction, foreign keys off
    // meanwhile; either every table is emptied or none is.
    [[nodiscard]] QCoro::Task<void> clearDatabase() const;
    // Whether the table of that SQL name holds a row; a name that is not a table of
    // the schema fails with the "No element" StateError before any statement.
    [[nodiscard]] QCoro::Task<bool> isTablePresent(QString name) const;

    // ---- server rows and sync bookkeeping

    // Writes server rows into a table with one INSERT OR REPLACE. The table and
    // every key are checked against the schema first; every row must carry the
    // first row's keys. Texts under "last_updated", "date_updated", "created_at"
    // and "updated_at" are ISO 8601 date-times (stored as whole seconds; one that
    // does not parse stores NULL); booleans store 1 or 0. A check that fails throws
    // an ArgumentError and nothing is written. The calls for one page of rows may
    // share one date memo (used on the worker only, one call after the other).
    [[nodiscard]] QCoro::Task<void> customBulkInsert(QString table, QList<ServerRow> rows,
                                                     DatabaseTransaction *transaction = nullptr,
                                                     std::shared_ptr<IsoDateText> dates = nullptr) const;

    // The newest value of a date-time column of a table; absent for an empty table.
    [[nodiscard]] QCoro::Task<std::optional<QDateTime>> getMaxUpdatedAtForTable(QString column, QString table) const;
    // The newest update among the texts, sections and lines of a book's stored lines.
    [[nodiscard]] QCoro::Task<std::optional<QDateTime>> getResponseMaxUpdatedAtForBook(qint64 bookId) const;
    [[nodiscard]] QCoro::Task<std::optional<QDateTime>> getSectionMaxUpdatedAtForBook(qint64 bookId) const;
    [[nodiscard]] QCoro::Task<std::optional<QDateTime>> getBookContentsMaxUpdatedAtForBook(qint64 bookId) const;
    [[nodiscard]] QCoro::Task<std::optional<qint64>> getBookMaxLineId(qint64 bookId) const;

    // One book per distinct "table" among the books with at least one stored line.
    [[nodiscard]] QCoro::Task<QList<BookData>> getDownloadedBooks() const;
    // The id of the book whose "table" is name; two such books fail the call.
    [[nodiscard]] QCoro::Task<std::optional<qint64>>
    getBookIdFromTable(QString name, DatabaseTransaction *transaction = nullptr) const;
    [[nodiscard]] QCoro::Task<std::optional<BookData>> getBookFromId(qint64 id,
                                                                     DatabaseTransaction *transaction = nullptr) const;

    // Deletes the lines beyond each book's announced line count.
    [[nodiscard]] QCoro::Task<void> pruneOrphanedLines() const;
    // Deletes the sections and the texts that no stored line refers to, and
    // returns the deleted rows.
    [[nodiscard]] QCoro::Task<QList<SectionData>> pruneOrphanedSections() const;
    [[nodiscard]] QCoro::Task<QList<Response>> pruneOrphanedResponses() const;

private:
    [[nodiscard]] QCoro::Task<void> deleteAllRows(DatabaseTransaction &transaction) const;
    [[nodiscard]] QCoro::Task<std::optional<QDateTime>> maxUpdatedAtOfJoinedTable(const TableInfo &joined,
                                                                                  const TableColumn &joinColumn,
                                                                                  const TableColumn &lineColumn,
                                                                                  qint64 bookId) const;
    [[nodiscard]] QCoro::Task<void> deleteResponses(QList<qint64> ids, DatabaseTransaction &transaction,
                                                    std::shared_ptr<QList<Response>> deleted) const;
};
