/*
 * One stacked layout holds four pages and shows one at a time. build chooses the page from the
 * controller's update count and syncing state, and from whether the user is privileged. build runs
 * again on every controller signal it is connected to and on locale and language changes. A scheme
 * change only re-colours through applyColors. The updates button starts a detached sync coroutine,
 * and the icon runs the onRefresh callback.
 */
#include "ui/home/sync_button.h"

#include "controllers/sync_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "services/error_text.h"
#include "services/session_manager.h"
#include "ui/core/app_theme.h"
#include "ui/core/fit_text_label.h"
#include "ui/core/circular_progress_indicator.h"
#include "ui/home/home_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

namespace {

// A push button sized by the label laid out inside it (a push button's own size
// hint knows only its own text).
class LabelledButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // The hint of the inner layout, grown to at least the push button's own hint.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint().expandedTo(QPushButton::sizeHint()) : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize().expandedTo(QPushButton::minimumSizeHint()) : QPushButton::minimumSizeHint();
    }
};

// The controller shows its own snack bar for a failed job; the line is for developers.
[[nodiscard]] QCoro::Task<void> syncPendingUpdates(QPointer<SyncController> controller)
{
    // A controller destroyed before the coroutine runs leaves nothing to sync.
    if (!controller)
        co_return;
    try {
        co_await controller->syncBooks();
    } catch (...) {
        // Exceptions are caught and logged here, so none escapes the detached task.
        diagnostic(vmkHome(), QStringLiteral("An error occurred syncing the updates: ") + currentErrorText());
    }
}
}

SyncButton::SyncButton(SyncController *syncController, std::function<void()> onRefresh, QWidget *parent)
    : QWidget(parent)
    , _syncController(syncController)
    , _onRefresh(std::move(onRefresh))
    , _stack(new QStackedLayout(this))
    , _empty(new QWidget(this))
    , _syncIcon(new QToolButton(this))
    , _ring(new CircularProgressIndicator(this))
    , _updatesButton(new LabelledButton(this))
    , _updatesLabel(new FitTextLabel(QString(), 12, 13, 1, _updatesButton))
{
    setObjectName(QStringLiteral("SyncButton"));
    // As wide as what it shows, narrower only when the heading row runs out of room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    _syncIcon->setObjectName(QStringLiteral("syncIcon"));
    _syncIcon->setAutoRaise(true);
    _syncIcon->setIconSize(QSize(24, 24));
    _syncIcon->setCursor(Qt::PointingHandCursor);
    connect(_syncIcon, &QToolButton::clicked, this, [this] {
        if (_onRefresh)
            _onRefresh();
    });

    _ring->setObjectName(QStringLiteral("syncProgressRing"));
    _ring->setStrokeWidth(5);
    _ring->setFixedSize(36, 36);

    _updatesButton->setObjectName(QStringLiteral("updatesButton"));
    _updatesButton->setCursor(Qt::PointingHandCursor);
    auto *inside = new QHBoxLayout(_updatesButton);
    inside->setContentsMargins(14, 4, 14, 4);
    inside->addWidget(_updatesLabel);
    // The label lets clicks through to the button under it.
    _updatesLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(_updatesButton, &QPushButton::clicked, this, &SyncButton::startSync);

    _stack->setContentsMargins(0, 0, 0, 0);
    _stack->addWidget(_empty);
    _stack->addWidget(_syncIcon);
    _stack->addWidget(_ring);
    _stack->addWidget(_updatesButton);

    // Without a controller nothing is connected, and build shows only the empty page or the icon.
    if (_syncController) {
        for (auto signal : {&SyncController::updated, &SyncController::updateCountChanged,
                            &SyncController::isSyncingChanged, &SyncController::syncProgressChanged})
            connect(_syncController, signal, this, &SyncButton::build);
    }
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &SyncButton::build);
    applyColors();
    build();
}

QString SyncButton::updatesText() const
{
    return _updatesLabel->text();
}

void SyncButton::build()
{
    // A missing controller counts as zero updates and not syncing.
    const qint64 updateCount = _syncController ? _syncController->updateCount() : 0;
    const bool syncing = _syncController && _syncController->isSyncing();
    // With no updates, privileged users see the icon and others see nothing, even while syncing.
    // With one or more, syncing shows the ring and otherwise the button, such as nUpdates(3) for
    // three.
    if (updateCount < 1)
        _shown = sessionManager().isPrivilegedUser() ? Shown::syncIcon : Shown::nothing;
    else
        _shown = syncing ? Shown::progressRing : Shown::updatesButton;

    switch (_shown) {
    case Shown::nothing:
        _stack->setCurrentWidget(_empty);
        break;
    case Shown::syncIcon:
        _stack->setCurrentWidget(_syncIcon);
        break;
    case Shown::progressRing:
        // The controller is non-null here, since syncing requires one.
        _ring->setValue(_syncController->syncProgress());
        _stack->setCurrentWidget(_ring);
        break;
    case Shown::updatesButton:
        _updatesLabel->setText(AppLocalizations::of(this).nUpdates(updateCount));
        // The new text changes the label's size, so the button's hint must be read again.
        _updatesButton->updateGeometry();
        _stack->setCurrentWidget(_updatesButton);
        break;
    }
    // Under the Maximum policy the widget's width follows the page now shown.
    updateGeometry();
}

void SyncButton::applyColors()
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    _syncIcon->setIcon(HomeIcons::sync(QColor::fromRgba(scheme.onSurface)));
    _ring->setTrackColor(QColor::fromRgba(scheme.tertiary));
    _ring->setValueColor(QColor::fromRgba(scheme.onTertiary));
}

void SyncButton::startSync()
{
    // A press that lands after the button was replaced starts nothing.
    if (_shown != Shown::updatesButton || !isVisible())
        return;
    // Passes a QPointer so the coroutine sees a controller destroyed in the meantime.
    startDetached(syncPendingUpdates(_syncController), vmkHome(),
                  QStringLiteral("An error occurred syncing the updates: "));
}

void SyncButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A language change rebuilds the text, while a scheme change only re-colours.
    if (event->type() == QEvent::LanguageChange)
        build();
    if (_scheme.changedBy(event))
        applyColors();
}
