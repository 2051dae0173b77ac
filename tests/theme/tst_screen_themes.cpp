// The screens in the light and the dark theme, as drawn: the root view started in
// each theme over a real database filled from the real sample content server, then
// switched both ways while it runs.

#include "common/coro_test.h"
#include "common/pixels.h"
#include "common/sample_server.h"
#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "services/service.h"
#include "services/session_manager.h"
#include "tools/coptic_calendar_helper.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/reader_top_bar.h"
#include "ui/book_viewer/section_drawer.h"
#include "ui/core/app_theme.h"
#include "ui/core/connectivity.h"
#include "ui/core/navigator.h"
#include "ui/home/banner_slot.h"
#include "ui/home/book_grid.h"
#include "ui/home/book_tile.h"
#include "ui/home/home.h"
#include "ui/home/home_state.h"
#include "ui/home/season_widget.h"
#include "ui/my_app.h"
#include "ui/settings/square_button.h"
#include "ui/settings/theme_widget.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
using Mode = PreferenceController::ThemeMode;
// Upper bound in milliseconds for everything that waits on the sample server: the first sync that
// fills the home grid, the reader reaching its content page, and the final sync check.
constexpr int downloadTimeout = 30000;

// Only dark maps to the dark scheme; light and system both give the light scheme, so callers pass
// only light or dark, as both data rows do.
const AppTheme::ColorScheme &schemeOf(Mode mode)
{
    return mode == Mode::dark ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme();
}
} // namespace

// Each test function gets a fresh temporary directory, sample server, key-value stores and
// dependency container from init(), and cleanup() tears them down in reverse so nothing from one
// data row leaks into the next.
class TestScreenThemes : public QObject
{
    Q_OBJECT
private:
    // Holds the documents directory and the app.db file; it is reset last in cleanup, after
    // everything that could still use the database is gone.
    std::unique_ptr<QTemporaryDir> _dir;
    // Started in init() and made the app's content server, so the home grid and the opened book
    // are filled from real sample content.
    std::unique_ptr<SampleServer> _server;

    // The home screen as drawn, in the scheme: the banner's text and icon in its
    // foreground on its container colour, the tiles' crosses and the app bar's
    // icons in the scheme's colours.
    void verifyHome(Home *home, const AppTheme::ColorScheme &scheme)
    {
        // The season banner is found as a child of the banner slot and must be visible, or the
        // grab below would show nothing of the scheme.
        auto *banner = home->bannerSlot()->findChild<SeasonWidget *>();
        QVERIFY(banner && banner->isVisible());
        const QImage bannerImage = banner->grab().toImage();
        // The corner pixel (1, 1) is taken as the banner's fill, clear of its text and icon.
        QVERIFY2(near(bannerImage.pixelColor(1, 1), scheme.primaryContainer),
                 qPrintable(bannerImage.pixelColor(1, 1).name()));
        // Date, lectionary and calendar icon: many pixels of the foreground.
        QVERIFY2(pixelsNear(bannerImage, scheme.onPrimaryContainer) > 150,
                 qPrintable(QString::number(pixelsNear(bannerImage, scheme.onPrimaryContainer))));
        // The calendar button is grabbed on its own so its icon's foreground pixels are counted
        // apart from the banner's text.
        const QImage iconImage = banner->calendarButton()->grab().toImage();
        QVERIFY(pixelsNear(iconImage, scheme.onPrimaryContainer) > 30);

        // ensureTile(0) yields the first book's tile; the pixel at its horizontal middle, four
        // rows down, is read as the tile's fill, above its content.
        BookTile *tile = home->bookGrid()->ensureTile(0);
        QVERIFY(tile);
        const QImage tileImage = tile->grab().toImage();
        QVERIFY2(near(tileImage.pixelColor(tile->width() / 2, 4), scheme.secondaryContainer),
                 qPrintable(tileImage.pixelColor(tile->width() / 2, 4).name()));
        QVERIFY2(pixelsNear(tileImage, scheme.onPrimaryContainer) > 200,
                 qPrintable(QString::number(pixelsNear(tileImage, scheme.onPrimaryContainer))));

        // Tolerance 24 in pixelsNear lets antialiased icon edges count; more than 20 such pixels
        // means the icon is drawn in onSurface.
        for (QToolButton *button : {home->settingsButton(), home->fullScreenButton()}) {
            const QImage image = button->grab().toImage();
            QVERIFY2(pixelsNear(image, scheme.onSurface, 24) > 20,
                     qPrintable(button->objectName() + QString::number(pixelsNear(image, scheme.onSurface, 24))));
        }
    }

    // The theme choice of the settings: the chosen mode's button filled with the
    // highlight, the others with the plain container colour, all of this scheme.
    void verifyThemeButtons(QWidget *settings, Mode chosen)
    {
        const AppTheme::ColorScheme &scheme = schemeOf(chosen);
        auto *choice = settings->findChild<ThemeWidget *>();
        QVERIFY(choice);
        // The three mode buttons are found by their object names; a missing one fails with that
        // name as the message.
        for (const auto &[name, mode] : {std::pair{"light", Mode::light}, std::pair{"dark", Mode::dark},
                                         std::pair{"system", Mode::system}}) {
            auto *button = choice->findChild<SquareButton *>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            const QImage image = button->grab().toImage();
            // x = 3 at mid-height samples the fill near the left edge, away from the button's icon
            // or text.
            const QColor fill = image.pixelColor(3, image.height() / 2);
            // The chosen mode's button is expected in onPrimaryContainer, the two others in
            // secondaryContainer.
            const QRgb expected = mode == chosen ? scheme.onPrimaryContainer : scheme.secondaryContainer;
            QVERIFY2(near(fill, expected), qPrintable(QString::fromLatin1(name) + u' ' + fill.name()));
        }
    }


    // A whole screen as drawn: mostly its window colour and none of the other
    // scheme's, with its texts in the scheme's foreground.
    void verifyScreen(QWidget *screen, const AppTheme::ColorScheme &scheme, const AppTheme::ColorScheme &other)
    {
        const QImage image = screen->grab().toImage();
        // The thresholds scale with the grab: a 1000×800 screen has 800000 pixels, so more than
        // 266666 must match the window colour and fewer than 8000 may match the other scheme's.
        const int all = image.width() * image.height();
        const int window = pixelsNear(image, scheme.background, 4);
        QVERIFY2(window > all / 3, qPrintable(screen->objectName() + u' ' + QString::number(window) + u'/'
                                             + QString::number(all)));
        // Pixels of the other scheme's background are paint left over from before the switch.
        const int stale = pixelsNear(image, other.background, 4);
        QVERIFY2(stale < all / 100, qPrintable(screen->objectName() + QStringLiteral(" stale ") + QString::number(stale)));
        QVERIFY2(pixelsNear(image, scheme.onBackground, 24) > 100,
                 qPrintable(screen->objectName() + QStringLiteral(" text ")
                            + QString::number(pixelsNear(image, scheme.onBackground, 24))));
    }

    // The reader's top bar and its section drawer on the window colour, the bar's
    // buttons and the drawer's book name in the foreground.
    void verifyReader(BookReader *reader, const AppTheme::ColorScheme &scheme)
    {
        // The bar's corner pixel must be the window colour, and its buttons must give more than 30
        // pixels of onBackground.
        const QImage bar = reader->topBar()->grab().toImage();
        QVERIFY2(near(bar.pixelColor(1, 1), scheme.background), qPrintable(bar.pixelColor(1, 1).name()));
        QVERIFY2(pixelsNear(bar, scheme.onBackground, 24) > 30,
                 qPrintable(QString::number(pixelsNear(bar, scheme.onBackground, 24))));
        // The panel is found by object name inside the drawer and must be visible, which holds
        // only after the drawer was opened.
        auto *panel = reader->drawer()->findChild<QWidget *>(QStringLiteral("sectionDrawerPanel"));
        QVERIFY(panel && panel->isVisible());
        const QImage drawer = panel->grab().toImage();
        QVERIFY2(near(drawer.pixelColor(2, 2), scheme.background), qPrintable(drawer.pixelColor(2, 2).name()));
        const QImage name = reader->drawer()->findChild<QLabel *>(QStringLiteral("drawerBookName"))->grab().toImage();
        QVERIFY2(pixelsNear(name, scheme.onBackground, 24) > 30,
                 qPrintable(QString::number(pixelsNear(name, scheme.onBackground, 24))));
    }

private Q_SLOTS:
    // Per-test setup: standard paths in test mode, a documents directory under the temporary
    // directory, all singletons reset, the sample server started and made the app's server,
    // connectivity forced to ethernet, and a database and stores ready before MyApp is built.
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        _dir = std::make_unique<QTemporaryDir>();
        qputenv("VMK_DOCUMENTS_DIR", _dir->path().toUtf8());
        DependencyContainer::instance().clear();
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        _server = std::make_unique<SampleServer>();
        QVERIFY2(_server->isRunning(), qPrintable(_server->errorString()));
        _server->useForApp();
        Connectivity::instance()->setTestResults({ConnectivityResult::ethernet});
        auto &container = DependencyContainer::instance();
        // The database file lives in the temporary directory, so each data row starts from an
        // empty database.
        container.put(std::make_unique<AppDatabase>(DatabaseConnection::forFile(_dir->filePath(QStringLiteral("app.db")))));
        // The sync controller is registered lazily and only created when first looked up.
        container.lazyPut<SyncController>([] { return new SyncController; });
        // runTask drives each coroutine to completion, so the calendar helper and stores are ready
        // before the test body runs.
        runTask(CopticCalendarHelper::instance().init());
        runTask(KeyValueStore::open(QStringLiteral("preferences")));
        KeyValueStore *appData = runTask(KeyValueStore::open(QStringLiteral("appData")));
        // Written before any MyApp is constructed in the test, so the app reads it at start.
        appData->write(QStringLiteral("isFirstLaunch"), false);
    }

    // Teardown in reverse order: the container first, then objects waiting on deleteLater, then
    // singletons, the server's connection cache, the server and finally the directory.
    void cleanup()
    {
        DependencyContainer::instance().clear();
        // No event loop runs between tests, so objects scheduled with deleteLater are destroyed
        // here explicitly, before the server and directory they may still use go away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Connectivity::instance()->clearTestOverride();
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        Service::instance().clearConnectionCache();
        _server.reset();
        _dir.reset();
    }

    // Each row starts in one scheme and switches to the other; both directions are covered.
    void screensFollowTheThemeAtStartAndOnEverySwitch_data()
    {
        QTest::addColumn<Mode>("start");
        QTest::addColumn<Mode>("other");
        QTest::newRow("starts light") << Mode::light << Mode::dark;
        QTest::newRow("starts dark") << Mode::dark << Mode::light;
    }
    void screensFollowTheThemeAtStartAndOnEverySwitch()
    {
        QFETCH(Mode, start);
        QFETCH(Mode, other);
        // The theme is stored before MyApp is built, so the app starts in the start scheme rather
        // than switching into it.
        KeyValueStore::instance(QStringLiteral("preferences"))
            ->write(QStringLiteral("pref_theme"), PreferenceController::themeModeName(start));
        {
            // MyApp lives in this block so it is destroyed before cleanup() clears the container
            // and the database.
            MyApp app;
            app.resize(1000, 800);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            auto *home = qobject_cast<Home *>(app.navigator()->currentScreen());
            QVERIFY(home);
            // Waits until the grid is shown and the first sync is finished, so tiles exist for
            // verifyHome.
            QVERIFY(QTest::qWaitFor(
                [&] { return home->showsGrid() && !home->state()->syncController()->isSyncing(); }, downloadTimeout));
            // The app's own preference controller, so setTheme goes through the path the settings
            // screen uses.
            auto *preferences = DependencyContainer::instance().find<PreferenceController>();

            // Each check is made at start, after switching to the other mode and after switching
            // back, so both directions of a live switch are covered.
            verifyHome(home, schemeOf(start));
            preferences->setTheme(other);
            verifyHome(home, schemeOf(other));
            preferences->setTheme(start);
            verifyHome(home, schemeOf(start));

            QVERIFY(app.navigator()->pushNamed(QStringLiteral("/settings")));
            QWidget *settings = app.navigator()->currentScreen();
            verifyThemeButtons(settings, start);
            preferences->setTheme(other);
            verifyThemeButtons(settings, other);
            preferences->setTheme(start);
            verifyThemeButtons(settings, start);
            // The other scheme's background is passed as the stale colour that must be nearly
            // absent.
            verifyScreen(settings, schemeOf(start), schemeOf(other));
            preferences->setTheme(other);
            verifyScreen(settings, schemeOf(other), schemeOf(start));
            preferences->setTheme(start);
            // The screen below followed too while it was covered.
            app.navigator()->back();
            preferences->setTheme(other);
            verifyHome(home, schemeOf(other));
            preferences->setTheme(start);

            // The sample content must give at least one book; the first one is opened in the
            // reader.
            const QList<UIBook> books = home->state()->bookList();
            QVERIFY(!books.isEmpty());
            home->state()->openBook(books.first());
            auto *reader = qobject_cast<BookReader *>(app.navigator()->currentScreen());
            QVERIFY(reader);
            // The book's content is downloaded from the sample server, so this wait uses the long
            // timeout.
            QTRY_VERIFY_WITH_TIMEOUT(reader->currentPage() == BookReader::Page::content, downloadTimeout);
            reader->drawer()->open();
            QTRY_VERIFY(reader->drawer()->isOpen());
            // Gives the drawer 400 ms after it reports open before its panel is grabbed.
            QTest::qWait(400);
            verifyReader(reader, schemeOf(start));
            preferences->setTheme(other);
            verifyReader(reader, schemeOf(other));
            preferences->setTheme(start);
            verifyReader(reader, schemeOf(start));

            // Work the screen started goes on in the sync controller (a count check of
            // the last refresh); the database must outlive it.
            QPointer<SyncController> sync = home->state()->syncController();
            // QPointer turns null if the controller is deleted, which also ends the wait;
            // otherwise it waits for the sync to stop.
            QTRY_VERIFY_WITH_TIMEOUT(!sync || !sync->isSyncing(), downloadTimeout);
            // A further 300 ms before MyApp is destroyed at the end of the block.
            QTest::qWait(300);
        }
    }
};

// Builds a main that creates the application object and runs every private slot of
// TestScreenThemes, with init() and cleanup() around each row.
QTEST_MAIN(TestScreenThemes)
#include "tst_screen_themes.moc"
