#pragma once

#include <QByteArray>
#include <QList>

// The command-line arguments after the program name, each as UTF-8 text; an
// argument that is not valid UTF-8 arrives as an empty text at its place.
QList<QByteArray> ReadCommandLineArguments(int argc, char **argv);

// A text as UTF-8 when it is valid, else an empty text.
QByteArray ValidUtf8OrEmpty(const char *text);
