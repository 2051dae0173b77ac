// The home screen against a real database file and the real sample content server.

#include "common/diagnostic_categories.h"
#include "home_fixture.h"

#include "i18n/app_localizations.h"

#include "common/sample_server.h"
#include "controllers/sync_controller.h"
#include "platform/build_settings.h"
#include "platform/diagnostics.h"
#include "services/deep_linking_service.h"
#include "services/service.h"
#include "tools/coptic_calendar_helper.h"
#include "ui/core/app_theme.h"
#include "ui/core/circular_progress_indicator.h"
#include "ui/home/banner_slot.h"
#include "ui/home/book_grid.h"
#include "ui/home/book_tile.h"
#include "ui/home/download_button.h"
#include "ui/home/download_progress_tile.h"
#include "ui/home/home.h"
#include "ui/home/home_state.h"
#include "ui/home/refresh_indicator.h"
#include "ui/home/sync_button.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int downloadTimeout = 30000;

QStringList names(const QList<UIBook> &books)
{
    QStringList out;
    for (const UIBook &book : books)
        out << book.getBookName();
    return out;
}

QList<qint64> ids(const QList<UIBook> &books)
{
    QList<qint64> out;
    for (const UIBook &book : books)
        out << book.id().value_or(-1);
    return out;
}

int indexOfBook(const QList<UIBook> &books, qint64 id)
{
    for (int i = 0; i < books.size(); ++i)
        if (books[i].id() == id)
            return i;
    return -1;
}
}

class TestHome : public QObject
{
    Q_OBJECT
private:
    HomeEnvironment _env;
    std::unique_ptr<SampleServer> _server;
    std::unique_ptr<Home> _home;
    QStringList _diagnostics;

    Home *makeHome()
    {
        _home = std::make_unique<Home>();
        _home->resize(900, 900);
        _home->show();
        return _home.get();
    }

    // The first start's downloads have run and the grid shows the catalogue.
    bool waitUntilFilled(Home *home)
    {
        return QTest::qWaitFor([&] { return home->showsGrid() && !home->state()->syncController()->isSyncing(); },
                               downloadTimeout);
    }

    // Turns the wheel over the area as a user pulling down past the top would.
    static void pull(Home *home, QWidget *area, int notches)
    {
        Q_UNUSED(home);
        for (int i = 0; i < notches; ++i) {
            const QPoint at = area->rect().center();
            QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(area, &wheel);
        }
    }

    int countRequests() const
    {
        int n = 0;
        for (const QJsonObject &request : _server->receivedRequests())
            n += request.value("kind").toString() == QLatin1String("count") ? 1 : 0;
        return n;
    }

    void makePrivileged()
    {
        KeyValueStore::instance(QStringLiteral("appData"))
            ->write(QStringLiteral("role"), SessionManager::generateHash(BuildSettings::roleWordAdmin()));
    }

private Q_SLOTS:
    void init()
    {
        _env.setUp();
        _diagnostics.clear();
        enableDiagnostics({"vmk.home"});
        setDiagnosticSink([this](const QString &line) {
            _diagnostics << line;
            if (qEnvironmentVariableIsSet("VMK_TEST_ECHO"))
                qDebug().noquote() << line.left(160);
        });
        _server = std::make_unique<SampleServer>();
        QVERIFY2(_server->isRunning(), qPrintable(_server->errorString()));
        _server->useForApp();
        runTask(CopticCalendarHelper::instance().init());
    }

    void cleanup()
    {
        if (_home) {
            QPointer<SyncController> sync = _home->state()->syncController();
            _home.reset();
            // Work the screen started goes on in the sync controller (a count check
            // of the last refresh); the database must outlive it.
            qsizetype requests = -1;
            while (requests != _server->receivedRequests().size() || (sync && sync->isSyncing())) {
                requests = _server->receivedRequests().size();
                QTest::qWait(300);
            }
        }
        setDiagnosticSink({});
        _env.tearDown();
        // Kept-alive connections would hold the server's stop until they time out.
        Service::instance().clearConnectionCache();
        _server.reset();
    }

    void emptyDatabaseDownloadsCatalogueAndLectionary()
    {
        Home *home = makeHome();
        SyncController *sync = home->state()->syncController();
        QVERIFY(sync);
        // What the banner slot showed whenever a download started.
        QStringList titles;
        // Showing the screen may have let the first download start already.
        if (home->bannerSlot()->showsProgress())
            titles << home->bannerSlot()->progressTile()->title();
        connect(sync, &SyncController::isSyncingChanged, this, [&] {
            if (sync->isSyncing() && home->bannerSlot()->showsProgress())
                titles << home->bannerSlot()->progressTile()->title();
        });
        connect(sync, &SyncController::currentSyncStatusChanged, this, [&] {
            if (home->bannerSlot()->showsProgress())
                titles << home->bannerSlot()->progressTile()->title();
        });
        QVERIFY(!home->showsGrid());
        QVERIFY(home->spinner()->isVisible());

        QVERIFY(waitUntilFilled(home));
        QVERIFY2(titles.contains(QStringLiteral("Downloading Books...")), qPrintable(titles.join(" | ")));
        QVERIFY(!home->bannerSlot()->showsProgress());
        // An ordinary user: the released books only, sorted by name.
        const QList<UIBook> books = home->state()->bookList();
        QVERIFY(!ids(books).contains(7));
        QCOMPARE(books.size(), 5);
        QStringList sorted = names(books);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names(books), sorted);
        QCOMPARE(home->bookGrid()->books().size(), books.size());

        AppDatabase *database = _env.database();
        for (const char *table : {"internal_days", "internal_sundays", "internal_readings"})
            QVERIFY2(runTask(database->isTablePresent(QString::fromLatin1(table))), table);
        QVERIFY(!home->showsError());
        QVERIFY(titles.contains(QStringLiteral("Downloading Readings...")) || !sync->isSyncing());
    }

    void tilesAreNamedInTheMainLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("agpeya");
        QTest::newRow("english") << "en" << "The Agpeya (Sample Hours)";
        QTest::newRow("german") << "de" << "Die Agpeya";
    }
    void tilesAreNamedInTheMainLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, agpeya);
        auto *preferences = DependencyContainer::instance().find<PreferenceController>();
        preferences->setMainLang(Language::fromJson(code));
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        const QList<UIBook> books = home->state()->bookList();
        const int index = indexOfBook(books, 1);
        QVERIFY(index >= 0);
        BookTile *tile = home->bookGrid()->ensureTile(index);
        QCOMPARE(tile->name(), agpeya);
        // Sorted by the names as shown, code unit by code unit.
        QStringList sorted = names(books);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names(books), sorted);
    }

    void offlineTilesDoNotOpen()
    {
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        SyncController *sync = home->state()->syncController();
        runTask(sync->downloadBooks(QStringList{QStringLiteral("agpeya")}), downloadTimeout);
        home->state()->_handleRefresh();
        QTRY_VERIFY(home->state()->downloadedBookIds().contains(1));
        QTRY_VERIFY(home->showsGrid());

        Connectivity::instance()->setTestResults({ConnectivityResult::none});
        QVERIFY(!home->state()->getIsConnectivityPresent());
        QTRY_VERIFY(home->showsGrid());
        const QList<UIBook> books = home->state()->bookList();
        BookTile *stored = home->bookGrid()->ensureTile(indexOfBook(books, 1));
        BookTile *missing = home->bookGrid()->ensureTile(indexOfBook(books, 2));
        QVERIFY(stored && missing);
        QCOMPARE(missing->color(), QColor::fromRgba(0xFF9E9E9E));
        QVERIFY(!missing->isDownloaded());
        QCOMPARE(stored->color(), QColor::fromRgba(AppTheme::current().secondaryContainer));
        QVERIFY(stored->isDownloaded());

        QTest::mouseClick(missing, Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(_env.navigation.pushed.isEmpty());
        QTest::mouseClick(stored, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(_env.navigation.pushed, QStringList{HomeState::bookRoute(1, stored->name())});

        // The long-press menu still copies the link of a book that cannot open.
        const QPoint at = missing->mapToGlobal(QPoint(40, 40));
        QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(40, 40), at);
        QApplication::sendEvent(missing, &press);
        QCOMPARE(home->state()->tapPosition(), std::optional<QPoint>(at));
        QMenu *menu = home->state()->tileMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Copy Link"));
        menu->actions().first()->trigger();
        DeepLinkingService &links = deepLinkingService();
        QCOMPARE(QApplication::clipboard()->text(), links.getFullUrl(links._generateUrl(2, missing->name())));
        QVERIFY(!_env.navigation.snackbars.isEmpty());
        QCOMPARE(_env.navigation.snackbars.last(),
                 qMakePair(QStringLiteral("Success"), QStringLiteral("Link copied to clipboard")));

        // Back online: the tile opens again, after the refresh of the report.
        Connectivity::instance()->setTestResults({ConnectivityResult::wifi});
        QTRY_VERIFY(home->showsGrid());
        missing = home->bookGrid()->ensureTile(indexOfBook(home->state()->bookList(), 2));
        QCOMPARE(missing->color(), QColor::fromRgba(AppTheme::current().secondaryContainer));
        QTest::mouseClick(missing, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(_env.navigation.pushed.last(), HomeState::bookRoute(2, missing->name()));
    }

    void badgeDownloadsTheBookAgain()
    {
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        SyncController *sync = home->state()->syncController();
        runTask(sync->downloadBooks(QStringList{QStringLiteral("agpeya")}), downloadTimeout);
        home->state()->_handleRefresh();
        QTRY_VERIFY(home->state()->downloadedBookIds().contains(1));
        QTRY_VERIFY(home->showsGrid());
        BookTile *tile = home->bookGrid()->ensureTile(indexOfBook(home->state()->bookList(), 1));
        DownloadButton *badge = tile->badge();
        QVERIFY(badge);
        _server->clearReceivedRequests();
        QTest::mouseClick(badge, Qt::LeftButton);
        QVERIFY(badge->isDownloading());
        QTRY_VERIFY_WITH_TIMEOUT(!badge->isDownloading(), downloadTimeout);
        // The whole book again: the line request carries no watermark.
        bool sawLines = false;
        for (const QJsonObject &request : _server->receivedRequests())
            if (request.value("kind").toString() == QLatin1String("data")
                && QJsonDocument(request.value("sync").toObject()).toJson().contains("agpeya"))
                sawLines = true;
        QVERIFY(sawLines);
    }

    void pendingUpdatesButtonFollowsTheServer()
    {
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        SyncButton *button = home->syncButton();
        QTRY_COMPARE(button->shown(), SyncButton::Shown::nothing);

        QVERIFY(_server->touch(QStringLiteral("book"), {1, 2, 18}));
        home->state()->_handleRefresh();
        QTRY_COMPARE_WITH_TIMEOUT(button->shown(), SyncButton::Shown::updatesButton, downloadTimeout);
        QCOMPARE(home->state()->syncController()->updateCount(), 3);
        QCOMPARE(button->updatesText(), QStringLiteral("3 updates"));

        SyncController *sync = home->state()->syncController();
        QList<SyncButton::Shown> whileSyncing;
        connect(sync, &SyncController::isSyncingChanged, this, [&] {
            if (sync->isSyncing())
                whileSyncing << button->shown();
        });
        QTest::mouseClick(button->updatesButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!whileSyncing.isEmpty() && !sync->isSyncing(), downloadTimeout);
        QCOMPARE(whileSyncing.first(), SyncButton::Shown::progressRing);
        QTRY_COMPARE_WITH_TIMEOUT(button->shown(), SyncButton::Shown::nothing, downloadTimeout);
        QCOMPARE(sync->updateCount(), 0);
    }

    void privilegedUserSeesUnreleasedBooksAndTheSyncIcon()
    {
        makePrivileged();
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        QVERIFY(ids(home->state()->bookList()).contains(7));
        QCOMPARE(home->syncButton()->shown(), SyncButton::Shown::syncIcon);
        const int before = int(_server->receivedRequests().size());
        QTest::mouseClick(home->syncButton()->syncIcon(), Qt::LeftButton);
        // The manual sync is the refresh: it asks the server for the count again.
        QTRY_VERIFY(_server->receivedRequests().size() > before);
        QCOMPARE(_server->receivedRequests().last().value("kind").toString(), QStringLiteral("count"));
    }

    void appBarFollowsItsOwnToggleAndTheUiLanguage()
    {
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        QVERIFY(!home->state()->isFullScreen());
        home->fullScreenButton()->click();
        QVERIFY(home->state()->isFullScreen());
        home->fullScreenButton()->click();
        QVERIFY(!home->state()->isFullScreen());
        home->settingsButton()->click();
        QCOMPARE(_env.navigation.pushed.join(","), QStringLiteral("/settings"));

        auto *preferences = DependencyContainer::instance().find<PreferenceController>();
        preferences->setMainLang(Language::fromJson(QStringLiteral("de")));
        QTRY_COMPARE(home->findChild<QLabel *>(QStringLiteral("homeHeading"))->text(), QStringLiteral("Bibliothek"));
        preferences->setMainLang(Language::fromJson(QStringLiteral("en")));
        QTRY_COMPARE(home->findChild<QLabel *>(QStringLiteral("homeHeading"))->text(), QStringLiteral("Library"));
    }

    void unavailableConnectivityCountsAsOffline()
    {
        Connectivity::instance()->setTestUnavailable();
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        QCOMPARE(_diagnostics.filter(QStringLiteral("Couldn't check connectivity status ")).size(), 1);
        QVERIFY(!home->state()->getIsConnectivityPresent());
        BookTile *tile = home->bookGrid()->ensureTile(0);
        QCOMPARE(tile->color(), QColor::fromRgba(0xFF9E9E9E));
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(_env.navigation.pushed.isEmpty());
    }

    // A first start while the server is down shows the error text, never an endless
    // spinner, and recovers once the server is back: by itself after a while, when
    // the window is activated again, or on a pull. It used to wait for a pull and
    // then spin until the pending-updates button was pressed.
    void firstStartWithoutTheServerSaysSoAndRecovers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("by itself, at a growing interval") << "timer";
        QTest::newRow("when the window is activated again") << "activation";
        QTest::newRow("when the user pulls to refresh") << "pull";
    }

    void firstStartWithoutTheServerSaysSoAndRecovers()
    {
        using namespace std::chrono_literals;
        QFETCH(QString, how);
        // Only the timer's own row may recover by it.
        const std::chrono::milliseconds first = how == QLatin1String("timer") ? 200ms : 600000ms;
        HomeState::setFirstRetryDelay(first);
        const auto restore = qScopeGuard([] { HomeState::setFirstRetryDelay(HomeState::defaultFirstRetryDelay); });
        QVERIFY(_server->setFault({.fault = QStringLiteral("status500")}));
        Home *home = makeHome();
        QTRY_VERIFY_WITH_TIMEOUT(_diagnostics.filter(QStringLiteral("syncBook error: ")).size() >= 1, downloadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(home->showsError(), downloadTimeout);
        QVERIFY(!home->spinner()->isVisibleTo(home));
        QCOMPARE(home->errorLabel()->text(), QStringLiteral("An unexpected error occurred."));
        // On one line, with room for it: a wrapped, clipped text was the old fault.
        QLabel *error = home->errorLabel();
        QTRY_VERIFY(error->width() >= error->fontMetrics().horizontalAdvance(error->text()));
        QVERIFY(error->height() >= error->heightForWidth(error->width()));
        QVERIFY(home->state()->bookList().isEmpty());
        QVERIFY(home->state()->catalogueError());
        QVERIFY(home->state()->isRetryScheduled());

        if (how == QLatin1String("timer")) {
            // Each failed attempt waits twice as long as the one before.
            QTRY_VERIFY_WITH_TIMEOUT(_diagnostics.filter(QStringLiteral("syncBook error: ")).size() >= 3, downloadTimeout);
            QVERIFY(home->state()->nextRetryDelay() >= 4 * first);
            QVERIFY(home->showsError() || home->spinner()->isVisibleTo(home));
            QVERIFY(_server->clearFault());
        } else if (how == QLatin1String("activation")) {
            QVERIFY(_server->clearFault());
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(home, &activate);
        } else {
            // A pull while the server is still down ends on the error text again.
            QWidget *empty = home->errorLabel()->parentWidget();
            pull(home, empty, 3);
            QVERIFY(home->refreshIndicator()->isRefreshing());
            QTRY_VERIFY_WITH_TIMEOUT(!home->state()->isLoading(), downloadTimeout);
            QTRY_VERIFY(home->showsError());
            QVERIFY(!home->spinner()->isVisibleTo(home));
            QVERIFY(_server->clearFault());
            QTRY_VERIFY(!home->refreshIndicator()->isVisible());
            pull(home, empty, 3);
        }
        QTRY_VERIFY_WITH_TIMEOUT(home->showsGrid(), downloadTimeout);
        QCOMPARE(home->state()->bookList().size(), 5);
        QCOMPARE(home->bookGrid()->books().size(), 5);
        QTRY_VERIFY_WITH_TIMEOUT(!home->state()->internalTablesError(), downloadTimeout);
        QVERIFY(!home->state()->catalogueError());
        QVERIFY(!home->state()->isRetryScheduled());
        QCOMPARE(home->state()->nextRetryDelay(), first);
    }

    // While the server stays down, the attempts that follow by themselves are
    // silent: the error is told once for the run of failures, and once more for
    // each attempt the user asks for. It used to pop up at every attempt.
    void aRunOfFailuresIsToldOnce()
    {
        HomeState::setFirstRetryDelay(std::chrono::milliseconds(200));
        const auto restore = qScopeGuard([] { HomeState::setFirstRetryDelay(HomeState::defaultFirstRetryDelay); });
        QVERIFY(_server->setFault({.fault = QStringLiteral("status500")}));
        Home *home = makeHome();
        const QString error = AppLocalizations::of(home).errorDownloadingBook();
        const auto told = [&] {
            return std::count_if(_env.navigation.snackbars.cbegin(), _env.navigation.snackbars.cend(),
                                 [&](const auto &snackbar) { return snackbar.first == error; });
        };
        const auto attempts = [&] { return _diagnostics.filter(QStringLiteral("syncBook error: ")).size(); };
        QTRY_VERIFY_WITH_TIMEOUT(attempts() >= 3, downloadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!home->state()->isLoading(), downloadTimeout);
        QCOMPARE(told(), 1);

        // Asked for, the attempt tells again; the ones after it are silent again.
        const qsizetype before = attempts();
        pull(home, home->errorLabel()->parentWidget(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(attempts() > before, downloadTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(told(), 2, downloadTimeout);
        const qsizetype asked = attempts();
        QTRY_VERIFY_WITH_TIMEOUT(attempts() >= asked + 2, downloadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!home->state()->isLoading(), downloadTimeout);
        QCOMPARE(told(), 2);
        QVERIFY(home->state()->isRetryScheduled());
    }

    // Offline the failed start waits for the connection: no attempt that can only
    // fail, and the connection's report brings the books.
    void failedStartWaitsForTheConnection()
    {
        HomeState::setFirstRetryDelay(std::chrono::milliseconds(100));
        const auto restore = qScopeGuard([] { HomeState::setFirstRetryDelay(HomeState::defaultFirstRetryDelay); });
        Connectivity::instance()->setTestResults({ConnectivityResult::none});
        QVERIFY(_server->setFault({.fault = QStringLiteral("status500")}));
        Home *home = makeHome();
        QTRY_VERIFY_WITH_TIMEOUT(home->showsError(), downloadTimeout);
        // The failed downloads' own last steps (a count of updates) are over.
        QTRY_VERIFY_WITH_TIMEOUT(!home->state()->syncController()->isSyncing(), downloadTimeout);
        QVERIFY(_server->clearFault());
        const qsizetype requests = _server->receivedRequests().size();
        // The timer comes and goes without asking the server.
        QTRY_VERIFY(!home->state()->isRetryScheduled());
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(home, &activate);
        QVERIFY(!home->state()->isLoading());
        QCOMPARE(_server->receivedRequests().size(), requests);
        QVERIFY(home->showsError());

        Connectivity::instance()->setTestResults({ConnectivityResult::wifi});
        QTRY_VERIFY_WITH_TIMEOUT(home->showsGrid(), downloadTimeout);
        QCOMPARE(home->state()->bookList().size(), 5);
    }

    void downloadsElsewhereGiveTheirBadge()
    {
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        const int index = indexOfBook(home->state()->bookList(), 1);
        BookTile *tile = home->bookGrid()->ensureTile(index);
        QVERIFY(!tile->isDownloaded());
        // As the reader or "Download all" do it: through the controller, not the badge.
        SyncController *sync = home->state()->syncController();
        runTask(sync->downloadBooks(QStringList{QStringLiteral("agpeya")}), downloadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(home->state()->downloadedBookIds().contains(1), downloadTimeout);
        QTRY_VERIFY(home->bookGrid()->ensureTile(index)->isDownloaded());
        // Not a refresh: the tiles stay (no flash of the spinner), only their badge came.
        QCOMPARE(home->bookGrid()->ensureTile(index), tile);
    }

    void pullToRefreshShowsItsIndicatorWhileTheRefreshRuns()
    {
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        RefreshIndicator *indicator = home->refreshIndicator();
        QVERIFY(!indicator->isVisible());
        QCOMPARE(indicator->ring()->strokeWidth(), 2.5);

        // One notch: a part of a pull, shown as a part of the ring; no refresh yet.
        QWidget *viewport = home->bookGrid()->viewport();
        int counts = countRequests();
        pull(home, viewport, 1);
        QVERIFY(indicator->isVisible());
        QVERIFY(!indicator->isRefreshing());
        QVERIFY(indicator->ring()->value() && *indicator->ring()->value() > 0 && *indicator->ring()->value() < 1);
        // Let go: it springs back.
        QTRY_VERIFY(!indicator->isVisible());
        QCOMPARE(countRequests(), counts);

        // A full pull: the ring spins while the list and the update count are read
        // again, and goes once they are.
        pull(home, viewport, 2);
        QVERIFY(indicator->isVisible());
        QVERIFY(indicator->isRefreshing());
        QVERIFY(!indicator->ring()->value());
        QVERIFY(home->state()->isRefreshing());
        // Drawn over whichever page the refresh shows (it empties the grid first):
        // the disc's surface colour where a tile would be.
        QTest::qWait(50);
        {
            QWidget *body = indicator->parentWidget();
            const QImage image = body->grab().toImage();
            const QPoint inside = indicator->geometry().topLeft() + QPoint(4, RefreshIndicator::diameter / 2);
            QCOMPARE(image.pixelColor(inside).rgb(), QColor::fromRgba(AppTheme::current().surface).rgb());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!home->state()->isRefreshing(), downloadTimeout);
        QVERIFY(countRequests() > counts);
        QTRY_VERIFY(!indicator->isVisible());
        QVERIFY(home->showsGrid());
    }

    void urduHeadingIsDrawnWhole()
    {
        // The Urdu interface's type, as the root view sets it for that main language.
        const QFont before = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("Noto Nastaliq Urdu")));
        AppLocalizations::setCurrentLocale(QLocale(QStringLiteral("ur")));
        Home *home = makeHome();
        home->setLayoutDirection(Qt::RightToLeft);
        auto *heading = home->findChild<QLabel *>(QStringLiteral("homeHeading"));
        QTRY_COMPARE(heading->text(), QStringLiteral("کتب خانہ"));
        QCOMPARE(heading->font().pixelSize(), 32);
        // The Latin heading's tightening would pull the joined letters into one another.
        QCOMPARE(heading->font().letterSpacing(), 0.0);
        // No ink on the label's outermost columns and rows: nothing was cut off.
        const QImage image = heading->grab().toImage();
        const QColor background = image.pixelColor(0, 0);
        int edgeInk = 0;
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool drawn = std::abs(image.pixelColor(x, y).lightness() - background.lightness()) > 60;
                ink += drawn ? 1 : 0;
                if (drawn && (x == 0 || x == image.width() - 1 || y == 0 || y == image.height() - 1))
                    ++edgeInk;
            }
        // All of it: as much ink as the same text drawn with room to spare.
        QPainterPath path;
        path.addText(QPointF(), heading->font(), heading->text());
        QImage free(path.boundingRect().size().toSize() + QSize(80, 80), QImage::Format_RGB32);
        free.fill(Qt::white);
        {
            QPainter painter(&free);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(QPointF(40, 40) - path.boundingRect().topLeft());
            painter.fillPath(path, Qt::black);
        }
        int freeInk = 0;
        for (int y = 0; y < free.height(); ++y)
            for (int x = 0; x < free.width(); ++x)
                freeInk += free.pixelColor(x, y).lightness() < 255 - 60 ? 1 : 0;
        AppLocalizations::setCurrentLocale(QLocale(QStringLiteral("en")));
        QApplication::setFont(before);
        QVERIFY(ink > 200);
        QCOMPARE(edgeInk, 0);
        QVERIFY2(std::abs(ink - freeInk) < freeInk / 10, qPrintable(u"%1 of %2"_qs.arg(ink).arg(freeInk)));
        // Right to left, at the right end of the row.
        QTRY_VERIFY(heading->mapTo(home, QPoint(heading->width(), 0)).x() > home->width() - 40);
    }

    void gridReadsFromTheRightInARightToLeftInterface()
    {
        Home *home = makeHome();
        QVERIFY(waitUntilFilled(home));
        BookGrid *grid = home->bookGrid();
        QVERIFY(grid->columnCount() >= 3);
        const int left = grid->ensureTile(0)->geometry().left();
        QVERIFY(left < grid->ensureTile(1)->geometry().left());
        home->setLayoutDirection(Qt::RightToLeft);
        BookTile *first = grid->ensureTile(0);
        BookTile *second = grid->ensureTile(1);
        // The first book at the right edge, the second to its left, with the same gaps.
        const int width = grid->viewport()->width();
        QCOMPARE(width - first->geometry().right() - 1, left);
        QVERIFY(second->geometry().right() < first->geometry().left());
        QCOMPARE(first->geometry().left() - second->geometry().right() - 1, BookGrid::spacing);
        // What is drawn: the first tile's pixels lie in the right part of the grid.
        const QImage image = grid->viewport()->grab().toImage();
        QCOMPARE(image.pixelColor(width - left - first->width() / 2, first->y() + 4).rgb(),
                 QColor::fromRgba(AppTheme::current().secondaryContainer).rgb());
        home->setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(grid->ensureTile(0)->geometry().left(), left);
    }
};

QTEST_MAIN(TestHome)
#include "tst_home.moc"
