/*
 * Picks VMK_DOCUMENTS_DIR, else the platform Documents location, else home; an empty value moves
 * on, and the chosen folder is created.
 */
#include "platform/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace AppPaths {
QString documentsFolder()
{
    QString folder = qEnvironmentVariable("VMK_DOCUMENTS_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}
}
