/*
 * Tells a scheme change by the address AppTheme::current() returns.
 */
#include "ui/core/scheme_watch.h"

#include "ui/core/app_theme.h"

#include <QEvent>

#include <utility>

SchemeWatch::SchemeWatch()
    : _coloured(&AppTheme::current())
{
}

bool SchemeWatch::changedBy(const QEvent *event)
{
    if (event->type() != QEvent::PaletteChange)
        return false;
    const void *now = &AppTheme::current();
    // Records the new scheme, so a later palette change under it returns false.
    return std::exchange(_coloured, now) != now;
}
