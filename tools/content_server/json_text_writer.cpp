/*
 * Builds compact JSON by appending tokens to one byte buffer, with separate deciding where commas
 * go. Each begin pushes an entry on _empty and each end pops it, so calls must nest like the JSON
 * they write. key sets _afterKey so that the value written next gets no comma. Strings are escaped
 * as UTF-8 bytes, and bytes of 0x80 and above pass through unchanged.
 */
#include "json_text_writer.h"

#include <QLocale>

#include <cmath>

// Runs before every key and value. Example: in an array, the first value flips its entry to false
// without a comma, and the second finds false and prepends one. Right after a key nothing is
// added, since the colon already separates.
void JsonTextWriter::separate()
{
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (!_empty.empty()) {
        if (!_empty.back())
            _text.append(',');
        _empty.back() = false;
    }
}

void JsonTextWriter::beginObject()
{
    separate();
    _text.append('{');
    _empty.push_back(true);
}

void JsonTextWriter::endObject()
{
    // No separate call here, because a closing bracket never takes a comma.
    _text.append('}');
    _empty.pop_back();
}

void JsonTextWriter::beginArray()
{
    separate();
    _text.append('[');
    _empty.push_back(true);
}

void JsonTextWriter::endArray()
{
    _text.append(']');
    _empty.pop_back();
}

void JsonTextWriter::key(const char *name)
{
    separate();
    appendEscaped(QByteArray(name));
    _text.append(':');
    _afterKey = true;
}

void JsonTextWriter::key(const QString &name)
{
    separate();
    appendEscaped(name.toUtf8());
    _text.append(':');
    _afterKey = true;
}

void JsonTextWriter::integer(qint64 value)
{
    separate();
    _text.append(QByteArray::number(value));
}

void JsonTextWriter::real(double value)
{
    separate();
    // Infinities and NaN have no JSON form, so they are written as null.
    if (!std::isfinite(value)) {
        _text.append("null");
        return;
    }
    // FloatingPointShortest writes the fewest digits that read back as the same double, so 0.1 is
    // written as 0.1.
    _text.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void JsonTextWriter::boolean(bool value)
{
    separate();
    _text.append(value ? "true" : "false");
}

void JsonTextWriter::null()
{
    separate();
    _text.append("null");
}

void JsonTextWriter::string(const QString &value)
{
    separate();
    appendEscaped(value.toUtf8());
}

void JsonTextWriter::utf8String(const QByteArray &value)
{
    separate();
    appendEscaped(value);
}

void JsonTextWriter::appendEscaped(const QByteArray &utf8)
{
    static const char hex[] = "0123456789abcdef";
    _text.append('"');
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            _text.append("\\\"");
            break;
        case '\\':
            _text.append("\\\\");
            break;
        case '\n':
            _text.append("\\n");
            break;
        case '\r':
            _text.append("\\r");
            break;
        case '\t':
            _text.append("\\t");
            break;
        case '\b':
            _text.append("\\b");
            break;
        case '\f':
            _text.append("\\f");
            break;
        default:
            if (byte < 0x20) {
                _text.append("\\u00");
                _text.append(hex[byte >> 4]);
                _text.append(hex[byte & 0xf]);
            } else {
                _text.append(c);
            }
        }
    }
    _text.append('"');
}
