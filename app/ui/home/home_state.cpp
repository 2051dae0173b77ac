/*
 * Keeps the home screen's state: the sorted book list, the ids of stored books, the connectivity
 * results and two start-up checks that download an empty catalogue and missing lectionary tables.
 * Asynchronous steps are static coroutines given a QPointer to the state, tested after each await
 * before any field is written, and each change is announced through changed() for the view to
 * rebuild. The constructor only resolves dependencies; initState connects the signals and starts
 * the checks. Each check keeps a running count and an error flag, which drive a doubling retry
 * timer and a hold on repeated error snack bars.
 */
#include "ui/home/home_state.h"

#include "controllers/firebase_controller.h"
#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "enums/errors.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "services/deep_linking_service.h"
#include "services/error_text.h"
#include "services/session_manager.h"
#include "ui/core/app_theme.h"
#include "ui/core/button_text.h"
#include "ui/core/window_control.h"
#include "ui/home/home.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>

#include <algorithm>

namespace {

constexpr QRgb unavailableBookColor = 0xFF9E9E9E;

// One first delay shared by every HomeState in the process: setFirstRetryDelay changes it,
// constructors copy it, and followStartChecks returns to it after a success.
std::chrono::milliseconds &firstRetryDelay()
{
    static std::chrono::milliseconds delay = HomeState::defaultFirstRetryDelay;
    return delay;
}

// Gives null instead of calling find when T is not registered, so each dependency field may be
// null and every user tests it.
template<class T>
T *registered()
{
    auto &container = DependencyContainer::instance();
    return container.isRegistered<T>() ? container.find<T>() : nullptr;
}

[[nodiscard]] QCoro::Task<void> changeFullScreen(bool fullScreen)
{
    try {
        co_await WindowControl::setFullScreen(fullScreen);
    } catch (...) {
        diagnostic(vmkHome(), QStringLiteral("Error setting full screen: ") + currentErrorText());
    }
}

}

// The view parents the state, so Qt deletes it with the view, and the destructor then runs
// dispose.
HomeState::HomeState(Home *view)
    : QObject(view)
    , _view(view)
    , _retryDelay(firstRetryDelay())
    , _connectivity(Connectivity::instance())
{
    _retryTimer.setSingleShot(true);
    connect(&_retryTimer, &QTimer::timeout, this, &HomeState::retryFailedStart);
    auto &container = DependencyContainer::instance();
    _preferences = registered<PreferenceController>();
    _account = registered<FirebaseController>();
    _database = registered<AppDatabase>();
    // Start-up registers the factory; registering it again keeps what is there, and
    // lets the screen stand where start-up did not run (a tool, a test).
    if (_database)
        container.lazyPut<SyncController>([] { return new SyncController; });
    // Held in a QPointer, so a controller deleted later reads as null in every task it was given
    // to.
    _syncController = registered<SyncController>();
}

HomeState::~HomeState()
{
    dispose();
}

void HomeState::initState()
{
    if (_syncController) {
        // When a sync ends, the list and the stored ids are read again; a change to syncing starts
        // nothing.
        connect(_syncController, &SyncController::isSyncingChanged, this, [this] {
            if (!_syncController->isSyncing())
                followDownloads();
        });
    }
    startDetached(initConnectivity(), vmkHome(), QStringLiteral("Couldn't check connectivity status "));
    _connectivitySubscription = connect(_connectivity, &Connectivity::connectivityChanged, this,
                                        &HomeState::_updateConnectionStatus);
    // No user is ever signed in here; the screen shows no account control.
    if (_account)
        _account->getAuth();
    // Both checks run side by side, and each counts itself before its first await, so isLoading is
    // already true when initState returns.
    startDetached(checkBooksTable(), vmkHome(), QStringLiteral("syncBook error: "));
    startDetached(checkInternalTables(), vmkHome(), QStringLiteral("Error initializing homepage state: "));
    // The empty area shows that the checks run.
    Q_EMIT changed();
}

// Also run by the destructor; a second call meets an already broken connection and an empty hold.
void HomeState::dispose()
{
    disconnect(_connectivitySubscription);
    _failureHold.reset();
}

// ---- books

QCoro::Task<void> HomeState::getBooks()
{
    // Hands the task a guarded pointer and the database rather than this, since the task resumes
    // later and the state may be gone by then.
    return getBooksTask(QPointer<HomeState>(this), _database);
}

QCoro::Task<void> HomeState::getBooksTask(QPointer<HomeState> self, AppDatabase *database)
{
    try {
        if (!database)
            throw StateError(QStringLiteral("no database is registered"));
        QList<BookData> rows;
        if (sessionManager().isPrivilegedUser())
            rows = co_await database->getAllBooks().get();
        else
            rows = co_await database->getAllReleasedBooks().get();
        QList<UIBook> books;
        books.reserve(rows.size());
        for (const BookData &row : rows)
            books << UIBook::fromBook(row);
        // Code unit by code unit, as the names are stored: no locale rules.
        std::stable_sort(books.begin(), books.end(), [](const UIBook &a, const UIBook &b) {
            return QString::compare(a.getBookName(), b.getBookName(), Qt::CaseSensitive) < 0;
        });
        // The rows are read whether or not the state survives, but they are stored only if it
        // still exists.
        if (!self)
            co_return;
        self->_bookList = std::move(books);
        Q_EMIT self->changed();
    } catch (...) {
        diagnostic(vmkHome(), QStringLiteral("Error getting books ") + currentErrorText());
    }
}

void HomeState::_handleRefresh()
{
    // A failed catalogue or lectionary download is tried again once there is a
    // connection: with an empty catalogue the refresh alone would list nothing,
    // and its spinner or the error text would stay until the next start.
    retryFailedStart();
    ++_refreshes;
    // Overlapping refreshes share one spinner: true is signalled at the first one, and false by
    // refreshTask when the count returns to 0. Two quick pulls give one true and, after both end,
    // one false.
    if (_refreshes == 1)
        Q_EMIT refreshingChanged(true);
    // Connectivity is read once here, so the update check is skipped for this refresh if the
    // machine was offline when it began.
    startDetached(refreshTask(QPointer<HomeState>(this), _database, _syncController, getIsConnectivityPresent()),
                  vmkHome(), QStringLiteral("Error refreshing the home screen: "));
}

void HomeState::refreshOnRequest()
{
    // Clearing the flag before followFailureHold releases any hold, so the failure of this attempt
    // is shown again.
    _failureTold = false;
    followFailureHold();
    _handleRefresh();
}

QCoro::Task<void> HomeState::refreshTask(QPointer<HomeState> self, AppDatabase *database,
                                         QPointer<SyncController> syncController, bool checkUpdates)
{
    // The database answers in order, so the emptied list always comes before the
    // new one.
    co_await refreshDownloadedTask(self, database, true);
    if (self)
        co_await getBooksTask(self, database);
    if (self && checkUpdates)
        co_await checkForSyncUpdateTask(syncController);
    if (!self)
        co_return;
    if (--self->_refreshes == 0)
        Q_EMIT self->refreshingChanged(false);
}

void HomeState::followDownloads()
{
    startDetached(refreshDownloadedTask(QPointer<HomeState>(this), _database, false), vmkHome(),
                  QStringLiteral("Error getting downloaded books "));
    startDetached(getBooks(), vmkHome(), QStringLiteral("Error getting books "));
}

QCoro::Task<void> HomeState::refreshDownloadedTask(QPointer<HomeState> self, AppDatabase *database, bool emptyList)
{
    try {
        if (!database)
            throw StateError(QStringLiteral("no database is registered"));
        const QList<BookData> downloaded = co_await database->getDownloadedBooks();
        if (!self)
            co_return;
        QList<qint64> ids;
        // Books without an id cannot be matched, so they are left out of the stored ids.
        for (const BookData &book : downloaded)
            if (book.id())
                ids << *book.id();
        self->_downloadedBookIds = std::move(ids);
        // A refresh empties the list together with the new ids; getBooksTask fills it again
        // afterwards.
        if (emptyList)
            self->_bookList.clear();
        Q_EMIT self->changed();
    } catch (...) {
        diagnostic(vmkHome(), QStringLiteral("Error getting downloaded books ") + currentErrorText());
    }
}

QCoro::Task<void> HomeState::checkForSyncUpdateTask(QPointer<SyncController> syncController)
{
    if (syncController)
        co_await syncController->checkForSyncUpdate();
}

// ---- start-up downloads

QCoro::Task<void> HomeState::checkBooksTable()
{
    // Counted before anything is awaited: the empty area shows the spinner from
    // the start of the check to its end, and the error text after a failure.
    ++_catalogueChecks;
    // Called after the count rises, so an attempt that follows a failure already told starts the
    // hold at once.
    followFailureHold();
    return checkBooksTableTask(QPointer<HomeState>(this), _database, _syncController);
}

QCoro::Task<void> HomeState::checkBooksTableTask(QPointer<HomeState> self, AppDatabase *database,
                                                 QPointer<SyncController> syncController)
{
    bool failed = false;
    try {
        if (!database)
            throw StateError(QStringLiteral("no database is registered"));
        const std::optional<qint64> count = co_await database->getBookCount().getSingleOrNull();
        // Null and zero both mean no catalogue yet, so only then is it fetched and synced; a
        // filled table goes straight to listing.
        if (!count || *count == 0) {
            if (!syncController)
                throw StateError(QStringLiteral("the sync controller is gone"));
            QList<SyncRequest> catalogue = co_await syncController->getBookSync();
            // Tested again because the controller may be deleted while getBookSync is awaited.
            if (!syncController)
                throw StateError(QStringLiteral("the sync controller is gone"));
            co_await syncController->syncBooks(std::move(catalogue), SyncStatus::downloadingBooks);
        }
        // getBooksTask catches its own errors, so a failed listing is logged but does not mark the
        // check failed.
        if (self)
            co_await self->getBooks();
    } catch (...) {
        diagnostic(vmkHome(), QStringLiteral("syncBook error: ") + currentErrorText());
        failed = true;
    }
    // Reached after success and failure alike, so the count falls once per check while the state
    // exists.
    if (self)
        self->endStartCheck(self->_catalogueChecks, self->_catalogueError, failed);
}

QCoro::Task<void> HomeState::checkInternalTables()
{
    ++_internalTablesChecks;
    followFailureHold();
    return checkInternalTablesTask(QPointer<HomeState>(this), _database, _syncController);
}

QCoro::Task<void> HomeState::checkInternalTablesTask(QPointer<HomeState> self, AppDatabase *database,
                                                     QPointer<SyncController> syncController)
{
    bool failed = false;
    try {
        if (!database)
            throw StateError(QStringLiteral("no database is registered"));
        const QString days = QStringLiteral("internal_days");
        const QString sundays = QStringLiteral("internal_sundays");
        const QString readings = QStringLiteral("internal_readings");
        const bool hasDays = co_await database->isTablePresent(days);
        const bool hasSundays = co_await database->isTablePresent(sundays);
        const bool hasReadings = co_await database->isTablePresent(readings);
        // One missing table is enough to start a single download, after which all three are tested
        // again.
        if (!hasDays || !hasSundays || !hasReadings) {
            if (!syncController)
                throw StateError(QStringLiteral("the sync controller is gone"));
            co_await syncController->downloadInternalTables();
            // The download reports its own failure and always ends normally: whether
            // it brought the tables only the tables can tell.
            const bool nowDays = co_await database->isTablePresent(days);
            const bool nowSundays = co_await database->isTablePresent(sundays);
            const bool nowReadings = co_await database->isTablePresent(readings);
            if (!nowDays || !nowSundays || !nowReadings)
                throw StateError(QStringLiteral("the lectionary tables are still empty after their download"));
        }
    } catch (...) {
        diagnostic(vmkHome(), QStringLiteral("Error initializing homepage state: ") + currentErrorText());
        failed = true;
    }
    if (self)
        self->endStartCheck(self->_internalTablesChecks, self->_internalTablesError, failed);
}

void HomeState::retryFailedStart()
{
    // Offline, an attempt could only fail again (with its snack bar); the report
    // of the connection coming back refreshes, and the refresh comes here.
    if (!getIsConnectivityPresent())
        return;
    // A check is restarted only when its last run failed and it is not running: a failed catalogue
    // beside a lectionary that loaded reruns the catalogue alone.
    if (_catalogueError && _catalogueChecks == 0)
        startDetached(checkBooksTable(), vmkHome(), QStringLiteral("syncBook error: "));
    if (_internalTablesError && _internalTablesChecks == 0)
        startDetached(checkInternalTables(), vmkHome(), QStringLiteral("Error initializing homepage state: "));
}

// running and error are one check's count and flag; the flag takes this run's outcome, so a
// success clears an earlier failure.
void HomeState::endStartCheck(int &running, bool &error, bool failed)
{
    --running;
    error = failed;
    // The controller has shown the error, now or at an attempt before.
    _failureTold = _failureTold || failed;
    Q_EMIT changed();
    followStartChecks();
    followFailureHold();
}

void HomeState::followStartChecks()
{
    const bool failed = _catalogueError || _internalTablesError;
    if (!failed) {
        // Every check has succeeded, so the pending retry is cancelled, the next failure starts
        // again from the first delay, and no failure counts as told.
        _retryTimer.stop();
        _retryDelay = firstRetryDelay();
        _failureTold = false;
        return;
    }
    // Another check still runs, or the timer already waits: one attempt at a time.
    if (_catalogueChecks > 0 || _internalTablesChecks > 0 || _retryTimer.isActive())
        return;
    // Once books are listed the screen is usable; a lectionary that still fails is
    // tried again by the next refresh or activation.
    if (!_bookList.isEmpty())
        return;
    // With the default of 5 s, the attempts wait 5, 10, 20, 40, 80 and 160 s, then 300 s each,
    // because 320 s is capped to maxRetryDelay.
    _retryTimer.start(_retryDelay);
    _retryDelay = std::min(_retryDelay * 2, maxRetryDelay);
}

void HomeState::followFailureHold()
{
    // A hold needs a failure already told and a check running; once both checks have ended, the
    // hold is dropped and a new error gets through.
    const bool hold = _failureTold && (_catalogueChecks > 0 || _internalTablesChecks > 0);
    if (hold && !_failureHold)
        _failureHold.emplace(LocalizationScope::instance()->localizations().errorDownloadingBook());
    else if (!hold)
        _failureHold.reset();
}

void HomeState::setFirstRetryDelay(std::chrono::milliseconds delay)
{
    // Affects states built afterwards and the delay that any state returns to after a success.
    firstRetryDelay() = delay;
}

// ---- connectivity

QCoro::Task<void> HomeState::initConnectivity()
{
    return initConnectivityTask(QPointer<HomeState>(this), _connectivity);
}

QCoro::Task<void> HomeState::initConnectivityTask(QPointer<HomeState> self, Connectivity *connectivity)
{
    QList<ConnectivityResult> results;
    try {
        // Only ConnectivityError is caught here; any other exception leaves this coroutine.
        results = co_await connectivity->checkConnectivity();
    } catch (const ConnectivityError &error) {
        diagnostic(vmkHome(), QStringLiteral("Couldn't check connectivity status ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    // The first answer is handled like a change report, so it also refreshes and may retry a
    // failed start.
    self->_updateConnectionStatus(results);
}

void HomeState::_updateConnectionStatus(const QList<ConnectivityResult> &results)
{
    _connectivityResults = results;
    Q_EMIT changed();
    diagnostic(vmkHome(), QStringLiteral("Connectivity changed: ") + connectivityResultsText(results));
    // Every report refreshes, and the refresh first retries the failed start-up checks if the
    // machine is now online.
    _handleRefresh();
}

bool HomeState::getIsBookPresent(std::optional<qint64> id) const
{
    return id && _downloadedBookIds.contains(*id);
}

bool HomeState::getIsConnectivityPresent() const
{
    // Only the first result counts, and an empty list means offline; the field starts as {none},
    // so the state is offline until the first answer.
    return !_connectivityResults.isEmpty() && _connectivityResults.first() != ConnectivityResult::none;
}

QColor HomeState::getBookColor(std::optional<qint64> id) const
{
    // The unavailable colour marks a tile only when the book is neither stored nor reachable; a
    // book without an id counts as not stored.
    if (!getIsBookPresent(id) && !getIsConnectivityPresent())
        return QColor::fromRgba(unavailableBookColor);
    return QColor::fromRgba(AppTheme::current().secondaryContainer);
}

bool HomeState::canOpen(const UIBook &book) const
{
    // Unlike the colour, this needs an id: online, a book without one looks normal yet does not
    // open.
    return book.id() && (getIsBookPresent(book.id()) || getIsConnectivityPresent());
}

void HomeState::setFullScreen(bool fullScreen)
{
    startDetached(changeFullScreen(fullScreen), vmkHome(), QStringLiteral("Error setting full screen: "));
    _isFullScreen = fullScreen;
    Q_EMIT changed();
}

QString HomeState::_localizeDownloadText(SyncStatus status) const
{
    const AppLocalizations &texts = AppLocalizations::of(_view);
    switch (status) {
    case SyncStatus::loading:
        return texts.loading();
    case SyncStatus::downloadingBooks:
        return texts.downloadingBooks();
    case SyncStatus::downloadingKatamares:
        return texts.downloadingKatamares();
    case SyncStatus::downloadingReadings:
        return texts.downloadingReadings();
    case SyncStatus::downloadingSundays:
        return texts.downloadingSundays();
    case SyncStatus::downloadingBible:
        return texts.downloadingBible();
    case SyncStatus::savingBible:
        return texts.savingBible();
    case SyncStatus::done:
        return texts.done();
    }
    return texts.loading();
}

// ---- opening and sharing

QString HomeState::bookRoute(qint64 id, const QString &name)
{
    // For id 12 and the name "St. John's  Gospel", the spaces give "12-St.-John's--Gospel". The
    // filter then drops '.' and the apostrophe and merges the double '-', giving
    // "12-St-Johns-Gospel". Percent-encoding leaves ASCII letters, digits and '-' as they are, and
    // turns other kept letters into their UTF-8 bytes as %XX.
    QString text = QString::number(id) + QLatin1Char('-') + name;
    text.replace(QLatin1Char(' '), QLatin1Char('-'));
    // Letters and numbers in the Unicode sense, whole code points (also beyond
    // the basic plane), and "-", with every run of "-" made one.
    QString kept;
    kept.reserve(text.size());
    // toUcs4 joins surrogate pairs, so letters beyond the basic plane are tested and kept whole.
    for (char32_t codePoint : text.toUcs4()) {
        if (codePoint == U'-') {
            if (!kept.endsWith(QLatin1Char('-')))
                kept += QLatin1Char('-');
        } else if (QChar::isLetterOrNumber(codePoint)) {
            kept += QString::fromUcs4(&codePoint, 1);
        }
    }
    return QStringLiteral("/book/") + QString::fromLatin1(QUrl::toPercentEncoding(kept));
}

void HomeState::openBook(const UIBook &book)
{
    if (!book.id())
        return;
    if (Navigation *navigation = Navigation::current())
        navigation->pushNamed(bookRoute(*book.id(), book.getBookName()));
}

void HomeState::_showDropDownMenu(QWidget *context, const UIBook &book)
{
    // Only one tile menu stays open: closing the earlier one deletes it through WA_DeleteOnClose,
    // which also nulls _menu.
    if (_menu)
        _menu->close();
    auto *menu = new QMenu(context);
    menu->setObjectName(QStringLiteral("bookTileMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0px 24px; }"));
    QAction *copy = menu->addAction(buttonText(AppLocalizations::of(context).bookReaderDropdownCopyLink()));
    copy->setObjectName(QStringLiteral("copyLink"));
    // The book is captured by value, so the action keeps its own copy whatever happens to the
    // caller's object.
    connect(copy, &QAction::triggered, this, [this, book] { copyLink(book); });
    _menu = menu;
    // Without a recorded tap, the menu opens at the context widget's top-left corner in global
    // coordinates.
    menu->popup(_tapPosition.value_or(context->mapToGlobal(QPoint())));
}

void HomeState::copyLink(const UIBook &book)
{
    try {
        DeepLinkingService &links = deepLinkingService();
        const QString link = links.getFullUrl(links._generateUrl(book.id(), book.getBookName()));
        QGuiApplication::clipboard()->setText(link);
    } catch (...) {
        diagnostic(vmkHome(), QStringLiteral("Error copying the link: ") + currentErrorText());
        // A failure leaves the menu open and shows no snack bar.
        return;
    }
    if (_menu)
        _menu->close();
    const AppLocalizations &texts = AppLocalizations::of(_view);
    if (Navigation *navigation = Navigation::current())
        navigation->showSnackbar(texts.success(), texts.bookReaderDropdownCopyLinkSuccess());
}
