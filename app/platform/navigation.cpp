/*
 * Keeps the registered navigator in a plain pointer and counts live holds per snack bar title. Two
 * holds of one title keep it held until both are destroyed; then the title leaves the table.
 */
#include "platform/navigation.h"

namespace {
Navigation *currentNavigation = nullptr;

// Title -> number of holds on it.
QHash<QString, int> &heldSnackbars()
{
    static QHash<QString, int> held;
    return held;
}
} // namespace

Navigation *Navigation::current()
{
    return currentNavigation;
}

void Navigation::setCurrent(Navigation *navigation)
{
    currentNavigation = navigation;
}

Navigation::SnackbarHold::SnackbarHold(QString title)
    : _title(std::move(title))
{
    ++heldSnackbars()[_title];
}

Navigation::SnackbarHold::~SnackbarHold()
{
    auto held = heldSnackbars().find(_title);
    if (held != heldSnackbars().end() && --*held <= 0)
        heldSnackbars().erase(held);
}

bool Navigation::isSnackbarHeld(const QString &title)
{
    return heldSnackbars().contains(title);
}
