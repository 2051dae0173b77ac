/*
 * Turns a caught exception into diagnostic text by rethrowing it and reading what() when it is a
 * standard exception.
 */
#include "services/error_text.h"

#include <stdexcept>

QString errorText(std::exception_ptr error)
{
    // A null pointer gives an empty string.
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString currentErrorText()
{
    return errorText(std::current_exception());
}
