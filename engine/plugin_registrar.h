#pragma once

#include "engine/engine_export.h"

#include <QString>

#include <functional>
#include <optional>

class BinaryMessenger;
class QEvent;
class QWidget;

// What a native plug-in gets when it registers with an engine: the engine's
// channels, the view and its top-level window, and a hook on that window's events.
class VMK_ENGINE_EXPORT PluginRegistrar
{
public:
    PluginRegistrar(QString name, BinaryMessenger *messenger, QWidget *view);

    QString name() const { return _name; }
    BinaryMessenger *messenger() const { return _messenger; }
    QWidget *view() const { return _view; }
    // The top-level window that holds the view.
    QWidget *window() const;

    // A handler of the frame window's events; returning a value finishes the event.
    using TopLevelHandler = std::function<std::optional<bool>(QWidget *window, QEvent *event)>;
    void addTopLevelHandler(TopLevelHandler handler) { _handlers.push_back(std::move(handler)); }
    const std::vector<TopLevelHandler> &topLevelHandlers() const { return _handlers; }

private:
    QString _name;
    BinaryMessenger *_messenger;
    QWidget *_view;
    std::vector<TopLevelHandler> _handlers;
};
