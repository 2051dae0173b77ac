#pragma once

#include "ui/settings/choice_widget.h"

// Chooses the contrast mode: light, dark or the custom colours.
class ContrastWidget final : public ChoiceWidget
{
    Q_OBJECT
public:
    explicit ContrastWidget(QWidget *parent = nullptr);
};
