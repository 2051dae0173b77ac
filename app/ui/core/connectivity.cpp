#include "ui/core/connectivity.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace {

// How often the interfaces are read again where no backend reports changes.
constexpr int interfaceWatchMs = 3000;

QList<ConnectivityResult> fromInterfaces()
{
    QList<ConnectivityResult> kinds;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        ConnectivityResult kind = ConnectivityResult::other;
        switch (interface.type()) {
        case QNetworkInterface::Ethernet:
            kind = ConnectivityResult::ethernet;
            break;
        case QNetworkInterface::Wifi:
            kind = ConnectivityResult::wifi;
            break;
        case QNetworkInterface::Ppp:
        case QNetworkInterface::Virtual:
            kind = ConnectivityResult::vpn;
            break;
        case QNetworkInterface::Phonet:
        case QNetworkInterface::Ieee80216:
            kind = ConnectivityResult::mobile;
            break;
        case QNetworkInterface::Ieee1394:
        case QNetworkInterface::Ieee802154:
        case QNetworkInterface::SixLoWPAN:
            kind = ConnectivityResult::other;
            break;
        default:
            kind = ConnectivityResult::other;
        }
        if (!kinds.contains(kind))
            kinds << kind;
    }
    if (kinds.isEmpty())
        kinds << ConnectivityResult::none;
    return kinds;
}

ConnectivityResult fromMedium(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityResult::ethernet;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityResult::wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityResult::mobile;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return ConnectivityResult::bluetooth;
    default:
        return ConnectivityResult::other;
    }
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
    return QStringLiteral("other");
}

QString connectivityResultsText(const QList<ConnectivityResult> &results)
{
    QStringList names;
    for (ConnectivityResult result : results)
        names << QStringLiteral("ConnectivityResult.") + connectivityResultName(result);
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

Connectivity *Connectivity::instance()
{
    static Connectivity *connectivity = new Connectivity;
    return connectivity;
}

Connectivity::Connectivity()
{
    _backend = QNetworkInformation::loadDefaultBackend();
    if (_backend) {
        QNetworkInformation *information = QNetworkInformation::instance();
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                &Connectivity::platformMayHaveChanged);
        connect(information, &QNetworkInformation::transportMediumChanged, this,
                &Connectivity::platformMayHaveChanged);
    }
    // A backend that cannot see the network manager answers "unknown"; the
    // interfaces are then the source, and they are read again now and then.
    _interfaceWatch.setInterval(interfaceWatchMs);
    connect(&_interfaceWatch, &QTimer::timeout, this, &Connectivity::platformMayHaveChanged);
    _lastReported = platformResults();
    if (!_backend || QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Unknown)
        _interfaceWatch.start();
}

Connectivity::~Connectivity() = default;

QList<ConnectivityResult> Connectivity::platformResults() const
{
    if (_backend) {
        const QNetworkInformation *information = QNetworkInformation::instance();
        switch (information->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return {ConnectivityResult::none};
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

QList<ConnectivityResult> Connectivity::current() const
{
    switch (_override) {
    case Override::results:
        return _testResults;
    case Override::unavailable:
        throw ConnectivityError("the connectivity service is not available");
    case Override::none:
        break;
    }
    return platformResults();
}

QCoro::Task<QList<ConnectivityResult>> Connectivity::checkConnectivity()
{
    co_return current();
}

void Connectivity::platformMayHaveChanged()
{
    if (_override != Override::none)
        return;
    const QList<ConnectivityResult> now = platformResults();
    if (now == _lastReported)
        return;
    _lastReported = now;
    Q_EMIT connectivityChanged(now);
}

void Connectivity::setTestResults(const QList<ConnectivityResult> &results)
{
    _override = Override::results;
    _testResults = results.isEmpty() ? QList<ConnectivityResult>{ConnectivityResult::none} : results;
    Q_EMIT connectivityChanged(_testResults);
}

void Connectivity::setTestUnavailable()
{
    _override = Override::unavailable;
}

void Connectivity::clearTestOverride()
{
    _override = Override::none;
    _lastReported = platformResults();
}
