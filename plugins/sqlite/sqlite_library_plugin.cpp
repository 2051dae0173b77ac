/*
 * Registration does nothing: the registrar is neither read nor kept.
 */
#include "plugins/sqlite/sqlite_library_plugin.h"

void SqliteLibraryPluginRegisterWithRegistrar(PluginRegistrar *)
{
}
