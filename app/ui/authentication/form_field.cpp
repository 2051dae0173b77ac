/*
 * Builds a labelled line edit with an error label under it, stacked in a column with no margins.
 * It also runs a validator that the caller supplies, on demand, to show or hide that error. The
 * error label starts hidden and changes only when validate() runs. Its colour comes from the
 * current app theme at construction and again whenever SchemeWatch reports a scheme change through
 * changeEvent.
 */
#include "ui/authentication/form_field.h"

#include "ui/core/app_theme.h"
#include "ui/core/button_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FormField::FormField(const QString &objectName, bool obscured, QWidget *parent)
    : QWidget(parent)
    , _label(new QLabel(this))
    , _edit(new QLineEdit(this))
    , _error(new QLabel(this))
{
    setObjectName(objectName);
    // Child names come from the field's own name: "emailField" gives "emailFieldEdit" and
    // "emailFieldError", so each part can be found by name.
    _edit->setObjectName(objectName + QStringLiteral("Edit"));
    _error->setObjectName(objectName + QStringLiteral("Error"));
    if (obscured) {
        _edit->setEchoMode(QLineEdit::Password);
        // Keeps typed passwords out of input-method suggestions.
        _edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    }
    // With the buddy set, the label's shortcut letter moves focus into the edit.
    _label->setBuddy(_edit);
    colorError();
    _error->setWordWrap(true);
    _error->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(_label);
    column->addWidget(_edit);
    column->addWidget(_error);
}

QString FormField::text() const
{
    return _edit->text();
}

void FormField::setLabel(const QString &label)
{
    // A label with a buddy reads "&" as the mark of a shortcut letter, as a button does.
    _label->setText(buttonText(label));
}

void FormField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The base class handles the event first; only events that SchemeWatch counts as a scheme
    // change recolour the error.
    if (_scheme.changedBy(event))
        colorError();
}

void FormField::colorError()
{
    // The error colour has no palette role.
    QPalette palette = _error->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(AppTheme::current().error));
    _error->setPalette(palette);
}

bool FormField::validate()
{
    // A field with no validator counts as valid: the message is empty, the error is hidden and
    // true is returned.
    const std::optional<QString> message = _validator ? _validator(text()) : std::nullopt;
    _error->setText(message.value_or(QString()));
    _error->setVisible(message.has_value());
    return !message;
}

QString FormField::errorText() const
{
    // The result goes by visibility, so it is empty before the first validate() as well as after a
    // passing one.
    return _error->isHidden() ? QString() : _error->text();
}
