/*
 * Loads SQLite at run time by trying names in order. A candidate must load, resolve every listed C
 * function and report version 3.25 or later, and the first one that passes is returned. The reason
 * each name was refused is collected, so the final error lists them all. defaultNames builds the
 * list of candidates, turning a bare bundled name into a path beside the running module when that
 * file exists.
 */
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
        // A fresh object for each name, so a refused candidate leaves no resolved pointers behind.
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
    // Reached only when every name was refused, or when the list was empty.
    throw DatabaseError(SQLITE_CANTOPEN, "could not load SQLite (" + failures.join("; ") + ")");
}

QStringList SqliteLibrary::defaultNames()
{
    // The bundled library sits in the bundle's lib/ folder, beside the folder of
    // the module this code is in (data/app.so); a bare name would be searched for
    // on the loader's paths only.
    QString bundled = BuildSettings::sqliteLibrary();
    // A name with a slash is already a path and is used as it is.
    if (!bundled.contains(QLatin1Char('/'))) {
        Dl_info info{};
        // dladdr on one of this module's own functions gives the module's file path, which is the
        // base for ../lib/.
        if (dladdr(reinterpret_cast<void *>(&SqliteLibrary::defaultNames), &info) && info.dli_fname) {
            const QFileInfo module(QString::fromLocal8Bit(info.dli_fname));
            const QString candidate = module.absoluteDir().filePath(QStringLiteral("../lib/") + bundled);
            if (QFileInfo::exists(candidate))
                bundled = QFileInfo(candidate).canonicalFilePath();
        }
    }
    // The bundled library comes first, then the system library by its soname.
    return {bundled, QStringLiteral("libsqlite3.so.0")};
}

bool SqliteLibrary::resolveAll()
{
#define VMK_SQLITE_RESOLVE(name)                                                                   \
    name = reinterpret_cast<decltype(name)>(_library.resolve(#name));                              \
    if (!name)                                                                                     \
        return false;
    // Expands to one lookup per listed function; the first missing symbol rejects the library.
    VMK_SQLITE_FUNCTIONS(VMK_SQLITE_RESOLVE)
#undef VMK_SQLITE_RESOLVE
    return true;
}
