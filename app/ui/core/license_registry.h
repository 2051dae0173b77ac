#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The licences of what the app ships (the fonts'); each text is read from its
// file when the registry is first collected.
namespace LicenseRegistry {
void addLicense(const QString &package, const QString &textFile);
// Every entry as (package, text).
QList<QPair<QString, QString>> collect();
}
