/*
 * Doubling each embedded quote keeps it within the name, so a"b becomes "a""b".
 */
#include "database/sql_identifier.h"

QString SqlIdentifier::quote(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
