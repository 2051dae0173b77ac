/*
 * Builds a two-button question in which cancel is the default button and holds the focus. This is
 * set up in the constructor and again every time the dialog is shown. Cancel rejects and confirm
 * accepts.
 */
#include "ui/settings/confirmation_dialog.h"

#include "ui/core/button_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmationDialog::ConfirmationDialog(const QString &title, const QString &text, const QString &cancelText,
                                       const QString &confirmText, QWidget *parent)
    : QDialog(parent)
    , _title(new QLabel(title, this))
    , _text(new QLabel(text, this))
    , _cancel(new QPushButton(buttonText(cancelText), this))
    , _confirm(new QPushButton(buttonText(confirmText), this))
{
    setWindowTitle(title);
    QFont heading = _title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    _title->setFont(heading);
    _title->setWordWrap(true);
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::PlainText);
    // Plain text keeps any markup-like characters in the title or message from being taken as rich
    // text.
    _title->setTextFormat(Qt::PlainText);
    _cancel->setObjectName(QStringLiteral("cancel"));
    _confirm->setObjectName(QStringLiteral("confirm"));
    // Only cancel may answer Enter; the other button acts on a deliberate click
    // or on its own key focus.
    _confirm->setAutoDefault(false);
    _cancel->setAutoDefault(true);
    _cancel->setDefault(true);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancel);
    buttons->addWidget(_confirm);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(_title);
    layout->addWidget(_text);
    layout->addLayout(buttons);
    setMinimumWidth(280);
    _cancel->setFocus();
}

void ConfirmationDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Set again on every show, so a dialog that is reused opens with cancel as the default and
    // focused, whatever had focus before.
    _cancel->setDefault(true);
    _cancel->setFocus(Qt::ActiveWindowFocusReason);
}
