#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "controllers/sync_controller.h"
#include "ui/core/scheme_watch.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CircularProgressIndicator;
class FitTextLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

// The right end of the home screen's heading: the number of updates waiting on the
// server as a button that downloads them, a progress ring while they download, and
// for privileged users a manual sync icon when nothing waits.
class SyncButton final : public QWidget
{
    Q_OBJECT
public:
    enum class Shown { nothing, syncIcon, progressRing, updatesButton };

    // onRefresh: the action of the manual sync icon.
    SyncButton(SyncController *syncController, std::function<void()> onRefresh, QWidget *parent = nullptr);

    Shown shown() const { return _shown; }
    QToolButton *syncIcon() const { return _syncIcon; }
    CircularProgressIndicator *progressRing() const { return _ring; }
    QPushButton *updatesButton() const { return _updatesButton; }
    QString updatesText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void applyColors();
    void startSync();

    QPointer<SyncController> _syncController;
    std::function<void()> _onRefresh;
    QStackedLayout *_stack;
    QWidget *_empty;
    QToolButton *_syncIcon;
    CircularProgressIndicator *_ring;
    QPushButton *_updatesButton;
    FitTextLabel *_updatesLabel;
    Shown _shown = Shown::nothing;
    SchemeWatch _scheme;
};
