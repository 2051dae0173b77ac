#pragma once

#include <QString>

// Names written into SQL text. Only names that the schema declares reach a
// statement, and even those go in quoted, so a keyword such as "table" is a name.
class SqlIdentifier
{
public:
    // "name", with any quote inside doubled.
    static QString quote(const QString &name);
};
