#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "controllers/sync_controller.h"

#include "ui/home/download_progress_tile.h"

#include <QPointer>
#include <QStackedWidget>

class SeasonWidget;

// The slot above the home screen's heading: the calendar banner while no download
// runs, the download's progress while one runs.
class BannerSlot final : public QStackedWidget
{
    Q_OBJECT
public:
    BannerSlot(SyncController *syncController, DownloadProgressTile::StatusText statusText, QWidget *parent = nullptr);

    SeasonWidget *seasonWidget() const { return _season; }
    DownloadProgressTile *progressTile() const { return _progress; }
    bool showsProgress() const { return currentWidget() == _progress; }

private:
    void follow();

    QPointer<SyncController> _syncController;
    SeasonWidget *_season;
    DownloadProgressTile *_progress;
};
