#pragma once

#include "ui/core/navigator.h"

// The route table: "/" (the home screen) and its eight children.
const QList<RouteDefinition> &routes();
