/*
 * Builds a titled row of buttons from a list of Choice entries and keeps the title and highlight
 * in step with the language. The constructor makes one button per choice in list order, so
 * _buttons[i] always belongs to _choices[i]. The constructor does not call build itself; the
 * subclasses shown call it once they are set up.
 */
#include "ui/settings/choice_widget.h"

#include "l10n/localization_scope.h"
#include "ui/settings/square_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ChoiceWidget::ChoiceWidget(std::function<QString()> title, QList<Choice> choices, QWidget *parent)
    : QWidget(parent)
    , _titleText(std::move(title))
    , _choices(std::move(choices))
    , _title(new QLabel(this))
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (const Choice &choice : std::as_const(_choices)) {
        auto *button = new SquareButton(choice.symbol, choice.name, this);
        // A click only runs the choice's own setter. The highlight moves when build runs again,
        // which the subclasses tie to their controller's updates.
        connect(button, &QToolButton::clicked, this, choice.choose);
        row->addWidget(button);
        _buttons << button;
    }
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(_title);
    layout->addLayout(row);
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &ChoiceWidget::build);
}

SquareButton *ChoiceWidget::button(const QString &name) const
{
    for (SquareButton *button : _buttons)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

void ChoiceWidget::build()
{
    _title->setText(_titleText());
    // Index pairing relies on the constructor's matching order; each isCurrent is asked afresh on
    // every build.
    for (int i = 0; i < _buttons.size(); ++i)
        _buttons[i]->setHighlighted(_choices[i].isCurrent());
}

void ChoiceWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        build();
}
