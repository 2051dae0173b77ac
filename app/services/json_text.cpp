/*
 * Writes pieces of compact JSON onto the end of a caller's byte array with no separators between
 * them, so the caller places every comma, bracket and brace; a key is a string literal followed by
 * a colon.
 */
#include "services/json_text.h"

namespace JsonText {

void appendString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    // Only a lower bound: escaped bytes take two or six characters each, so the array may still
    // grow during the loop.
    out.reserve(out.size() + utf8.size() + 2);
    out.append('"');
    // Works on UTF-8 bytes, so each byte of a multi-byte character is 0x80 or above and is copied
    // unchanged.
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.append(hex[c >> 4]);
                out.append(hex[c & 0xF]);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

void appendInteger(QByteArray &out, qint64 value)
{
    out.append(QByteArray::number(value));
}

void appendBool(QByteArray &out, bool value)
{
    out.append(value ? "true" : "false");
}

void appendNull(QByteArray &out)
{
    out.append("null");
}

void appendKey(QByteArray &out, const QString &key)
{
    appendString(out, key);
    out.append(':');
}

}
