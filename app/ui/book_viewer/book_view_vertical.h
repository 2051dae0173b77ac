#pragma once

#include <QObject>
#include <QPoint>

#include <optional>

class BookView;

// The scrolling view's handling of presses: a press on a header collapses or
// expands its section, on any other row it shows or hides the top bar; a long
// press or a right click opens the line menu where the press began.
class BookViewVertical final : public QObject
{
    Q_OBJECT

public:
    explicit BookViewVertical(BookView *view);

    void setActive(bool active) { _active = active; }
    bool isActive() const { return _active; }

    // Global coordinates of where the last press on a row began.
    std::optional<QPoint> tapPosition;

private:
    void rowPressed(int index, const QPoint &globalPosition, Qt::MouseButton button);
    void rowTapped(int index, const QPoint &globalPosition);
    void rowLongPressed(int index, const QPoint &globalPosition);
    void rowContextMenuRequested(int index, const QPoint &globalPosition);

    BookView *_view = nullptr;
    bool _active = true;
};
