/*
 * Wraps one sqlite3 connection. Each run prepares a statement, or takes it from a small cache
 * keyed by its SQL text, then binds, steps and releases it, either back to the cache or to
 * finalization. Each run records how many UTF-8 texts are kept when it starts, and release trims
 * _boundTexts back to that count, so a run nested inside a row callback leaves the outer run's
 * texts alone. Every SQLite error becomes a DatabaseError through fail, and each run's catch path
 * finalizes the statement instead of caching it.
 */
#include "database/connection/sql_executor.h"

#include "database/connection/database_error.h"
#include "database/connection/sqlite_library.h"

#include <sqlite3.h>

#include <limits>

namespace {
// At most this many idle statements are kept; reaching the limit empties the whole cache rather
// than evicting one.
constexpr int kCachedStatements = 48;
}

SqlExecutor::SqlExecutor(std::shared_ptr<SqliteLibrary> library, const QString &path)
    : _lib(std::move(library))
    , _path(path)
{
    const QByteArray file = path.toUtf8();
    // NOMUTEX drops SQLite's per-connection mutex, so the connection must stay on one thread at a
    // time.
    const int rc = _lib->sqlite3_open_v2(file.constData(), &_db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // _db can be set even when the open fails, and then it holds the error message, so the
        // message is read first and the handle closed. A null handle means SQLite could not
        // allocate one.
        const QString message = _db ? QString::fromUtf8(_lib->sqlite3_errmsg(_db)) : QStringLiteral("out of memory");
        if (_db)
            _lib->sqlite3_close_v2(_db);
        _db = nullptr;
        throw DatabaseError(rc, message + " (" + path + ")");
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    _lib->sqlite3_busy_timeout(_db, 5000);
}

SqlExecutor::~SqlExecutor()
{
    // Cached statements are finalized first, and the connection is closed last.
    for (sqlite3_stmt *statement : std::as_const(_cache))
        _lib->sqlite3_finalize(statement);
    if (_db)
        _lib->sqlite3_close_v2(_db);
}

void SqlExecutor::fail(const QString &sql)
{
    // The extended code carries the specific subtype, for example of a constraint failure, and the
    // SQL text is appended to SQLite's message.
    throw DatabaseError(_lib->sqlite3_extended_errcode(_db), QString::fromUtf8(_lib->sqlite3_errmsg(_db)), sql);
}

sqlite3_stmt *SqlExecutor::prepare(const QString &sql)
{
    // A cached statement is taken out while in use, so a nested run of the same SQL prepares its
    // own copy instead of stepping the same handle.
    if (auto it = _cache.find(sql); it != _cache.end()) {
        sqlite3_stmt *statement = it.value();
        _cache.erase(it);
        return statement;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    // Only the first statement of the text is compiled, and tail is not used; several statements
    // in one text go through executeScript.
    if (_lib->sqlite3_prepare_v2(_db, text.constData(), int(text.size()), &statement, &tail) != SQLITE_OK)
        fail(sql);
    // Text holding only whitespace or comments compiles without error to a null statement, which
    // is rejected here.
    if (!statement)
        throw DatabaseError(SQLITE_MISUSE, "empty statement", sql);
    return statement;
}

void SqlExecutor::release(const QString &sql, sqlite3_stmt *statement, bool keep, size_t texts)
{
    // Reset and cleared before _boundTexts shrinks, because the texts were bound with
    // SQLITE_STATIC and the statement must stop pointing at them first.
    _lib->sqlite3_reset(statement);
    _lib->sqlite3_clear_bindings(statement);
    _boundTexts.resize(texts);
    // A failed run is never cached. Neither is a second copy when a nested run has already
    // returned the same SQL.
    if (!keep || _cache.contains(sql)) {
        _lib->sqlite3_finalize(statement);
        return;
    }
    // With 48 statements cached, the 49th distinct one flushes all 48 and starts the cache again
    // with itself.
    if (_cache.size() >= kCachedStatements) {
        for (sqlite3_stmt *cached : std::as_const(_cache))
            _lib->sqlite3_finalize(cached);
        _cache.clear();
    }
    _cache.insert(sql, statement);
}

const QByteArray &SqlExecutor::keepUtf8(const QString &text)
{
    // Grows by one per bound text, and release trims it back to the count taken when the run
    // started.
    _boundTexts.push_back(text.toUtf8());
    return _boundTexts.back();
}

// ---------------------------------------------------------------- binding

void StatementBinding::check(int rc)
{
    // Binding errors go through fail, so the message is SQLite's own, and the caller's catch
    // finalizes the statement.
    if (rc != SQLITE_OK)
        _executor.fail(_sql);
}

void StatementBinding::bindNull(int index)
{
    check(_executor._lib->sqlite3_bind_null(_statement, index));
}

void StatementBinding::bindInteger(int index, qint64 value)
{
    check(_executor._lib->sqlite3_bind_int64(_statement, index, value));
}

void StatementBinding::bindReal(int index, double value)
{
    check(_executor._lib->sqlite3_bind_double(_statement, index, value));
}

void StatementBinding::bindText(int index, const QString &text)
{
    // The database stores UTF-8: text handed over in that form is stored as it
    // is, where UTF-16 would be copied and converted once more inside SQLite.
    const QByteArray &utf8 = _executor.keepUtf8(text);
    // SQLite takes the length as an int, so more than INT_MAX bytes is refused before the call.
    if (utf8.size() > std::numeric_limits<int>::max())
        throw DatabaseError(SQLITE_TOOBIG, QStringLiteral("text too long at parameter %1").arg(index), _sql);
    // SQLITE_STATIC makes SQLite keep only the pointer, which stays valid because keepUtf8 holds
    // the bytes until release.
    check(_executor._lib->sqlite3_bind_text(_statement, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC));
}

void StatementBinding::bindValue(int index, const QVariant &value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        bindInteger(index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        bindInteger(index, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Values above the qint64 maximum would wrap to negative, so they are refused; 2^63 - 1
        // still binds.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw DatabaseError(SQLITE_MISMATCH, QStringLiteral("integer out of range at parameter %1").arg(index), _sql);
        bindInteger(index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bindReal(index, value.toDouble());
        return;
    case QMetaType::QString:
        // Reads the QString held in the variant in place, without converting a copy.
        bindText(index, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array ends with this
        // block.
        check(_executor._lib->sqlite3_bind_blob(_statement, index, bytes.constData(), int(bytes.size()),
                                                SQLITE_TRANSIENT));
        return;
    }
    default:
        throw DatabaseError(SQLITE_MISMATCH,
                            QStringLiteral("Invalid argument at parameter %1: a value of type %2 cannot be stored")
                                .arg(index)
                                .arg(QString::fromLatin1(value.typeName())),
                            _sql);
    }
}

void SqlExecutor::bind(sqlite3_stmt *statement, const QString &sql, const QVariantList &args)
{
    const int expected = _lib->sqlite3_bind_parameter_count(statement);
    // Fewer values than parameters is allowed, and unset parameters read as NULL. More values than
    // parameters is refused, so three values for ?1 and ?2 fails.
    if (args.size() > expected)
        throw DatabaseError(SQLITE_RANGE, QStringLiteral("%1 values for %2 parameters").arg(args.size()).arg(expected), sql);
    StatementBinding binding(*this, statement, sql, expected);
    // SQLite numbers parameters from 1, so args[0] binds to ?1.
    for (int i = 0; i < args.size(); ++i)
        binding.bindValue(i + 1, args.at(i));
}

// ---------------------------------------------------------------- running

ResultSet SqlExecutor::select(const QString &sql, const QVariantList &args)
{
    ResultSet result;
    // Runs once before stepping, so even a query with no rows yields a ResultSet with its column
    // names.
    const auto named = [&result](const StatementRow &row) {
        QStringList names;
        names.reserve(row.columnCount());
        for (int c = 0; c < row.columnCount(); ++c)
            names << row.columnName(c);
        result = ResultSet(std::move(names));
    };
    const auto append = [&result](const StatementRow &row) {
        QVariantList values;
        values.reserve(row.columnCount());
        for (int c = 0; c < row.columnCount(); ++c)
            values << row.value(c);
        result.appendRow(std::move(values));
    };
    selectEach(sql, args, named, append);
    return result;
}

void SqlExecutor::selectEach(const QString &sql, const QVariantList &args,
                             const std::function<void(const StatementRow &)> &beforeFirst,
                             const std::function<void(const StatementRow &)> &eachRow)
{
    const size_t texts = _boundTexts.size();
    sqlite3_stmt *statement = prepare(sql);
    try {
        bind(statement, sql, args);
        // One row reader serves every step; the column count is taken once from the prepared
        // statement.
        const StatementRow row(*_lib, statement, _lib->sqlite3_column_count(statement));
        if (beforeFirst)
            beforeFirst(row);
        for (;;) {
            const int rc = _lib->sqlite3_step(statement);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                fail(sql);
            eachRow(row);
        }
        // A completed run keeps its statement for reuse; the error path below finalizes it and
        // rethrows.
        release(sql, statement, true, texts);
    } catch (...) {
        release(sql, statement, false, texts);
        throw;
    }
}

qint64 SqlExecutor::step(const QString &sql, sqlite3_stmt *statement)
{
    int rc;
    // Rows the statement returns are stepped past and dropped. sqlite3_changes reports the latest
    // INSERT, UPDATE or DELETE, so after any other statement it repeats an earlier count.
    while ((rc = _lib->sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(sql);
    return _lib->sqlite3_changes(_db);
}

qint64 SqlExecutor::execute(const QString &sql, const QVariantList &args)
{
    const size_t texts = _boundTexts.size();
    sqlite3_stmt *statement = prepare(sql);
    try {
        bind(statement, sql, args);
        const qint64 changed = step(sql, statement);
        release(sql, statement, true, texts);
        return changed;
    } catch (...) {
        release(sql, statement, false, texts);
        throw;
    }
}

qint64 SqlExecutor::execute(const QString &sql, const std::function<void(StatementBinding &)> &bindValues)
{
    const size_t texts = _boundTexts.size();
    sqlite3_stmt *statement = prepare(sql);
    try {
        // The caller binds through StatementBinding and can check parameterCount to stay in range.
        StatementBinding binding(*this, statement, sql, _lib->sqlite3_bind_parameter_count(statement));
        bindValues(binding);
        const qint64 changed = step(sql, statement);
        release(sql, statement, true, texts);
        return changed;
    } catch (...) {
        release(sql, statement, false, texts);
        throw;
    }
}

void SqlExecutor::executeScript(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    // sqlite3_exec runs each statement of the text in turn and stops at the first error, leaving
    // the earlier ones applied.
    if (_lib->sqlite3_exec(_db, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

int SqlExecutor::userVersion()
{
    const ResultSet result = select(QStringLiteral("PRAGMA user_version"));
    return result.isEmpty() ? 0 : int(result.row(0).at(0).toLongLong());
}

void SqlExecutor::setUserVersion(int version)
{
    // PRAGMA takes no bound parameter; the value is an int, never outside text.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

qint64 SqlExecutor::lastInsertRowId() const
{
    return _lib->sqlite3_last_insert_rowid(_db);
}

bool SqlExecutor::inTransaction() const
{
    // Autocommit is off exactly while a BEGIN is open, so 0 means a transaction is running.
    return _lib->sqlite3_get_autocommit(_db) == 0;
}
