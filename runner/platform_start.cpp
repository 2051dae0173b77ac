#include "runner/platform_start.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {
// The platform's own lines, held until it is known whether it started: when it
// did, they are passed on; when it did not, the first of them says why.
struct Held
{
    QtMsgType type;
    QByteArray category;
    QString message;
};
QtMessageHandler previous = nullptr;
QList<Held> held;

bool isPlatformCategory(const char *category)
{
    return category && std::strncmp(category, "qt.qpa", 6) == 0;
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        QString line = qFormatLogMessage(type, context, message.section(QLatin1Char('\n'), 0, 0));
        if (!held.isEmpty()) {
            const Held &first = held.first();
            const QMessageLogContext where(nullptr, 0, nullptr, first.category.constData());
            line = qFormatLogMessage(first.type, where, first.message);
        }
        std::fprintf(stderr, "%s\n", qPrintable(line));
        std::fflush(stderr);
        // Nothing of this program runs yet that an orderly exit would end.
        ::_exit(1);
    }
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (isPlatformCategory(context.category)) {
        held.append({type, QByteArray(context.category), message});
        return;
    }
    if (previous)
        previous(type, context, message);
}
}

PlatformStartMessages::PlatformStartMessages()
{
    previous = qInstallMessageHandler(onMessage);
}

PlatformStartMessages::~PlatformStartMessages()
{
    qInstallMessageHandler(previous);
    const QList<Held> started = std::exchange(held, {});
    for (const Held &message : started) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.message);
    }
}
