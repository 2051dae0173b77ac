#pragma once

#include <QList>

#include <map>

// Heights of the list's rows in a Fenwick tree: the offset of a row and the row
// at an offset both in O(log n), and one height changed in O(log n), so that
// measuring a row or jumping anywhere in a book of tens of thousands of rows
// never walks the rows before it.
//
// Until the heights of every row are known, the tree can stand for rows of one
// height with a few rows of their own (those measured on screen): made in O(1),
// with every operation in O(m log n) for m such rows, so that new rows show at
// once while their heights are worked out elsewhere.
class RowHeightTree final
{
public:
    RowHeightTree() = default;
    explicit RowHeightTree(QList<int> heights) { reset(std::move(heights)); }

    // Builds the tree in O(n), in the memory of the last tree where it fits, so
    // that a long book's new heights do not fault in fresh pages each time.
    void reset(QList<int> heights);
    // Every row the same height until set otherwise, in O(1).
    void reset(int count, int height);

    int size() const { return _count; }
    int height(int row) const;
    void setHeight(int row, int height);
    // The heights are those of one height and a few rows of their own.
    bool isUniform() const { return _uniform; }

    // Sum of the heights of the rows before `row` (row may be size()).
    qint64 offsetOf(int row) const;
    qint64 total() const { return offsetOf(size()); }
    // The row that covers the offset: the last row whose offset is <= offset;
    // 0 for offsets below 0 and size() - 1 beyond the end (-1 when empty).
    int rowAt(qint64 offset) const;

private:
    int _count = 0;
    QList<int> _heights;
    QList<qint64> _tree; // 1-based
    bool _uniform = false;
    int _height = 0;
    // Uniform: the rows of their own, with their heights.
    std::map<int, int> _own;
};
