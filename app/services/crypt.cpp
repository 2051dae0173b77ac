/*
 * Hashes one byte per code unit, its low 8 bits only, with SHA-1, then writes the digest as
 * lower-case hex through formatBytesAsHexString.
 */
#include "services/crypt.h"

#include <QCryptographicHash>

QString sha1(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return formatBytesAsHexString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
}

QString formatBytesAsHexString(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}
