#pragma once

#include <QDateTime>
#include <QString>

// Update times travel and are stored as "yyyy-MM-dd HH:mm:ss" texts in UTC.
// Read field by field, so that an hour skipped by a local daylight-saving change
// is still a valid time. Invalid when the text has another shape.
QDateTime parseDateText(const QString &text);
QString dateText(const QDateTime &time);
