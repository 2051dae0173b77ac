/*
 * Turns raw command-line bytes into UTF-8 text, putting an empty text in place of any argument
 * that does not decode.
 */
#include "runner/utils.h"

#include <QStringDecoder>

QByteArray ValidUtf8OrEmpty(const char *text)
{
    if (!text || !*text)
        return {};
    const QByteArray bytes(text);
    // Stateless, so each argument is decoded on its own, and any invalid sequence sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    if (decoder.hasError())
        return {};
    return decoded.toUtf8();
}

QList<QByteArray> ReadCommandLineArguments(int argc, char **argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << ValidUtf8OrEmpty(argv[i]);
    return arguments;
}
