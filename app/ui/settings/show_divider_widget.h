#pragma once

#include "ui/settings/toggle_widget.h"

// Switches whether a divider is drawn between language columns.
class ShowDividerWidget final : public ToggleWidget
{
    Q_OBJECT
public:
    explicit ShowDividerWidget(QWidget *parent = nullptr);
};
