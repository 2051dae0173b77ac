#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

// The runner's frame window: created hidden at a logical origin and size (the
// platform scales them by the screen's DPI), fills itself with one child view,
// follows the system's light or dark setting, and can end the event loop when closed.
class Win32Window : public QWidget
{
public:
    Win32Window();
    ~Win32Window() override;

    static int activeWindowCount();

    bool CreateNativeWindow(const QString &title, QPoint origin, QSize size);
    void DestroyNativeWindow();
    void SetChildWindow(QWidget *content);
    QRect GetClientBounds() const { return rect(); }
    void SetQuitWhenClosed(bool quit) { _quitWhenClosed = quit; }
    bool ShowNormal();

protected:
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() {}
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    QWidget *childContent() const { return _child; }

private:
    bool _quitWhenClosed = false;
    bool _created = false;
    QWidget *_child = nullptr;
};
