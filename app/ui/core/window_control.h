#pragma once

#include <QSize>

#include <qcorotask.h>

// The desktop window as the app controls it: its size and state through the
// window-management plug-in, full screen through the full-screen window plug-in.
namespace WindowControl {
[[nodiscard]] QCoro::Task<void> ensureInitialized();
[[nodiscard]] QCoro::Task<void> waitUntilReadyToShow();
[[nodiscard]] QCoro::Task<void> setMinimumSize(QSize size);
[[nodiscard]] QCoro::Task<void> setSize(QSize size);
[[nodiscard]] QCoro::Task<void> maximize();
[[nodiscard]] QCoro::Task<void> setFullScreen(bool fullScreen);
[[nodiscard]] QCoro::Task<bool> isFullScreen();
}
