#pragma once

#include <QJsonObject>
#include <QString>

#include <mutex>

// One line per request on stderr, and, when a file is named, the same facts as one
// JSON object per line, so that tests can see what a client really sent.
class RequestLog final
{
public:
    explicit RequestLog(QString jsonLinesFile);

    void write(const QString &line, const QJsonObject &facts);

private:
    std::mutex _mutex;
    QString _file;
};
