/*
 * Checks a request's form fields against a shared signing constant and the server clock, refusing
 * with status 403 at the first mismatch. check reads hs, g, t, a, m and d through the caller's
 * field reader. It then verifies, in turn, the shape of t, that t is a real date, that t lies
 * within the allowed skew, that hs is the SHA-1 of the constant and t, and the values of g, a and
 * m.
 */
#include "request_signature.h"

#include "request_error.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

[[noreturn]] void refuse(const QString &reason)
{
    throw RequestError(403, reason);
}

// Only an absent field refuses here; an empty value passes on to the checks below.
QByteArray required(const RequestSignature::FieldReader &field, const char *name)
{
    const std::optional<QByteArray> value = field(name);
    if (!value)
        refuse(QStringLiteral("form field %1 is missing").arg(QLatin1String(name)));
    return *value;
}

}

RequestSignature::RequestSignature(QString signingConstant, QString gValue, int maximumSkewMinutes)
    : _signingConstant(std::move(signingConstant))
    , _gValue(std::move(gValue))
    , _maximumSkewMinutes(maximumSkewMinutes)
{
}

// Formats in UTC with the same shape that check demands of t.
QString RequestSignature::timeText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy:MM:dd:HH:mm"));
}

// Hashes "constant|t" as one byte per character, taking the low byte of each UTF-16 unit, and
// returns the lowercase hex digest.
QString RequestSignature::sign(const QString &signingConstant, const QString &t)
{
    const QString text = signingConstant + QLatin1Char('|') + t;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xff));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

void RequestSignature::check(const FieldReader &field, const QDateTime &now) const
{
    const QByteArray hs = required(field, "hs");
    const QByteArray g = required(field, "g");
    const QByteArray t = required(field, "t");
    const QByteArray a = required(field, "a");
    const QByteArray m = required(field, "m");
    const QByteArray d = required(field, "d");

    static const QRegularExpression timeShape(QStringLiteral("^\\d{4}:\\d{2}:\\d{2}:\\d{2}:\\d{2}$"));
    const QString tText = QString::fromLatin1(t);
    if (!timeShape.match(tText).hasMatch())
        refuse(QStringLiteral("t \"%1\" is not a time \"yyyy:MM:dd:HH:mm\"").arg(QString::fromUtf8(t)));
    // Read as UTC directly: parsing it as local time first would lose the hour that a
    // daylight-saving change skips.
    const QStringList parts = tText.split(QLatin1Char(':'));
    // The pattern checks only digit counts, so values such as month 13 or hour 25 get this far and
    // then fail isValid.
    const QDate date(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    const QTime time(parts[3].toInt(), parts[4].toInt());
    if (!date.isValid() || !time.isValid())
        refuse(QStringLiteral("t \"%1\" is not a valid time").arg(tText));
    const QDateTime requestTime(date, time, QTimeZone::utc());
    // t carries whole minutes, so compare it with the start of the server's minute.
    QDateTime minute = now.toUTC();
    // Seconds and milliseconds are dropped. Example: with the server at 10:07:59 and t at 10:05,
    // the difference is 120 seconds, a skew of 2 minutes; the division rounds any remainder down.
    minute.setTime(QTime(minute.time().hour(), minute.time().minute()));
    const qint64 skew = qAbs(requestTime.secsTo(minute)) / 60;
    if (skew > _maximumSkewMinutes)
        refuse(QStringLiteral("t \"%1\" is %2 minutes away from the server's time %3").arg(tText).arg(skew).arg(timeText(now)));

    // hs must match the lowercase hex text exactly, so uppercase digits are refused.
    if (QString::fromLatin1(hs) != sign(_signingConstant, tText))
        refuse(QStringLiteral("hs does not match the signature of t \"%1\"").arg(tText));
    if (QString::fromUtf8(g) != _gValue)
        refuse(QStringLiteral("g \"%1\" is not the shared value").arg(QString::fromUtf8(g)));
    if (!a.isEmpty())
        refuse(QStringLiteral("a must be empty"));
    if (QString::fromUtf8(m) != method())
        refuse(QStringLiteral("m \"%1\" is not \"%2\"").arg(QString::fromUtf8(m), method()));
    // d, the installation id, is taken as the app stored it, whatever its form.
    Q_UNUSED(d);
}
