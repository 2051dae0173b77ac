#pragma once

#include <QToolButton>

// The settings' square choice button: at least 32 x 32, filled with the colour
// scheme's container colours, the chosen one of a group drawn in the primary ones.
class SquareButton final : public QToolButton
{
    Q_OBJECT
public:
    SquareButton(const QString &symbol, const QString &name, QWidget *parent = nullptr);

    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);

private:
    void applyColors();

    bool _highlighted = false;
};
