#pragma once

#include <QPushButton>

// A language chip of the report page: a checkable label on a rounded face in the
// colour scheme's container colours, the chosen ones in the primary ones.
// The label is placed by its ink, not by the font's line: Nastaliq's line puts
// its letters low, and the style, centring the line in the chip, drew the Urdu
// name of Arabic low enough to lose the dot under its letter beh.
class LanguageChip final : public QPushButton
{
    Q_OBJECT
public:
    explicit LanguageChip(QWidget *parent = nullptr);

    // Room between the label and the edge of the face.
    static constexpr int horizontalPadding = 14;
    static constexpr int verticalPadding = 8;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The text as drawn: a button's doubled ampersand is one.
    QString label() const;
};
