#include "ui/authentication/account_patterns.h"

AccountPatterns::AccountPatterns()
    // Spelled out instead of \w, which would take letters of every script, and
    // anchored with \z, since "$" would let a final line break through.
    : _email(QStringLiteral("\\A[A-Za-z0-9_\\-.]+@([A-Za-z0-9_\\-]+\\.)+[A-Za-z0-9_\\-]{2,}\\z"))
{
}

bool AccountPatterns::isEmail(const QString &text) const
{
    return _email.match(text).hasMatch();
}

bool AccountPatterns::isPassword(const QString &text) const
{
    // Counted in code units, as the forms have always counted them: an emoji is two.
    if (text.size() < 8)
        return false;
    bool capital = false;
    bool symbol = false;
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            return false;
        capital = capital || (c >= u'A' && c <= u'Z');
        symbol = symbol || QStringView(u"!@#$&*~").contains(c);
    }
    return capital && symbol;
}
