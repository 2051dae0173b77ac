#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "controllers/sync_controller.h"

#include "enums/sync_status.h"
#include "ui/core/scheme_watch.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;

// What the banner slot shows while a download runs: the download's state as a
// title and its progress as a bar, both following the sync controller.
class DownloadProgressTile final : public QWidget
{
    Q_OBJECT
public:
    using StatusText = std::function<QString(SyncStatus)>;

    DownloadProgressTile(SyncController *syncController, StatusText statusText, QWidget *parent = nullptr);

    QString title() const;
    // 0 to 1.
    double progress() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showStatus();
    void showProgress();
    void applyColors();

    QPointer<SyncController> _syncController;
    StatusText _statusText;
    QLabel *_icon;
    QLabel *_title;
    QProgressBar *_bar;
    SchemeWatch _scheme;
};
