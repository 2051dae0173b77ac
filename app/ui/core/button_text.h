#pragma once

#include <QString>

// A button reads "&" as the mark of its shortcut letter and hides it, so a
// translated text such as "Role Visibility & Colors" would lose its ampersand.
// Texts handed to a button pass through here; the doubled "&&" shows as one "&".
inline QString buttonText(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}
