/*
 * Switches between the season banner and the download tile as syncing starts and stops. follow
 * runs once at construction and again on every isSyncingChanged signal.
 */
#include "ui/home/banner_slot.h"

#include "controllers/sync_controller.h"
#include "ui/home/season_widget.h"

BannerSlot::BannerSlot(SyncController *syncController, DownloadProgressTile::StatusText statusText, QWidget *parent)
    : QStackedWidget(parent)
    , _syncController(syncController)
    , _season(new SeasonWidget(this))
    , _progress(new DownloadProgressTile(syncController, std::move(statusText), this))
{
    setObjectName(QStringLiteral("BannerSlot"));
    addWidget(_season);
    addWidget(_progress);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The controller is optional; without one the slot stays on the season banner.
    if (_syncController)
        connect(_syncController, &SyncController::isSyncingChanged, this, &BannerSlot::follow);
    follow();
}

void BannerSlot::follow()
{
    // The QPointer turns null once the controller is destroyed, so a vanished controller reads as
    // not syncing.
    const bool syncing = _syncController && _syncController->isSyncing();
    if (syncing) {
        setCurrentWidget(_progress);
    } else {
        // A finished download may have brought the lectionary tables, and with
        // them the day's lectionary.
        _season->setState();
        setCurrentWidget(_season);
    }
}
