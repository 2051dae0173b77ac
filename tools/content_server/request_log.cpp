/*
 * Writes each request's line to stderr with a UTC time and, when a file is named, appends the
 * facts plus that time as one compact JSON line.
 */
#include "request_log.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

RequestLog::RequestLog(QString jsonLinesFile)
    : _file(std::move(jsonLinesFile))
{
}

void RequestLog::write(const QString &line, const QJsonObject &facts)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The mutex keeps lines from concurrent requests whole and in the same order on both outputs;
    // the file is reopened for each entry.
    std::lock_guard lock(_mutex);
    std::fprintf(stderr, "%s %s\n", qPrintable(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz'Z'"))), qPrintable(line));
    std::fflush(stderr);
    if (_file.isEmpty())
        return;
    QJsonObject entry = facts;
    entry.insert(QStringLiteral("time"), now.toString(Qt::ISODateWithMs));
    QFile file(_file);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        file.write("\n");
    }
}
