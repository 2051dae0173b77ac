#pragma once

#include <QComboBox>

class Language;

// A drop-down of languages. Each item shows the language's native name in its own
// font, 48 high, at the start of the item for a left-to-right language and at its
// end otherwise. The wheel never changes the choice, focused or not: a click that
// only opened the box gives it the focus, and the next turn over the scrolling page
// would have switched the interface's language. The page scrolls instead.
class LanguageComboBox final : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int itemHeight = 48;

    explicit LanguageComboBox(QWidget *parent = nullptr);

    void addLanguage(const Language &language);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
