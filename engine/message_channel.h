#pragma once

#include "engine/engine_export.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

// An error answered by a plug-in (or "no handler" for a channel nobody serves).
class VMK_ENGINE_EXPORT PlatformException : public std::runtime_error
{
public:
    PlatformException(const QString &code, const QString &message);
    QString code() const { return _code; }
    QString message() const { return _message; }

private:
    QString _code;
    QString _message;
};

// How a plug-in answers one call: exactly one of success/error, once.
class VMK_ENGINE_EXPORT MethodResult
{
public:
    virtual ~MethodResult() = default;
    virtual void success(const QVariant &value = {}) = 0;
    virtual void error(const QString &code, const QString &message) = 0;
};

using MethodCallHandler =
    std::function<void(const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result)>;

// The named channels of one engine. Plug-ins serve channels on the UI thread;
// callers get their answers asynchronously, never inside the call itself.
class VMK_ENGINE_EXPORT BinaryMessenger : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void setMethodCallHandler(const QString &channel, MethodCallHandler handler);
    QFuture<QVariant> invokeMethod(const QString &channel, const QString &method, const QVariant &arguments);

    // Event streams: a plug-in sends, listeners of that channel receive.
    void sendEvent(const QString &channel, const QVariant &event);

Q_SIGNALS:
    void eventSent(const QString &channel, const QVariant &event);

private:
    QHash<QString, MethodCallHandler> _handlers;
};

// A channel as the app module sees it.
class VMK_ENGINE_EXPORT MethodChannel
{
public:
    explicit MethodChannel(QString name, BinaryMessenger *messenger = nullptr);
    QString name() const { return _name; }
    // Completes with the plug-in's answer; fails with PlatformException.
    QFuture<QVariant> invokeMethod(const QString &method, const QVariant &arguments = {}) const;

private:
    QString _name;
    BinaryMessenger *_messenger;
};
