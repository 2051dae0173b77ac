/*
 * Shows the reader's font size with buttons that change it, all through the preference controller.
 * The buttons only write to the controller, and build rewrites the label when the controller
 * reports a new size or when the locale or language changes, so the label follows the controller
 * rather than the clicks.
 */
#include "ui/settings/font_size_widget.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/core/long_press_button.h"
#include "ui/settings/square_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

FontSizeWidget::FontSizeWidget(QWidget *parent)
    : QWidget(parent)
    , _controller(preferenceController())
    , _label(new QLabel(this))
{
    PreferenceController *controller = _controller;
    // The marks keep the letter first in a right-to-left interface too: without
    // them the sign, a neutral character, would move to the letter's left.
    auto *decreaseChild = new SquareButton(QStringLiteral("\u200EA\u2212\u200E"), QStringLiteral("decreaseFontSize"));
    auto *increaseChild = new SquareButton(QStringLiteral("\u200EA+\u200E"), QStringLiteral("increaseFontSize"));
    // Each step is 2 either way, with no bound applied here; the lambdas capture the controller,
    // not the widget.
    _decrease = new LongPressButton([controller] { controller->setFontSize(controller->fontSize() - 2); },
                                    decreaseChild, this);
    _increase = new LongPressButton([controller] { controller->setFontSize(controller->fontSize() + 2); },
                                    increaseChild, this);
    _reset = new SquareButton(QStringLiteral("\u21BA"), QStringLiteral("resetFontSize"), this);
    // Resets to whatever the controller gives as its default size.
    connect(_reset, &QToolButton::clicked, this, [controller] { controller->setFontSize(controller->defaultFontSize()); });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(_decrease);
    buttons->addWidget(_increase);
    buttons->addWidget(_reset);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(_label);
    layout->addLayout(buttons);

    connect(controller, &PreferenceController::fontSizeChanged, this, &FontSizeWidget::build);
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &FontSizeWidget::build);
    build();
}

QString FontSizeWidget::formatFontSize(double size)
{
    // FloatingPointShortest gives the shortest text that reads back as the same double: 14 becomes
    // "14" and then "14.0", while 14.5 stays "14.5". Exponent forms, nan and inf contain e, n or i
    // and get no suffix.
    QString text = QString::number(size, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

void FontSizeWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        build();
}

void FontSizeWidget::build()
{
    _label->setText(AppLocalizations::of(this).settingsFontSize() + QStringLiteral(": ")
                    + formatFontSize(_controller->fontSize()));
}
