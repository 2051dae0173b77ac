#pragma once

#include "engine/engine_export.h"

#include <QString>
#include <QStringList>

class BinaryMessenger;
class QWidget;

// The engine as the application module sees it: its arguments and assets, the
// channels to the plug-ins, and the view into which it puts its root widget.
class VMK_ENGINE_EXPORT EngineHost
{
public:
    virtual ~EngineHost() = default;

    // The engine that runs the module (none in tests that use the app's code directly).
    static EngineHost *current();
    static void setCurrent(EngineHost *host);

    virtual QStringList arguments() const = 0;
    virtual QString assetsPath() const = 0;
    virtual BinaryMessenger *messenger() const = 0;
    // Hands the root widget to the view; the view owns it from then on.
    virtual void setRootWidget(QWidget *root) = 0;
    virtual QWidget *view() const = 0;
};
