/*
 * A banner that shows a download's state and progress, read from the sync controller. The
 * constructor connects the controller's signals and the locale change to showStatus() and
 * showProgress(). It then paints colours, title and bar once, so the tile is filled before any
 * signal arrives. The controller is held in a QPointer, so once it is gone both methods fall back
 * to a finished state with zero progress.
 */
#include "ui/home/download_progress_tile.h"

#include "controllers/sync_controller.h"
#include "l10n/localization_scope.h"
#include "ui/core/app_theme.h"
#include "ui/home/home_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The bar counts in thousandths: a progress of 0.4567 becomes 457.
constexpr int barSteps = 1000;
}

DownloadProgressTile::DownloadProgressTile(SyncController *syncController, StatusText statusText, QWidget *parent)
    : QWidget(parent)
    , _syncController(syncController)
    , _statusText(std::move(statusText))
    , _icon(new QLabel(this))
    , _title(new QLabel(this))
    , _bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("DownloadProgressTile"));
    _title->setObjectName(QStringLiteral("downloadTitle"));
    _title->setTextFormat(Qt::PlainText);
    _bar->setRange(0, barSteps);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(4);

    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(_title);
    text->addWidget(_bar);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(16);
    layout->addWidget(_icon);
    layout->addLayout(text, 1);

    // With no controller, nothing updates the title or bar except the locale change.
    if (_syncController) {
        connect(_syncController, &SyncController::currentSyncStatusChanged, this, &DownloadProgressTile::showStatus);
        connect(_syncController, &SyncController::syncProgressChanged, this, &DownloadProgressTile::showProgress);
        // updated also refreshes the bar, so it matches the controller after changes that are not
        // progress signals.
        connect(_syncController, &SyncController::updated, this, &DownloadProgressTile::showProgress);
    }
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &DownloadProgressTile::showStatus);
    applyColors();
    showStatus();
    showProgress();
}

QString DownloadProgressTile::title() const
{
    return _title->text();
}

double DownloadProgressTile::progress() const
{
    // Returns the stored bar value, so it has the bar's rounding: 457 reads back as 0.457.
    return double(_bar->value()) / barSteps;
}

void DownloadProgressTile::showStatus()
{
    const SyncStatus status = _syncController ? _syncController->currentSyncStatus() : SyncStatus::done;
    // With no status-text function, the title is empty.
    _title->setText(_statusText ? _statusText(status) : QString());
}

void DownloadProgressTile::showProgress()
{
    const double progress = _syncController ? _syncController->syncProgress() : 0.0;
    // NaN and infinities count as 0, and values beyond the range are clamped: 1.3 fills the bar at
    // 1000, and -0.2 empties it.
    _bar->setValue(int(std::lround(std::clamp(std::isfinite(progress) ? progress : 0.0, 0.0, 1.0) * barSteps)));
}

void DownloadProgressTile::applyColors()
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    const QColor onContainer = QColor::fromRgba(scheme.onPrimaryContainer);
    QPalette p = _title->palette();
    p.setColor(QPalette::WindowText, onContainer);
    _title->setPalette(p);
    // The pixmap is rendered at the device pixel ratio, so the 28-pixel icon stays sharp on
    // high-density screens.
    _icon->setPixmap(HomeIcons::cloudDownload(onContainer).pixmap(QSize(28, 28), devicePixelRatioF()));
    QPalette bar = _bar->palette();
    bar.setColor(QPalette::Highlight, QColor::fromRgba(scheme.primary));
    _bar->setPalette(bar);
}

void DownloadProgressTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The container colour is read at each paint, so a new scheme shows at the next repaint.
    painter.fillRect(rect(), QColor::fromRgba(AppTheme::current().primaryContainer));
}

void DownloadProgressTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Rebuilds the title in the new language even when no locale signal arrives.
    if (event->type() == QEvent::LanguageChange)
        showStatus();
    if (_scheme.changedBy(event))
        applyColors();
}
