#pragma once

#include <QComboBox>

class Language;

// A drop-down of languages. Each item shows the language's native name in its own
// font, 48 high, at the start of the item for a left-to-right language and at its
// end otherwise. The wheel changes the choice only once the user has focused the
// box: turning it over a scrolling page scrolls the page and leaves the setting be.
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
