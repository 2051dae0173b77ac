/*
 * Implements both modes of RowHeightTree: a Fenwick tree of prefix sums over explicit heights, or
 * one shared height with an ordered map of exceptions. Each query branches on _uniform, and each
 * reset clears the other mode's state.
 */
#include "ui/book_viewer/row_height_tree.h"

#include <algorithm>
#include <ranges>

void RowHeightTree::reset(QList<int> heights)
{
    _uniform = false;
    _own.clear();
    _heights = std::move(heights);
    const qsizetype n = _heights.size();
    _count = int(n);
    _tree.fill(0, n + 1);
    qint64 *tree = _tree.data();
    const int *height = _heights.constData();
    // Each node adds itself into its parent, giving O(n): heights 10, 20, 30 build tree [0, 10,
    // 30, 30].
    for (qsizetype i = 1; i <= n; ++i) {
        tree[i] += height[i - 1];
        const qsizetype parent = i + (i & -i);
        if (parent <= n)
            tree[parent] += tree[i];
    }
}

void RowHeightTree::reset(int count, int height)
{
    _uniform = true;
    _count = qMax(0, count);
    _height = height;
    _own.clear();
    _heights.clear();
    _tree.clear();
}

int RowHeightTree::height(int row) const
{
    if (!_uniform)
        return _heights.at(row);
    const auto own = _own.find(row);
    return own == _own.end() ? _height : own->second;
}

void RowHeightTree::setHeight(int row, int height)
{
    if (_uniform) {
        if (height == _height)
            _own.erase(row);
        else
            _own[row] = height;
        return;
    }
    const qint64 delta = qint64(height) - _heights.at(row);
    if (delta == 0)
        return;
    _heights[row] = height;
    // Climbs by the lowest set bit; for row 0 of 4 rows, it updates nodes 1, 2 and 4.
    for (qsizetype i = row + 1; i < _tree.size(); i += i & -i)
        _tree[i] += delta;
}

qint64 RowHeightTree::offsetOf(int row) const
{
    row = qBound(0, row, _count);
    if (_uniform) {
        qint64 sum = qint64(row) * _height;
        // Ordered by row, so the scan stops at the first exception at or after row.
        for (auto own = _own.begin(); own != _own.end() && own->first < row; ++own)
            sum += own->second - _height;
        return sum;
    }
    qint64 sum = 0;
    for (qsizetype i = row; i > 0; i -= i & -i)
        sum += _tree[i];
    return sum;
}

int RowHeightTree::rowAt(qint64 offset) const
{
    const int n = _count;
    if (n == 0)
        return -1;
    if (offset < 0)
        return 0;
    if (_uniform) {
        // The largest row whose offset is <= offset: offsets only grow.
        const auto later = std::views::iota(1, n);
        // Counts rows 1..n-1 starting at or before offset, which is the covering row's index: at
        // height 10 and offset 25, rows 1 and 2 qualify, giving 2.
        return int(std::ranges::partition_point(later, [&](int row) { return offsetOf(row) <= offset; }) - later.begin());
    }
    // Binary lifting: the largest prefix whose sum stays <= offset.
    qsizetype position = 0;
    qsizetype step = 1;
    while (step * 2 <= n)
        step *= 2;
    qint64 remaining = offset;
    for (; step > 0; step /= 2) {
        const qsizetype next = position + step;
        if (next <= n && _tree[next] <= remaining) {
            position = next;
            remaining -= _tree[next];
        }
    }
    // position counts the rows that end at or before offset: for heights 10, 20, 30 and offset 35,
    // it stops at 2, the row starting at 30.
    return int(qMin<qsizetype>(position, n - 1));
}
