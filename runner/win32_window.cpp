/*
 * Implements the frame window on a QWidget. CreateNativeWindow sets the title and geometry, adds a
 * margin-less layout, marks the window created and calls the OnWindowCreated hook.
 * DestroyNativeWindow runs OnWindowDestroyed at most once per creation, either from an accepted
 * close or from the destructor.
 */
#include "runner/win32_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>

namespace {
// Counts live window objects from construction to destruction, not shown windows.
int activeWindows = 0;
}

Win32Window::Win32Window()
{
    ++activeWindows;
    setObjectName(QStringLiteral("CANOPY_RUNNER_WIN32_WINDOW"));
}

Win32Window::~Win32Window()
{
    --activeWindows;
    DestroyNativeWindow();
}

int Win32Window::activeWindowCount()
{
    return activeWindows;
}

bool Win32Window::CreateNativeWindow(const QString &title, QPoint origin, QSize size)
{
    // A second creation first tears down the one before it.
    DestroyNativeWindow();
    setWindowTitle(title);
    // Qt's coordinates are logical pixels already: the platform applies the DPI scale.
    setGeometry(QRect(origin, size));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _created = true;
    return OnWindowCreated();
}

void Win32Window::DestroyNativeWindow()
{
    if (!_created)
        return;
    _created = false;
    OnWindowDestroyed();
}

void Win32Window::SetChildWindow(QWidget *content)
{
    _child = content;
    // The layout is made at creation, so this call must follow CreateNativeWindow.
    layout()->addWidget(content);
    content->setFocus();
}

bool Win32Window::ShowNormal()
{
    // Returns whether the window was visible before, so the first show returns false.
    const bool wasVisible = isVisible();
    showNormal();
    return wasVisible;
}

bool Win32Window::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && _child)
        _child->setFocus();
    return QWidget::event(event);
}

void Win32Window::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A refused close leaves both the window and the event loop as they were.
    if (event->isAccepted()) {
        DestroyNativeWindow();
        if (_quitWhenClosed)
            QCoreApplication::quit();
    }
}
