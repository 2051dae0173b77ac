#pragma once

#include <QToolButton>

// A tool button that shows one symbol (an arrow), square and sized by the
// symbol's ink, which it draws in the middle of its face. Sized and placed by
// the font's line, as a tool button is, it came out as tall as a Nastaliq line in
// the Urdu interface, twice its width, with the symbol small inside.
class SymbolButton final : public QToolButton
{
    Q_OBJECT
public:
    explicit SymbolButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
