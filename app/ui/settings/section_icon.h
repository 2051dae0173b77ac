#pragma once

#include <QIcon>
#include <QWidget>

// A section header's icon: drawn in the colour its palette gives text, so it
// follows the title beside it through every scheme, at a side set to the title's
// type size.
class SectionIcon final : public QWidget
{
    Q_OBJECT
public:
    using Drawing = QIcon (*)(const QColor &color);

    explicit SectionIcon(Drawing drawing, QWidget *parent = nullptr);

    void setSide(int side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Drawing _drawing;
};
