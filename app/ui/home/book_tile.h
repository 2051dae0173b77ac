#pragma once

#include "models/ui_book.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

class DownloadButton;

// One book of the home screen's grid: a rounded square in the book's colour with
// the cross image and the book's name in a footer; a stored book carries the
// download badge. A click is a tap; holding the button down, or the context menu
// (right click), is a long press at the position the pointer went down.
class BookTile final : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 25;
    static constexpr int badgeRightInset = 8;
    static constexpr int badgeBottomInset = 52;
    static constexpr int footerPadding = 10;

    explicit BookTile(UIBook book, QWidget *parent = nullptr);

    const UIBook &book() const { return _book; }
    QColor color() const { return _color; }
    // Stored books carry the badge.
    void setDownloaded(bool downloaded);
    bool isDownloaded() const { return _badge != nullptr; }
    DownloadButton *badge() const { return _badge; }
    void setColor(const QColor &color);
    // Only the pointer's shape: what a tap does is the screen's decision.
    void setOpenable(bool openable);
    // The name as the footer shows it, and the font it is laid out in: the
    // interface's font without the families that draw none of its letters.
    QString name() const;
    QFont nameFont() const;

    // The footer's lines of the name, where they are drawn. A line beside the badge
    // stops short of it (the badge sits at the trailing side, mirrored right to left).
    struct FooterLine
    {
        QRect rect;
        QString text;
    };
    QList<FooterLine> footerLines() const;

Q_SIGNALS:
    void tapped();
    void longPressed(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The same, in a font already worked out (the paint needs it too).
    QList<FooterLine> footerLines(const QFont &font) const;
    void placeBadge();
    QRect badgeRect() const;

    UIBook _book;
    QColor _color;
    DownloadButton *_badge = nullptr;
    QTimer _hold;
    QPoint _pressPosition;
    bool _pressed = false;
    QImage _image;
    QSize _imageBox;
    QColor _imageTint;
};
