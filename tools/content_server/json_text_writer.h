#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Writes compact JSON text straight into a buffer. The answers are written this way
// rather than through QJsonObject so that each row keeps its columns in the order
// the request asked for them, and a page of thousands of rows costs no tree.
class JsonTextWriter final
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const char *name);
    void key(const QString &name);

    void integer(qint64 value);
    void real(double value);
    void boolean(bool value);
    void null();
    void string(const QString &value);
    // A string given as UTF-8 bytes.
    void utf8String(const QByteArray &value);

    const QByteArray &text() const { return _text; }
    QByteArray take() { return std::move(_text); }

private:
    void separate();
    void appendEscaped(const QByteArray &utf8);

    QByteArray _text;
    // One entry per open object or array: whether it still has no member.
    std::vector<bool> _empty;
    bool _afterKey = false;
};
