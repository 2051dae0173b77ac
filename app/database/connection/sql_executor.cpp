#include "database/connection/sql_executor.h"

#include "database/connection/database_error.h"
#include "database/connection/sqlite_library.h"

#include <sqlite3.h>

namespace {
constexpr int kCachedStatements = 48;
}

SqlExecutor::SqlExecutor(std::shared_ptr<SqliteLibrary> library, const QString &path)
    : _lib(std::move(library))
    , _path(path)
{
    const QByteArray file = path.toUtf8();
    const int rc = _lib->sqlite3_open_v2(file.constData(), &_db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = _db ? QString::fromUtf8(_lib->sqlite3_errmsg(_db)) : QStringLiteral("out of memory");
        if (_db)
            _lib->sqlite3_close_v2(_db);
        _db = nullptr;
        throw DatabaseError(rc, message + " (" + path + ")");
    }
    _lib->sqlite3_busy_timeout(_db, 5000);
}

SqlExecutor::~SqlExecutor()
{
    for (sqlite3_stmt *statement : std::as_const(_cache))
        _lib->sqlite3_finalize(statement);
    if (_db)
        _lib->sqlite3_close_v2(_db);
}

void SqlExecutor::fail(const QString &sql)
{
    throw DatabaseError(_lib->sqlite3_extended_errcode(_db), QString::fromUtf8(_lib->sqlite3_errmsg(_db)), sql);
}

sqlite3_stmt *SqlExecutor::prepare(const QString &sql)
{
    if (auto it = _cache.find(sql); it != _cache.end()) {
        sqlite3_stmt *statement = it.value();
        _cache.erase(it);
        return statement;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    if (_lib->sqlite3_prepare_v2(_db, text.constData(), int(text.size()), &statement, &tail) != SQLITE_OK)
        fail(sql);
    if (!statement)
        throw DatabaseError(SQLITE_MISUSE, "empty statement", sql);
    return statement;
}

void SqlExecutor::release(const QString &sql, sqlite3_stmt *statement, bool keep)
{
    _lib->sqlite3_reset(statement);
    _lib->sqlite3_clear_bindings(statement);
    if (!keep || _cache.contains(sql)) {
        _lib->sqlite3_finalize(statement);
        return;
    }
    if (_cache.size() >= kCachedStatements) {
        for (sqlite3_stmt *cached : std::as_const(_cache))
            _lib->sqlite3_finalize(cached);
        _cache.clear();
    }
    _cache.insert(sql, statement);
}

void SqlExecutor::bind(sqlite3_stmt *statement, const QString &sql, const QVariantList &args)
{
    const int expected = _lib->sqlite3_bind_parameter_count(statement);
    if (args.size() > expected)
        throw DatabaseError(SQLITE_RANGE, QStringLiteral("%1 values for %2 parameters").arg(args.size()).arg(expected), sql);
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &value = args.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = _lib->sqlite3_bind_null(statement, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
                rc = _lib->sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = _lib->sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                    throw DatabaseError(SQLITE_MISMATCH, QStringLiteral("integer out of range at parameter %1").arg(index), sql);
                rc = _lib->sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = _lib->sqlite3_bind_double(statement, index, value.toDouble());
                break;
            case QMetaType::QString: {
                const QString text = value.toString();
                rc = _lib->sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = _lib->sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                throw DatabaseError(SQLITE_MISMATCH,
                                    QStringLiteral("Invalid argument at parameter %1: a value of type %2 cannot be stored")
                                        .arg(index)
                                        .arg(QString::fromLatin1(value.typeName())),
                                    sql);
            }
        }
        if (rc != SQLITE_OK)
            fail(sql);
    }
}

ResultSet SqlExecutor::select(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *statement = prepare(sql);
    try {
        bind(statement, sql, args);
        const int columns = _lib->sqlite3_column_count(statement);
        QStringList names;
        names.reserve(columns);
        for (int c = 0; c < columns; ++c)
            names << QString::fromUtf16(static_cast<const char16_t *>(_lib->sqlite3_column_name16(statement, c)));
        ResultSet result(names);
        for (;;) {
            const int rc = _lib->sqlite3_step(statement);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                fail(sql);
            QVariantList values;
            values.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                switch (_lib->sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    values << QVariant(qint64(_lib->sqlite3_column_int64(statement, c)));
                    break;
                case SQLITE_FLOAT:
                    values << QVariant(_lib->sqlite3_column_double(statement, c));
                    break;
                case SQLITE_TEXT: {
                    const auto *text = static_cast<const char16_t *>(_lib->sqlite3_column_text16(statement, c));
                    const int bytes = _lib->sqlite3_column_bytes16(statement, c);
                    values << QVariant(QString::fromUtf16(text, bytes / 2));
                    break;
                }
                case SQLITE_BLOB: {
                    const auto *blob = static_cast<const char *>(_lib->sqlite3_column_blob(statement, c));
                    values << QVariant(QByteArray(blob, _lib->sqlite3_column_bytes(statement, c)));
                    break;
                }
                default:
                    values << QVariant();
                }
            }
            result.appendRow(std::move(values));
        }
        release(sql, statement, true);
        return result;
    } catch (...) {
        release(sql, statement, false);
        throw;
    }
}

qint64 SqlExecutor::execute(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *statement = prepare(sql);
    try {
        bind(statement, sql, args);
        int rc;
        while ((rc = _lib->sqlite3_step(statement)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(sql);
        release(sql, statement, true);
        return _lib->sqlite3_changes(_db);
    } catch (...) {
        release(sql, statement, false);
        throw;
    }
}

void SqlExecutor::executeScript(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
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
    return _lib->sqlite3_get_autocommit(_db) == 0;
}
