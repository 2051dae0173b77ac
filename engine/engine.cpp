/*
 * Loads the application module named by the project and resolves its entry. Only when both succeed
 * does it mark itself running and as the current host, then defer the entry call to the event
 * loop, so plug-ins registered right after construction are in place first. Registrars are made
 * lazily, one per name. Next-frame callbacks wait in a queue that frameDrawn empties, and
 * setRootWidget swaps the view's content and schedules that call.
 */
#include "engine/engine.h"

#include "engine/app_entry.h"
#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QLayout>
#include <QTimer>
#include <QWidget>

#include <cstdio>

Engine::Engine(EngineProject project, QWidget *view)
    : _project(std::move(project))
    , _view(view)
    , _messenger(new BinaryMessenger(this))
{
    _module.setFileName(QFileInfo(_project.aotLibraryPath).absoluteFilePath());
    // Global symbols stay inside the module: it carries its own copies of the app's libraries.
    _module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!_module.load()) {
        _error = _module.errorString();
        std::fprintf(stderr, "engine: cannot load the application module: %s\n", qPrintable(_error));
        return;
    }
    // A missing symbol resolves to null and leaves the engine not running, with the reason in
    // errorString.
    auto entry = reinterpret_cast<VmkAppEntry>(_module.resolve(VMK_APP_ENTRY_SYMBOL));
    if (!entry) {
        _error = QStringLiteral("the application module has no entry ") + QStringLiteral(VMK_APP_ENTRY_SYMBOL);
        std::fprintf(stderr, "engine: %s\n", qPrintable(_error));
        return;
    }
    _running = true;
    EngineHost::setCurrent(this);
    // With the engine as context, the deferred call is dropped if the engine is destroyed first.
    QTimer::singleShot(0, this, [this, entry] { entry(this); });
}

Engine::~Engine()
{
    // Clears the current host only while it is still this engine, so one made since keeps its
    // place.
    if (EngineHost::current() == this)
        EngineHost::setCurrent(nullptr);
}

PluginRegistrar *Engine::registrarForPlugin(const QString &name)
{
    // A new name gets an empty slot from operator[] and then a registrar; a repeated name returns
    // the first one.
    auto &slot = _registrars[name];
    if (!slot) {
        slot = std::make_unique<PluginRegistrar>(name, _messenger, _view);
        _registrarNames << name;
    }
    return slot.get();
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    _nextFrame.push_back(std::move(callback));
}

void Engine::frameDrawn()
{
    // Moving the queue out first means callbacks added while these run wait for the next frame.
    auto callbacks = std::move(_nextFrame);
    _nextFrame.clear();
    for (auto &callback : callbacks)
        callback();
}

void Engine::reloadSystemFonts()
{
    // Qt re-reads fontconfig's list lazily; dropping the application fonts' cache is enough.
    QFontDatabase::removeAllApplicationFonts();
    if (_view)
        _view->update();
}

QStringList Engine::arguments() const
{
    QStringList list;
    for (const QByteArray &argument : _project.entrypointArguments)
        list << QString::fromUtf8(argument);
    return list;
}

void Engine::setRootWidget(QWidget *root)
{
    if (!_view)
        return;
    QLayout *layout = _view->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    layout->addWidget(root);
    Q_EMIT rootWidgetChanged();
    // The first frame with content is the one after the root widget is in place.
    QTimer::singleShot(0, this, [this] { frameDrawn(); });
}
