#pragma once

#include <QString>
#include <functional>

// Diagnostic lines for developers. They go to standard error in debug builds and
// nowhere in a release build; tests install a sink to read them.
void diagnostic(const QString &line);

using DiagnosticSink = std::function<void(const QString &)>;
// Replaces where diagnostic lines go (all builds); an empty sink restores the default.
void setDiagnosticSink(DiagnosticSink sink);
