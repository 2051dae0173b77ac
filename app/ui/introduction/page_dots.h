#pragma once

#include <QWidget>

// The pager's row of dots, one per page: the current one a pill twice as wide as
// high, the others grey circles; tapping a dot asks for its page. The dots grow
// with the window's width.
class PageDots final : public QWidget
{
    Q_OBJECT
public:
    explicit PageDots(int count, QWidget *parent = nullptr);

    int count() const { return _count; }
    int current() const { return _current; }
    void setCurrent(int index);

    // The dot height for a window of that logical width.
    static int dotHeight(qreal windowWidth);
    int dotHeight() const;
    // Where the dot of a page lies in this widget.
    QRect dotRect(int index) const;

    // The current dot's colour: the scheme's primary container colour (the primary
    // colour where a scheme has none). The pill's shape, twice as wide as the other
    // dots, is what marks the page, so a pale container on a pale surface will do.
    static QColor dotColor();
    // The web link's colour: the primary colour. Text needs contrast that the
    // container colours are not made for: the light container on the light surface
    // is 1.3 : 1, which leaves the address unreadable.
    static QColor linkColor();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void dotTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int _count;
    int _current = 0;
};
