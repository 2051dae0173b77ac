#pragma once

#include "ui/settings/choice_widget.h"

// Chooses the interface theme: light, dark or the system's.
class ThemeWidget final : public ChoiceWidget
{
    Q_OBJECT
public:
    explicit ThemeWidget(QWidget *parent = nullptr);
};
