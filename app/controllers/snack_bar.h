#pragma once

#include <QString>

// What a controller hands to the snack-bar host: a text and nothing else; how the bar
// looks and how long it stays are the host's defaults.
struct SnackBar
{
    QString text;
};
