/*
 * Builds a centred column with the screen's name enlarged and, below it, the route's path
 * parameters and then its query items as "key: value", joined by commas.
 */
#include "ui/core/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString &screenName, const RouteState &route, QWidget *parent)
    : QWidget(parent)
    , _screenName(screenName)
    , _route(route)
{
    setObjectName(screenName);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(screenName, this);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    QStringList details;
    // Hash order is unspecified, so the items within each group may come in any order.
    for (auto it = route.parameters.cbegin(); it != route.parameters.cend(); ++it)
        details << it.key() + QStringLiteral(": ") + it.value();
    for (auto it = route.query.cbegin(); it != route.query.cend(); ++it)
        details << it.key() + QStringLiteral(": ") + it.value();
    // A route with no parameters or query gets no detail line.
    if (!details.isEmpty()) {
        auto *detail = new QLabel(details.join(QStringLiteral(", ")), this);
        detail->setAlignment(Qt::AlignCenter);
        layout->addWidget(detail);
    }
    layout->addStretch();
}
