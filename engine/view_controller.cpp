/*
 * Builds a margin-less view, hands it to a new engine, and drops both when the engine does not
 * start, so engine() and view() are null then. Top-level window events go to every registrar's
 * handlers until one returns a value.
 */
#include "engine/view_controller.h"

#include "engine/engine.h"
#include "engine/plugin_registrar.h"

#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

ViewController::ViewController(int width, int height, const EngineProject &project)
{
    _view = new QWidget;
    _view->setObjectName(QStringLiteral("engineView"));
    auto *layout = new QVBoxLayout(_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _view->resize(width, height);
    _engine = std::make_unique<Engine>(project, _view);
    if (!_engine->isRunning()) {
        _engine.reset();
        delete _view;
        _view = nullptr;
    }
}

ViewController::~ViewController()
{
    // The engine, which refers to the view, goes before it.
    _engine.reset();
    // The view belongs to the window it was put into; delete it only while it has none.
    if (_view && !_view->parentWidget())
        delete _view;
}

std::optional<bool> ViewController::handleTopLevelWindowEvent(QWidget *window, QEvent *event)
{
    if (!_engine)
        return std::nullopt;
    // std::map order is by registrar name, not by registration order.
    for (const auto &[name, registrar] : _engine->registrars()) {
        for (const auto &handler : registrar->topLevelHandlers()) {
            if (auto result = handler(window, event))
                return result;
        }
    }
    return std::nullopt;
}

void ViewController::forceRedraw()
{
    if (!_view || !_engine)
        return;
    _view->update();
    // Only a view with content counts as a frame.
    if (!_view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
        QTimer::singleShot(0, _engine.get(), [engine = _engine.get()] { engine->frameDrawn(); });
}

int dpiForScreen(const QScreen *screen)
{
    if (!screen)
        return 96;
    // A device pixel ratio of 1.5 gives qRound(144.0) = 144; no screen gives 96.
    return qRound(96.0 * screen->devicePixelRatio());
}
