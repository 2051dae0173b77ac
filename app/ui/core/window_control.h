#pragma once

#include <QSize>

#include <qcorotask.h>

// The desktop window as the app controls it: its size and state through the
// window-management plug-in, full screen through the full-screen window plug-in.
namespace WindowControl {
QCoro::Task<void> ensureInitialized();
QCoro::Task<void> waitUntilReadyToShow();
QCoro::Task<void> setMinimumSize(QSize size);
QCoro::Task<void> setSize(QSize size);
QCoro::Task<void> maximize();
QCoro::Task<void> setFullScreen(bool fullScreen);
QCoro::Task<bool> isFullScreen();
}
