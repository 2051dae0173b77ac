#pragma once

#include "engine/engine_export.h"
#include "engine/engine_host.h"
#include "engine/engine_project.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class BinaryMessenger;
class PluginRegistrar;
class QWidget;

// A running engine: it loads the application module named by the project and
// runs its entry on the event loop, after whatever is registered synchronously
// right after its creation (the plug-ins).
class VMK_ENGINE_EXPORT Engine final : public QObject, public EngineHost
{
    Q_OBJECT
public:
    Engine(EngineProject project, QWidget *view);
    ~Engine() override;

    bool isRunning() const { return _running; }
    QString errorString() const { return _error; }
    const EngineProject &project() const { return _project; }

    PluginRegistrar *registrarForPlugin(const QString &name);
    const std::map<QString, std::unique_ptr<PluginRegistrar>> &registrars() const { return _registrars; }
    // The registrar names in the order they were first asked for.
    const QStringList &registrarNames() const { return _registrarNames; }

    // Runs once after the next frame has been drawn.
    void setNextFrameCallback(std::function<void()> callback);
    // Marks a frame as drawn (the view calls it after painting content).
    void frameDrawn();
    void reloadSystemFonts();

    // EngineHost
    QStringList arguments() const override;
    QString assetsPath() const override { return _project.assetsPath; }
    BinaryMessenger *messenger() const override { return _messenger; }
    void setRootWidget(QWidget *root) override;
    QWidget *view() const override { return _view; }

Q_SIGNALS:
    void rootWidgetChanged();

private:
    void runEntryPoint();

    EngineProject _project;
    QPointer<QWidget> _view;
    BinaryMessenger *_messenger;
    QLibrary _module;
    bool _running = false;
    QString _error;
    std::map<QString, std::unique_ptr<PluginRegistrar>> _registrars;
    QStringList _registrarNames;
    std::vector<std::function<void()>> _nextFrame;
};
