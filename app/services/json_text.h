#pragma once

#include <QByteArray>
#include <QString>

// Pieces of compact JSON text written in the order the caller chooses. The sync
// document's members must reach the server in a fixed order, which QJsonObject
// (it sorts its keys) cannot keep.
namespace JsonText {
// A JSON string literal, quotes included, in UTF-8.
void appendString(QByteArray &out, const QString &text);
void appendInteger(QByteArray &out, qint64 value);
void appendBool(QByteArray &out, bool value);
void appendNull(QByteArray &out);
// "key": with the key as a string literal.
void appendKey(QByteArray &out, const QString &key);
}
