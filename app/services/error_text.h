#pragma once

#include <QString>

#include <exception>

// The text of a caught error for a diagnostic line: what() of a standard
// exception (the error kinds of enums/errors.h and DatabaseError included).
QString errorText(std::exception_ptr error);
// The same for the exception being handled; call only inside a catch block.
QString currentErrorText();
