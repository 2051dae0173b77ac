#pragma once

#include <QWidget>

class Language;
class QComboBox;
class QLabel;

// The main language, which is also the interface language.
class MainLanguageWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit MainLanguageWidget(Qt::Alignment crossAxisAlignment = Qt::AlignLeading, QWidget *parent = nullptr);

    QComboBox *dropdown() const { return _dropdown; }

    // An item of a language drop-down: its native name in its own font, 48 high,
    // at the start for a left-to-right language and at the end otherwise.
    static void addLanguageItem(QComboBox *box, const Language &language);

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();

    QLabel *_title;
    QComboBox *_dropdown;
};
