#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "models/ui_book.h"
#include "ui/core/scheme_watch.h"

#include <QAbstractButton>
#include <QPointer>

class CircularProgressIndicator;

// The badge on the tile of a stored book: downloads the book again in full. It shows
// a spinner while a download it started runs, and the download-done icon otherwise.
class DownloadButton final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int badgeSize = 40;

    explicit DownloadButton(UIBook book, QWidget *parent = nullptr);

    const UIBook &book() const { return _book; }
    bool isDownloading() const { return _isDownloading; }

    QSize sizeHint() const override { return QSize(badgeSize, badgeSize); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void download();
    void setDownloading(bool downloading);
    [[nodiscard]] static QCoro::Task<void> downloadAgain(QPointer<DownloadButton> self, QString table);

    UIBook _book;
    bool _isDownloading = false;
    CircularProgressIndicator *_spinner;
    SchemeWatch _scheme;
};
