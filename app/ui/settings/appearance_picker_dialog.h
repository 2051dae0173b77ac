#pragma once

#include "enums/role.h"

#include <QDialog>
#include <QHash>

class PreferenceController;
class QCheckBox;
class ColorWheelDialog;
class ConfirmationDialog;
class QPushButton;
class QToolButton;

// Which roles the reader shows and the custom colour of each: one row per role
// of the colour set in use, a check box for the roles that can be hidden and a
// swatch that opens a colour picker. At least one role stays visible.
class AppearancePickerDialog final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int comfortableWidth = 400;

    explicit AppearancePickerDialog(PreferenceController *controller, QWidget *parent = nullptr);

    // The roles of the rows, in their order (fixed while the dialog is open).
    QList<Role> roles() const { return _roles; }
    QCheckBox *visibilityBox(Role role) const { return _boxes.value(int(role)); }
    QToolButton *swatch(Role role) const { return _swatches.value(int(role)); }
    QPushButton *restoreButton() const { return _restore; }

    // The colour wheel of a role; it stores every colour the user settles on.
    ColorWheelDialog *_showColorPickerDialog(Role role);
    ConfirmationDialog *_showResetAppearanceDialogue();
    void _showVisibilityValidatorDialogue();

private:
    void _getRoleAppearancePickers();
    void _getListTileTrailingElements();
    void changeVisibility(Role role, bool visible);
    void sizeToContent();

    PreferenceController *_controller;
    QList<Role> _roles;
    QHash<int, QCheckBox *> _boxes;
    QHash<int, QToolButton *> _swatches;
    QPushButton *_restore;
    QWidget *_content = nullptr;
};
