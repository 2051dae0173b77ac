#pragma once

#include "models/language.h"
#include "models/ui_section.h"
#include "ui/core/scheme_watch.h"

#include <QList>
#include <QWidget>

#include <optional>

class CircularProgressIndicator;
class PreferenceController;
class QLabel;
class QListWidget;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;

// The reader's section drawer, over the reader's end edge: the book's name with
// two language buttons for the section names, then the book's sections. Picking a
// section asks the reader to go there and closes the drawer. Each opening centres
// the list on the current section, once that section is found in it.
class SectionDrawer final : public QWidget
{
    Q_OBJECT

public:
    // The delay before the list centres on the current section.
    static constexpr int centreDelayMs = 100;

    explicit SectionDrawer(PreferenceController *preferences, QWidget *parent = nullptr);

    void setBookName(const QString &name);
    void setLoading(bool loading);
    void setSections(const QList<UISection> &sections);
    void setCurrentSection(const std::optional<UISection> &section);

    void open();
    void close();
    bool isOpen() const { return _open; }
    // The drawer still has to centre on the current section at its next opening.
    bool scrollDrawerOnOpen() const { return _scrollOnOpen; }

    // The list of the sections, its entries made first if they are not yet.
    QListWidget *sectionList();
    QPushButton *mainLanguageButton() const { return _mainButton; }
    QPushButton *otherLanguageButton() const { return _otherButton; }
    // The language of the second button: Arabic, or English when the main language is Arabic.
    static Language otherLanguage(const Language &mainLanguage);

Q_SIGNALS:
    void sectionChosen(const UISection &section);
    void openedChanged(bool open);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The buttons always; the list only when the section language changed.
    void refresh();
    void fillList();
    void markItem(int index, bool current);
    void centreOnCurrent();
    int panelWidth() const;
    int panelLeft(bool open) const;

    PreferenceController *_preferences = nullptr;
    QWidget *_panel = nullptr;
    QLabel *_cross = nullptr;
    QLabel *_bookName = nullptr;
    QPushButton *_mainButton = nullptr;
    QPushButton *_otherButton = nullptr;
    QStackedWidget *_body = nullptr;
    CircularProgressIndicator *_spinner = nullptr;
    QListWidget *_list = nullptr;
    QPropertyAnimation *_slide = nullptr;
    QList<UISection> _sections;
    std::optional<UISection> _current;
    int _currentIndex = -1;
    bool _listBuilt = false;
    std::optional<Language> _listLanguage;
    bool _open = false;
    bool _scrollOnOpen = true;
    SchemeWatch _scheme;
};
