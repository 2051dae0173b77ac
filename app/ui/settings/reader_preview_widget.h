#pragma once

#include "ui/book_viewer/page_line.h"

#include <QList>
#include <QWidget>

class QScrollArea;

// Three reader rows drawn with the current settings, so every change shows at once.
class ReaderPreviewWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int previewHeight = 200;

    explicit ReaderPreviewWidget(QWidget *parent = nullptr);

    // The Lord's Prayer as a section header, a comment and the prayer itself;
    // built on first use and shared by every preview.
    static const QList<PageLine> &previewLines();

    QScrollArea *scrollArea() const { return _scroll; }
    QWidget *rowsWidget() const { return _rows; }

private:
    void build();

    QScrollArea *_scroll;
    QWidget *_rows;
};
