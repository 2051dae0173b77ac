/*
 * Runs the app's SQL through its database connection: the schema is created in one transaction or
 * upgraded step by step, and foreign keys are enabled on every open. Queries run as jobs on the
 * connection, or inside a transaction when one is passed through runOn. On top of that sit bulk
 * inserts of server rows, MAX(updated_at) lookups per table or per book, lookups of books by id or
 * table name, and the prunes of lines, sections and responses. A prune hands back the rows it
 * deleted, read just before the delete.
 */
#include "database/app_database.h"

#include "database/connection/database_connection.h"
#include "database/connection/sql_executor.h"
#include "database/database_migration.h"
#include "database/bulk_insert_statement.h"
#include "database/iso_date_text.h"
#include "database/migration_steps.h"
#include "database/migrator.h"
#include "database/sql_identifier.h"
#include "database/stored_value.h"
#include "enums/errors.h"
#include "platform/diagnostics.h"

#include <QElapsedTimer>
#include <QSet>


namespace {

// GCC 12 destroys a lambda written inside a co_await expression twice, so every
// job for the worker is first bound to a named std::function and then awaited.
template<typename R>
[[nodiscard]] QCoro::Task<R> runOn(std::shared_ptr<DatabaseConnection> connection, DatabaseTransaction *transaction,
                                   std::function<R(SqlExecutor &)> work)
{
    // A non-null transaction takes the work so it joins that transaction's statements; without one
    // the work runs on the connection alone.
    if (transaction)
        co_return co_await transaction->run<R>(std::move(work));
    co_return co_await connection->run<R>(std::move(work));
}

// Milliseconds since the timer started, as decimal text for the diagnostic lines.
QString msText(const QElapsedTimer &timer)
{
    return QString::number(timer.elapsed());
}

// Bound markers for an IN list: a count of 3 gives "?, ?, ?", a count of 0 the empty text. Each
// marker after the first adds three characters, so the reserve covers all but the first.
QString placeholders(qsizetype count)
{
    QString text;
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        text += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return text;
}

// SELECT MAX(joined.updated_at) over the lines of one book joined with a table.
QString maxOfJoinedSql(const TableInfo &joined, const TableColumn &joinColumn, const TableColumn &lineColumn,
                       const BookContents &bc)
{
    // The join runs from the book's lines to the joined table, and only the lines whose book id
    // equals the bound ?1 count. A MAX with no GROUP BY always yields one row, so LIMIT 1 changes
    // nothing.
    return QStringLiteral("SELECT MAX(%1) AS max_updated_at FROM %2 INNER JOIN %3 ON %4 = %5 WHERE %6 = ?1 LIMIT 1")
        .arg(joined.column(QStringLiteral("updated_at"))->nameInQuery(), bc.fromClause(), joined.fromClause(),
             joinColumn.nameInQuery(), lineColumn.nameInQuery(), bc.bookId().nameInQuery());
}

// No rows at all gives nullopt. A MAX over no matching rows still gives a single row, whose NULL
// goes to StoredValue::toDateTime like any other value.
std::optional<QDateTime> singleDateTime(const ResultSet &rows, const QString &column)
{
    if (rows.isEmpty())
        return std::nullopt;
    return StoredValue::toDateTime(rows.row(0).value(column));
}

} // namespace

AppDatabase::AppDatabase(std::shared_ptr<DatabaseConnection> connection)
    : GeneratedAppDatabase(std::move(connection))
{
    // The migration strategy is registered on the connection here, so creation and upgrades follow
    // the schema of this class.
    this->connection().setMigrationStrategy(migration());
}

AppDatabase::~AppDatabase() = default;

// ---------------------------------------------------------------- migrations

std::shared_ptr<MigrationStrategy> AppDatabase::migration()
{
    auto onCreate = [](SqlExecutor &db) {
        // One transaction, so a first start that fails half-way leaves an empty
        // file (version 0) that the next start creates again.
        db.execute(QStringLiteral("BEGIN"));
        // If any create statement fails, the catch rolls back what ran, but only while a
        // transaction is still open, and rethrows so the open itself fails.
        try {
            for (const QString &statement : createStatements())
                db.execute(statement);
            db.execute(QStringLiteral("COMMIT"));
        } catch (...) {
            if (db.inTransaction())
                db.execute(QStringLiteral("ROLLBACK"));
            throw;
        }
    };
    // SQLite turns foreign key enforcement off by default on each new connection, so it is
    // switched on before every open.
    auto beforeOpen = [](SqlExecutor &db) { db.execute(QStringLiteral("PRAGMA foreign_keys = ON")); };
    // schemaVersion is the version a fresh file is created at and the one upgrades climb to, one
    // step at a time.
    return std::make_shared<DatabaseMigration>(schemaVersion, onCreate, stepByStep(upgradeSteps()), beforeOpen);
}

int AppDatabase::migrationSteps(int from, SqlExecutor &database)
{
    // The steps are built once, on the first call, and reused for every later upgrade.
    static const MigrationSteps steps = upgradeSteps();
    return steps.run(from, database);
}

// The five additions of one language: the book's title and description, then the
// texts of sections, subsections and responses.
#define VMK_ADD_LANGUAGE(m, s, lang, Lang)                                                                    \
    do {                                                                                                     \
        (m).addColumn((s).book(), (s).book().lang());                                                       \
        (m).addColumn((s).book(), (s).book().description##Lang());                                          \
        (m).addColumn((s).section(), (s).section().lang());                                                 \
        (m).addColumn((s).subsection(), (s).subsection().lang());                                           \
        (m).addColumn((s).responses(), (s).responses().lang());                                             \
    } while (false)

MigrationSteps AppDatabase::upgradeSteps()
{
    MigrationSteps steps;
    // Versions 1 and 2 share a schema, so this step changes nothing.
    steps.from1To2 = [](Migrator &, const Schema2 &) {};
    steps.from2To3 = [](Migrator &m, const Schema3 &s) {
        m.addColumn(s.books(), s.books().dutch());
        m.addColumn(s.books(), s.books().descriptionDutch());
        m.addColumn(s.sections(), s.sections().dutch());
        m.addColumn(s.subsection(), s.subsection().dutch());
        m.addColumn(s.responses(), s.responses().dutch());
        m.addColumn(s.books(), s.books().spanish());
        m.addColumn(s.books(), s.books().descriptionSpanish());
        m.addColumn(s.sections(), s.sections().spanish());
        m.addColumn(s.subsection(), s.subsection().spanish());
        m.addColumn(s.responses(), s.responses().spanish());
    };
    steps.from3To4 = [](Migrator &m, const Schema4 &s) {
        // The old column name is given as text, because the version 4 schema only knows the new
        // name.
        m.renameColumn(s.books(), QStringLiteral("date_updated"), s.books().lastUpdated());
        m.addColumn(s.sections(), s.sections().isCollapsed());
    };
    steps.from4To5 = [](Migrator &m, const Schema5 &s) {
        m.createTable(s.bookContents());
        // The tables are renamed before the column renames further down, which address them
        // through s.book() and s.section() by their new names.
        m.renameTable(s.book(), QStringLiteral("books"));
        m.renameTable(s.section(), QStringLiteral("sections"));
        m.addColumn(s.internalDays(), s.internalDays().updatedAt());
        m.addColumn(s.internalReadings(), s.internalReadings().updatedAt());
        m.addColumn(s.internalSundays(), s.internalSundays().updatedAt());
        // The bible table is dropped outright, so its rows are gone after this step.
        m.deleteTable(QStringLiteral("bible"));
        m.renameColumn(s.book(), QStringLiteral("last_updated"), s.book().updatedAt());
        m.renameColumn(s.responses(), QStringLiteral("last_updated"), s.responses().updatedAt());
        m.renameColumn(s.section(), QStringLiteral("last_updated"), s.section().updatedAt());
        m.renameColumn(s.subsection(), QStringLiteral("last_updated"), s.subsection().updatedAt());
        // The old "_id" key becomes the id column of the version 5 schema.
        m.renameColumn(s.internalReadings(), QStringLiteral("_id"), s.internalReadings().id());
        VMK_ADD_LANGUAGE(m, s, italian, Italian);
        VMK_ADD_LANGUAGE(m, s, turkish, Turkish);
        VMK_ADD_LANGUAGE(m, s, simplifiedChinese, SimplifiedChinese);
        VMK_ADD_LANGUAGE(m, s, traditionalChinese, TraditionalChinese);
    };
    // From here on, each version adds one language's five columns.
    steps.from5To6 = [](Migrator &m, const Schema6 &s) { VMK_ADD_LANGUAGE(m, s, portuguese, Portuguese); };
    steps.from6To7 = [](Migrator &m, const Schema7 &s) { VMK_ADD_LANGUAGE(m, s, urdu, Urdu); };
    steps.from7To8 = [](Migrator &m, const Schema8 &s) { VMK_ADD_LANGUAGE(m, s, indonesian, Indonesian); };
    steps.from8To9 = [](Migrator &m, const Schema9 &s) { VMK_ADD_LANGUAGE(m, s, thai, Thai); };
    return steps;
}

#undef VMK_ADD_LANGUAGE

// ---------------------------------------------------------------- transactions and maintenance

QCoro::Task<void> AppDatabase::transaction(std::function<QCoro::Task<void>(DatabaseTransaction &)> body) const
{
    // The body gets the transaction and runs its statements through it. Whether the whole body
    // commits or rolls back is left to the connection.
    co_await connection().transaction(std::move(body));
}

QCoro::Task<ResultSet> AppDatabase::customSelect(QString sql, QVariantList args, DatabaseTransaction *transaction) const
{
    // The SQL and its arguments are moved into the job, so they stay alive until the worker runs
    // it.
    std::function<ResultSet(SqlExecutor &)> work = [sql = std::move(sql), args = std::move(args)](SqlExecutor &db) {
        return db.select(sql, args);
    };
    co_return co_await runOn<ResultSet>(sharedConnection(), transaction, std::move(work));
}

QCoro::Task<qint64> AppDatabase::customStatement(QString sql, QVariantList args, DatabaseTransaction *transaction) const
{
    std::function<qint64(SqlExecutor &)> work = [sql = std::move(sql), args = std::move(args)](SqlExecutor &db) {
        // The count this returns is what pruneOrphanedLines adds up as rows pruned.
        return db.execute(sql, args);
    };
    co_return co_await runOn<qint64>(sharedConnection(), transaction, std::move(work));
}

QCoro::Task<void> AppDatabase::deleteAllRows(DatabaseTransaction &transaction) const
{
    // Tables are emptied one by one in allTables order, all inside the caller's transaction.
    for (const TableInfo *table : allTables())
        co_await customStatement(QStringLiteral("DELETE FROM ") + table->escapedName(), {}, &transaction);
}

QCoro::Task<void> AppDatabase::clearDatabase() const
{
    // SQLite ignores a change to foreign_keys inside a transaction, so enforcement is switched off
    // before the transaction starts. The deletes can then go in any table order.
    co_await customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
    std::exception_ptr failure;
    try {
        std::function<QCoro::Task<void>(DatabaseTransaction &)> body = [this](DatabaseTransaction &tx) {
            return deleteAllRows(tx);
        };
        co_await connection().transaction(std::move(body));
    } catch (...) {
        // The failure is held rather than thrown, so foreign keys are switched back on whatever
        // happened. It is rethrown only after that.
        failure = std::current_exception();
    }
    co_await customStatement(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<bool> AppDatabase::isTablePresent(QString name) const
{
    const TableInfo *table = tableNamed(name);
    // A name that is not a table of the schema throws before any SQL is built.
    if (!table)
        throw StateError::noElement();
    const ResultSet rows =
        co_await customSelect(QStringLiteral("SELECT COUNT(*) as count FROM ") + table->escapedName());
    // A count that is missing or cannot be read counts as 0, so the answer is false: the table is
    // present but has no rows.
    const qint64 count =
        rows.isEmpty() ? 0 : StoredValue::toInteger(rows.row(0).value(QStringLiteral("count"))).value_or(0);
    diagnostic(vmkDatabase(), QStringLiteral("table: ") + name + QStringLiteral(" -> ") + QString::number(count));
    co_return count > 0;
}

// ---------------------------------------------------------------- bulk insert

QCoro::Task<void> AppDatabase::customBulkInsert(QString table, QList<ServerRow> rows,
                                                DatabaseTransaction *transaction,
                                                std::shared_ptr<IsoDateText> dates) const
{
    const TableInfo *target = tableNamed(table);
    // The name is checked before the empty case, so an unknown table fails even when there are no
    // rows. Only schema names reach the SQL text.
    if (!target)
        throw ArgumentError(QStringLiteral("\"%1\" is not a table of the database").arg(table), QStringLiteral("table"));
    if (rows.isEmpty())
        co_return;
    QSet<QString> columns;
    for (const TableColumn &column : target->columnList())
        columns.insert(column.name());
    // A caller can share one IsoDateText across several inserts; without one, each call makes its
    // own.
    if (!dates)
        dates = std::make_shared<IsoDateText>();
    // The checks and the binding run on the worker too, keeping a page of a few
    // thousand rows off the UI thread; they finish before the statement starts.
    std::function<void(SqlExecutor &)> work = [table = target->sqlName(), columns = std::move(columns),
                                               rows = std::move(rows), dates = std::move(dates)](SqlExecutor &db) {
        const BulkInsertStatement insert = BulkInsertStatement::build(table, columns, rows);
        // The statement is built for these rows and their columns on the worker; the binding
        // writes the values, and dates go through the shared IsoDateText.
        db.execute(insert.sql(), [&insert, &dates](StatementBinding &binding) { insert.bindTo(binding, *dates); });
    };
    co_await runOn<void>(sharedConnection(), transaction, std::move(work));
}

// ---------------------------------------------------------------- watermarks

QCoro::Task<std::optional<QDateTime>> AppDatabase::getMaxUpdatedAtForTable(QString column, QString table) const
{
    const TableInfo *source = tableNamed(table);
    // Both the table and the column are checked against the schema, since their escaped names are
    // pasted into the query text.
    if (!source)
        throw ArgumentError(QStringLiteral("\"%1\" is not a table of the database").arg(table), QStringLiteral("table"));
    const TableColumn *target = source->column(column);
    if (!target)
        throw ArgumentError(QStringLiteral("\"%1\" is not a column of table \"%2\"").arg(column, table),
                            QStringLiteral("column"));
    const ResultSet rows = co_await customSelect(QStringLiteral("SELECT MAX(") + target->escapedName()
                                                        + QStringLiteral(") as max_last_updated FROM ")
                                                        + source->escapedName());
    // An empty table yields MAX as NULL, which singleDateTime hands to StoredValue::toDateTime.
    co_return singleDateTime(rows, QStringLiteral("max_last_updated"));
}

QCoro::Task<std::optional<QDateTime>> AppDatabase::maxUpdatedAtOfJoinedTable(const TableInfo &joined,
                                                                             const TableColumn &joinColumn,
                                                                             const TableColumn &lineColumn,
                                                                             qint64 bookId) const
{
    // The lines table takes the alias "bc" here. The callers build lineColumn from an alias with
    // that same name, so the ON clause and this FROM clause name the same table.
    const QString sql = maxOfJoinedSql(joined, joinColumn, lineColumn, bookContents().createAlias(QStringLiteral("bc")));
    // (The arguments are built apart: GCC 12 rejects a braced list inside co_await.)
    QVariantList args{bookId};
    const ResultSet rows = co_await customSelect(sql, std::move(args));
    co_return singleDateTime(rows, QStringLiteral("max_updated_at"));
}

QCoro::Task<std::optional<QDateTime>> AppDatabase::getResponseMaxUpdatedAtForBook(qint64 bookId) const
{
    const Responses r = responses().createAlias(QStringLiteral("r"));
    const BookContents bc = bookContents().createAlias(QStringLiteral("bc"));
    // This is the newest updated_at among the responses that the book's lines point to through
    // their response id.
    co_return co_await maxUpdatedAtOfJoinedTable(r, r.responseId(), bc.responseId(), bookId);
}

QCoro::Task<std::optional<QDateTime>> AppDatabase::getSectionMaxUpdatedAtForBook(qint64 bookId) const
{
    const Section s = section().createAlias(QStringLiteral("s"));
    const BookContents bc = bookContents().createAlias(QStringLiteral("bc"));
    // This is the newest updated_at among the sections named by the book's lines.
    co_return co_await maxUpdatedAtOfJoinedTable(s, s.id(), bc.section(), bookId);
}

QCoro::Task<std::optional<QDateTime>> AppDatabase::getBookContentsMaxUpdatedAtForBook(qint64 bookId) const
{
    const BookContents &bc = bookContents();
    // The id is an integer written as decimal digits, so nothing outside reaches the text.
    const ResultSet rows = co_await customSelect(
        QStringLiteral("SELECT MAX(") + bc.updatedAt().escapedName() + QStringLiteral(") as max_updated_at FROM ")
        + bc.escapedName() + QStringLiteral(" WHERE ") + bc.bookId().escapedName() + QStringLiteral(" = ")
        + QString::number(bookId));
    co_return singleDateTime(rows, QStringLiteral("max_updated_at"));
}

QCoro::Task<std::optional<qint64>> AppDatabase::getBookMaxLineId(qint64 bookId) const
{
    const BookContents &bc = bookContents();
    const ResultSet rows = co_await customSelect(
        QStringLiteral("SELECT MAX(") + bc.lineId().escapedName() + QStringLiteral(") as lines FROM ")
        + bc.escapedName() + QStringLiteral(" WHERE ") + bc.bookId().escapedName() + QStringLiteral(" = ")
        + QString::number(bookId));
    if (rows.isEmpty())
        co_return std::nullopt;
    // A book with no stored lines still gets one row, holding MAX as NULL; its reading is left to
    // StoredValue::toInteger.
    co_return StoredValue::toInteger(rows.row(0).value(QStringLiteral("lines")));
}

// ---------------------------------------------------------------- lookups

QCoro::Task<QList<BookData>> AppDatabase::getDownloadedBooks() const
{
    // This lists the books that have at least one stored line, with one row per value of the table
    // column.
    const Book b = book().createAlias(QStringLiteral("b"));
    const BookContents bc = bookContents().createAlias(QStringLiteral("bc"));
    // EXISTS gives the rows of the inner join grouped by "table", without walking
    // every stored line of every book.
    const QString sql = QStringLiteral("SELECT %1.* FROM %2 WHERE EXISTS (SELECT 1 FROM %3 WHERE %4 = %5) GROUP BY %6")
                            .arg(SqlIdentifier::quote(b.nameInQuery()), b.fromClause(), bc.fromClause(),
                                 bc.bookId().nameInQuery(), b.id().nameInQuery(), b.table().nameInQuery());
    const ResultSet rows = co_await customSelect(sql);
    // The unaliased book() maps the rows, because b.* returns plain column names.
    co_return book().mapAll(rows);
}

QCoro::Task<std::optional<qint64>> AppDatabase::getBookIdFromTable(QString name, DatabaseTransaction *transaction) const
{
    const Book &b = book();
    const QString sql = QStringLiteral("SELECT ") + b.id().escapedName() + QStringLiteral(" FROM ") + b.escapedName()
        + QStringLiteral(" WHERE ") + b.table().escapedName() + QStringLiteral(" = ?1");
    QVariantList args{name};
    const ResultSet rows = co_await customSelect(sql, std::move(args), transaction);
    // The table name must match at most one book: two matches throw, and none gives nullopt.
    if (rows.size() > 1)
        throw StateError::tooManyElements();
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return StoredValue::toInteger(rows.row(0).value(b.id().name()));
}

QCoro::Task<std::optional<BookData>> AppDatabase::getBookFromId(qint64 id, DatabaseTransaction *transaction) const
{
    const Book &b = book();
    const QString sql = QStringLiteral("SELECT * FROM ") + b.escapedName() + QStringLiteral(" WHERE ")
        + b.id().escapedName() + QStringLiteral(" = ?1");
    QVariantList args{id};
    const ResultSet rows = co_await customSelect(sql, std::move(args), transaction);
    if (rows.isEmpty())
        co_return std::nullopt;
    // Only the first row is mapped. The id is the book's key, so no more than one row is expected.
    co_return b.map(rows.row(0));
}

// ---------------------------------------------------------------- prunes

QCoro::Task<void> AppDatabase::pruneOrphanedLines() const
{
    QElapsedTimer timer;
    timer.start();
    const Book &b = book();
    const BookContents &bc = bookContents();
    const ResultSet rows = co_await customSelect(QStringLiteral("SELECT * FROM ") + b.escapedName());
    // Every book is read up front, and its stored line count bounds its lines.
    const QList<BookData> books = b.mapAll(rows);
    const QString sql = QStringLiteral("DELETE FROM ") + bc.escapedName() + QStringLiteral(" WHERE ")
        + bc.bookId().escapedName() + QStringLiteral(" = ?1 AND ") + bc.lineId().escapedName()
        + QStringLiteral(" > ?2");
    qint64 pruned = 0;
    for (const BookData &entry : books) {
        // A book with no id or no line count is skipped, so its lines are kept.
        if (!entry.id() || !entry.lines())
            continue;
        QVariantList args{*entry.id(), *entry.lines()};
        // Each book's delete is a statement of its own with no enclosing transaction. A failure
        // part-way leaves the books before it already pruned.
        pruned += co_await customStatement(sql, std::move(args));
    }
    diagnostic(vmkDatabase(),
               QStringLiteral("Pruned ") + QString::number(pruned) + QStringLiteral(" orphaned lines in ")
                   + msText(timer) + QStringLiteral(" ms"));
}

QCoro::Task<QList<SectionData>> AppDatabase::pruneOrphanedSections() const
{
    QElapsedTimer timer;
    timer.start();
    const Section &s = section();
    const BookContents &bc = bookContents();
    // The sections that no line names: the set of named sections is built once,
    // where a correlated NOT EXISTS would scan every line for every section
    // (the schema has no index on the lines' section). A section's id is its rowid,
    // never NULL, and NULL sections of lines are left out of the set, so NOT IN
    // keeps exactly the rows NOT EXISTS keeps.
    const QString condition = QStringLiteral(" WHERE ") + s.id().nameInQuery() + QStringLiteral(" NOT IN (SELECT ")
        + bc.section().nameInQuery() + QStringLiteral(" FROM ") + bc.escapedName() + QStringLiteral(" WHERE ")
        + bc.section().nameInQuery() + QStringLiteral(" IS NOT NULL)");
    const QString select = QStringLiteral("SELECT * FROM ") + s.escapedName() + condition;
    const QString remove = QStringLiteral("DELETE FROM ") + s.escapedName() + condition;
    // Both statements run in one job on the worker, so no other statement comes
    // between reading the rows and deleting them.
    std::function<ResultSet(SqlExecutor &)> work = [select, remove](SqlExecutor &db) {
        ResultSet doomed = db.select(select);
        db.execute(remove);
        return doomed;
    };
    const ResultSet rows = co_await connection().run<ResultSet>(std::move(work));
    // The returned sections are those read in the same job just before the delete, so they are
    // exactly the deleted rows.
    QList<SectionData> deleted = s.mapAll(rows);
    diagnostic(vmkDatabase(),
               QStringLiteral("Pruned ") + QString::number(deleted.size()) + QStringLiteral(" sections in ")
                   + msText(timer) + QStringLiteral(" ms"));
    co_return deleted;
}

QCoro::Task<void> AppDatabase::deleteResponses(QList<qint64> ids, DatabaseTransaction &transaction,
                                               std::shared_ptr<QList<Response>> deleted) const
{
    // At most 900 ids are bound per statement, which stays under SQLite's long-standing default
    // limit of 999 variables. For example, 2000 ids go in slices of 900, 900 and 200.
    constexpr qsizetype slice = 900;
    const Responses &r = responses();
    for (qsizetype start = 0; start < ids.size(); start += slice) {
        const QList<qint64> part = ids.mid(start, slice);
        QVariantList args;
        args.reserve(part.size());
        for (qint64 id : part)
            args << id;
        const QString condition = QStringLiteral(" WHERE ") + r.responseId().escapedName() + QStringLiteral(" IN (")
            + placeholders(part.size()) + QLatin1Char(')');
        const QString select = QStringLiteral("SELECT * FROM ") + r.escapedName() + condition;
        const QString remove = QStringLiteral("DELETE FROM ") + r.escapedName() + condition;
        std::function<ResultSet(SqlExecutor &)> work = [select, remove, args](SqlExecutor &db) {
            ResultSet doomed = db.select(select, args);
            db.execute(remove, args);
            return doomed;
        };
        // Each slice reads its rows and then deletes them in one job, inside the caller's
        // transaction.
        const ResultSet rows = co_await transaction.run<ResultSet>(std::move(work));
        // The caller can read the results after the transaction, because they are appended to the
        // list it shares.
        deleted->append(r.mapAll(rows));
    }
}

QCoro::Task<QList<Response>> AppDatabase::pruneOrphanedResponses() const
{
    QElapsedTimer timer;
    timer.start();
    const Responses &r = responses();
    const BookContents &bc = bookContents();
    // The left join keeps the responses that no line points to. For those rows the lines' response
    // id comes back NULL.
    const ResultSet orphans = co_await customSelect(
        QStringLiteral("SELECT ") + r.responseId().nameInQuery() + QStringLiteral(" FROM ") + r.escapedName()
        + QStringLiteral(" LEFT OUTER JOIN ") + bc.escapedName() + QStringLiteral(" ON ")
        + bc.responseId().nameInQuery() + QStringLiteral(" = ") + r.responseId().nameInQuery()
        + QStringLiteral(" WHERE ") + bc.responseId().nameInQuery() + QStringLiteral(" IS NULL"));
    QList<qint64> ids;
    ids.reserve(orphans.size());
    for (const ResultSet::Row row : orphans) {
        // An id that cannot be read as an integer is skipped, so that response is not deleted.
        if (const std::optional<qint64> id = StoredValue::toInteger(row.at(0)))
            ids << *id;
    }
    // The list is shared with the transaction body, which the std::function copies and runs later,
    // so the results outlive this frame.
    auto deleted = std::make_shared<QList<Response>>();
    // With no orphans, no transaction is opened and an empty list is returned.
    if (!ids.isEmpty()) {
        std::function<QCoro::Task<void>(DatabaseTransaction &)> body = [this, ids, deleted](DatabaseTransaction &tx) {
            return deleteResponses(ids, tx, deleted);
        };
        co_await connection().transaction(std::move(body));
    }
    diagnostic(vmkDatabase(),
               QStringLiteral("Pruned ") + QString::number(deleted->size()) + QStringLiteral(" responses in ")
                   + msText(timer) + QStringLiteral(" ms"));
    co_return *deleted;
}
