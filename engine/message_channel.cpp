/*
 * Routes calls from the app module to plug-in handlers kept per channel name and answers them
 * through QFuture. Each call starts a promise and wraps it in a shared PromiseResult handed to the
 * handler; the first success or error finishes the future, and later answers are ignored. A result
 * released unanswered answers "no-answer" itself, except while the application closes down.
 * MethodChannel uses its own messenger or, failing that, the current engine's.
 */
#include "engine/message_channel.h"

#include "engine/engine_host.h"

#include <QCoreApplication>
#include <QPromise>

// The what() text joins both; code "no-engine" gives "PlatformException(no-engine, no engine is
// running)".
PlatformException::PlatformException(const QString &code, const QString &message)
    : std::runtime_error((QStringLiteral("PlatformException(") + code + QStringLiteral(", ") + message + QStringLiteral(")")).toStdString())
    , _code(code)
    , _message(message)
{
}

namespace {
class PromiseResult final : public MethodResult
{
public:
    explicit PromiseResult(std::shared_ptr<QPromise<QVariant>> promise)
        : _promise(std::move(promise))
    {
    }
    ~PromiseResult() override
    {
        if (_answered)
            return;
        // While the application object is being torn down its posted events are
        // deleted under a lock that finishing (or cancelling) a future takes again:
        // a call dropped then is left unanswered on purpose.
        if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
            // The heap copy is never freed, so the promise is not destroyed here and its future is
            // neither finished nor cancelled.
            new std::shared_ptr<QPromise<QVariant>>(std::move(_promise));
            return;
        }
        error(QStringLiteral("no-answer"), QStringLiteral("the plug-in dropped the call"));
    }
    // The future finishes at once; an awaiting caller resumes from the event loop.
    void success(const QVariant &value) override
    {
        // std::exchange returns the old flag, so only the first answer gets through.
        if (std::exchange(_answered, true))
            return;
        _promise->addResult(value);
        _promise->finish();
    }
    void error(const QString &code, const QString &message) override
    {
        if (std::exchange(_answered, true))
            return;
        // Waiting on the future then rethrows this PlatformException.
        _promise->setException(std::make_exception_ptr(PlatformException(code, message)));
        _promise->finish();
    }

private:
    std::shared_ptr<QPromise<QVariant>> _promise;
    bool _answered = false;
};
}

void BinaryMessenger::setMethodCallHandler(const QString &channel, MethodCallHandler handler)
{
    // A null handler removes the channel; a second handler for the same channel replaces the
    // first.
    if (handler)
        _handlers.insert(channel, std::move(handler));
    else
        _handlers.remove(channel);
}

QFuture<QVariant> BinaryMessenger::invokeMethod(const QString &channel, const QString &method, const QVariant &arguments)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> future = promise->future();
    auto result = std::make_shared<PromiseResult>(promise);
    // An unserved channel yields an empty function; the error answer below sets _answered, so the
    // result's destructor stays silent.
    const auto handler = _handlers.value(channel);
    if (!handler) {
        result->error(QStringLiteral("missing-plugin"), QStringLiteral("No implementation found for method ") + method +
                                                            QStringLiteral(" on channel ") + channel);
        return future;
    }
    // The handler may keep the result to answer later; if every copy is released unanswered, the
    // destructor answers.
    handler(method, arguments, result);
    return future;
}

void BinaryMessenger::sendEvent(const QString &channel, const QVariant &event)
{
    Q_EMIT eventSent(channel, event);
}

MethodChannel::MethodChannel(QString name, BinaryMessenger *messenger)
    : _name(std::move(name))
    , _messenger(messenger)
{
}

QFuture<QVariant> MethodChannel::invokeMethod(const QString &method, const QVariant &arguments) const
{
    BinaryMessenger *messenger = _messenger;
    // An explicit messenger wins; otherwise the engine current at call time serves the call.
    if (!messenger && EngineHost::current())
        messenger = EngineHost::current()->messenger();
    if (!messenger) {
        QPromise<QVariant> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(
            PlatformException(QStringLiteral("no-engine"), QStringLiteral("no engine is running"))));
        promise.finish();
        return promise.future();
    }
    return messenger->invokeMethod(_name, method, arguments);
}
