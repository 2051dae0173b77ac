#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class SyncController;

// Queues the download of every book (the released ones for an ordinary user);
// disabled while any download runs.
class DownloadAllWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadAllWidget(QWidget *parent = nullptr);

    QPushButton *button() const { return _button; }
    void downloadAll();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();

    // The controller goes with the route it was made on; the button outlives nothing.
    QPointer<SyncController> _sync;
    QPushButton *_button;
};
