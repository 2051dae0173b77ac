#pragma once

#include "ui/core/navigator.h"

#include <QWidget>

// Stands in for a screen whose own view is not part of the app yet: it names the
// screen and the parameters its route was pushed with.
class PlaceholderScreen final : public QWidget
{
    Q_OBJECT
public:
    PlaceholderScreen(const QString &screenName, const RouteState &route, QWidget *parent = nullptr);
    QString screenName() const { return _screenName; }
    const RouteState &route() const { return _route; }

private:
    QString _screenName;
    RouteState _route;
};
