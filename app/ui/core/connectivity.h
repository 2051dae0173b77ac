#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <stdexcept>

// One kind of network connection the machine has; `none` alone means offline.
enum class ConnectivityResult { none, wifi, ethernet, mobile, bluetooth, vpn, other };

QString connectivityResultName(ConnectivityResult result);
// "[ConnectivityResult.wifi, ConnectivityResult.ethernet]", for diagnostic lines.
QString connectivityResultsText(const QList<ConnectivityResult> &results);

// The platform cannot tell the machine's connectivity.
class ConnectivityError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The machine's network connectivity: the current kinds of connection and a report
// at each change. Where Qt has a network-information backend that knows the state,
// it is the source; otherwise the network interfaces are read (online when one that
// is not the loopback is up and running) and looked at again every few seconds,
// since interfaces send no change notices of their own.
class Connectivity final : public QObject
{
    Q_OBJECT
public:
    static Connectivity *instance();
    ~Connectivity() override;

    // The current kinds of connection; never empty. Fails with ConnectivityError
    // when the platform cannot tell.
    QCoro::Task<QList<ConnectivityResult>> checkConnectivity();
    QList<ConnectivityResult> current() const;

    // Tests: the machine is seen with these connections from now on, and the
    // change is reported at once (also when it repeats the previous state).
    void setTestResults(const QList<ConnectivityResult> &results);
    // Tests: the platform cannot tell (checkConnectivity fails).
    void setTestUnavailable();
    // Tests: back to the platform's own state.
    void clearTestOverride();

Q_SIGNALS:
    void connectivityChanged(const QList<ConnectivityResult> &results);

private:
    Connectivity();
    QList<ConnectivityResult> platformResults() const;
    void platformMayHaveChanged();

    enum class Override { none, results, unavailable };
    Override _override = Override::none;
    QList<ConnectivityResult> _testResults;
    bool _backend = false;
    QList<ConnectivityResult> _lastReported;
    QTimer _interfaceWatch;
};
