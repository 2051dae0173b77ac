/*
 * Keeps what the engine hands in; window() is the view's top-level widget, or null without a view.
 */
#include "engine/plugin_registrar.h"

#include <QWidget>

PluginRegistrar::PluginRegistrar(QString name, BinaryMessenger *messenger, QWidget *view)
    : _name(std::move(name))
    , _messenger(messenger)
    , _view(view)
{
}

QWidget *PluginRegistrar::window() const
{
    return _view ? _view->window() : nullptr;
}
