#pragma once

#include <QList>

// Heights of the list's rows in a Fenwick tree: the offset of a row and the row
// at an offset both in O(log n), and one height changed in O(log n), so that
// measuring a row or jumping anywhere in a book of tens of thousands of rows
// never walks the rows before it.
class RowHeightTree final
{
public:
    RowHeightTree() = default;
    explicit RowHeightTree(QList<int> heights) { reset(std::move(heights)); }

    // Builds the tree in O(n), in the memory of the last tree where it fits, so
    // that a long book's new heights do not fault in fresh pages each time.
    void reset(QList<int> heights);
    // Every row the same height, without a list to build the tree from.
    void reset(int count, int height);

    int size() const { return int(_heights.size()); }
    int height(int row) const { return _heights.at(row); }
    void setHeight(int row, int height);

    // Sum of the heights of the rows before `row` (row may be size()).
    qint64 offsetOf(int row) const;
    qint64 total() const { return offsetOf(size()); }
    // The row that covers the offset: the last row whose offset is <= offset;
    // 0 for offsets below 0 and size() - 1 beyond the end (-1 when empty).
    int rowAt(qint64 offset) const;

private:
    QList<int> _heights;
    QList<qint64> _tree; // 1-based
};
