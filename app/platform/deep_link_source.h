#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

// Where links into the app come from: the link the program was started with
// (among its command-line arguments) and links that arrive while it runs (a
// second start hands its link over to the running instance).
class DeepLinkSource : public QObject
{
    Q_OBJECT
public:
    static DeepLinkSource *instance();

    // The arguments the program was started with (the program name excluded).
    void setLaunchArguments(const QStringList &arguments);
    // The first argument that is an absolute link, or none.
    std::optional<QUrl> initialLink() const;

    // Entry point for a link handed over while the app runs. A link that comes
    // before anyone listens (the start-up is still opening the database) is kept
    // and sent once the first listener is connected.
    void deliver(const QString &link);

Q_SIGNALS:
    void linkReceived(const QUrl &link);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    QStringList _arguments;
    QList<QUrl> _waiting;
};
