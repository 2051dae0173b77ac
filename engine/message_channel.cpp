#include "engine/message_channel.h"

#include "engine/engine_host.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>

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
        if (!_answered)
            error(QStringLiteral("no-answer"), QStringLiteral("the plug-in dropped the call"));
    }
    void success(const QVariant &value) override
    {
        if (std::exchange(_answered, true))
            return;
        auto promise = _promise;
        // Delivered on the application's loop: the answer must arrive even when the
        // plug-in's objects or the messenger are gone by then, or the caller's future
        // would end cancelled, with no value and no error.
        QTimer::singleShot(0, QCoreApplication::instance(), [promise, value] {
            promise->addResult(value);
            promise->finish();
        });
    }
    void error(const QString &code, const QString &message) override
    {
        if (std::exchange(_answered, true))
            return;
        auto promise = _promise;
        QTimer::singleShot(0, QCoreApplication::instance(), [promise, code, message] {
            promise->setException(std::make_exception_ptr(PlatformException(code, message)));
            promise->finish();
        });
    }

private:
    std::shared_ptr<QPromise<QVariant>> _promise;
    bool _answered = false;
};
}

void BinaryMessenger::setMethodCallHandler(const QString &channel, MethodCallHandler handler)
{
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
    const auto handler = _handlers.value(channel);
    if (!handler) {
        result->error(QStringLiteral("missing-plugin"), QStringLiteral("No implementation found for method ") + method +
                                                            QStringLiteral(" on channel ") + channel);
        return future;
    }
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
