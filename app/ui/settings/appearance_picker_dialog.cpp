/*
 * A dialog for setting each role's visibility and colour. The role rows are built once from the
 * keys of the controller's book appearance colours. The checkboxes and swatches are then filled
 * from the controller at start and again on each of its updated signals. Edits go straight to the
 * controller and are not held in the dialog, so what it shows always comes from the controller's
 * last stored values.
 */
#include "ui/settings/appearance_picker_dialog.h"

#include "controllers/preference_controller.h"
#include "enums/enum_text.h"
#include "i18n/app_localizations.h"
#include "platform/navigation.h"
#include "ui/core/button_text.h"
#include "ui/core/raised_button.h"
#include "ui/settings/color_wheel_dialog.h"
#include "ui/settings/confirmation_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

AppearancePickerDialog::AppearancePickerDialog(PreferenceController *controller, QWidget *parent)
    : QDialog(parent)
    , _controller(controller)
    , _roles(controller->bookAppearanceColors().keys())
{
    setWindowTitle(AppLocalizations::of(this).settingsAppearance());
    _getRoleAppearancePickers();
    // The pickers must exist before the first refresh, because the refresh finds its widgets in
    // _boxes and _swatches.
    connect(controller, &PreferenceController::updated, this, &AppearancePickerDialog::_getListTileTrailingElements);
    _getListTileTrailingElements();
    sizeToContent();
}

void AppearancePickerDialog::_getRoleAppearancePickers()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    auto *content = new QWidget;
    _content = content;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->addWidget(new QLabel(texts.appearancePickerRoleHeader()), 0, 0);
    grid->addWidget(new QLabel(texts.appearancePickerVisibilityHeader()), 0, 1);
    auto *colorHeader = new QLabel(texts.appearancePickerColorHeader());
    // With a spacing of 10, this gives a left margin of 10, so the header stands 20 pixels past
    // the visibility column.
    colorHeader->setContentsMargins(20 - grid->horizontalSpacing(), 0, 0, 0);
    grid->addWidget(colorHeader, 0, 2);

    const RoleVisibilityMap visibilities = _controller->roleVisibilities();
    int line = 1;
    for (Role role : std::as_const(_roles)) {
        grid->addWidget(new QLabel(texts.appearanceComponent(enumName(role))), line, 0);
        // Only roles with a visibility setting get a checkbox. Other roles leave column 1 empty
        // and have no entry in _boxes.
        if (visibilities.contains(role)) {
            auto *box = new QCheckBox;
            box->setObjectName(enumName(role));
            connect(box, &QCheckBox::toggled, this, [this, role](bool checked) { changeVisibility(role, checked); });
            grid->addWidget(box, line, 1, Qt::AlignCenter);
            _boxes.insert(int(role), box);
        }
        auto *swatch = new QToolButton;
        swatch->setObjectName(enumName(role));
        swatch->setFixedSize(44, 44);
        connect(swatch, &QToolButton::clicked, this, [this, role] { _showColorPickerDialog(role); });
        grid->addWidget(swatch, line, 2, Qt::AlignRight);
        _swatches.insert(int(role), swatch);
        ++line;
    }
    _restore = new RaisedButton(buttonText(texts.appearanceRestoreDefaults()));
    connect(_restore, &QPushButton::clicked, this, [this] { _showResetAppearanceDialogue(); });
    // Spans all three columns in the row after the last role.
    grid->addWidget(_restore, line, 0, 1, 3, Qt::AlignCenter);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The dialog is widened in sizeToContent instead of scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void AppearancePickerDialog::_getListTileTrailingElements()
{
    const RoleVisibilityMap visibilities = _controller->roleVisibilities();
    const RoleColorMap colors = _controller->customAppearanceColors();
    for (Role role : std::as_const(_roles)) {
        // value() gives null for a role without a box, so such roles are skipped.
        if (QCheckBox *box = _boxes.value(int(role))) {
            // Without the blocker, setting the stored state would emit toggled and call
            // changeVisibility, which could store the state again or show the refusal.
            const QSignalBlocker blocker(box);
            // A role missing from the map counts as visible.
            box->setChecked(visibilities.value(role, true));
        }
        if (QToolButton *swatch = _swatches.value(int(role))) {
            const QColor color = QColor::fromRgba(colors.value(role, 0xFF000000));
            // HexArgb keeps the alpha channel in the background colour.
            swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 4px; border: 1px solid gray; }")
                                      .arg(color.name(QColor::HexArgb)));
        }
    }
}

// Counts the visible roles before the change and refuses to hide one when fewer than two are
// visible. For example, with two visible, hiding one passes (2 is not below 2) and leaves one
// visible. With one visible, hiding it is refused.
void AppearancePickerDialog::changeVisibility(Role role, bool visible)
{
    RoleVisibilityMap visibilities = _controller->roleVisibilities();
    int shown = 0;
    for (const auto &entry : visibilities)
        shown += entry.second ? 1 : 0;
    if (shown < 2 && !visible) {
        _showVisibilityValidatorDialogue();
        // The refused change is undone on screen: the box shows the setting.
        _getListTileTrailingElements();
        return;
    }
    visibilities.insert(role, visible);
    _controller->setRoleVisibilities(visibilities);
}

void AppearancePickerDialog::_showVisibilityValidatorDialogue()
{
    if (Navigation *navigation = Navigation::current())
        navigation->showSnackbar(AppLocalizations::of(this).appearanceValidatorWarning(), QString());
}

// The wheel starts from the stored custom colour, or from 0xFF000000 when the role has none. It
// deletes itself on close.
ColorWheelDialog *AppearancePickerDialog::_showColorPickerDialog(Role role)
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    auto *picker = new ColorWheelDialog(QColor::fromRgba(_controller->customAppearanceColors().value(role, 0xFF000000)),
                                        texts.appearanceSelectColor(), texts.appearanceSelectShade(), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    PreferenceController *controller = _controller;
    // Stored once per completed change, never on the steps of a drag; closing the
    // picker either way keeps what was stored.
    connect(picker, &ColorWheelDialog::colorChangeEnded, this, [controller, role](const QColor &color) {
        // The colours are read again on each change, so edits made to other roles in the meantime
        // are kept.
        RoleColorMap colors = controller->customAppearanceColors();
        colors.insert(role, PreferenceController::colorValue(color));
        controller->setBookAppearanceColors(colors);
    });
    // open() returns at once. The pointer is returned so the caller can reach the picker while it
    // is shown.
    picker->open();
    return picker;
}

// Only a click on the confirm button resets the colours and the visibilities. Cancelling stores
// nothing.
ConfirmationDialog *AppearancePickerDialog::_showResetAppearanceDialogue()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    auto *confirmation = new ConfirmationDialog(texts.appearanceRestoreDefaults(), texts.appearanceDefaultsWarning(),
                                                texts.cancel(), texts.ok(), this);
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    // Named so the confirm button can be found by its object name.
    confirmation->confirmButton()->setObjectName(QStringLiteral("ok"));
    PreferenceController *controller = _controller;
    connect(confirmation->confirmButton(), &QPushButton::clicked, this, [controller] {
        controller->resetCustomAppearanceColors();
        controller->restoreDefaultRoleVisibilities();
    });
    confirmation->open();
    return confirmation;
}

void AppearancePickerDialog::sizeToContent()
{
    // Wide enough for every row without a horizontal scroll bar, and as tall as
    // the rows and the restore button where the screen has room for them.
    const QSize content = _content->sizeHint();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QScreen *where = parentWidget() ? parentWidget()->screen() : screen();
    // With no screen, a 1024 by 768 area is assumed.
    const QRect available = where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
    // A little room beyond the widest row keeps the columns from crowding.
    const int width = std::min(std::max(content.width() + scrollBar, comfortableWidth), available.width() - 32);
    // The height is capped at nine tenths of the available height, for example 768 * 9 / 10 = 691,
    // and taller content scrolls vertically.
    const int height = std::min(content.height(), available.height() * 9 / 10);
    // The minimum width is the content's own width, unless the screen-capped width is smaller.
    setMinimumWidth(std::min(content.width(), width));
    resize(width, height);
}

