#pragma once

#include <QLoggingCategory>
#include <QString>
#include <functional>

// Diagnostic lines for developers, one logging category per area. A category is on
// by default in debug builds and off in release builds; QT_LOGGING_RULES turns it on
// in any build ("vmk.sync.debug=true", "vmk.*.debug=true").
Q_DECLARE_LOGGING_CATEGORY(vmkShell)    // vmk.shell: start-up, the window, routes
Q_DECLARE_LOGGING_CATEGORY(vmkDatabase) // vmk.database
Q_DECLARE_LOGGING_CATEGORY(vmkStore)    // vmk.store: the key-value stores
Q_DECLARE_LOGGING_CATEGORY(vmkSync)     // vmk.sync: the content server and the job queue
Q_DECLARE_LOGGING_CATEGORY(vmkLinks)    // vmk.links: links in and out
Q_DECLARE_LOGGING_CATEGORY(vmkAccount)  // vmk.account
Q_DECLARE_LOGGING_CATEGORY(vmkReader)   // vmk.reader
Q_DECLARE_LOGGING_CATEGORY(vmkHome)     // vmk.home
Q_DECLARE_LOGGING_CATEGORY(vmkSettings) // vmk.settings
Q_DECLARE_LOGGING_CATEGORY(vmkReport)   // vmk.report

// Writes the line when its category is on: to Qt's message handler (standard error),
// or to the sink while one is set.
void diagnostic(const QLoggingCategory &category, const QString &line);

using DiagnosticSink = std::function<void(const QString &)>;
// Replaces where the lines of categories that are on go; an empty sink restores Qt's
// message handler.
void setDiagnosticSink(DiagnosticSink sink);
