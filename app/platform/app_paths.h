#pragma once

#include <QString>

namespace AppPaths {
// The user's documents folder, where the database file and the stores live.
// VMK_DOCUMENTS_DIR overrides it (tests, a second profile for the demo).
QString documentsFolder();
}
