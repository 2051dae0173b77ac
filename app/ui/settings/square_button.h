#pragma once

#include <QToolButton>

// The settings' square choice button: a symbol in at least 32 x 32 with room
// around it, filled with the colour scheme's container colours, the chosen one of
// a group drawn in the primary ones.
// It paints itself from the scheme in force (no style sheet, which would keep it
// from hearing of a new scheme).
class SquareButton final : public QToolButton
{
    Q_OBJECT
public:
    SquareButton(const QString &symbol, const QString &name, QWidget *parent = nullptr);

    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _highlighted = false;
};
