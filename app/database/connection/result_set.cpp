#include "database/connection/result_set.h"

ResultSet::ResultSet(QStringList columns)
    : _columns(std::move(columns))
{
    // A later column of the same name shadows nothing: the first one wins, as a
    // lookup by name in SQLite's own result would.
    for (int i = 0; i < _columns.size(); ++i) {
        if (!_index.contains(_columns.at(i)))
            _index.insert(_columns.at(i), i);
    }
}

QVariantMap ResultSet::Row::toMap() const
{
    QVariantMap map;
    const QStringList &names = _set->columns();
    for (int i = 0; i < names.size(); ++i)
        map.insert(names.at(i), at(i));
    return map;
}
