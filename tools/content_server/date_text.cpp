/*
 * Converts stored update-time texts to UTC QDateTime values and back; the parser accepts only the
 * exact fixed shape and returns an invalid QDateTime for anything else.
 */
#include "date_text.h"

#include <QRegularExpression>
#include <QTimeZone>

QDateTime parseDateText(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // Text such as 2023-02-30 fits the pattern, but QDate marks it invalid, so it is refused here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

QString dateText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
