#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <memory>

// Every function of the C API the app uses, once: the members below and their lookup.
#define VMK_SQLITE_FUNCTIONS(X) \
    X(sqlite3_libversion) \
    X(sqlite3_libversion_number) \
    X(sqlite3_open_v2) \
    X(sqlite3_close_v2) \
    X(sqlite3_errmsg) \
    X(sqlite3_extended_errcode) \
    X(sqlite3_busy_timeout) \
    X(sqlite3_prepare_v2) \
    X(sqlite3_step) \
    X(sqlite3_reset) \
    X(sqlite3_finalize) \
    X(sqlite3_clear_bindings) \
    X(sqlite3_bind_parameter_count) \
    X(sqlite3_bind_null) \
    X(sqlite3_bind_int64) \
    X(sqlite3_bind_double) \
    X(sqlite3_bind_text) \
    X(sqlite3_bind_text16) \
    X(sqlite3_bind_blob) \
    X(sqlite3_column_count) \
    X(sqlite3_column_name16) \
    X(sqlite3_column_type) \
    X(sqlite3_column_int64) \
    X(sqlite3_column_double) \
    X(sqlite3_column_text) \
    X(sqlite3_column_text16) \
    X(sqlite3_column_bytes16) \
    X(sqlite3_column_blob) \
    X(sqlite3_column_bytes) \
    X(sqlite3_changes) \
    X(sqlite3_last_insert_rowid) \
    X(sqlite3_get_autocommit) \
    X(sqlite3_exec)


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

#define VMK_SQLITE_MEMBER(name) decltype(&::name) name = nullptr;
    VMK_SQLITE_FUNCTIONS(VMK_SQLITE_MEMBER)
#undef VMK_SQLITE_MEMBER

private:
    SqliteLibrary() = default;
    bool resolveAll();

    QLibrary _library;
    QString _loadedName;
};
