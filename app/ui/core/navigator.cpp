/*
 * Matches names by comparing path segments with each definition's full path, trying parents before
 * their children. A push builds a fresh screen, adds it as a stacked page and appends an entry
 * with a unique key. A removal pops the entry, tells the observers and schedules the screen's
 * deletion. The dependency container's current route follows the top entry, and a snackbar label
 * floats over the pages.
 */
#include "ui/core/navigator.h"

#include "platform/dependency_container.h"
#include "platform/diagnostics.h"
#include "ui/core/text_font.h"

#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {
// An absolute child path stands alone; otherwise it is joined to its parent: "/" and "book" give
// "/book", and "/book" and ":bookSlug" give "/book/:bookSlug".
QString joinPath(const QString &parent, const QString &child)
{
    if (child.startsWith(QLatin1Char('/')))
        return child;
    if (parent.endsWith(QLatin1Char('/')))
        return parent + child;
    return parent + QLatin1Char('/') + child;
}

bool matchPattern(const QString &pattern, const QString &path, QHash<QString, QString> &parameters)
{
    const QStringList want = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList have = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return false;
    QHash<QString, QString> found;
    for (int i = 0; i < want.size(); ++i) {
        if (want.at(i).startsWith(QLatin1Char(':'))) {
            found.insert(want.at(i).mid(1), have.at(i));
        } else if (want.at(i) != have.at(i)) {
            return false;
        }
    }
    // Parameters are written only on a full match, so a failed pattern leaves the caller's values
    // alone; "/book/:bookSlug" against "/book/x" gives bookSlug = x.
    parameters = found;
    return true;
}

const RouteDefinition *findRoute(const QList<RouteDefinition> &routes, const QString &parent, const QString &path,
                                 QString &pattern, QHash<QString, QString> &parameters)
{
    // Depth first in table order: a route is tried before its children, and the first match wins.
    for (const RouteDefinition &route : routes) {
        const QString full = joinPath(parent, route.path);
        if (matchPattern(full, path, parameters)) {
            pattern = full;
            return &route;
        }
        if (const RouteDefinition *child = findRoute(route.children, full, path, pattern, parameters))
            return child;
    }
    return nullptr;
}
}

AppNavigator::AppNavigator(QList<RouteDefinition> routes, QWidget *parent)
    : QStackedWidget(parent)
    , _routes(std::move(routes))
{
    // A child of the navigator but not a stacked page, so it floats over whichever screen is
    // current; showSnackbar raises it above them.
    _snackbar = new QLabel(this);
    _snackbar->setObjectName(QStringLiteral("snackbar"));
    _snackbar->setWordWrap(true);
    _snackbar->setMargin(12);
    _snackbar->setAutoFillBackground(true);
    _snackbar->setBackgroundRole(QPalette::ToolTipBase);
    _snackbar->setForegroundRole(QPalette::ToolTipText);
    _snackbar->hide();
    _snackbarTimer = new QTimer(this);
    _snackbarTimer->setSingleShot(true);
    connect(_snackbarTimer, &QTimer::timeout, _snackbar, &QWidget::hide);
}

AppNavigator::~AppNavigator()
{
    if (Navigation::current() == this)
        Navigation::setCurrent(nullptr);
}

std::optional<RouteState> AppNavigator::match(const QList<RouteDefinition> &routes, const QString &name,
                                              const RouteDefinition **definition)
{
    const QUrl url(name, QUrl::StrictMode);
    // Only absolute paths are accepted: a scheme, a host (as in "//host/x") or a missing leading
    // slash fails the match.
    if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty() || !name.startsWith(QLatin1Char('/')))
        return std::nullopt;
    RouteState state;
    state.name = name;
    const RouteDefinition *found = findRoute(routes, QString(), url.path(QUrl::FullyDecoded), state.pattern, state.parameters);
    if (!found)
        return std::nullopt;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        state.query.insert(key, value);
    if (definition)
        *definition = found;
    return state;
}

bool AppNavigator::push(const QString &name)
{
    const RouteDefinition *definition = nullptr;
    auto state = match(_routes, name, &definition);
    if (!state) {
        diagnostic(vmkShell(), "navigator: no route for " + name);
        return false;
    }
    Entry entry;
    entry.key = QStringLiteral("route-%1").arg(_nextKey++);
    entry.state = *state;
    // Objects the screen creates while it is built belong to its route.
    DependencyContainer::instance().setCurrentRoute(entry.key);
    entry.screen = definition->builder(entry.state);
    addWidget(entry.screen);
    setCurrentWidget(entry.screen);
    // Observers get the new state with the old top, which is taken before the entry is appended.
    const RouteState *previous = _stack.isEmpty() ? nullptr : &_stack.last().state;
    for (const auto &observer : std::as_const(_observers))
        observer->didPush(entry.state, previous);
    _stack.append(entry);
    return true;
}

bool AppNavigator::pushNamed(const QString &name)
{
    // push emits nothing itself, so offAllNamed can clear the stack and push with a single
    // routesChanged.
    const bool pushed = push(name);
    if (pushed)
        Q_EMIT routesChanged();
    return pushed;
}

bool AppNavigator::offAllNamed(const QString &name)
{
    // The name is checked before anything is removed, so an unknown name leaves the stack as it
    // was.
    if (!match(_routes, name))
        return false;
    while (!_stack.isEmpty())
        removeEntry(_stack.takeLast());
    const bool pushed = push(name);
    Q_EMIT routesChanged();
    return pushed;
}

void AppNavigator::back()
{
    // The bottom route is never popped; with one entry or none this does nothing.
    if (_stack.size() <= 1)
        return;
    removeEntry(_stack.takeLast());
    setCurrentWidget(_stack.last().screen);
    Q_EMIT routesChanged();
}

void AppNavigator::removeEntry(Entry entry)
{
    // Read after the entry was taken off the stack, so this is the route now on top, or null when
    // the stack is empty.
    const RouteState *below = _stack.isEmpty() ? nullptr : &_stack.last().state;
    for (const auto &observer : std::as_const(_observers))
        observer->didPop(entry.state, below);
    if (entry.screen) {
        // Most removals start inside the screen's own event handler (its back
        // control's click, a key press): the screen goes once that has returned.
        // It is out of the stack and out of sight at once, and goes before the
        // objects of its route, which are let go the same way.
        removeWidget(entry.screen);
        entry.screen->hide();
        entry.screen->deleteLater();
    }
    // The route's objects are released, and the container's current route moves to the new top, or
    // to none.
    auto &container = DependencyContainer::instance();
    container.routeRemoved(entry.key);
    container.setCurrentRoute(_stack.isEmpty() ? QString() : _stack.last().key);
}

QString AppNavigator::currentRouteName() const
{
    return _stack.isEmpty() ? QString() : _stack.last().state.name;
}

const RouteState *AppNavigator::currentRoute() const
{
    return _stack.isEmpty() ? nullptr : &_stack.last().state;
}

QWidget *AppNavigator::currentScreen() const
{
    return _stack.isEmpty() ? nullptr : _stack.last().screen.data();
}

void AppNavigator::showSnackbar(const QString &title, const QString &message)
{
    if (isSnackbarHeld(title))
        return;
    // Laid out in the font that draws it: a Latin text in the Urdu interface's
    // font kept the Nastaliq line height.
    const QFont drawing = fontForText(font(), title + message);
    // Only the parts there are: a title alone left an empty line below it, which
    // in Nastaliq is as tall as the text itself. A font pinned to its regular face
    // (Nastaliq's bold face piles its letters up) shows the title in that face.
    const bool boldTitle = drawing.styleName().isEmpty();
    // Both parts are HTML-escaped, so markup in a title or message shows as plain text around the
    // <b> and <br> added here.
    QStringList parts;
    if (!title.isEmpty())
        parts << (boldTitle ? QStringLiteral("<b>%1</b>") : QStringLiteral("%1")).arg(title.toHtmlEscaped());
    if (!message.isEmpty())
        parts << message.toHtmlEscaped();
    _snackbar->setText(parts.join(QStringLiteral("<br>")));
    _snackbar->setFont(drawing);
    placeSnackbar();
    _snackbar->show();
    _snackbar->raise();
    // Starting the running timer again restarts it, so each new snackbar stays 3000 ms from its
    // own show.
    _snackbarTimer->start(3000);
}

void AppNavigator::placeSnackbar()
{
    // At most 560 wide with 16 px on each side, yet never under 120: a 400 px window gives 368,
    // and a 100 px one gives 120.
    const int width = qMin(560, this->width() - 32);
    _snackbar->setFixedWidth(qMax(width, 120));
    // The height is fitted to the wrapped text only once the width is fixed; the label then sits
    // centred, 24 px above the bottom edge.
    _snackbar->adjustSize();
    _snackbar->move((this->width() - _snackbar->width()) / 2, this->height() - _snackbar->height() - 24);
}

void AppNavigator::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    if (_snackbar->isVisible())
        placeSnackbar();
}
