#pragma once

#include "ui/settings/choice_widget.h"

// Chooses whether the reader scrolls or pages.
class PresentationModeWidget final : public ChoiceWidget
{
    Q_OBJECT
public:
    explicit PresentationModeWidget(QWidget *parent = nullptr);
};
