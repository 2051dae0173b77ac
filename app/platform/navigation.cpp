#include "platform/navigation.h"

namespace {
Navigation *currentNavigation = nullptr;
}

Navigation *Navigation::current()
{
    return currentNavigation;
}

void Navigation::setCurrent(Navigation *navigation)
{
    currentNavigation = navigation;
}
