#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <memory>

// The SQLite C API, loaded by name at run time: the library shipped with the
// bundle first, the system's own as the fallback. Only the header's types are
// used at build time.
class SqliteLibrary
{
public:
    // Tries each name in order; throws DatabaseError when none loads.
    static std::shared_ptr<SqliteLibrary> load(const QStringList &names);
    // The names the app tries: the bundled library, then the system's.
    static QStringList defaultNames();

    QString loadedName() const { return _loadedName; }
    QString fileName() const { return _library.fileName(); }

#define VMK_SQLITE_FN(name) decltype(&::name) name = nullptr;
    VMK_SQLITE_FN(sqlite3_libversion)
    VMK_SQLITE_FN(sqlite3_libversion_number)
    VMK_SQLITE_FN(sqlite3_open_v2)
    VMK_SQLITE_FN(sqlite3_close_v2)
    VMK_SQLITE_FN(sqlite3_errmsg)
    VMK_SQLITE_FN(sqlite3_extended_errcode)
    VMK_SQLITE_FN(sqlite3_busy_timeout)
    VMK_SQLITE_FN(sqlite3_prepare_v2)
    VMK_SQLITE_FN(sqlite3_step)
    VMK_SQLITE_FN(sqlite3_reset)
    VMK_SQLITE_FN(sqlite3_finalize)
    VMK_SQLITE_FN(sqlite3_clear_bindings)
    VMK_SQLITE_FN(sqlite3_bind_parameter_count)
    VMK_SQLITE_FN(sqlite3_bind_null)
    VMK_SQLITE_FN(sqlite3_bind_int64)
    VMK_SQLITE_FN(sqlite3_bind_double)
    VMK_SQLITE_FN(sqlite3_bind_text16)
    VMK_SQLITE_FN(sqlite3_bind_blob)
    VMK_SQLITE_FN(sqlite3_column_count)
    VMK_SQLITE_FN(sqlite3_column_name16)
    VMK_SQLITE_FN(sqlite3_column_type)
    VMK_SQLITE_FN(sqlite3_column_int64)
    VMK_SQLITE_FN(sqlite3_column_double)
    VMK_SQLITE_FN(sqlite3_column_text16)
    VMK_SQLITE_FN(sqlite3_column_bytes16)
    VMK_SQLITE_FN(sqlite3_column_blob)
    VMK_SQLITE_FN(sqlite3_column_bytes)
    VMK_SQLITE_FN(sqlite3_changes)
    VMK_SQLITE_FN(sqlite3_last_insert_rowid)
    VMK_SQLITE_FN(sqlite3_get_autocommit)
    VMK_SQLITE_FN(sqlite3_exec)
#undef VMK_SQLITE_FN

private:
    SqliteLibrary() = default;
    bool resolveAll();

    QLibrary _library;
    QString _loadedName;
};
