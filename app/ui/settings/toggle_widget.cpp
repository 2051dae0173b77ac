/*
 * Shows a title above a check box, both read from the callbacks it is given. build refreshes them
 * and is called on locale signals and LanguageChange events, but not by the constructor.
 */
#include "ui/settings/toggle_widget.h"

#include "l10n/localization_scope.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

ToggleWidget::ToggleWidget(std::function<QString()> title, std::function<bool()> value,
                           std::function<void(bool)> change, QWidget *parent)
    : QWidget(parent)
    , _titleText(std::move(title))
    , _value(std::move(value))
    , _title(new QLabel(this))
    , _switch(new QCheckBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(_title);
    layout->addWidget(_switch);
    // The box shows the setting, never its own state: a refused change snaps back.
    connect(_switch, &QCheckBox::toggled, this, [this, change = std::move(change)](bool checked) {
        change(checked);
        build();
    });
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &ToggleWidget::build);
}

void ToggleWidget::build()
{
    _title->setText(_titleText());
    // Signals are blocked so that setting the box from the stored value does not fire toggled and
    // call change again.
    const QSignalBlocker blocker(_switch);
    _switch->setChecked(_value());
}

void ToggleWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        build();
}
