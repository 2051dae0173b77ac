#include "platform/diagnostics.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex sinkMutex;
DiagnosticSink &currentSink()
{
    static DiagnosticSink sink;
    return sink;
}
}

void diagnostic(const QString &line)
{
    DiagnosticSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = currentSink();
    }
    if (sink) {
        sink(line);
        return;
    }
#ifndef NDEBUG
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
#endif
}

void setDiagnosticSink(DiagnosticSink sink)
{
    std::lock_guard lock(sinkMutex);
    currentSink() = std::move(sink);
}
