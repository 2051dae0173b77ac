/*
 * Turns the platform's connectivity names into ConnectivityResult lists and back into text. The
 * singleton subscribes once to the current engine's messenger, re-emits its change events as
 * connectivityChanged, and asks for the current state through a method channel. A test override
 * can replace the answer with fixed results or with an error. While it is active, platform events
 * are not passed on.
 */
#include "ui/core/connectivity.h"

#include "engine/engine_host.h"
#include "engine/message_channel.h"

#include <qcorofuture.h>

namespace {
const QString kChannel = QStringLiteral("connectivity");
const QString kEvents = QStringLiteral("connectivity/events");

// Every enum value, used to look a name up by comparing it with connectivityResultName.
const ConnectivityResult allResults[] = {ConnectivityResult::none,   ConnectivityResult::wifi,
                                         ConnectivityResult::ethernet, ConnectivityResult::mobile,
                                         ConnectivityResult::bluetooth, ConnectivityResult::vpn,
                                         ConnectivityResult::other};

// A plain function: the channel call is made before any coroutine frame exists.
QFuture<QVariant> check()
{
    return MethodChannel(kChannel).invokeMethod(QStringLiteral("check"));
}
}

QString connectivityResultName(ConnectivityResult result)
{
    switch (result) {
    case ConnectivityResult::none:
        return QStringLiteral("none");
    case ConnectivityResult::wifi:
        return QStringLiteral("wifi");
    case ConnectivityResult::ethernet:
        return QStringLiteral("ethernet");
    case ConnectivityResult::mobile:
        return QStringLiteral("mobile");
    case ConnectivityResult::bluetooth:
        return QStringLiteral("bluetooth");
    case ConnectivityResult::vpn:
        return QStringLiteral("vpn");
    case ConnectivityResult::other:
        return QStringLiteral("other");
    }
    // This is reached only for a value outside the enum's listed cases.
    return QStringLiteral("other");
}

QString connectivityResultsText(const QList<ConnectivityResult> &results)
{
    QStringList names;
    for (ConnectivityResult result : results)
        names << QStringLiteral("ConnectivityResult.") + connectivityResultName(result);
    // For example, {wifi, vpn} gives "[ConnectivityResult.wifi, ConnectivityResult.vpn]" and an
    // empty list gives "[]".
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QList<ConnectivityResult> connectivityResultsFromNames(const QVariant &names)
{
    QList<ConnectivityResult> results;
    for (const QString &name : names.toStringList()) {
        // Unknown names count as other, and repeats are dropped. For example, ["wifi", "foo",
        // "bar"] gives [wifi, other].
        ConnectivityResult kind = ConnectivityResult::other;
        for (ConnectivityResult candidate : allResults) {
            if (connectivityResultName(candidate) == name)
                kind = candidate;
        }
        if (!results.contains(kind))
            results << kind;
    }
    // An empty answer, or one that is not a string list, reads as [none].
    if (results.isEmpty())
        results << ConnectivityResult::none;
    return results;
}

Connectivity *Connectivity::instance()
{
    // The instance is never deleted. subscribe runs on every call so that a newly started engine
    // is picked up.
    static Connectivity *connectivity = new Connectivity;
    connectivity->subscribe();
    return connectivity;
}

Connectivity::Connectivity() = default;

Connectivity::~Connectivity() = default;

void Connectivity::subscribe()
{
    // Once per engine: the change reports come on its messenger's event stream.
    EngineHost *host = EngineHost::current();
    BinaryMessenger *messenger = host ? host->messenger() : nullptr;
    // With no engine there is nothing to listen to yet. The same messenger twice would double
    // every event.
    if (!messenger || messenger == _subscribedTo)
        return;
    _subscribedTo = messenger;
    connect(messenger, &BinaryMessenger::eventSent, this, [this](const QString &channel, const QVariant &event) {
        // While a test override is set, platform reports are ignored so only the test results
        // reach listeners.
        if (channel != kEvents || _override != Override::none)
            return;
        Q_EMIT connectivityChanged(connectivityResultsFromNames(event));
    });
    // Clearing the pointer lets a later instance() subscribe to a new messenger, even one at the
    // same address.
    connect(messenger, &QObject::destroyed, this, [this, messenger] {
        if (_subscribedTo == messenger)
            _subscribedTo = nullptr;
    });
    // Asks the platform side to start sending change events on the events channel.
    MethodChannel(kChannel, messenger).invokeMethod(QStringLiteral("listen"));
}

QCoro::Task<QList<ConnectivityResult>> Connectivity::checkConnectivity()
{
    // An override answers without using the channel at all.
    switch (_override) {
    case Override::results:
        co_return _testResults;
    case Override::unavailable:
        throw ConnectivityError("the connectivity service is not available");
    case Override::none:
        break;
    }
    QFuture<QVariant> answer = check();
    try {
        co_return connectivityResultsFromNames(co_await answer);
    } catch (const PlatformException &e) {
        throw ConnectivityError(e.what());
    }
}

void Connectivity::setTestResults(const QList<ConnectivityResult> &results)
{
    _override = Override::results;
    // An empty list is stored as [none], as a platform answer would be. Listeners hear the new
    // results at once.
    _testResults = results.isEmpty() ? QList<ConnectivityResult>{ConnectivityResult::none} : results;
    Q_EMIT connectivityChanged(_testResults);
}

void Connectivity::setTestUnavailable()
{
    // This emits nothing. Later checks throw until the override is cleared.
    _override = Override::unavailable;
}

void Connectivity::clearTestOverride()
{
    // Later checks and events go to the platform again. The test results are left stored but
    // unused.
    _override = Override::none;
}
