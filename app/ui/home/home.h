#pragma once

#include "ui/core/scheme_watch.h"

#include <QWidget>

class BannerSlot;
class BookGrid;
class BookTile;
class CircularProgressIndicator;
class HomeState;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class RefreshIndicator;
class SyncButton;
struct RouteState;

// The library screen, the route "/": the app bar, the banner slot (calendar or
// download progress), the "Library" heading with the sync button, and the grid of
// the catalogue's books. It starts the downloads an empty database needs and
// follows the machine's connectivity: a book that is not stored opens only online.
class Home final : public QWidget
{
    Q_OBJECT
public:
    explicit Home(QWidget *parent = nullptr);
    ~Home() override;

    HomeState *state() const { return _state; }

    BannerSlot *bannerSlot() const { return _banner; }
    SyncButton *syncButton() const { return _syncButton; }
    BookGrid *bookGrid() const { return _grid; }
    QToolButton *fullScreenButton() const { return _fullScreenButton; }
    QToolButton *settingsButton() const { return _settingsButton; }
    // What the area below the heading shows while no book is listed.
    CircularProgressIndicator *spinner() const { return _spinner; }
    QLabel *errorLabel() const { return _errorLabel; }
    // The pull-to-refresh ring over the grid and the empty area.
    RefreshIndicator *refreshIndicator() const { return _refreshIndicator; }
    bool showsGrid() const;
    bool showsError() const;

    // Shows the state's fields again.
    void build();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void configureTile(BookTile *tile);
    void applyTileState(BookTile *tile) const;
    void applyColors();

    HomeState *_state;
    QLabel *_title;
    QFrame *_appBarEdge = nullptr;
    QToolButton *_fullScreenButton;
    QToolButton *_settingsButton;
    BannerSlot *_banner;
    QLabel *_heading;
    SyncButton *_syncButton;
    QStackedWidget *_body;
    QWidget *_emptyArea;
    CircularProgressIndicator *_spinner;
    QLabel *_errorLabel;
    BookGrid *_grid;
    RefreshIndicator *_refreshIndicator;
    SchemeWatch _scheme;
};

// The builder of the route "/".
QWidget *createHomeScreen(const RouteState &route);
