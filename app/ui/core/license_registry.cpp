/*
 * Keeps (package, licence file) pairs in one process-wide list in the order added, and reads each
 * file's text only when collect runs.
 */
#include "ui/core/license_registry.h"

#include <QFile>

namespace {
struct Entry
{
    QString package;
    QString file;
};
QList<Entry> &entries()
{
    static QList<Entry> list;
    return list;
}
}

namespace LicenseRegistry {
void addLicense(const QString &package, const QString &textFile)
{
    entries().append({package, textFile});
}

QList<QPair<QString, QString>> collect()
{
    QList<QPair<QString, QString>> result;
    for (const Entry &entry : std::as_const(entries())) {
        QFile file(entry.file);
        // A file that cannot be opened yields an empty text for its package.
        result.append({entry.package, file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString()});
    }
    return result;
}
}
