/*
 * Registers a handler on the "connectivity" channel backed by a ConnectivityWatch owned by the
 * messenger. "check" answers the current kinds of connection; "listen" starts sending, on
 * "connectivity/events", each list that differs from the last one sent. Changes are noticed
 * through Qt's network-information signals when a backend loaded, and through a polling timer when
 * none did or it could not tell the reachability at listen time. The handler holds the watch
 * through a QPointer, so calls after its deletion fail with "unavailable".
 */
#include "plugins/connectivity/connectivity_plugin.h"

#include "engine/message_channel.h"
#include "engine/plugin_registrar.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPointer>
#include <QTimer>

namespace {

const QString kChannel = QStringLiteral("connectivity");
const QString kEvents = QStringLiteral("connectivity/events");

// How often the interfaces are read again where no backend reports changes.
constexpr int interfaceWatchMs = 3000;

// Lists one kind per usable interface, deduplicated in first-seen order: an up, running ethernet
// and wifi pair gives ["ethernet", "wifi"], and no usable interface gives ["none"].
QStringList fromInterfaces()
{
    QStringList kinds;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        // Interface types the switch does not name stay "other".
        QString kind = QStringLiteral("other");
        switch (interface.type()) {
        case QNetworkInterface::Ethernet:
            kind = QStringLiteral("ethernet");
            break;
        case QNetworkInterface::Wifi:
            kind = QStringLiteral("wifi");
            break;
        case QNetworkInterface::Ppp:
        case QNetworkInterface::Virtual:
            kind = QStringLiteral("vpn");
            break;
        case QNetworkInterface::Phonet:
        case QNetworkInterface::Ieee80216:
            kind = QStringLiteral("mobile");
            break;
        default:
            break;
        }
        if (!kinds.contains(kind))
            kinds << kind;
    }
    if (kinds.isEmpty())
        kinds << QStringLiteral("none");
    return kinds;
}

QString fromMedium(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::WiFi:
        return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Cellular:
        return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QStringLiteral("bluetooth");
    // Unlisted media, Unknown among them, count as "other".
    default:
        return QStringLiteral("other");
    }
}

// Where Qt has a network-information backend that knows the state, it is the
// source; otherwise the network interfaces are read (online when one that is not
// the loopback is up and running) and looked at again every few seconds, since
// interfaces send no change notices of their own.
class ConnectivityWatch final : public QObject
{
public:
    // Parented to the messenger, the watch is deleted with it.
    explicit ConnectivityWatch(BinaryMessenger *messenger)
        : QObject(messenger)
        , _messenger(messenger)
    {
        // True when a backend was loaded; only then does current() ask
        // QNetworkInformation::instance().
        _backend = QNetworkInformation::loadDefaultBackend();
        _interfaceWatch.setInterval(interfaceWatchMs);
        connect(&_interfaceWatch, &QTimer::timeout, this, &ConnectivityWatch::mayHaveChanged);
    }

    QStringList current() const
    {
        if (_backend) {
            const QNetworkInformation *information = QNetworkInformation::instance();
            // Local and Site reachability count as connected too, reported as a one-element list
            // of the medium; Unknown falls back to the interfaces.
            switch (information->reachability()) {
            case QNetworkInformation::Reachability::Disconnected:
                return {QStringLiteral("none")};
            case QNetworkInformation::Reachability::Local:
            case QNetworkInformation::Reachability::Site:
            case QNetworkInformation::Reachability::Online:
                return {fromMedium(information->transportMedium())};
            case QNetworkInformation::Reachability::Unknown:
                break;
            }
        }
        return fromInterfaces();
    }

    void listen()
    {
        // Repeated listen calls connect nothing twice.
        if (_listening)
            return;
        _listening = true;
        // The snapshot is the baseline, so the first event is sent only on a real change from the
        // state at listen time.
        _lastReported = current();
        if (_backend) {
            QNetworkInformation *information = QNetworkInformation::instance();
            connect(information, &QNetworkInformation::reachabilityChanged, this, &ConnectivityWatch::mayHaveChanged);
            connect(information, &QNetworkInformation::transportMediumChanged, this,
                    &ConnectivityWatch::mayHaveChanged);
        }
        // A backend that cannot see the network manager answers "unknown".
        if (!_backend || QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Unknown)
            _interfaceWatch.start();
    }

private:
    void mayHaveChanged()
    {
        const QStringList now = current();
        // QStringList equality is ordered, so the same kinds in a new order count as a change.
        if (now == _lastReported)
            return;
        _lastReported = now;
        _messenger->sendEvent(kEvents, now);
    }

    BinaryMessenger *_messenger;
    bool _backend = false;
    bool _listening = false;
    QStringList _lastReported;
    // Only started by listen; each timeout runs mayHaveChanged every interfaceWatchMs.
    QTimer _interfaceWatch;
};

}

void DesktopConnectivityPluginRegisterWithRegistrar(PluginRegistrar *registrar)
{
    // The registrar does not own the watch; the QPointer turns null once the messenger deletes it.
    QPointer<ConnectivityWatch> watch = new ConnectivityWatch(registrar->messenger());
    registrar->messenger()->setMethodCallHandler(
        kChannel, [watch](const QString &method, const QVariant &, std::shared_ptr<MethodResult> result) {
            if (!watch) {
                result->error(QStringLiteral("unavailable"), QStringLiteral("the connectivity service is gone"));
            } else if (method == QLatin1String("check")) {
                result->success(watch->current());
            } else if (method == QLatin1String("listen")) {
                watch->listen();
                result->success();
            } else {
                // The error's message is the unknown method name.
                result->error(QStringLiteral("not-implemented"), method);
            }
        });
}
