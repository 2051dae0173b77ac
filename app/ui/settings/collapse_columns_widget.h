#pragma once

#include "ui/settings/toggle_widget.h"

// Switches whether the cells of languages without text are dropped.
class CollapseColumnsWidget final : public ToggleWidget
{
    Q_OBJECT
public:
    explicit CollapseColumnsWidget(QWidget *parent = nullptr);
};
