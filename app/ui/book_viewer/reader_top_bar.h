#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPropertyAnimation;
class QToolButton;

// The reader's top bar: back, the title of the section at the top of the view,
// the quick-settings toggle, the drawer button, and along its bottom the reading
// progress. Hidden, it slides up so that only its lowest 4 px, the progress
// strip, stay visible.
class ReaderTopBar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 56;
    static constexpr int visibleWhenHidden = 4;
    static constexpr int slideMs = 500;

    explicit ReaderTopBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // 0 to 1.
    void setProgress(double progress);
    double progress() const;
    // Slides to its place (animated unless told otherwise).
    void setShown(bool shown, bool animated = true);
    bool isShown() const { return _shown; }
    // The top edge for the shown or hidden state.
    static int topFor(bool shown) { return shown ? 0 : -(barHeight - visibleWhenHidden); }

    QToolButton *backButton() const { return _back; }
    QToolButton *quickSettingsButton() const { return _quickSettings; }
    QToolButton *drawerButton() const { return _drawer; }

Q_SIGNALS:
    void backRequested();
    // The hook of the quick-settings panel: the eye button was pressed.
    void quickSettingsToggleRequested();
    void drawerRequested();
    // A press on the bar itself (not on a button).
    void tapped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void alignTitle();

    QToolButton *_back = nullptr;
    QLabel *_title = nullptr;
    QToolButton *_quickSettings = nullptr;
    QToolButton *_drawer = nullptr;
    QProgressBar *_progress = nullptr;
    QPropertyAnimation *_slide = nullptr;
    bool _shown = true;
};
