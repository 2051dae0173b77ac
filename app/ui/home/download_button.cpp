/*
 * A round badge button that re-downloads one stored book's table through the sync controller. A
 * click runs download(), which checks for a table, switches the button into its downloading state
 * and starts the detached coroutine downloadAgain(). When the coroutine ends, it switches the
 * state back, but only if the button still exists. paintEvent draws from _isDownloading: a plain
 * circle behind the spinner while busy, otherwise a translucent circle with the done icon.
 */
#include "ui/home/download_button.h"

#include "controllers/sync_controller.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "services/error_text.h"
#include "ui/core/app_theme.h"
#include "ui/core/circular_progress_indicator.h"
#include "ui/home/home_icons.h"

#include <QPainter>
#include <QPointer>

DownloadButton::DownloadButton(UIBook book, QWidget *parent)
    : QAbstractButton(parent)
    , _book(std::move(book))
    , _spinner(new CircularProgressIndicator(this))
{
    setObjectName(QStringLiteral("DownloadButton"));
    setFixedSize(badgeSize, badgeSize);
    setCursor(Qt::PointingHandCursor);
    _spinner->setStrokeWidth(2);
    // The 20-pixel spinner sits 10 pixels in from each side, so it is centred in the 40-pixel
    // badge.
    _spinner->setGeometry(10, 10, 20, 20);
    // Clicks pass through the spinner to the button, so pressing it mid-download still reaches the
    // button.
    _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    _spinner->hide();
    connect(this, &QAbstractButton::clicked, this, &DownloadButton::download);
}

void DownloadButton::download()
{
    // A book without a table has no lines to fetch.
    if (!_book.table() || _book.table()->isEmpty()) {
        // Logs id 0 when the book has no id.
        diagnostic(vmkHome(), QStringLiteral("Book ") + QString::number(_book.id().value_or(0))
                                  + QStringLiteral(" has no table to download"));
        return;
    }
    setDownloading(true);
    // The coroutine gets a QPointer rather than this, because the button may be destroyed while
    // the download is still awaited.
    startDetached(downloadAgain(QPointer<DownloadButton>(this), *_book.table()), vmkHome(),
                  QStringLiteral("Error downloading the book again: "));
}

QCoro::Task<void> DownloadButton::downloadAgain(QPointer<DownloadButton> self, QString table)
{
    const QString failure = QStringLiteral("An error occurred downloading books ");
    try {
        SyncController *controller = DependencyContainer::instance().find<SyncController>();
        QStringList tables;
        tables << table;
        // Never fails: a failed download shows the controller's own snack bar.
        co_await controller->downloadBooks(std::move(tables), true);
    } catch (...) {
        // Any exception is only logged, so the state reset below still runs after a failure.
        diagnostic(vmkHome(), failure + currentErrorText());
    }
    // A destroyed button leaves a null pointer here, and the reset is skipped.
    if (self)
        self->setDownloading(false);
}

void DownloadButton::setDownloading(bool downloading)
{
    _isDownloading = downloading;
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    // The colour is read from the current scheme on each call, so a restarted download uses the
    // scheme in force at that time.
    _spinner->setValueColor(QColor::fromRgba(scheme.primary));
    _spinner->setValue(std::nullopt);
    _spinner->setVisible(downloading);
    update();
}

void DownloadButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // A running download's spinner takes a new scheme's colour too.
    if (_scheme.changedBy(event))
        _spinner->setValueColor(QColor::fromRgba(AppTheme::current().primary));
}

void DownloadButton::paintEvent(QPaintEvent *)
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor circle = QColor::fromRgba(_isDownloading ? scheme.onPrimary : scheme.surface);
    // Only the idle badge is translucent, at 90% opacity.
    if (!_isDownloading)
        circle.setAlphaF(0.9f);
    // A factor of 108 darkens hover and press by about 8%.
    if (underMouse() || isDown())
        circle = circle.darker(108);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle);
    painter.drawEllipse(rect());
    if (!_isDownloading) {
        // 8-pixel insets leave a 24×24 icon in the 40-pixel badge.
        const QRect iconRect(8, 8, badgeSize - 16, badgeSize - 16);
        HomeIcons::downloadDone(QColor::fromRgba(scheme.onSurface)).paint(&painter, iconRect);
    }
}
