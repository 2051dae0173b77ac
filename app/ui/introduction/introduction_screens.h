#pragma once

#include "ui/core/scheme_watch.h"

#include <QList>
#include <QWidget>

class PageDots;
class QLabel;
class QVariantAnimation;
class TourButton;
struct RouteState;

// The first-launch tour: seven pages side by side that the user swipes through or
// steps through with Next and the dots; Skip and Done leave it for the home screen.
// The first page lets the user choose the interface's language.
class IntroductionScreens final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int pageCount = 7;
    static constexpr int slideMs = 350;

    explicit IntroductionScreens(QWidget *parent = nullptr);

    // The page shown, or the one the pager is moving to.
    int currentPage() const { return _currentPage; }
    bool isMoving() const;
    // Moves to a page over slideMs.
    void animateToPage(int page);

    // Records that the first launch is over, makes the sync controller available
    // again (the application reset drops it with every route) and opens the home
    // screen over the tour.
    static void navigateToMainAppScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Page
    {
        QWidget *widget = nullptr;
        QLabel *title = nullptr;
        QLabel *body = nullptr; // absent where the body is a widget of its own
        QLabel *image = nullptr;
    };
    void build();
    void addPage(QWidget *body, const QString &imageName);
    void setPosition(qreal position);
    void layoutPages();
    void showControls();
    void next();
    void done();

    QWidget *_viewport;
    QList<Page> _pages;
    PageDots *_dots;
    TourButton *_skip;
    TourButton *_next;
    TourButton *_done;
    QVariantAnimation *_slide;
    qreal _position = 0;
    int _currentPage = 0;
    // Swiping: where the press began and the position then.
    bool _dragging = false;
    qreal _pressX = 0;
    qreal _pressPosition = 0;
    SchemeWatch _scheme;
};

// The builder of the "/introduction" route.
QWidget *createIntroductionScreens(const RouteState &route);
