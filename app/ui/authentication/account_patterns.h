#pragma once

#include <QRegularExpression>
#include <QString>

// What the account forms accept as an e-mail address and as a new password. A field
// is valid when its whole text matches.
class AccountPatterns final
{
public:
    AccountPatterns();

    // Letters A-Z, digits, "_", "-" and "." before the "@"; then one or more labels
    // each followed by a point, and a last label of two or more of those characters.
    bool isEmail(const QString &text) const;
    // At least 8 UTF-16 code units and no line break, with a capital A-Z and one of
    // ! @ # $ & * ~.
    bool isPassword(const QString &text) const;

private:
    QRegularExpression _email;
};
