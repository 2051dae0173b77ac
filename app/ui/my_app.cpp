#include "ui/my_app.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/qt_translations.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "services/deep_linking_service.h"
#include "ui/core/app_theme.h"
#include "ui/core/text_theme.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/page_line.h"
#include "ui/core/navigator.h"
#include "ui/report/report_page.h"
#include "ui/settings/quick_settings_widget.h"
#include "ui/routes.h"

#include <QApplication>
#include <QTimer>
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

namespace {
std::unique_ptr<TextTheme> currentTheme;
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
    // Registered before any route exists, so it lives for the process; the
    // container's onInit restores every setting.
    // The reader's quick-settings panel and its line menu's report page come from
    // the settings and report screens; the reader knows neither.
    QuickSettingsWidget::install();
    BookReader::setReportPageOpener([](BookReader *reader, const PageLine &row, const QString &bookTable) {
        openReportPage(reader, row.line, bookTable);
    });

    auto *preferences = DependencyContainer::instance().put(std::make_unique<PreferenceController>());
    connect(preferences, &PreferenceController::updated, this, &MyAppState::build);
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this,
            [](const QLocale &locale) { installQtTranslations(locale); });
    installQtTranslations(LocalizationScope::instance()->locale());
}

MyAppState::~MyAppState() = default;

void MyAppState::initState()
{
    // The second start of the service, not awaited: it runs once this first build
    // has made the navigator, so it opens the launch link; it keeps the one
    // subscription to later links that the first start took.
    QTimer::singleShot(0, this, [] {
        startDetached(deepLinkingService().init(), vmkLinks(), QStringLiteral("Failed to initialize deep linking: "));
    });
}

void MyAppState::dispose()
{
    deepLinkingService().dispose();
    if (Navigation::current() == _navigator)
        Navigation::setCurrent(nullptr);
}

const TextTheme &MyApp::currentTextTheme()
{
    static TextTheme fallback = textTheme(1024.0);
    return currentTheme ? *currentTheme : fallback;
}

bool MyAppState::_isFirstLaunch() const
{
    const QJsonValue value = _appData->read(QStringLiteral("isFirstLaunch"));
    return value.isBool() ? value.toBool() : true;
}

void MyAppState::build()
{
    ++_builds;
    auto *preferences = DependencyContainer::instance().find<PreferenceController>();
    const Language mainLanguage = preferences->mainLanguage();

    // Theme and theme mode: the light or the dark scheme on every widget. A build
    // runs on every resize step, so the palette and the font are handed to the
    // widgets only when they change.
    const AppTheme::ColorScheme &scheme = AppTheme::colorScheme(AppTheme::brightnessFor(preferences->themeMode()));
    if (_appliedScheme != &scheme || &AppTheme::current() != &scheme) {
        AppTheme::apply(scheme);
        _appliedScheme = &scheme;
    }

    // The text theme follows the main language's family and the window width.
    QWidget *window = _view->window();
    currentTheme = std::make_unique<TextTheme>(textTheme(window ? window : _view, mainLanguage.fontFamily()));
    if (QApplication::font() != currentTheme->bodyMedium().font)
        QApplication::setFont(currentTheme->bodyMedium().font);

    // Locale and reading direction (Urdu and Arabic read right to left even where
    // Qt ships no translation that would flip the layout by itself).
    const QLocale locale = LocalizationScope::instance()->locale();
    QApplication::setLayoutDirection(locale.textDirection());

    // The first screen is made once theme, type and direction are in force, so it
    // starts in them rather than being recoloured and mirrored after the fact.
    if (!_navigator) {
        // The first route is chosen once; later builds never move the navigator.
        _navigator = new AppNavigator(routes(), _view);
        _view->layout()->addWidget(_navigator);
        Navigation::setCurrent(_navigator);
        _navigator->pushNamed(_isFirstLaunch() ? QStringLiteral("/introduction") : QStringLiteral("/"));
    }

    const AppLocalizations &texts = AppLocalizations::of(_view);
    if (window)
        window->setWindowTitle(texts.appName());
}
