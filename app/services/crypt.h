#pragma once

#include <QByteArray>
#include <QString>

// The digest of the request signature: SHA-1 over the text's code units taken one
// byte each (the low 8 bits), as 40 lower-case hexadecimal digits. The content
// server computes the same over the same ASCII text.
QString sha1(const QString &text);

// Each byte as two lower-case hexadecimal digits, without separators.
QString formatBytesAsHexString(const QByteArray &bytes);
