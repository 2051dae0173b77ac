#pragma once

#include <QString>

// The settings fixed at build time. An environment variable of the same name
// (VMK_CONTENT_HOST, ...) overrides each one, so the tests and the demo can point
// the app at a content server on any port.
namespace BuildSettings {
QString contentHost();
QString contentCaFile();
QString signingConstant();
QString gValue();
QString webBaseAddress();
QString reportAddress();
QString roleWordAdmin();
QString roleWordTeam();
QString roleWordUser();
QString appVersion();
QString buildNumber();
QString sqliteLibrary();
}
