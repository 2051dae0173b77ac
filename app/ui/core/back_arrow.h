#pragma once

#include <QString>
#include <Qt>

// A back control points the way the interface reads: left in a left-to-right
// interface, right in a right-to-left one.
inline QString backArrow(Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? QStringLiteral("\u2192") : QStringLiteral("\u2190");
}
