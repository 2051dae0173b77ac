#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <stdexcept>

// One kind of network connection the machine has; `none` alone means offline.
enum class ConnectivityResult { none, wifi, ethernet, mobile, bluetooth, vpn, other };

QString connectivityResultName(ConnectivityResult result);
// "[ConnectivityResult.wifi, ConnectivityResult.ethernet]", for diagnostic lines.
QString connectivityResultsText(const QList<ConnectivityResult> &results);
// The kinds of a list of names as the connectivity plug-in sends them; an unknown
// name counts as `other`, an empty list as `none`.
QList<ConnectivityResult> connectivityResultsFromNames(const QVariant &names);

// The platform cannot tell the machine's connectivity.
class ConnectivityError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The machine's network connectivity, as the connectivity plug-in reports it on
// its channel: the current kinds of connection and a report at each change.
class Connectivity final : public QObject
{
    Q_OBJECT
public:
    static Connectivity *instance();
    ~Connectivity() override;

    // The current kinds of connection; never empty. Fails with ConnectivityError
    // when the platform cannot tell.
    [[nodiscard]] QCoro::Task<QList<ConnectivityResult>> checkConnectivity();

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
    void subscribe();

    enum class Override { none, results, unavailable };
    Override _override = Override::none;
    QList<ConnectivityResult> _testResults;
    QObject *_subscribedTo = nullptr;
};
