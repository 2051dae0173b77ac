/*
 * Shows a ColorWheel above a row of shade buttons and reports each colour the user completes.
 * _color is the single current colour. Wheel drags update it and the shade row as they go. The end
 * of a drag and a tap on a shade each emit colorChangeEnded once. OK and cancel only accept or
 * reject, and neither emits nor restores a colour. On every show the dialog slides up from below
 * its place while fading in.
 */
#include "ui/settings/color_wheel_dialog.h"

#include "i18n/app_localizations.h"
#include "ui/core/button_text.h"
#include "ui/settings/color_wheel.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QColor mixed(const QColor &from, const QColor &to, qreal amount)
{
    auto channel = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}
}

ColorWheelDialog::ColorWheelDialog(const QColor &color, const QString &heading, const QString &shadeHeading,
                                   QWidget *parent)
    : QDialog(parent)
    , _color(color.toRgb())
    , _heading(new QLabel(heading, this))
    , _wheel(new ColorWheel(color, this))
    , _shadeHeading(new QLabel(shadeHeading, this))
    // The app's own texts: the toolkit ships no translation of its button labels
    // for several of the interface's languages (Thai, Urdu, Indonesian among them).
    , _cancel(new QPushButton(buttonText(AppLocalizations::of(parent).cancel()), this))
    , _ok(new QPushButton(buttonText(AppLocalizations::of(parent).ok()), this))
    , _entrance(new QParallelAnimationGroup(this))
{
    setWindowTitle(heading);
    setObjectName(QStringLiteral("colorWheelDialog"));
    // A light grey sheet whatever the theme, with dark text on it.
    QPalette sheet = palette();
    // The sheet colour is fixed and opaque, so it does not follow the theme.
    sheet.setColor(QPalette::Window, QColor::fromRgba(background));
    sheet.setColor(QPalette::WindowText, QColor(0x21, 0x21, 0x21));
    setPalette(sheet);
    setAutoFillBackground(true);

    QFont headingFont = _heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    headingFont.setWeight(QFont::DemiBold);
    _heading->setFont(headingFont);
    QFont shadeFont = _shadeHeading->font();
    shadeFont.setWeight(QFont::DemiBold);
    _shadeHeading->setFont(shadeFont);

    auto *shadeRow = new QHBoxLayout;
    shadeRow->setSpacing(shadeSpacing);
    shadeRow->setContentsMargins(0, 0, 0, 0);
    // Each button gets the object name shade0, shade1 and so on. Its index is the slot in
    // _shadeColors that it shows.
    for (int i = 0; i < shadeCount; ++i) {
        auto *shade = new QToolButton(this);
        shade->setObjectName(QStringLiteral("shade%1").arg(i));
        shade->setFixedSize(shadeSize, shadeSize);
        shade->setCursor(Qt::PointingHandCursor);
        connect(shade, &QToolButton::clicked, this, [this, i] { chooseShade(i); });
        shadeRow->addWidget(shade);
        _shades << shade;
    }
    shadeRow->addStretch();

    // Cancel, then OK at the far end, as the toolkit's dialogs place them.
    _ok->setDefault(true);
    _cancel->setObjectName(QStringLiteral("cancel"));
    _ok->setObjectName(QStringLiteral("ok"));
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancel);
    buttons->addWidget(_ok);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(_heading);
    layout->addWidget(_wheel, 0, Qt::AlignHCenter);
    layout->addWidget(_shadeHeading);
    layout->addLayout(shadeRow);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // During a drag only the shades follow; nothing is announced until the drag ends.
    connect(_wheel, &ColorWheel::colorChanging, this, [this](const QColor &changing) {
        _color = changing.toRgb();
        showShades(_color);
    });
    connect(_wheel, &ColorWheel::colorChangeEnded, this, [this](const QColor &ended) {
        _color = ended.toRgb();
        showShades(_color);
        emit colorChangeEnded(_color);
    });
    // The shade row starts from the colour the dialog opened with.
    showShades(_color);

    // The slide has no start or end yet; showEvent sets them once the window's position is known.
    auto *slide = new QPropertyAnimation(this, "pos", _entrance);
    slide->setDuration(entranceMs);
    slide->setEasingCurve(QEasingCurve::InOutBack);
    auto *fade = new QPropertyAnimation(this, "windowOpacity", _entrance);
    fade->setDuration(entranceMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    _entrance->addAnimation(slide);
    _entrance->addAnimation(fade);
}

QList<QColor> ColorWheelDialog::shadesOf(const QColor &color)
{
    const QColor base = color.toRgb();
    QList<QColor> shades;
    // With 9 shades, side is 4, so the mixes step by fifths. Tints at 0.8, 0.6, 0.4 and 0.2
    // towards white come first, then the base, then 0.2 to 0.8 towards black.
    const int side = shadeCount / 2;
    for (int i = side; i >= 1; --i)
        shades << mixed(base, Qt::white, qreal(i) / (side + 1));
    shades << base;
    for (int i = 1; i <= side; ++i)
        shades << mixed(base, Qt::black, qreal(i) / (side + 1));
    return shades;
}

void ColorWheelDialog::showShades(const QColor &base)
{
    _shadeColors = shadesOf(base);
    for (int i = 0; i < _shades.size(); ++i)
        _shades[i]->setToolTip(_shadeColors[i].name(QColor::HexRgb).toUpper());
    markShade();
}

void ColorWheelDialog::markShade()
{
    for (int i = 0; i < _shades.size(); ++i) {
        // Compares RGB only. After a wheel change the middle shade is the colour itself and is
        // marked; after a tap, the tapped shade is.
        const bool chosen = _shadeColors[i].rgb() == _color.rgb();
        _shades[i]->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border-radius: 4px; border: %2; }")
                .arg(_shadeColors[i].name(QColor::HexRgb),
                     chosen ? QStringLiteral("3px solid #212121") : QStringLiteral("1px solid #9E9E9E")));
    }
}

void ColorWheelDialog::chooseShade(int index)
{
    _color = _shadeColors.value(index);
    // The shades stay those of the wheel's colour, so a neighbour is one tap away.
    _wheel->blockSignals(true);
    _wheel->setColor(_color);
    _wheel->blockSignals(false);
    markShade();
    // One announcement per tap, as for the end of a drag.
    emit colorChangeEnded(_color);
}

void ColorWheelDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Rises from below its place while it fades in.
    auto *slide = static_cast<QPropertyAnimation *>(_entrance->animationAt(0));
    // The position after the base show is where the window would sit. The slide runs from 200
    // pixels below it up to it.
    const QPoint place = pos();
    slide->setStartValue(place + QPoint(0, entranceOffset));
    slide->setEndValue(place);
    // Moving down before the animation starts keeps the dialog from appearing at its final place
    // first.
    move(place + QPoint(0, entranceOffset));
    _entrance->start();
}
