#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The signed fields of a sync request (hs, g, t, a, m, d) and the shared values the
// server checks them against.
class RequestSignature final
{
public:
    // A form field by name, or nothing when the form lacks it.
    using FieldReader = std::function<std::optional<QByteArray>(const char *name)>;

    RequestSignature(QString signingConstant, QString gValue, int maximumSkewMinutes);

    // Throws RequestError(403) naming the first field that fails.
    void check(const FieldReader &field, const QDateTime &now) const;

    // The request time "yyyy:MM:dd:HH:mm" in UTC.
    static QString timeText(const QDateTime &time);
    // SHA-1 of signing constant + "|" + t, each character one byte, in lower-case hex.
    static QString sign(const QString &signingConstant, const QString &t);

    static QString method() { return QStringLiteral("vellumark.sync"); }

private:
    QString _signingConstant;
    QString _gValue;
    int _maximumSkewMinutes;
};
