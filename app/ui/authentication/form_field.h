#pragma once

#include "ui/core/scheme_watch.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// A labelled text field of an account form with the message under it that the last
// submit left. The message stays until the next submit.
class FormField final : public QWidget
{
    Q_OBJECT
public:
    // Absent: valid; otherwise the message to show.
    using Validator = std::function<std::optional<QString>(const QString &text)>;

    FormField(const QString &objectName, bool obscured, QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    QString text() const;
    void setLabel(const QString &label);
    void setValidator(Validator validator) { _validator = std::move(validator); }

    // Runs the validator, shows or clears the message; true when valid.
    bool validate();
    // The message shown, empty when none.
    QString errorText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void colorError();

    QLabel *_label;
    QLineEdit *_edit;
    QLabel *_error;
    Validator _validator;
    SchemeWatch _scheme;
};
