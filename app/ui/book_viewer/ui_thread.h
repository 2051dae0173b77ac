#pragma once

#include <QCoreApplication>
#include <QThread>

// The reader's types that reach a font, a widget or the reader's controller
// (a row's view, its layout, the list and its heights pipeline) belong to the
// UI thread; the row worker reads only the store and the rows. A debug build
// stops where one of them is touched from another thread.
inline bool onUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

#define VMK_ASSERT_UI_THREAD() Q_ASSERT_X(onUiThread(), Q_FUNC_INFO, "used off the UI thread")
