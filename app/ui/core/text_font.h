#pragma once

#include <QFont>
#include <QString>

// The font to lay a text out in: font with the leading families that draw none of
// the text's letters left out. The interface's font for Urdu starts with the
// Nastaliq family, whose lines are more than twice as tall as a Latin serif's; a
// Latin text drawn through it gets its letters from the next family but keeps the
// Nastaliq line height, so a Latin book name or message took up two or three times
// its room. A text without letters (digits, marks) keeps the font as it is.
QFont fontForText(QFont font, const QString &text);
