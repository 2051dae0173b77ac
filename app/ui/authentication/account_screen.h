#pragma once

#include "ui/core/scheme_watch.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The frame the three account screens share: an app bar with the back control and
// the title over a scrolling body, padded by 16 on every side, whose content sits
// centred vertically. Escape goes back too.
// The small pieces they share (links, the "or" separator, the filled button) are
// made here too. Texts are set in build(), which runs again when the interface's
// language changes.
class AccountScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AccountScreen(const QString &objectName, QWidget *parent = nullptr);

    QString title() const;
    QToolButton *backButton() const { return _back; }

    // A message over the current route (the app's snack bar host).
    static void showSnackbar(const QString &text);

protected:
    // Called once the subclass has filled the column, and on every language change.
    virtual void build() = 0;
    void finishSetup();

    void setTitle(const QString &title);
    QVBoxLayout *column() const { return _column; }

    // A blue semi-bold link; activating it runs the action.
    QLabel *makeLink(const QString &objectName, std::function<void()> action);
    static void setLinkText(QLabel *link, const QString &text);
    // A grey divider, the "or" text at 18 points, a grey divider.
    QWidget *makeSeparator(QLabel **text);
    QPushButton *makeFilledButton(const QString &objectName);

    void changeEvent(QEvent *event) override;

private:
    void applyDirection();
    static void styleFilledButton(QPushButton *button);

    QToolButton *_back;
    QLabel *_title;
    QVBoxLayout *_column;
    QList<QPushButton *> _filledButtons;
    SchemeWatch _scheme;
};
