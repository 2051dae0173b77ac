/*
 * Declares the main-language setting widget, which exposes its drop-down and places its title and
 * box by a cross-axis alignment.
 */
#pragma once

#include "ui/settings/language_combo_box.h"

#include <QWidget>

class QLabel;

// The main language, which is also the interface language.
class MainLanguageWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit MainLanguageWidget(Qt::Alignment crossAxisAlignment = Qt::AlignLeading, QWidget *parent = nullptr);

    LanguageComboBox *dropdown() const { return _dropdown; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();

    QLabel *_title;
    LanguageComboBox *_dropdown;
};
