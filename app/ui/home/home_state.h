#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "controllers/sync_controller.h"
#include "enums/sync_status.h"
#include "models/ui_book.h"
#include "platform/navigation.h"
#include "ui/core/connectivity.h"

#include <QColor>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

class AppDatabase;
class FirebaseController;
class Home;
class PreferenceController;

// The state of the home screen (the toolkit's split of a view and its state): which
// books are listed and stored, whether the machine is online, and the start-up
// downloads of an empty database. Every asynchronous step changes the state only
// while the screen still exists.
class HomeState final : public QObject
{
    Q_OBJECT
public:
    explicit HomeState(Home *view);
    ~HomeState() override;

    // The start: connectivity and its reports, then the catalogue and lectionary checks.
    void initState();
    void dispose();

    // ---- fields
    const QList<qint64> &downloadedBookIds() const { return _downloadedBookIds; }
    bool isFullScreen() const { return _isFullScreen; }
    bool internalTablesError() const { return _internalTablesError; }
    // The last download of the empty catalogue failed.
    bool catalogueError() const { return _catalogueError; }
    // A start-up check (catalogue or lectionary) or a refresh is under way: the
    // empty area shows the spinner only then, never for a download that ended.
    bool isLoading() const { return _catalogueChecks > 0 || _internalTablesChecks > 0 || isRefreshing(); }
    const QList<UIBook> &bookList() const { return _bookList; }
    std::optional<QPoint> tapPosition() const { return _tapPosition; }
    void setTapPosition(QPoint position) { _tapPosition = position; }
    const QList<ConnectivityResult> &connectivityResults() const { return _connectivityResults; }
    SyncController *syncController() const { return _syncController; }
    PreferenceController *preferences() const { return _preferences; }

    // ---- operations
    // Reloads the listed books: every book for privileged users, the released ones
    // otherwise, sorted by name code unit by code unit.
    [[nodiscard]] QCoro::Task<void> getBooks();
    // Reloads the stored books and the list, and the pending-update count while
    // online. Starts the work and returns: nothing waits for it.
    void _handleRefresh();
    // The refresh the user asked for (a pull, the refresh key, the sync icon): a
    // start-up download that keeps failing tells of it again at this attempt.
    void refreshOnRequest();
    // Whether a refresh is still under way (until its list and, online, its
    // update check have been answered).
    bool isRefreshing() const { return _refreshes > 0; }
    // Downloads the catalogue when the book table is empty, then lists the books.
    [[nodiscard]] QCoro::Task<void> checkBooksTable();
    // Downloads the lectionary tables when one of them is empty.
    [[nodiscard]] QCoro::Task<void> checkInternalTables();
    [[nodiscard]] QCoro::Task<void> initConnectivity();
    void _updateConnectionStatus(const QList<ConnectivityResult> &results);

    // Tries the failed start-up downloads again (the empty catalogue, the
    // lectionary tables) while the machine is online and none of them runs. The
    // screen calls it when its window is activated again; a timer calls it at a
    // growing interval while the catalogue is empty and the last attempt failed,
    // so a start made while the server was down recovers without the user
    // knowing any gesture. A run of failures is told once: the attempts that
    // follow by themselves keep the error's snack bar back.
    void retryFailedStart();
    bool isRetryScheduled() const { return _retryTimer.isActive(); }
    std::chrono::milliseconds nextRetryDelay() const { return _retryDelay; }
    // The first interval (tests shorten it); each failed attempt doubles it, up to
    // maxRetryDelay.
    static void setFirstRetryDelay(std::chrono::milliseconds delay);
    static constexpr std::chrono::milliseconds defaultFirstRetryDelay{5000};
    static constexpr std::chrono::milliseconds maxRetryDelay{300000};

    bool getIsBookPresent(std::optional<qint64> id) const;
    bool getIsConnectivityPresent() const;
    QColor getBookColor(std::optional<qint64> id) const;
    // Whether a tap on the book's tile opens it.
    bool canOpen(const UIBook &book) const;
    // Asks the window to enter or leave full screen; nothing waits for it.
    void setFullScreen(bool fullScreen);
    QString _localizeDownloadText(SyncStatus status) const;

    // The reader's route of a book: "/book/" and the id, "-" and the name with
    // spaces as "-", only letters, numbers and single "-" kept, percent-encoded.
    static QString bookRoute(qint64 id, const QString &name);
    // Opens the book in the reader (a book without an id opens nothing).
    void openBook(const UIBook &book);
    // The tile menu at the last long-press position: "Copy Link".
    void _showDropDownMenu(QWidget *context, const UIBook &book);
    // Puts the book's shareable link on the clipboard and says so.
    void copyLink(const UIBook &book);
    QMenu *tileMenu() const { return _menu; }

Q_SIGNALS:
    // The view rebuilds from the fields.
    void changed();
    void refreshingChanged(bool refreshing);

private:
    [[nodiscard]] static QCoro::Task<void> getBooksTask(QPointer<HomeState> self, AppDatabase *database);
    [[nodiscard]] static QCoro::Task<void> refreshTask(QPointer<HomeState> self, AppDatabase *database,
                                                       QPointer<SyncController> syncController, bool checkUpdates);
    // emptyList: the list is emptied with the new ids (a refresh rebuilds every
    // tile); otherwise the tiles stay and only their state follows.
    [[nodiscard]] static QCoro::Task<void> refreshDownloadedTask(QPointer<HomeState> self, AppDatabase *database,
                                                                 bool emptyList);
    // A download has ended: books may have come (a catalogue sync) and books may
    // now be stored (a book download), so the list and the badges are read again.
    void followDownloads();
    [[nodiscard]] static QCoro::Task<void> checkBooksTableTask(QPointer<HomeState> self, AppDatabase *database,
                                                               QPointer<SyncController> syncController);
    [[nodiscard]] static QCoro::Task<void> checkInternalTablesTask(QPointer<HomeState> self, AppDatabase *database,
                                                                   QPointer<SyncController> syncController);
    [[nodiscard]] static QCoro::Task<void> initConnectivityTask(QPointer<HomeState> self, Connectivity *connectivity);
    [[nodiscard]] static QCoro::Task<void> checkForSyncUpdateTask(QPointer<SyncController> syncController);
    // A start-up check ended: its count and error are brought up to date, then
    // followStartChecks.
    void endStartCheck(int &running, bool &error, bool failed);
    // After a start-up check ended: schedules the next attempt while one failed
    // and no book is listed, and forgets the interval once all went well.
    void followStartChecks();
    // Holds the download error's snack bar back while an attempt runs after the
    // failure was told, and lets it through otherwise.
    void followFailureHold();

    Home *_view;
    QList<qint64> _downloadedBookIds;
    bool _isFullScreen = false;
    bool _internalTablesError = false;
    bool _catalogueError = false;
    int _catalogueChecks = 0;
    int _internalTablesChecks = 0;
    QTimer _retryTimer;
    std::chrono::milliseconds _retryDelay;
    // A start-up download failed and its error was shown; cleared by a success and
    // by a refresh the user asked for.
    bool _failureTold = false;
    std::optional<Navigation::SnackbarHold> _failureHold;
    QMetaObject::Connection _connectivitySubscription;
    PreferenceController *_preferences = nullptr;
    FirebaseController *_account = nullptr;
    QPointer<SyncController> _syncController;
    AppDatabase *_database = nullptr;
    QList<UIBook> _bookList;
    std::optional<QPoint> _tapPosition;
    QList<ConnectivityResult> _connectivityResults{ConnectivityResult::none};
    Connectivity *_connectivity;
    QPointer<QMenu> _menu;
    int _refreshes = 0;
};
