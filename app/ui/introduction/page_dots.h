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

    // The tour's accent: the scheme's primary container colour, or the primary colour
    // where the scheme has no container colour or its container colour would hardly
    // show against the surface (a pale container on a pale surface).
    static QColor accentColor();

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
