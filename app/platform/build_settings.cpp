/*
 * Reads each build setting from its environment variable and falls back to the value compiled into
 * vmk_build_settings.h, so every accessor below is one call to setting.
 */
#include "platform/build_settings.h"

#include "vmk_build_settings.h"

#include <QtGlobal>

namespace {
// Nothing is cached: each call reads the environment again, so a change made while the process
// runs shows on the next call.
QString setting(const char *name, const char *builtIn)
{
    // This tests IsSet, not isEmpty: VMK_CONTENT_HOST set to empty text yields the empty text
    // rather than the built-in host, unlike the empty-means-unset rule of documentsFolder.
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return QString::fromUtf8(builtIn);
}
}

namespace BuildSettings {
QString contentHost() { return setting("VMK_CONTENT_HOST", VMK_DEFAULT_CONTENT_HOST); }
QString contentCaFile() { return setting("VMK_CONTENT_CA_FILE", VMK_DEFAULT_CONTENT_CA_FILE); }
QString signingConstant() { return setting("VMK_SIGNING_CONSTANT", VMK_DEFAULT_SIGNING_CONSTANT); }
QString gValue() { return setting("VMK_G_VALUE", VMK_DEFAULT_G_VALUE); }
QString webBaseAddress() { return setting("VMK_WEB_BASE_ADDRESS", VMK_DEFAULT_WEB_BASE_ADDRESS); }
QString reportAddress() { return setting("VMK_REPORT_ADDRESS", VMK_DEFAULT_REPORT_ADDRESS); }
QString roleWordAdmin() { return setting("VMK_ROLE_WORD_ADMIN", VMK_DEFAULT_ROLE_WORD_ADMIN); }
QString roleWordTeam() { return setting("VMK_ROLE_WORD_TEAM", VMK_DEFAULT_ROLE_WORD_TEAM); }
QString roleWordUser() { return setting("VMK_ROLE_WORD_USER", VMK_DEFAULT_ROLE_WORD_USER); }
QString appVersion() { return setting("VMK_APP_VERSION", VMK_DEFAULT_APP_VERSION); }
QString buildNumber() { return setting("VMK_BUILD_NUMBER", VMK_DEFAULT_BUILD_NUMBER); }
QString sqliteLibrary() { return setting("VMK_SQLITE_LIBRARY", VMK_DEFAULT_SQLITE_LIBRARY); }
}
