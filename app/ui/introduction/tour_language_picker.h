#pragma once

#include <QWidget>

class PreferenceController;
class QComboBox;
class QLabel;

// The main-language choice of the tour's first page: the languages the interface
// has texts in, each in its own script. A choice goes through the preferences,
// which switch the interface's language at once.
class TourLanguagePicker final : public QWidget
{
    Q_OBJECT
public:
    explicit TourLanguagePicker(QWidget *parent = nullptr);

    QComboBox *comboBox() const { return _choices; }

private:
    void build();
    void showCurrent();

    PreferenceController *_preferences = nullptr;
    QLabel *_title;
    QComboBox *_choices;
};
