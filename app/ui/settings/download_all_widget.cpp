/*
 * Offers one button that starts downloading every book the user may see. A press lists the books
 * from the database in a detached coroutine: privileged users get all books and others only the
 * released ones. The coroutine collects the non-empty table names and hands them to the sync
 * controller as a second detached task. The button is enabled only while a sync controller exists
 * and is not syncing. Its label and state are rebuilt on sync updates and language changes.
 */
#include "ui/settings/download_all_widget.h"

#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "services/session_manager.h"
#include "ui/core/button_text.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {
// The sync controller comes in as a QPointer so that it can be checked after the await, by which
// time it may be gone.
[[nodiscard]] QCoro::Task<void> downloadAllBooks(AppDatabase *database, bool privileged, QPointer<SyncController> sync)
{
    try {
        const NamedQuery<BookData> query = privileged ? database->getAllBooks() : database->getAllReleasedBooks();
        // Errors from listing are caught below and only logged; nothing is rethrown to the caller.
        const QList<BookData> books = co_await query.get();
        QStringList tables;
        for (const BookData &book : books) {
            // A book without a table has no lines to fetch.
            if (book.table() && !book.table()->isEmpty())
                tables << *book.table();
        }
        if (sync)
            startDetached(sync->downloadBooks(tables), vmkSettings(),
                          QStringLiteral("An error occurred downloading books "));
    } catch (const std::exception &error) {
        diagnostic(vmkSettings(), QStringLiteral("An error occurred listing the books to download: ")
                                      + QString::fromUtf8(error.what()));
    } catch (...) {
        diagnostic(vmkSettings(), QStringLiteral("An error occurred listing the books to download"));
    }
}
}

DownloadAllWidget::DownloadAllWidget(QWidget *parent)
    : QWidget(parent)
    , _button(new QPushButton(this))
{
    DependencyContainer &container = DependencyContainer::instance();
    // Without a registered SyncController, _sync stays null. The button then stays disabled and
    // downloadAll returns at once.
    if (container.isRegistered<SyncController>())
        _sync = container.find<SyncController>();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, &DownloadAllWidget::downloadAll);
    if (_sync)
        connect(_sync, &SyncController::updated, this, &DownloadAllWidget::build);
    if (_sync)
        connect(_sync, &SyncController::isSyncingChanged, this, &DownloadAllWidget::build);
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &DownloadAllWidget::build);
    build();
}

void DownloadAllWidget::downloadAll()
{
    DependencyContainer &container = DependencyContainer::instance();
    // Presses while a sync is running, or when no database is registered, are ignored.
    if (!_sync || _sync->isSyncing() || !container.isRegistered<AppDatabase>())
        return;
    // The privileged flag is read at press time, so the list follows the current session.
    startDetached(downloadAllBooks(container.find<AppDatabase>(), sessionManager().isPrivilegedUser(), _sync),
                  vmkSettings(), QStringLiteral("An error occurred listing the books to download: "));
}

void DownloadAllWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        build();
}

void DownloadAllWidget::build()
{
    _button->setText(buttonText(AppLocalizations::of(this).downloadAllBooks()));
    const bool enabled = _sync && !_sync->isSyncing();
    // A focused button that is disabled hands its focus to the next control of the
    // page, and the scrolling page then scrolls to show that one: pressing the
    // button made the page jump. The focus stays here instead, where the page is.
    if (!enabled && _button->hasFocus())
        setFocus(Qt::OtherFocusReason);
    _button->setEnabled(enabled);
}
