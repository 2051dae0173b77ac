/*
 * Shows one button that opens a confirmation dialog, and performs the reset itself. The reset
 * clears preferences and user data at once, starts the database clearing without awaiting it,
 * resets a sync controller only if one is already prepared, and replaces every route with the
 * introduction. The button's text is refreshed both on the localization scope's locale signal and
 * on a Qt LanguageChange event. The dialog deletes itself when closed, and its confirm button
 * queues the static reset rather than calling it.
 */
#include "ui/settings/reset_application_widget.h"

#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "services/session_manager.h"
#include "ui/core/button_text.h"
#include "ui/settings/confirmation_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {
// Nobody waits for the clearing, so its failure is reported here rather than lost.
[[nodiscard]] QCoro::Task<void> clearDatabase(AppDatabase *database)
{
    // Standard and non-standard exceptions are both caught and logged, so the coroutine ends
    // normally whatever the database throws.
    try {
        co_await database->clearDatabase();
    } catch (const std::exception &error) {
        diagnostic(vmkSettings(),
                   QStringLiteral("An error occurred clearing the database: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        diagnostic(vmkSettings(), QStringLiteral("An error occurred clearing the database"));
    }
}
}

ResetApplicationWidget::ResetApplicationWidget(QWidget *parent)
    : QWidget(parent)
    , _button(new QPushButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, [this] { showResetDialog(); });
    _button->setText(buttonText(AppLocalizations::of(this).resetApplication()));
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this,
            [this] { _button->setText(buttonText(AppLocalizations::of(this).resetApplication())); });
}

void ResetApplicationWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _button->setText(buttonText(AppLocalizations::of(this).resetApplication()));
}

ConfirmationDialog *ResetApplicationWidget::showResetDialog()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    auto *dialog = new ConfirmationDialog(texts.resetApplication(), texts.resetApplicationConfirmation(), texts.cancel(),
                                          texts.reset(), this);
    dialog->setObjectName(QStringLiteral("resetDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->confirmButton()->setObjectName(QStringLiteral("reset"));
    // The slot only queues resetApplication on qApp. The reset, and the route change that deletes
    // this widget and its dialog, then run from the event loop after the click handler has
    // returned.
    connect(dialog->confirmButton(), &QPushButton::clicked, qApp,
            [] { QMetaObject::invokeMethod(qApp, &ResetApplicationWidget::resetApplication, Qt::QueuedConnection); });
    dialog->open();
    return dialog;
}

void ResetApplicationWidget::resetApplication()
{
    preferenceController()->clearPreferences();
    sessionManager().clearUserData();
    DependencyContainer &container = DependencyContainer::instance();
    // With no registered database the clearing is skipped. When there is one, its task is started
    // but not awaited, so the navigation below happens before the clearing finishes.
    if (container.isRegistered<AppDatabase>())
        startDetached(clearDatabase(container.find<AppDatabase>()), vmkSettings(),
                      QStringLiteral("An error occurred clearing the database: "));
    // A controller that was never made has nothing to empty; making one here would
    // only tie a fresh one to this route.
    if (container.isPrepared<SyncController>())
        container.find<SyncController>()->reset();
    // With no current navigation the data is still cleared, but the screen stays where it is.
    if (Navigation *navigation = Navigation::current())
        navigation->offAllNamed(QStringLiteral("/introduction"));
}
