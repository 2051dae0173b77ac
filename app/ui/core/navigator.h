#pragma once

#include "platform/navigation.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QTimer;

// The parameters a route was pushed with: path parameters (":bookSlug") and
// query keys ("lineID").
struct RouteState
{
    QString name;     // the full name as pushed, query included
    QString pattern;  // the route definition's full path ("/book/:bookSlug")
    QHash<QString, QString> parameters;
    QHash<QString, QString> query;
};

struct RouteDefinition
{
    QString path; // relative to the parent, or absolute for the root ("/")
    std::function<QWidget *(const RouteState &)> builder;
    QList<RouteDefinition> children;
};

// Told about every push and removal.
class RouteObserver
{
public:
    virtual ~RouteObserver() = default;
    virtual void didPush(const RouteState &route, const RouteState *previous) {}
    virtual void didPop(const RouteState &route, const RouteState *previous) {}
};

// The app's navigator: a stack of named routes, each showing a new screen built
// from the route table. While a route is being built and while it is on top it
// is the dependency container's current route; a removed route takes the objects
// first created on it along.
class AppNavigator final : public QStackedWidget, public Navigation
{
    Q_OBJECT
public:
    explicit AppNavigator(QList<RouteDefinition> routes, QWidget *parent = nullptr);
    ~AppNavigator() override;

    // Finds the route for a name: path segments against the table's full paths.
    static std::optional<RouteState> match(const QList<RouteDefinition> &routes, const QString &name,
                                           const RouteDefinition **definition = nullptr);

    void addObserver(std::shared_ptr<RouteObserver> observer) { _observers << observer; }

    bool pushNamed(const QString &name) override;
    bool offAllNamed(const QString &name) override;
    void back() override;
    QString currentRouteName() const override;
    void showSnackbar(const QString &title, const QString &message) override;

    int depth() const { return int(_stack.size()); }
    const RouteState *currentRoute() const;
    QWidget *currentScreen() const;

Q_SIGNALS:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry
    {
        QString key;
        RouteState state;
        QPointer<QWidget> screen;
    };
    bool push(const QString &name);
    void removeEntry(Entry entry);
    void placeSnackbar();

    QList<RouteDefinition> _routes;
    QList<Entry> _stack;
    QList<std::shared_ptr<RouteObserver>> _observers;
    quint64 _nextKey = 1;
    QLabel *_snackbar = nullptr;
    QTimer *_snackbarTimer = nullptr;
};
