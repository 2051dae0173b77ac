#pragma once

class QEvent;

// Lets a widget recolour itself once for each new colour scheme of the interface.
// Applying a scheme gives every widget a new palette and tells it with
// QEvent::PaletteChange (hidden ones too; not those under a style sheet, whose
// palette is the sheet's). A palette changes for other reasons as well (one set on
// the widget, a new parent), which need no recolouring.
class SchemeWatch final
{
public:
    SchemeWatch();

    // True when the event is a palette change under another scheme than the one the
    // widget last coloured itself for (or was made in).
    bool changedBy(const QEvent *event);

private:
    const void *_coloured;
};
