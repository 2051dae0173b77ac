#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class FlowLayout;
class PreferenceController;
class QLabel;

// The reader's language columns: one box per column with its language, buttons
// to move it earlier or later and to remove it, and a box that adds a column;
// between one and five columns.
class LanguageDropdownWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxColumns = 5;
    // Narrower windows stack the columns' order top to bottom in their arrows.
    static constexpr int wideWindowWidth = 600;

    explicit LanguageDropdownWidget(PreferenceController *controller, QWidget *parent = nullptr);

    // The column boxes, then the add box while there is room for a column.
    QList<QWidget *> buildLanguageRows();
    const QList<QWidget *> &rows() const { return _rows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    bool isWide() const;
    QWidget *columnBox(int index, bool wide);
    QWidget *addBox();

    PreferenceController *_controller;
    QLabel *_title;
    FlowLayout *_flow;
    QList<QWidget *> _rows;
    bool _wide = false;
    QPointer<QWidget> _watchedWindow;
};
