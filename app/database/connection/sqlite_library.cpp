#include "database/connection/sqlite_library.h"

#include "database/connection/database_error.h"
#include "platform/build_settings.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

std::shared_ptr<SqliteLibrary> SqliteLibrary::load(const QStringList &names)
{
    QStringList failures;
    for (const QString &name : names) {
        std::shared_ptr<SqliteLibrary> lib(new SqliteLibrary);
        lib->_library.setFileName(name);
        if (!lib->_library.load()) {
            failures << lib->_library.errorString();
            continue;
        }
        if (!lib->resolveAll()) {
            failures << name + ": not an SQLite library";
            lib->_library.unload();
            continue;
        }
        // Renaming columns needs 3.25.
        if (lib->sqlite3_libversion_number() < 3025000) {
            failures << name + ": SQLite " + QString::fromUtf8(lib->sqlite3_libversion()) + " is older than 3.25";
            continue;
        }
        lib->_loadedName = name;
        return lib;
    }
    throw DatabaseError(SQLITE_CANTOPEN, "could not load SQLite (" + failures.join("; ") + ")");
}

QStringList SqliteLibrary::defaultNames()
{
    // The bundled library sits in the bundle's lib/ folder, beside the folder of
    // the module this code is in (data/app.so); a bare name would be searched for
    // on the loader's paths only.
    QString bundled = BuildSettings::sqliteLibrary();
    if (!bundled.contains(QLatin1Char('/'))) {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void *>(&SqliteLibrary::defaultNames), &info) && info.dli_fname) {
            const QFileInfo module(QString::fromLocal8Bit(info.dli_fname));
            const QString candidate = module.absoluteDir().filePath(QStringLiteral("../lib/") + bundled);
            if (QFileInfo::exists(candidate))
                bundled = QFileInfo(candidate).canonicalFilePath();
        }
    }
    return {bundled, QStringLiteral("libsqlite3.so.0")};
}

bool SqliteLibrary::resolveAll()
{
#define VMK_SQLITE_FN(name)                                                                        \
    name = reinterpret_cast<decltype(name)>(_library.resolve(#name));                              \
    if (!name)                                                                                     \
        return false;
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
    return true;
}
