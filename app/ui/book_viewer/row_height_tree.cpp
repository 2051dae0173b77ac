#include "ui/book_viewer/row_height_tree.h"

void RowHeightTree::reset(QList<int> heights)
{
    _heights = std::move(heights);
    const qsizetype n = _heights.size();
    _tree.fill(0, n + 1);
    qint64 *tree = _tree.data();
    const int *height = _heights.constData();
    for (qsizetype i = 1; i <= n; ++i) {
        tree[i] += height[i - 1];
        const qsizetype parent = i + (i & -i);
        if (parent <= n)
            tree[parent] += tree[i];
    }
}

void RowHeightTree::reset(int count, int height)
{
    _heights.fill(height, count);
    _tree.resize(qsizetype(count) + 1);
    qint64 *tree = _tree.data();
    tree[0] = 0;
    // A node holds the rows of its lowest set bit.
    for (qsizetype i = 1; i <= count; ++i)
        tree[i] = qint64(height) * (i & -i);
}

void RowHeightTree::setHeight(int row, int height)
{
    const qint64 delta = qint64(height) - _heights.at(row);
    if (delta == 0)
        return;
    _heights[row] = height;
    for (qsizetype i = row + 1; i < _tree.size(); i += i & -i)
        _tree[i] += delta;
}

qint64 RowHeightTree::offsetOf(int row) const
{
    qint64 sum = 0;
    for (qsizetype i = qMin<qsizetype>(row, _heights.size()); i > 0; i -= i & -i)
        sum += _tree[i];
    return sum;
}

int RowHeightTree::rowAt(qint64 offset) const
{
    const qsizetype n = _heights.size();
    if (n == 0)
        return -1;
    if (offset < 0)
        return 0;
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
    return int(qMin<qsizetype>(position, n - 1));
}
