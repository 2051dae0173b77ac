#pragma once

// One row on screen as the reader's list reports it: its index among the rows
// shown and where its top and bottom edges lie, as fractions of the viewport's
// height (negative above the top, above 1 below the bottom).
struct ItemPosition
{
    int index = 0;
    double itemLeadingEdge = 0;
    double itemTrailingEdge = 0;

    bool operator==(const ItemPosition &) const = default;
};
