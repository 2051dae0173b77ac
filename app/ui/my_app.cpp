#include "ui/my_app.h"

#include "i18n/app_localizations.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "ui/core/navigator.h"
#include "ui/routes.h"

#include <QApplication>
#include <QVBoxLayout>

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MyApp"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _state = new MyAppState(this);
    _state->initState();
    _state->build();
}

MyApp::~MyApp()
{
    _state->dispose();
}

AppNavigator *MyApp::navigator() const
{
    return _state->navigator();
}

void MyApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The text theme follows the window width.
    _state->build();
}

MyAppState::MyAppState(MyApp *view)
    : QObject(view)
    , _view(view)
    , _appData(KeyValueStore::instance(QStringLiteral("appData")))
{
}

MyAppState::~MyAppState() = default;

void MyAppState::initState()
{
}

void MyAppState::dispose()
{
    if (Navigation::current() == _navigator)
        Navigation::setCurrent(nullptr);
}

bool MyAppState::_isFirstLaunch() const
{
    const QJsonValue value = _appData->read(QStringLiteral("isFirstLaunch"));
    return value.isBool() ? value.toBool() : true;
}

void MyAppState::build()
{
    ++_builds;
    if (!_navigator) {
        // The first route is chosen once; later builds never move the navigator.
        _navigator = new AppNavigator(routes(), _view);
        _view->layout()->addWidget(_navigator);
        Navigation::setCurrent(_navigator);
        _navigator->pushNamed(_isFirstLaunch() ? QStringLiteral("/introduction") : QStringLiteral("/"));
    }
    const AppLocalizations &texts = AppLocalizations::of(_view);
    if (QWidget *window = _view->window())
        window->setWindowTitle(texts.appName());
}
