#pragma once

#include "ui/core/scheme_watch.h"

#include <QWidget>

class ContrastWidget;
class FontSizeWidget;
class QPushButton;

// The reader's quick settings: the font size, the contrast and a way to the
// settings screen.
class QuickSettingsWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit QuickSettingsWidget(QWidget *parent = nullptr);

    FontSizeWidget *fontSize() const { return _fontSize; }
    ContrastWidget *contrast() const { return _contrast; }
    QPushButton *moreButton() const { return _more; }

    // Hands the panel to every reader made from now on.
    static void install();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    FontSizeWidget *_fontSize;
    ContrastWidget *_contrast;
    QPushButton *_more;
    SchemeWatch _scheme;
};
