#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The rows of one SELECT: the column names once, then one list of values per row.
// Values are qint64, double, QString, QByteArray or a null QVariant.
class ResultSet
{
public:
    ResultSet() = default;
    explicit ResultSet(QStringList columns);

    const QStringList &columns() const { return _columns; }
    int columnIndex(const QString &name) const { return _index.value(name, -1); }
    qsizetype size() const { return _rows.size(); }
    bool isEmpty() const { return _rows.isEmpty(); }
    const QVariantList &rowValues(qsizetype row) const { return _rows.at(row); }
    void appendRow(QVariantList values) { _rows.append(std::move(values)); }
    void reserve(qsizetype n) { _rows.reserve(n); }

    class Row;
    Row row(qsizetype index) const;

    class const_iterator;
    const_iterator begin() const;
    const_iterator end() const;

private:
    QStringList _columns;
    QHash<QString, int> _index;
    QList<QVariantList> _rows;
};

// One row of a result set, read by column name (a key the row lacks reads as null).
class ResultSet::Row
{
public:
    Row(const ResultSet *set, qsizetype index) : _set(set), _index(index) {}
    bool contains(const QString &key) const { return _set->columnIndex(key) >= 0; }
    QVariant value(const QString &key) const
    {
        const int column = _set->columnIndex(key);
        return column < 0 ? QVariant() : _set->rowValues(_index).at(column);
    }
    QVariant at(int column) const { return _set->rowValues(_index).at(column); }
    QVariantMap toMap() const;

private:
    const ResultSet *_set;
    qsizetype _index;
};

class ResultSet::const_iterator
{
public:
    const_iterator(const ResultSet *set, qsizetype index) : _set(set), _index(index) {}
    Row operator*() const { return Row(_set, _index); }
    const_iterator &operator++() { ++_index; return *this; }
    bool operator!=(const const_iterator &other) const { return _index != other._index; }
    bool operator==(const const_iterator &other) const { return _index == other._index; }

private:
    const ResultSet *_set;
    qsizetype _index;
};

inline ResultSet::Row ResultSet::row(qsizetype index) const { return Row(this, index); }
inline ResultSet::const_iterator ResultSet::begin() const { return const_iterator(this, 0); }
inline ResultSet::const_iterator ResultSet::end() const { return const_iterator(this, _rows.size()); }
