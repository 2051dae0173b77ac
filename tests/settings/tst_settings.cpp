// The settings screen and its editors as real widgets over real stores and a real
// database file.

#include "settings_fixture.h"

#include "common/sample_server.h"
#include "services/service.h"
#include "ui/settings/download_all_widget.h"

#include "controllers/default_book_appearance_colors.h"
#include "controllers/sync_controller.h"
#include "enums/enum_text.h"
#include "models/language.h"
#include "platform/build_settings.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/core/app_theme.h"
#include "ui/core/long_press_button.h"
#include "ui/core/navigator.h"
#include "ui/core/text_theme.h"
#include "i18n/app_localizations.h"
#include "l10n/qt_translations.h"
#include "ui/settings/appearance_picker_dialog.h"
#include "ui/settings/color_wheel.h"
#include "ui/settings/color_wheel_dialog.h"
#include "ui/settings/confirmation_dialog.h"
#include "ui/settings/language_combo_box.h"
#include "ui/settings/collapse_columns_widget.h"
#include "ui/settings/contrast_widget.h"
#include "ui/settings/font_size_widget.h"
#include "ui/settings/language_dropdown_widget.h"
#include "ui/settings/main_language_widget.h"
#include "ui/settings/presentation_mode_widget.h"
#include "ui/settings/quick_settings_widget.h"
#include "ui/settings/reader_preview_widget.h"
#include "ui/settings/reset_application_widget.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/show_divider_widget.h"
#include "ui/settings/square_button.h"
#include "ui/settings/theme_widget.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QJsonArray>
#include <QComboBox>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QApplication>
#include <QPointer>
#include <QAbstractItemView>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QToolButton>

#include <functional>

namespace {
// Maps each language to its ISO code, keeping the list's order, so that column orders can be
// compared as plain string lists. An empty list gives an empty list.
QStringList isoCodes(const QList<Language> &languages)
{
    QStringList codes;
    for (const Language &language : languages)
        codes << language.iso();
    return codes;
}

// Reads each item's data as a string, in index order. The language boxes keep an ISO code there,
// so the result can be compared with isoCodes output.
QStringList itemCodes(const QComboBox *box)
{
    QStringList codes;
    for (int i = 0; i < box->count(); ++i)
        codes << box->itemData(i).toString();
    return codes;
}

// Delivers the pending DeferredDelete events, so objects handed to deleteLater are destroyed now.
// The tests call it after each editor action, so that the next lookup by row and by name finds
// only the widgets that still exist.
void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QToolButton *columnButton(LanguageDropdownWidget &editor, int column, const QString &name)
{
    // Looks up the named tool button among the descendants of the row's widget and returns null if
    // it has none. QList::at asserts that the row index is in range.
    return editor.rows().at(column)->findChild<QToolButton *>(name);
}

// The horizontal extent of what was painted on a white image, or an empty range.
std::pair<int, int> inkSpan(const QImage &image)
{
    // Left starts past the last column and right starts at -1, so an image with no ink returns
    // right < left, which callers treat as empty. Ink from x = 10 to x = 30 returns {10, 30}.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// Turns the wheel over a widget; true when the widget took the turn, false when
// it leaves it to its parents (the window system then hands it on to them).
bool wheel(QWidget *target, int delta)
{
    // The centre of the widget in its own coordinates, also mapped to global coordinates, so that
    // handlers reading either position see the same point.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // Only the vertical angle delta is set. 120 is one standard notch, and a positive value turns
    // the wheel away from the user. The pixel delta is left empty and the turn is not inverted.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A newly built event starts out accepted, so the flag is cleared first. Afterwards it reports
    // only whether a handler reached by sendEvent accepted the turn.
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// The interface's type, direction and texts for one main language, as the root
// view sets them, until the end of the scope.
struct InterfaceLanguage
{
    // The initialiser list copies the application font before the body replaces it, so the
    // destructor can put it back.
    explicit InterfaceLanguage(const QString &iso)
        : before(QApplication::font())
    {
        const Language language = Language::fromJson(iso);
        // Uses the same text theme at a width of 520 with the language's family, so that the type
        // matches what the tests measure elsewhere.
        QApplication::setFont(textTheme(520, language.fontFamily()).bodyMedium().font);
        QApplication::setLayoutDirection(language.textDirection());
        AppLocalizations::setCurrentLocale(QStringView(iso));
    }
    ~InterfaceLanguage()
    {
        QApplication::setFont(before);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        AppLocalizations::setCurrentLocale(QStringView(u"en"));
    }
    // The application font as it was when the object was built.
    QFont before;
};

// Restores the interface direction a test changed.
struct InterfaceDirection
{
    // Sets the direction for the lifetime of the object. On destruction it always goes back to
    // left-to-right, not to the previous value.
    explicit InterfaceDirection(Qt::LayoutDirection direction) { QApplication::setLayoutDirection(direction); }
    ~InterfaceDirection() { QApplication::setLayoutDirection(Qt::LeftToRight); }
};

using WidgetFactory = std::function<QWidget *()>;
using SettingReader = std::function<QString(PreferenceController *)>;
using ConfirmationFactory = std::function<ConfirmationDialog *(QWidget *)>;
}

// QTest data columns and QFETCH need a registered metatype, so these std::function aliases can
// only be passed as row values after these declarations.
Q_DECLARE_METATYPE(WidgetFactory)
Q_DECLARE_METATYPE(SettingReader)
Q_DECLARE_METATYPE(ConfirmationFactory)

class TestSettings : public QObject
{
    Q_OBJECT
private:
    // The shared fixture. init and cleanup set it up and tear it down around each test function
    // and each data row. The tests also use its recorded navigation, restart, row counts,
    // connection and database.
    SettingsEnvironment _env;

    // Reads the raw JSON for a key straight from the "preferences" store, without going through
    // PreferenceController. This lets the tests check what was actually persisted, not only what
    // the live controller holds.
    QJsonValue stored(const QString &key) const
    {
        return KeyValueStore::instance(QStringLiteral("preferences"))->read(key);
    }

private Q_SLOTS:
    // QTest calls this before each test function, and before each data row of a data-driven one.
    void init() { _env.setUp(); }
    void cleanup() { _env.tearDown(); }

    void fontSizeButtonsStepClampAndPersist()
    {
        // Steps are 2 points from a default of 14, with a floor of 2. Setting the size directly
        // through the controller must also update the label, which shows one decimal place.
        FontSizeWidget widget;
        widget.show();
        PreferenceController *preferences = preferenceController();
        QCOMPARE(widget.label()->text(), QStringLiteral("Font Size: 14.0"));
        // child() is the inner button of the long-press wrapper, and clicking it gives one step,
        // 14 → 16.
        widget.increaseButton()->child()->click();
        QCOMPARE(preferences->fontSize(), 16.0);
        QCOMPARE(widget.label()->text(), QStringLiteral("Font Size: 16.0"));

        // Starting one step above the floor: 4 − 2 = 2, then 2 − 2 would be 0, so the size stays
        // at 2.
        preferences->setFontSize(4.0);
        widget.decreaseButton()->child()->click();
        QCOMPARE(preferences->fontSize(), 2.0);
        widget.decreaseButton()->child()->click();
        QCOMPARE(preferences->fontSize(), 2.0);

        preferences->setFontSize(17.5);
        QCOMPARE(widget.label()->text(), QStringLiteral("Font Size: 17.5"));
        // Reset returns to 14 from any value, including a fractional one such as 17.5.
        widget.resetButton()->click();
        QCOMPARE(preferences->fontSize(), 14.0);

        widget.increaseButton()->child()->click();
        // restart rebuilds the controller from the stored values, so 16 here shows that the last
        // click was persisted and not only held in memory.
        PreferenceController *restarted = _env.restart();
        QCOMPARE(restarted->fontSize(), 16.0);
    }

    void holdingIncreaseRepeatsUntilRelease()
    {
        FontSizeWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        PreferenceController *preferences = preferenceController();
        QAbstractButton *child = widget.increaseButton()->child();
        // The press is held for three repeat intervals plus 50 ms of slack for the timer to start.
        QTest::mousePress(child, Qt::LeftButton);
        QTest::qWait(LongPressButton::repeatIntervalMs * 3 + 50);
        const double held = preferences->fontSize();
        QTest::mouseRelease(child, Qt::LeftButton);
        // Two or more ticks while held, then the button's own press on release.
        QVERIFY2(held >= 18.0, qPrintable(QString::number(held)));
        // Starting from 14, at least two repeats give 14 + 2 × 2 = 18. Releasing adds exactly one
        // more step from the button's own click, so the release gives held + 2.
        QCOMPARE(preferences->fontSize(), held + 2);
        QTest::qWait(LongPressButton::repeatIntervalMs * 2);
        // After release, two more intervals pass with no change, which shows that the repeat timer
        // stopped.
        QCOMPARE(preferences->fontSize(), held + 2);
    }

    void holdDraggedOffTheButtonStops()
    {
        FontSizeWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        PreferenceController *preferences = preferenceController();
        QAbstractButton *child = widget.increaseButton()->child();
        QTest::mousePress(child, Qt::LeftButton);
        // Moves the pointer 40 px past the right edge, at the button's vertical middle, so the
        // pointer is clearly outside the button.
        QTest::mouseMove(child, QPoint(child->width() + 40, child->height() / 2));
        QVERIFY(!widget.increaseButton()->isPressed());
        // Read after the drag, because the press itself may already have stepped the size.
        const double afterDrag = preferences->fontSize();
        QTest::qWait(LongPressButton::repeatIntervalMs * 5);
        QCOMPARE(preferences->fontSize(), afterDrag);
        // Released off the button: no click either.
        QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(child->width() + 40, child->height() / 2));
        // A standard button emits clicked only when released over itself, so the size stays where
        // it was after the drag.
        QCOMPARE(preferences->fontSize(), afterDrag);
    }

    void confirmationsDefaultToCancel_data()
    {
        // Each row opens its dialog from a host of a specific type. The test function picks that
        // host type from the confirm text, so each factory's cast must agree with its row's text.
        QTest::addColumn<ConfirmationFactory>("open");
        QTest::addColumn<QString>("confirmText");
        QTest::newRow("reset application") << ConfirmationFactory([](QWidget *host) {
            return static_cast<ResetApplicationWidget *>(host)->showResetDialog();
        }) << QStringLiteral("Reset");
        QTest::newRow("restore defaults") << ConfirmationFactory([](QWidget *host) {
            return static_cast<AppearancePickerDialog *>(host)->_showResetAppearanceDialogue();
        }) << QStringLiteral("OK");
    }

    void confirmationsDefaultToCancel()
    {
        QFETCH(ConfirmationFactory, open);
        QFETCH(QString, confirmText);
        // A non-default font size and a custom priest colour are set first. A confirmation that
        // ran by mistake would then show up as a changed store value or a changed colour.
        PreferenceController *preferences = preferenceController();
        preferences->setFontSize(20);
        RoleColorMap colors = preferences->customAppearanceColors();
        colors.insert(Role::priest, 0xFF123456u);
        preferences->setBookAppearanceColors(colors);
        std::unique_ptr<QWidget> host;
        // "Reset" selects the application-reset host. Any other text selects the appearance
        // dialog, which the second factory casts to.
        if (confirmText == QStringLiteral("Reset"))
            host = std::make_unique<ResetApplicationWidget>();
        else
            host = std::make_unique<AppearancePickerDialog>(preferences);
        host->show();
        // The QPointer becomes null when the dialog is deleted. This makes its deletion observable
        // and stops later uses from touching a freed dialog.
        QPointer<ConfirmationDialog> dialog = open(host.get());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog->confirmButton()->text(), confirmText);
        // The default button and the focus are both on Cancel, so Return and Enter cancel.
        QVERIFY(dialog->cancelButton()->isDefault());
        QVERIFY(!dialog->confirmButton()->isDefault());
        QCOMPARE(dialog->focusWidget(), dialog->cancelButton());
        // Cancel comes first in reading order.
        QVERIFY(dialog->cancelButton()->geometry().right() < dialog->confirmButton()->geometry().left());

        // Return goes to the focused widget, which was just shown to be Cancel, so the test takes
        // the path a user would take on the keyboard.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        // Deleted after whatever the answer queued has run.
        QTRY_VERIFY(!dialog);
        // Nothing was navigated, the font size is still stored as 20, and the colour is kept:
        // cancel left both kinds of setting alone.
        QVERIFY(_env.navigation.pushed.isEmpty());
        QCOMPARE(stored(QStringLiteral("pref_fontSize")), QJsonValue(20.0));
        QCOMPARE(preferences->customAppearanceColors().value(Role::priest), 0xFF123456u);
    }

    // A drop-down changes only on a choice. Opened with a click and closed with
    // Escape, the box has the focus; the next turn of the wheel over it used to
    // switch the interface's language (or a column's) and store it.
    void wheelNeverChangesADropDown()
    {
        SettingsPage page;
        // A 420 × 300 page is too short for its contents, so the scroll area has room to scroll at
        // the end of each round.
        page.resize(420, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        PreferenceController *preferences = preferenceController();
        auto *scroll = page.findChild<QScrollArea *>();
        LanguageComboBox *mainLanguage = page.control<MainLanguageWidget>()->dropdown();
        // Row 1 is the second column, which is Coptic under the default column order.
        LanguageComboBox *column = page.control<LanguageDropdownWidget>()->rows().at(1)->findChild<LanguageComboBox *>();
        QVERIFY(column);
        // The page takes the focus first, so the first turn of the wheel also checks that the
        // wheel does not give the box the focus.
        page.setFocus();
        for (LanguageComboBox *box : {mainLanguage, column}) {
            scroll->ensureWidgetVisible(box);
            const int index = box->currentIndex();
            // A stock combo box moves to the previous item on a positive delta. At index 0 that
            // would change nothing anyway, so the delta is −120 there, a turn that would really
            // move the selection.
            const int step = index == 0 ? -120 : 120;
            // The box must leave the turn unaccepted, which passes it on to the scroll area, and
            // keep its index and its lack of focus.
            QVERIFY(!wheel(box, step));
            QCOMPARE(box->currentIndex(), index);
            QVERIFY(!box->hasFocus());

            // Clicking opens the popup and Escape closes it without a choice, which leaves the
            // focus on the box. That is the state checked next.
            QTest::mouseClick(box, Qt::LeftButton);
            QTRY_VERIFY(box->view()->isVisible());
            QTest::keyClick(box->view(), Qt::Key_Escape);
            QTRY_VERIFY(!box->view()->isVisible());
            QVERIFY(box->hasFocus());
            QVERIFY(!wheel(box, step));
            QCOMPARE(box->currentIndex(), index);

            // Left to the page, which scrolls.
            const int before = scroll->verticalScrollBar()->value();
            // At the bottom of the range the wheel turns up (+120), and anywhere else down (−120),
            // so the bar can always move and the change proves that the viewport took the turn.
            QVERIFY(wheel(scroll->viewport(), before == scroll->verticalScrollBar()->maximum() ? 120 : -120));
            QVERIFY(scroll->verticalScrollBar()->value() != before);
        }
        // After both boxes, the languages are still the defaults and neither key holds a value of
        // its type, so no wheel turn was stored.
        QCOMPARE(preferences->mainLanguage().iso(), QStringLiteral("en"));
        QCOMPARE(isoCodes(preferences->languages()), (QStringList{"en", "cop", "ar"}));
        QVERIFY(!stored(QStringLiteral("pref_main_language")).isString());
        QVERIFY(!stored(QStringLiteral("pref_languages")).isArray());
    }

    void dropDownItemsDrawnAtTheirScriptsSide_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("interface");
        QTest::newRow("English interface") << Qt::LeftToRight;
        QTest::newRow("Arabic interface") << Qt::RightToLeft;
    }

    void dropDownItemsDrawnAtTheirScriptsSide()
    {
        QFETCH(Qt::LayoutDirection, interface);
        // The direction is held until the end of the test, so the view and the delegate are laid
        // out in that interface.
        const InterfaceDirection direction(interface);
        LanguageComboBox box;
        for (const Language &language : Language::getLocalizedLanguages())
            box.addLanguage(language);
        box.resize(260, 40);
        box.show();
        QAbstractItemView *view = box.view();
        QCOMPARE(view->layoutDirection(), interface);
        // The same width as the box, so the middle of an item falls at 130.
        const int width = 260;
        for (int row = 0; row < box.count(); ++row) {
            const QModelIndex index = box.model()->index(row, 0);
            const Language language = Language::fromJson(index.data(Qt::UserRole).toString());
            QStyleOptionViewItem option;
            option.initFrom(view);
            // Each item is painted into a rectangle of one item's height at the origin. initFrom
            // copies the view's direction, palette and font into the option.
            option.rect = QRect(0, 0, width, LanguageComboBox::itemHeight);
            option.state = QStyle::State_Enabled;
            // The delegate's size hint must equal itemHeight exactly, the same height checked
            // below in the real popup.
            QCOMPARE(view->itemDelegate()->sizeHint(option, index).height(), LanguageComboBox::itemHeight);
            QImage image(width, LanguageComboBox::itemHeight, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                // The scope closes the painter before the image is scanned, so all painting is
                // finished.
                view->itemDelegate()->paint(&painter, option, index);
            }
            const auto [left, right] = inkSpan(image);
            // A span with right ≥ left means something was drawn. The failure message names the
            // language.
            QVERIFY2(right >= left, qPrintable(language.iso()));
            // The start of the item is its left in a left-to-right interface.
            const bool atStart = language.textDirection() == Qt::LeftToRight;
            const bool atLeft = atStart == (interface == Qt::LeftToRight);
            // The centre of the ink decides the side. For example, ink from 10 to 90 gives 50,
            // which is less than 130, so it is on the left.
            const int middle = (left + right) / 2;
            QVERIFY2(atLeft ? middle < width / 2 : middle > width / 2,
                     qPrintable(language.iso() + QStringLiteral(" drawn at ") + QString::number(left) + u'-'
                                + QString::number(right)));
        }
        // The popup is opened so that the row height is checked in the real view, not only through
        // the size hint.
        box.showPopup();
        QCOMPARE(view->visualRect(box.model()->index(0, 0)).height(), LanguageComboBox::itemHeight);
        box.hidePopup();
    }

    void colourWheelDialogLayoutAndStore()
    {
        PreferenceController *preferences = preferenceController();
        AppearancePickerDialog appearance(preferences);
        appearance.show();
        // Opens the picker for the priest role. The appearance dialog stays open underneath, so
        // the swatch can be checked at the end.
        ColorWheelDialog *picker = appearance._showColorPickerDialog(Role::priest);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QCOMPARE(picker->headingLabel()->text(), QStringLiteral("Select Color"));
        QCOMPARE(picker->shadeHeadingLabel()->text(), QStringLiteral("Select Shade"));
        QCOMPARE(picker->wheel()->size(), QSize(190, 190));
        QCOMPARE(ColorWheel::ringWidth, 16);
        QCOMPARE(picker->palette().color(QPalette::Window), QColor(0xEE, 0xEE, 0xEE));
        const QList<QToolButton *> &shades = picker->shades();
        QVERIFY(shades.size() > 1);
        for (int i = 0; i < shades.size(); ++i) {
            QCOMPARE(shades[i]->size(), QSize(40, 40));
            if (i > 0)
                QCOMPARE(shades[i]->x() - shades[i - 1]->geometry().right() - 1, 5);
        }
        // Wheel, then the shades below it, then cancel and OK with OK at the right.
        QVERIFY(picker->wheel()->geometry().bottom() < shades[0]->y());
        // Checks the vertical order from wheel to shades to buttons by comparing edges, not exact
        // positions.
        QVERIFY(shades[0]->geometry().bottom() < picker->okButton()->y());
        QVERIFY(picker->cancelButton()->geometry().right() < picker->okButton()->geometry().left());
        // The first animation of the entrance group slides the position upward by 200 px with an
        // InOutBack curve. The test waits for the group to stop before using the picker, so
        // pointer positions match where the widgets end up.
        auto *slide = static_cast<QPropertyAnimation *>(picker->entrance()->animationAt(0));
        QCOMPARE(slide->propertyName(), QByteArray("pos"));
        QCOMPARE(slide->startValue().toPoint() - slide->endValue().toPoint(), QPoint(0, 200));
        QCOMPARE(slide->easingCurve().type(), QEasingCurve::InOutBack);
        QTRY_COMPARE(picker->entrance()->state(), QAbstractAnimation::Stopped);

        // A drag round the ring stores once, at its end.
        QSignalSpy stores(preferences, &PreferenceController::customAppearanceColorsChanged);
        // The spy counts stores from the start of the drag, so it shows both that moves store
        // nothing and that the release stores once.
        ColorWheel *wheelWidget = picker->wheel();
        QTest::mousePress(wheelWidget, Qt::LeftButton, {}, wheelWidget->ringPoint(0.0).toPoint());
        // Moves through hues 0.05 to 0.30 in steps of 0.05; the next step, 0.35, is past the bound
        // of 0.34.
        for (qreal hue = 0.05; hue < 0.34; hue += 0.05)
            QTest::mouseMove(wheelWidget, wheelWidget->ringPoint(hue).toPoint());
        QCOMPARE(stores.count(), 0);
        QTest::mouseRelease(wheelWidget, Qt::LeftButton, {}, wheelWidget->ringPoint(1 / 3.0).toPoint());
        QCOMPARE(stores.count(), 1);
        const QColor dragged = picker->color();
        // The ring points are rounded to whole pixels, so the hue is allowed 0.03 of drift from
        // 1/3.
        QVERIFY2(qAbs(dragged.hueF() - 1 / 3.0) < 0.03, qPrintable(QString::number(dragged.hueF())));
        QCOMPARE(preferences->customAppearanceColors().value(Role::priest), dragged.rgba());
        // The colour is stored as the integer ARGB value in the role's own key.
        QCOMPARE(stored(QStringLiteral("pref_Role.priest_color")), QJsonValue(qint64(dragged.rgba())));

        // A shade is a change of its own; the dialog's answer changes nothing.
        const QColor shade = ColorWheelDialog::shadesOf(dragged).at(1);
        // Shade index 1 is compared with shadesOf(dragged).at(1), so the buttons must list the
        // shades in that same order. The click counts as a second, separate store.
        shades[1]->click();
        QCOMPARE(stores.count(), 2);
        QCOMPARE(preferences->customAppearanceColors().value(Role::priest), shade.rgba());
        // Cancel closes the picker without undoing the shade, and the appearance swatch's style
        // sheet shows the shade as hex ARGB.
        picker->cancelButton()->click();
        QCOMPARE(preferences->customAppearanceColors().value(Role::priest), shade.rgba());
        QVERIFY(appearance.swatch(Role::priest)->styleSheet().contains(shade.name(QColor::HexArgb)));
    }

    // Qt has no translation of its own button labels for these interfaces: the
    // picker's buttons read the app's texts, which every variant has.
    void colourWheelButtonsFollowTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        // Each row gives a locale and the exact OK and Cancel texts expected from the app's
        // translations for it.
        QTest::newRow("thai") << "th" << QStringLiteral("ตกลง") << QStringLiteral("ยกเลิก");
        QTest::newRow("urdu") << "ur" << QStringLiteral("ٹھیک ہے") << QStringLiteral("منسوخ کریں");
        QTest::newRow("indonesian") << "id" << QStringLiteral("OK") << QStringLiteral("Batal");
    }

    void colourWheelButtonsFollowTheInterfaceLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        AppLocalizations::setCurrentLocale(locale);
        // Qt's own translations are installed for the same locale, so a label that still came from
        // Qt would be a visibly different text.
        installQtTranslations(AppLocalizations::currentLocale());
        // The guard restores English on every way out of the function, including a failed QCOMPARE
        // that returns early.
        const auto restore = qScopeGuard([] {
            AppLocalizations::setCurrentLocale(u"en");
            installQtTranslations(AppLocalizations::currentLocale());
        });
        AppearancePickerDialog appearance(preferenceController());
        appearance.show();
        ColorWheelDialog *picker = appearance._showColorPickerDialog(Role::priest);
        QCOMPARE(picker->okButton()->text(), ok);
        QCOMPARE(picker->cancelButton()->text(), cancel);
        // Closes the picker before the dialog is destroyed at the end of the scope.
        picker->cancelButton()->click();
    }

    void appearanceDialogOpensWideEnoughForItsRows()
    {
        AppearancePickerDialog dialog(preferenceController());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *scroll = dialog.findChild<QScrollArea *>();
        // The dialog must open at least as wide as the content's size hints, so no horizontal
        // scroll bar appears.
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(scroll->widget()->width() >= scroll->widget()->minimumSizeHint().width());
        QVERIFY(scroll->widget()->width() >= scroll->widget()->sizeHint().width());
        // Room is 90% of the screen's available height, rounded down by integer division. With
        // 1000 px available, room is 900: content 700 px tall gives a 700 px dialog, and content
        // 1200 px tall gives 900.
        const int room = dialog.screen()->availableGeometry().height() * 9 / 10;
        QCOMPARE(dialog.height(), std::min(scroll->widget()->sizeHint().height(), room));
        // Only when everything fits must the restore button lie wholly inside the viewport; a
        // taller content scrolls.
        if (scroll->widget()->sizeHint().height() <= room) {
            const QPoint restore = dialog.restoreButton()->mapTo(scroll->viewport(), QPoint(0, 0));
            QVERIFY(restore.y() + dialog.restoreButton()->height() <= scroll->viewport()->height());
        }
    }

    void rightToLeftInterfaceMirrorsTheScreen()
    {
        const InterfaceDirection direction(Qt::RightToLeft);
        SettingsPage page;
        page.resize(500, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // In a right-to-left interface the back arrow points right.
        QCOMPARE(page.findChild<QToolButton *>(QStringLiteral("back"))->text(), QStringLiteral("\u2192"));
        auto *version = page.findChild<QLabel *>(QStringLiteral("version"));
        QTRY_VERIFY(version->isVisible());
        // The right edge of the version label, mapped into the page, must lie in the right half.
        QVERIFY(version->mapTo(&page, QPoint(version->width(), 0)).x() > page.width() / 2);
        // The letter stays left of its sign when laid out right to left.
        for (QAbstractButton *button : {page.control<FontSizeWidget>()->decreaseButton()->child(),
                                        page.control<FontSizeWidget>()->increaseButton()->child()}) {
            // Each font-size button text holds an "A" and a sign after it. It is laid out as a
            // right-to-left paragraph, as the button would lay it out.
            const QString text = button->text();
            QTextLayout layout(text, button->font());
            QTextOption option;
            option.setTextDirection(Qt::RightToLeft);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            layout.endLayout();
            const int letter = int(text.indexOf(u'A'));
            // Cursor x grows from the letter to the next position and on to the one after, so the
            // letter and its sign run left to right. The middle check allows 0.5 px for rounding.
            QVERIFY(line.cursorToX(letter) < line.cursorToX(letter + 1));
            QVERIFY2(line.cursorToX(letter + 1) <= line.cursorToX(letter + 2) + 0.5, qPrintable(text));
            QVERIFY(line.cursorToX(letter) < line.cursorToX(letter + 2));
        }
    }

    // Each section header's icon is drawn in the colour of its title and at the
    // title's type size, in either scheme and script; they were emoji of 10 to 12
    // pixels in colours of their own.
    void sectionIconsFollowTheirTitles_data()
    {
        // Four rows: English and Urdu, each in the light and the dark scheme.
        QTest::addColumn<QString>("iso");
        QTest::addColumn<bool>("dark");
        for (const char *iso : {"en", "ur"})
            for (const bool dark : {false, true})
                QTest::addRow("%s, %s", iso, dark ? "dark" : "light") << iso << dark;
    }

    void sectionIconsFollowTheirTitles()
    {
        QFETCH(QString, iso);
        QFETCH(bool, dark);
        // Sets the font, direction and locale of the language for the whole test. The theme is
        // applied after it and restored by the guard even if the test fails.
        const InterfaceLanguage interface(iso);
        AppTheme::apply(dark ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme());
        const auto restore = qScopeGuard([] { AppTheme::apply(AppTheme::lightColorScheme()); });
        SettingsPage page;
        page.resize(520, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QList<QWidget *> icons = page.findChildren<QWidget *>(QStringLiteral("sectionIcon"));
        // Exactly four section headers carry an icon with this object name.
        QCOMPARE(icons.size(), 4);
        for (QWidget *icon : icons) {
            QLabel *title = nullptr;
            // The title is the last QLabel found among the descendants of the icon's parent, other
            // than the icon itself. findChildren searches recursively.
            for (QLabel *label : icon->parentWidget()->findChildren<QLabel *>())
                if (label != icon)
                    title = label;
            QVERIFY(title);
            const QColor ink = title->palette().color(title->foregroundRole());
            // The title's colour is compared with the theme's onSurface without alpha.
            QCOMPARE(ink.rgb(), QColor::fromRgba(AppTheme::current().onSurface).rgb());
            const int size = QFontInfo(title->font()).pixelSize();
            // The icon must be a square whose side equals the title's pixel size. For example, 16
            // px type needs a 16 × 16 icon.
            QVERIFY2(icon->width() == size && icon->height() == size,
                     qPrintable(QStringLiteral("%1 x %2 beside type of %3").arg(icon->width()).arg(icon->height()).arg(size)));
            // On the page's own ground: what the icon draws is the title's colour
            // (anti-aliased edges aside), across most of its square.
            QImage image(icon->size(), QImage::Format_ARGB32);
            // The image is pre-filled with the page's window colour because render is given only
            // DrawChildren, so the icon's own background is not painted over it.
            image.fill(page.palette().color(QPalette::Window));
            icon->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QColor ground = page.palette().color(QPalette::Window);
            QRect drawn;
            int solid = 0;
            int foreign = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c == ground)
                        continue;
                    drawn |= QRect(x, y, 1, 1);
                    // Near means within 12 of the title colour, summed over the three channels.
                    const auto near = [&](const QColor &to) {
                        return std::abs(c.red() - to.red()) + std::abs(c.green() - to.green())
                            + std::abs(c.blue() - to.blue()) <= 12;
                    };
                    if (near(ink))
                        ++solid;
                    // Neither the title's colour nor a blend of it with the ground.
                    const auto between = [&](int value, int a, int b) {
                        // Each channel must lie between the ink and the ground, widened by 8. Any
                        // pixel outside that on some channel is not a blend of the two.
                        return value >= std::min(a, b) - 8 && value <= std::max(a, b) + 8;
                    };
                    if (!between(c.red(), ink.red(), ground.red()) || !between(c.green(), ink.green(), ground.green())
                        || !between(c.blue(), ink.blue(), ground.blue()))
                        ++foreign;
                }
            const QString where = QStringLiteral("%1: %2 x %3 drawn of %4, %5 pixels in the title's colour, %6 in others")
                                      .arg(title->text()).arg(drawn.width()).arg(drawn.height()).arg(size)
                                      .arg(solid).arg(foreign);
            // Traced for 16 px type: the drawn area must reach 12 px on its longer side, at least
            // 16 pixels must be in the title's colour, and no pixel may be foreign.
            QVERIFY2(std::max(drawn.width(), drawn.height()) >= size * 3 / 4, qPrintable(where));
            QVERIFY2(solid >= size && foreign == 0, qPrintable(where));
        }
    }

    // The back button is a square sized by its arrow, with the arrow in its middle,
    // in a Latin, a Naskh and a Nastaliq interface. It was as tall as a Nastaliq
    // line in Urdu, about 26 x 50, with the arrow small inside.
    void backButtonIsSizedByItsArrow_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::newRow("urdu") << "ur";
        QTest::newRow("arabic") << "ar";
        QTest::newRow("english") << "en";
    }

    void backButtonIsSizedByItsArrow()
    {
        QFETCH(QString, iso);
        // The font, direction and locale of each language are set before the page is built, so the
        // button is sized for that script.
        const InterfaceLanguage interface(iso);
        SettingsPage page;
        page.resize(520, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *back = page.findChild<QToolButton *>(QStringLiteral("back"));
        const QString size = QStringLiteral("%1 x %2").arg(back->width()).arg(back->height());
        // The button must be square, with a side from 28 to 40 px.
        QVERIFY2(back->width() == back->height() && back->width() >= 28 && back->width() <= 40, qPrintable(size));
        const QImage face = back->grab().toImage();
        // The face colour is sampled 3 px below the top, in the middle. Ink is any pixel whose
        // lightness differs from it by more than 60, searched 3 px inside the edges.
        const QColor fill = face.pixelColor(face.width() / 2, 3);
        QRect ink;
        for (int y = 3; y < face.height() - 3; ++y)
            for (int x = 3; x < face.width() - 3; ++x)
                if (std::abs(face.pixelColor(x, y).lightness() - fill.lightness()) > 60)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        // The room is the distance from the ink to each edge. A 32 px face with ink from x = 8 to
        // x = 23 gives 8 on the left and 32 − 1 − 23 = 8 on the right.
        const QMargins room(ink.left(), ink.top(), face.width() - 1 - ink.right(), face.height() - 1 - ink.bottom());
        const QString where = QStringLiteral("%1, arrow %2 x %3, room %4 %5 %6 %7").arg(size).arg(ink.width())
                                  .arg(ink.height()).arg(room.left()).arg(room.top()).arg(room.right()).arg(room.bottom());
        // The arrow fills half the face or more, in its middle.
        QVERIFY2(ink.width() * 2 >= face.width(), qPrintable(where));
        // Opposite margins may differ by up to 2 px, which allows for odd sizes and rounding.
        QVERIFY2(std::abs(room.left() - room.right()) <= 2 && std::abs(room.top() - room.bottom()) <= 2, qPrintable(where));
    }

    // Buttons sized to their text keep room between the text and the frame; the
    // style's own few pixels were used up by a long label and the text touched it.
    void sizedButtonsPadTheirText_data()
    {
        // Six rows: both buttons in English, Arabic and Urdu.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("which");
        for (const char *locale : {"en", "ar", "ur"}) {
            QTest::newRow(qPrintable(QStringLiteral("restore defaults, ") + QLatin1String(locale)))
                << locale << "restore";
            QTest::newRow(qPrintable(QStringLiteral("more settings, ") + QLatin1String(locale))) << locale << "more";
        }
    }

    void sizedButtonsPadTheirText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, which);
        AppLocalizations::setCurrentLocale(QStringView(locale));
        // The guard restores English however the test ends.
        const auto restore = qScopeGuard([] { AppLocalizations::setCurrentLocale(QStringView(u"en")); });
        std::unique_ptr<QWidget> host;
        QPushButton *button = nullptr;
        if (which == QLatin1String("restore")) {
            auto dialog = std::make_unique<AppearancePickerDialog>(preferenceController());
            // The button pointer is taken before the dialog is moved into host. Moving the
            // unique_ptr does not move the dialog, so the pointer stays valid while host lives.
            button = dialog->restoreButton();
            host = std::move(dialog);
        } else {
            auto panel = std::make_unique<QuickSettingsWidget>();
            button = panel->moreButton();
            host = std::move(panel);
        }
        // A 600 px width leaves room around the button, so it takes its own size from its text.
        host->resize(600, host->sizeHint().height());
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // The ink of the label, drawn where the button draws it, against the frame.
        const QImage image = button->grab().toImage();
        // The frame colour is sampled 3 px below the top, in the middle. The scan skips 4 px on
        // each side, so the frame edge is not taken for text.
        const QColor fill = image.pixelColor(image.width() / 2, 3);
        int left = image.width();
        int right = -1;
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.lightness() - fill.lightness()) > 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        QVERIFY(right > left);
        // The ink of the label must keep at least 14 px from each side of the grabbed button.
        QVERIFY2(left >= 14 && image.width() - 1 - right >= 14,
                 qPrintable(QStringLiteral("%1 and %2 of %3").arg(left).arg(image.width() - 1 - right).arg(image.width())));
    }

    // The square setting buttons keep a face of about 44 pixels with room around
    // their symbol, on the settings screen and in the reader's panel, in a Latin
    // and a Nastaliq interface. Painting themselves, they had shrunk to 33.
    void squareButtonsKeepTheirRoom_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<bool>("panel");
        for (const char *iso : {"en", "ur"}) {
            QTest::addRow("settings screen, %s", iso) << iso << false;
            QTest::addRow("quick settings, %s", iso) << iso << true;
        }
    }

    void squareButtonsKeepTheirRoom()
    {
        QFETCH(QString, iso);
        QFETCH(bool, panel);
        // The language supplies the font family and the direction, as the root view sets them.
        const Language language = Language::fromJson(iso);
        const QFont before = QApplication::font();
        QApplication::setFont(textTheme(520, language.fontFamily()).bodyMedium().font);
        AppLocalizations::setCurrentLocale(QStringView(iso));
        const InterfaceDirection direction(language.textDirection());
        // The guard restores the font and the locale. It is destroyed before the direction object
        // declared above it, and the host created below is destroyed before both.
        const auto restore = qScopeGuard([&] {
            QApplication::setFont(before);
            AppLocalizations::setCurrentLocale(QStringView(u"en"));
        });
        // The cast gives both branches of the conditional the same pointer type.
        std::unique_ptr<QWidget> host(panel ? static_cast<QWidget *>(new QuickSettingsWidget) : new SettingsPage);
        host->resize(520, 800);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        const QList<SquareButton *> buttons = host->findChildren<SquareButton *>();
        // At least 6 square buttons are expected in the panel and at least 11 on the settings
        // screen.
        QVERIFY(buttons.size() >= (panel ? 6 : 11));
        for (SquareButton *button : buttons) {
            const QString name = button->objectName();
            QVERIFY2(button->width() >= 44 && button->width() == button->height(),
                     qPrintable(QStringLiteral("%1: %2 x %3").arg(name).arg(button->width()).arg(button->height())));
            // The symbol's ink in the middle of the face, well clear of its edges
            // (looked for inside the rounded corners).
            const QImage face = button->grab().toImage();
            // The fill is sampled 2 px below the top, in the middle. Ink is then searched 7 px
            // inside each edge, so the rounded corners are not read as a symbol.
            const QColor fill = face.pixelColor(face.width() / 2, 2);
            const int corner = 7;
            QRect ink;
            for (int y = corner; y < face.height() - corner; ++y)
                for (int x = corner; x < face.width() - corner; ++x)
                    if (std::abs(face.pixelColor(x, y).lightness() - fill.lightness()) > 60)
                        ink |= QRect(x, y, 1, 1);
            QVERIFY2(!ink.isEmpty(), qPrintable(name));
            const QMargins room(ink.left(), ink.top(), face.width() - 1 - ink.right(), face.height() - 1 - ink.bottom());
            // Each margin must be at least 8 px, and opposite margins may differ by at most 2 px.
            // For example, a 44 px face with ink from 14 to 29 gives 14 px on both sides.
            QVERIFY2(std::min({room.left(), room.top(), room.right(), room.bottom()}) >= 8
                         && std::abs(room.left() - room.right()) <= 2 && std::abs(room.top() - room.bottom()) <= 2,
                     qPrintable(QStringLiteral("%1: %2 %3 %4 %5").arg(name).arg(room.left()).arg(room.top())
                                    .arg(room.right()).arg(room.bottom())));
        }
    }

    void ampersandsShowOnButtons_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // Each row gives the locale and the text the appearance button must show in it.
        QTest::newRow("en") << "en" << "Role Visibility & Colors";
        QTest::newRow("de") << "de" << "Sichtbarkeit & Farben der Rollen";
        QTest::newRow("id") << "id" << "Tampilan & Warna Peran";
    }

    void ampersandsShowOnButtons()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        AppLocalizations::setCurrentLocale(QStringView(locale));
        auto page = std::make_unique<SettingsPage>();
        // What a button shows: its text with each "&&" as one "&" and single ones dropped.
        QString shown = page->findChild<QPushButton *>(QStringLiteral("appearance"))->text();
        // The page is destroyed before the locale goes back to English, so nothing is rebuilt in
        // the other locale.
        page.reset();
        AppLocalizations::setCurrentLocale(QStringView(u"en"));
        // Mnemonic markup is undone: "&&" is parked as \x01, single "&" are dropped, then the
        // placeholder becomes "&". So "A && B" gives "A & B" and "&File" gives "File".
        shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
        QCOMPARE(shown, text);
    }

    void choiceButtonsSetHighlightAndStore_data()
    {
        QTest::addColumn<WidgetFactory>("make");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        // Each factory makes a new widget, so every row starts from its own default highlight.
        const WidgetFactory contrast = [] { return new ContrastWidget; };
        const WidgetFactory presentation = [] { return new PresentationModeWidget; };
        const WidgetFactory theme = [] { return new ThemeWidget; };
        const QString contrastKey = QStringLiteral("pref_contrast_mode");
        QTest::newRow("contrast light") << contrast << "light" << contrastKey << QJsonValue("light");
        QTest::newRow("contrast custom") << contrast << "custom" << contrastKey << QJsonValue("custom");
        // Presentation mode is stored as a boolean, and the other choices as strings.
        QTest::newRow("paging") << presentation << "paging" << "pref_presentation_mode" << QJsonValue(true);
        QTest::newRow("theme dark") << theme << "dark" << "pref_theme" << QJsonValue("dark");
        QTest::newRow("theme light") << theme << "light" << "pref_theme" << QJsonValue("light");
    }

    void choiceButtonsSetHighlightAndStore()
    {
        QFETCH(WidgetFactory, make);
        QFETCH(QString, button);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        std::unique_ptr<QWidget> widget(make());
        // The cast requires that every factory in the data builds a ChoiceWidget.
        auto *choice = static_cast<ChoiceWidget *>(widget.get());
        SquareButton *chosen = choice->button(button);
        QVERIFY(chosen);
        // The chosen button must not be highlighted beforehand, so the highlight afterwards comes
        // from the click.
        QVERIFY(!chosen->isHighlighted());
        chosen->click();
        QCOMPARE(stored(key), value);
        // Exactly one button is highlighted, the one clicked.
        for (SquareButton *other : choice->buttons())
            QCOMPARE(other->isHighlighted(), other == chosen);
        // The stored value survives a rebuild of the controller from the store.
        _env.restart();
        QCOMPARE(stored(key), value);
    }

    void switchesWriteThrough_data()
    {
        QTest::addColumn<WidgetFactory>("make");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("initial");
        // Each row gives the store key and the switch's default: the divider starts off and
        // collapsing starts on.
        QTest::newRow("divider") << WidgetFactory([] { return new ShowDividerWidget; }) << "pref_show_lang_divider"
                                 << false;
        QTest::newRow("collapse") << WidgetFactory([] { return new CollapseColumnsWidget; })
                                  << "pref_collapse_missing_columns" << true;
    }

    void switchesWriteThrough()
    {
        QFETCH(WidgetFactory, make);
        QFETCH(QString, key);
        QFETCH(bool, initial);
        std::unique_ptr<QWidget> widget(make());
        // The cast requires that both factories build a ToggleWidget.
        QCheckBox *toggle = static_cast<ToggleWidget *>(widget.get())->toggle();
        QCOMPARE(toggle->isChecked(), initial);
        toggle->click();
        QCOMPARE(stored(key), QJsonValue(!initial));
        PreferenceController *restarted = _env.restart();
        // The key decides which getter to read after the restart, matching the two data rows.
        const bool value = key == QLatin1String("pref_show_lang_divider") ? restarted->showLanguageDivider()
                                                                           : restarted->collapseMissingColumns();
        QCOMPARE(value, !initial);
    }

    void contrastChoosesTheColourSetInUse()
    {
        PreferenceController *preferences = preferenceController();
        // The custom colours are set to a red priest before any contrast choice, so each choice
        // below can show whether it uses them.
        RoleColorMap custom = preferences->customAppearanceColors();
        custom.insert(Role::priest, 0xFFFF0000);
        preferences->setBookAppearanceColors(custom);
        ContrastWidget contrast;
        ReaderPreviewWidget preview;
        preview.resize(400, 200);
        preview.show();

        // Light applies the light defaults to the book colours but leaves the custom map as it
        // was.
        contrast.button(QStringLiteral("light"))->click();
        QCOMPARE(preferences->bookAppearanceColors(), defaultBookAppearanceColorsLight());
        QCOMPARE(preferences->customAppearanceColors().value(Role::priest), 0xFFFF0000u);
        // Choosing custom applies the custom map, so the book's priest colour becomes the red set
        // above.
        contrast.button(QStringLiteral("custom"))->click();
        QVERIFY(contrast.button(QStringLiteral("custom"))->isHighlighted());
        QCOMPARE(preferences->bookAppearanceColors().value(Role::priest), 0xFFFF0000u);
        // The preview has three sample lines and lays out rows of nonzero height.
        QCOMPARE(ReaderPreviewWidget::previewLines().size(), 3);
        QVERIFY(preview.rowsWidget()->height() > 0);
    }

    void appearanceRowsFollowTheColourSet_data()
    {
        QTest::addColumn<ContrastMode>("mode");
        QTest::addColumn<bool>("bishopFirst");
        QTest::newRow("light") << ContrastMode::light << true;
        QTest::newRow("dark") << ContrastMode::dark << false;
        QTest::newRow("custom") << ContrastMode::custom << false;
    }

    void appearanceRowsFollowTheColourSet()
    {
        QFETCH(ContrastMode, mode);
        QFETCH(bool, bishopFirst);
        PreferenceController *preferences = preferenceController();
        // The contrast mode is set before the dialog is built, since the row order is checked
        // straight after construction.
        preferences->setContrastMode(mode);
        AppearancePickerDialog dialog(preferences);
        const QList<Role> roles = dialog.roles();
        QCOMPARE(roles.size(), 11);
        // Eleven rows. Bishop comes before the inaudible priest only in the light set.
        QCOMPARE(roles.indexOf(Role::bishop) < roles.indexOf(Role::priestInaudible), bishopFirst);
        // Divider and background have a colour swatch but no visibility box; section titles have
        // both.
        for (Role role : {Role::divider, Role::background}) {
            QVERIFY(!dialog.visibilityBox(role));
            QVERIFY(dialog.swatch(role));
        }
        QVERIFY(dialog.visibilityBox(Role::sectionTitle));
    }

    void appearanceKeepsOneRoleVisible()
    {
        PreferenceController *preferences = preferenceController();
        RoleVisibilityMap visibilities = preferences->roleVisibilities();
        // Every role is hidden except priest and deacon, written into a copy that is stored in one
        // call.
        for (const auto &entry : preferences->roleVisibilities())
            visibilities.insert(entry.first, entry.first == Role::priest || entry.first == Role::deacon);
        preferences->setRoleVisibilities(visibilities);
        AppearancePickerDialog dialog(preferences);

        // Hiding one of two visible roles is allowed and shows no message.
        dialog.visibilityBox(Role::priest)->click();
        QCOMPARE(preferences->roleVisibilities().value(Role::priest), false);
        QVERIFY(_env.navigation.snackbars.isEmpty());

        // Hiding the last visible role is refused. A snackbar explains why, the box is checked
        // again, and the store still says true.
        dialog.visibilityBox(Role::deacon)->click();
        QCOMPARE(_env.navigation.snackbars, QStringList{QStringLiteral("Must have at least one role visible")});
        QVERIFY(dialog.visibilityBox(Role::deacon)->isChecked());
        QCOMPARE(stored(QStringLiteral("pref_Role.deacon_visibility")), QJsonValue(true));
        QCOMPARE(stored(QStringLiteral("pref_Role.priest_visibility")), QJsonValue(false));
    }

    void appearanceColourAndRestoreDefaults()
    {
        PreferenceController *preferences = preferenceController();
        AppearancePickerDialog dialog(preferences);
        ColorWheelDialog *picker = dialog._showColorPickerDialog(Role::priest);
        // The end of a drag that settled on this colour.
        picker->wheel()->setColor(QColor(0x12, 0x34, 0x56));
        emit picker->wheel()->colorChangeEnded(picker->wheel()->color());
        // Rejecting the picker afterwards keeps the colour already stored at the end of the drag.
        picker->reject();
        QCOMPARE(preferences->customAppearanceColors().value(Role::priest), 0xFF123456u);
        QCOMPARE(stored(QStringLiteral("pref_Role.priest_color")), QJsonValue(qint64(0xFF123456u)));
        // Dark mode keeps using the dark defaults until the custom mode is chosen.
        QCOMPARE(preferences->bookAppearanceColors().value(Role::priest),
                 defaultBookAppearanceColorsDark().value(Role::priest));
        QVERIFY(dialog.swatch(Role::priest)->styleSheet().contains(QStringLiteral("#ff123456")));

        // A role is hidden first, so the reset can be seen to show every role again.
        dialog.visibilityBox(Role::comment)->click();
        QCOMPARE(preferences->roleVisibilities().value(Role::comment), false);

        ConfirmationDialog *confirmation = dialog._showResetAppearanceDialogue();
        // Confirming restores the custom colours to the dark defaults and makes every role
        // visible. The dialog's checkbox follows.
        confirmation->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        QCOMPARE(preferences->customAppearanceColors(), defaultBookAppearanceColorsDark());
        for (const auto &entry : preferences->roleVisibilities())
            QVERIFY2(entry.second, qPrintable(enumName(entry.first)));
        QVERIFY(dialog.visibilityBox(Role::comment)->isChecked());
    }

    void languageColumnsEdit()
    {
        PreferenceController *preferences = preferenceController();
        LanguageDropdownWidget editor(preferences);
        QCOMPARE(isoCodes(preferences->languages()), (QStringList{"en", "cop", "ar"}));
        // Four rows: one for each of the three default columns and one holding the add button.
        QCOMPARE(editor.rows().size(), 4); // three columns and the add box

        // The Coptic column offers every language but the other two columns', sorted by native name.
        const QComboBox *coptic = editor.rows().at(1)->findChild<QComboBox *>();
        // The options are every language except those of the other two columns, so the column's
        // own language must be among them.
        QStringList expected = isoCodes(Language::getAvailableLanguages({Language::fromJson("en"), Language::fromJson("ar")}));
        QCOMPARE(itemCodes(coptic), expected);
        QVERIFY(expected.contains(QStringLiteral("cop")));
        QCOMPARE(coptic->currentData().toString(), QStringLiteral("cop"));

        // The first column cannot move earlier and the last cannot move later.
        QVERIFY(!columnButton(editor, 0, "moveEarlier")->isEnabled());
        QVERIFY(!columnButton(editor, 2, "moveLater")->isEnabled());
        // Each move is followed by processDeletes, so later row lookups see the rebuilt rows.
        // Traced: en, cop, ar → cop, en, ar → cop, ar, en.
        columnButton(editor, 0, "moveLater")->click();
        processDeletes();
        QCOMPARE(isoCodes(preferences->languages()), (QStringList{"cop", "en", "ar"}));
        columnButton(editor, 2, "moveEarlier")->click();
        processDeletes();
        QCOMPARE(isoCodes(preferences->languages()), (QStringList{"cop", "ar", "en"}));

        // Computed before the add, from the languages not yet in a column. The add must append
        // this first one.
        const QString first = Language::getAvailableLanguages(preferences->languages()).first().iso();
        editor.rows().last()->findChild<QToolButton *>("add")->click();
        processDeletes();
        QCOMPARE(preferences->languages().last().iso(), first);
        editor.rows().last()->findChild<QToolButton *>("add")->click();
        processDeletes();
        QCOMPARE(preferences->languages().size(), 5);
        // At five columns there is no add row, so rows match the columns one for one.
        QCOMPARE(editor.rows().size(), 5); // no add box at five columns

        QComboBox *dropdown = editor.rows().at(0)->findChild<QComboBox *>();
        const int german = dropdown->findData(QStringLiteral("de"));
        // German may already be a column after the two adds, and then it is not offered in this
        // box.
        QVERIFY(german >= 0 || preferences->languages().contains(Language::fromJson("de")));
        if (german >= 0) {
            // activated is a signal, so calling it acts as a user's choice. Calling
            // setCurrentIndex would not emit it.
            dropdown->activated(german);
            processDeletes();
            QCOMPARE(preferences->languages().first().iso(), QStringLiteral("de"));
        }

        // Removes the first column until one remains. Its remove button is then disabled, and the
        // rows are that column and the add row.
        while (preferences->languages().size() > 1) {
            columnButton(editor, 0, "remove")->click();
            processDeletes();
        }
        QVERIFY(!columnButton(editor, 0, "remove")->isEnabled());
        QCOMPARE(editor.rows().size(), 2);

        const QString only = preferences->languages().first().iso();
        // Only the last remaining column is kept after the controller is rebuilt from the store.
        PreferenceController *restarted = _env.restart();
        QCOMPARE(isoCodes(restarted->languages()), QStringList{only});
    }

    void moveArrowsFollowWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<Qt::LayoutDirection>("interface");
        QTest::addColumn<QString>("earlier");
        // 600 px is the threshold: at 599 the arrows stack vertically; at 600 they point sideways,
        // mirrored in a right-to-left interface.
        QTest::newRow("599 stacks") << 599 << Qt::LeftToRight << QStringLiteral("\u2191");
        QTest::newRow("600 side by side") << 600 << Qt::LeftToRight << QStringLiteral("\u2190");
        QTest::newRow("600 right to left") << 600 << Qt::RightToLeft << QStringLiteral("\u2192");
    }

    void moveArrowsFollowWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(Qt::LayoutDirection, interface);
        QFETCH(QString, earlier);
        const InterfaceDirection direction(interface);
        PreferenceController *preferences = preferenceController();
        // Inside a window, which is what decides, and resized across the threshold.
        QWidget window;
        // The window is the editor's parent and owns it.
        auto *editor = new LanguageDropdownWidget(preferences, &window);
        (new QVBoxLayout(&window))->addWidget(editor);
        // The window is shown on the other side of the threshold (600 for the 599 row, 599 for the
        // 600 rows) and then resized. The layout therefore has to change, not just start in its
        // final form.
        window.resize(width == 600 ? 599 : 600, 400);
        window.show();
        window.resize(width, 400);
        // The rows are rebuilt on the change, so the old ones are deleted before the arrow is
        // read.
        processDeletes();
        QCOMPARE(columnButton(*editor, 1, "moveEarlier")->text(), earlier);
        // The first column starts the line on the side the interface reads from.
        QTRY_VERIFY(editor->rows().at(0)->geometry() != editor->rows().at(1)->geometry());
        // Reached once the layout has given the two rows different geometry. On one line, the
        // first column is on the left only in a left-to-right interface.
        const QRect first = editor->rows().at(0)->geometry();
        const QRect second = editor->rows().at(1)->geometry();
        QCOMPARE(first.top(), second.top());
        QCOMPARE(first.left() < second.left(), interface == Qt::LeftToRight);
    }

    void mainLanguageItemsAlignByDirection()
    {
        // Arabic is made the main language before the widget is built, so the box opens on it.
        preferenceController()->setMainLang(Language::fromJson("ar"));
        MainLanguageWidget widget;
        QComboBox *box = widget.dropdown();
        QCOMPARE(box->currentData().toString(), QStringLiteral("ar"));
        for (int i = 0; i < box->count(); ++i) {
            const Language language = Language::fromJson(box->itemData(i).toString());
            // Each item's alignment comes from its own data. Trailing is set only for
            // right-to-left scripts, and Absolute is never set, so the alignment mirrors with the
            // interface direction.
            const auto alignment = Qt::Alignment(box->itemData(i, Qt::TextAlignmentRole).toInt());
            QCOMPARE(bool(alignment & Qt::AlignTrailing), language.textDirection() == Qt::RightToLeft);
            QVERIFY(!(alignment & Qt::AlignAbsolute));
        }
        const int english = box->findData(QStringLiteral("en"));
        // Calling the signal acts as a user's choice, which sets the main language and stores it.
        box->activated(english);
        QCOMPARE(preferenceController()->mainLanguage().iso(), QStringLiteral("en"));
        QCOMPARE(stored(QStringLiteral("pref_main_language")), QJsonValue("en"));
    }

    void versionRowAndQuickSettings()
    {
        SettingsPage page;
        page.show();
        // The version text is the app version and the build number joined by a dot. runTask waits
        // for the coroutine's result.
        const QString version = BuildSettings::appVersion() + "." + BuildSettings::buildNumber();
        QCOMPARE(runTask(SettingsPage::getAppVersion()), version);
        // The page fills in its label once the same task completes.
        QTRY_COMPARE(page.versionText(), version);

        QuickSettingsWidget quick;
        quick.moreButton()->click();
        // The more button pushes "/settings" on the recording navigation that the fixture
        // installs.
        QCOMPARE(_env.navigation.pushed, QStringList{QStringLiteral("/settings")});
        quick.fontSize()->increaseButton()->child()->click();
        // The font-size row inside the quick panel changes the shared controller, 14 → 16.
        QCOMPARE(preferenceController()->fontSize(), 16.0);
    }

    void everyReaderGetsTheQuickSettingsPanel()
    {
        auto &container = DependencyContainer::instance();
        // The reader is built on a "/book" route with a SyncController registered on it. The route
        // is removed at the end to release what was registered there.
        container.setCurrentRoute(QStringLiteral("/book"));
        container.put(std::make_unique<SyncController>());
        RouteState route;
        route.name = QStringLiteral("/book");
        route.pattern = QStringLiteral("/book");
        BookReader reader(route);
        QVERIFY(reader.quickSettingsPanel()->findChild<QuickSettingsWidget *>());
        container.routeRemoved(QStringLiteral("/book"));
    }

    void resetApplicationWipesAndStartsTheTour()
    {
        auto &container = DependencyContainer::instance();
        PreferenceController *preferences = preferenceController();
        // Non-default values are set in both stores, along with a book row and the current base
        // hash, so the reset can be seen to wipe the first two, empty the table and keep the hash.
        preferences->setFontSize(20);
        preferences->setContrastMode(ContrastMode::light);
        auto *appData = KeyValueStore::instance(QStringLiteral("appData"));
        appData->write(QStringLiteral("isFirstLaunch"), false);
        const QString baseHash = sessionManager().getBaseHash();
        runTask(_env.connection->execute(
            QStringLiteral("INSERT INTO book (id, \"table\", released) VALUES (1, 'a', 1)")));
        QCOMPARE(_env.count(QStringLiteral("book")), 1);

        // The real navigator: the reset replaces the home and settings routes, and
        // with them the sync controller that was made on the home route.
        Navigation::setCurrent(nullptr);
        // Set by the home route's builder. The QPointer turns null when the controller is
        // destroyed along with its route.
        QPointer<SyncController> sync;
        const QList<RouteDefinition> routes = {
            RouteDefinition{QStringLiteral("/"),
                            [&sync](const RouteState &) -> QWidget * {
                                sync = DependencyContainer::instance().put(std::make_unique<SyncController>());
                                return new QWidget;
                            },
                            {RouteDefinition{QStringLiteral("settings"), createSettingsPage, {}},
                             RouteDefinition{QStringLiteral("introduction"),
                                             [](const RouteState &) -> QWidget * { return new QLabel("tour"); }, {}}}},
        };
        // The real navigator is installed for this test. The fixture's recording navigation is put
        // back before the restart below.
        AppNavigator navigator(routes);
        Navigation::setCurrent(&navigator);
        navigator.resize(800, 900);
        navigator.show();
        QVERIFY(navigator.pushNamed(QStringLiteral("/")));
        // Home is pushed before settings, so the home route's SyncController exists and the reset
        // has to replace both routes.
        QVERIFY(navigator.pushNamed(QStringLiteral("/settings")));
        QVERIFY(sync);
        // A job is running when the reset comes: the server holds its answer back.
        SampleServer server;
        // The server holds its answer back by 1500 ms, so a sync is still in flight when the reset
        // runs.
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        server.useForApp();
        SampleServer::Fault delay;
        delay.fault = QStringLiteral("delay");
        delay.delayMs = 1500;
        QVERIFY(server.setFault(delay));
        bool jobEnded = false;
        // An immediately invoked coroutine lambda. The controller and the flag are passed as
        // parameters, which the coroutine frame keeps, rather than as captures, which would die
        // with the temporary lambda at its first suspension.
        QCoro::Task<void> job = [](SyncController *controller, bool *ended) -> QCoro::Task<void> {
            try {
                // Any exception from the interrupted sync is swallowed, so the flag is set however
                // the job ends.
                co_await controller->syncBooks(QList<SyncRequest>{});
            } catch (...) {
            }
            *ended = true;
        }(sync, &jobEnded);
        // The coroutine runs up to its first suspension, so the sync has already started here.
        QVERIFY(sync->isSyncing());

        auto *reset = navigator.currentScreen()->findChild<ResetApplicationWidget *>();
        QVERIFY(reset);
        ConfirmationDialog *dialog = reset->showResetDialog();
        QCOMPARE(dialog->textLabel()->text(), QStringLiteral("Are you sure you want to reset the application?\nThis will delete all "
                                                "your downloaded content and reset all your settings."));
        // Confirming the reset leads to the introduction as the only route.
        dialog->findChild<QPushButton *>(QStringLiteral("reset"))->click();

        QTRY_COMPARE(navigator.currentRouteName(), QStringLiteral("/introduction"));
        QCOMPARE(navigator.depth(), 1);
        // The job finishes, the controller is destroyed and unregistered, the preferences store is
        // empty, and appData keeps only the base hash.
        QTRY_VERIFY(jobEnded);
        QTRY_VERIFY(!sync);
        QVERIFY(!container.isRegistered<SyncController>());
        QVERIFY(KeyValueStore::instance(QStringLiteral("preferences"))->keys().isEmpty());
        QCOMPARE(appData->keys(), QStringList{QStringLiteral("baseHash")});
        // Emptying the book table may finish later, so the count is polled.
        QTRY_COMPARE(_env.count(QStringLiteral("book")), 0);
        // The live settings stay until the next start, which has the defaults.
        QCOMPARE(preferences->fontSize(), 20.0);
        // The live controller still holds 20; after a restart with the fixture's navigation the
        // defaults are back: 14 and dark.
        Navigation::setCurrent(&_env.navigation);
        PreferenceController *restarted = _env.restart();
        QCOMPARE(restarted->fontSize(), 14.0);
        QCOMPARE(restarted->contrastMode(), ContrastMode::dark);
        QCOMPARE(sessionManager().getBaseHash(), baseHash);
        QVERIFY(!KeyValueStore::instance(QStringLiteral("appData"))->hasData(QStringLiteral("isFirstLaunch")));
        // The held-back answer arrives after the controller has gone and stores nothing.
        // The client lets go of a reply once whoever awaited its answer has resumed.
        QTRY_VERIFY(QCoreApplication::instance()->findChildren<QNetworkReply *>().isEmpty());
        // Once every reply is gone, the late answer has been handled, and it still has stored no
        // book.
        QCOMPARE(_env.count(QStringLiteral("book")), 0);
        // Clears the service's cached connections, so later tests do not reuse the ones made
        // against this server.
        Service::instance().clearConnectionCache();
    }

    void downloadAllQueuesTheReleasedBooks_data()
    {
        QTest::addColumn<bool>("privileged");
        QTest::newRow("ordinary user") << false;
        QTest::newRow("privileged user") << true;
    }

    void downloadAllQueuesTheReleasedBooks()
    {
        QFETCH(bool, privileged);
        SampleServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        server.useForApp();
        // For the privileged row, the hash of the admin role word is stored as the role, so the
        // download covers every book rather than only released ones.
        if (privileged)
            KeyValueStore::instance(QStringLiteral("appData"))
                ->write(QStringLiteral("role"), SessionManager::generateHash(BuildSettings::roleWordAdmin()));
        auto &container = DependencyContainer::instance();
        container.setCurrentRoute(QStringLiteral("/"));
        QPointer<SyncController> sync = container.put(std::make_unique<SyncController>());
        // The inner task fetches the book list, and the outer one syncs it. Both wait up to 30 s.
        // Afterwards no book contents exist yet.
        runTask(sync->syncBooks(runTask(sync->getBookSync())), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncing(), 30000);
        QCOMPARE(_env.count(QStringLiteral("book_contents")), 0);

        DownloadAllWidget widget;
        QVERIFY(widget.button()->isEnabled());
        // The button is disabled while the download runs and enabled again when it ends.
        widget.button()->click();
        QTRY_VERIFY(sync->isSyncing());
        QVERIFY(!widget.button()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncing(), 30000);
        QVERIFY(widget.button()->isEnabled());

        // The data request of the download names every listed book's table, in the
        // order of the list, then the sections and the texts.
        const QList<BookData> books = runTask(privileged ? _env.database()->getAllBooks().get()
                                                         : _env.database()->getAllReleasedBooks().get());
        // The expected objects are each listed book's table in list order, an empty string for a
        // book without one, then "section" and "responses".
        QStringList expected;
        for (const BookData &book : books)
            expected << book.table().value_or(QString());
        expected << QStringLiteral("section") << QStringLiteral("responses");
        QStringList objects;
        // Of the data requests, the last one that names "responses" is kept, which is the
        // download's request.
        for (const QJsonObject &request : server.receivedRequests()) {
            if (request.value(QStringLiteral("kind")).toString() != QLatin1String("data"))
                continue;
            QStringList names;
            for (const QJsonValue &name : request.value(QStringLiteral("objects")).toArray())
                names << name.toString();
            if (names.contains(QStringLiteral("responses")))
                objects = names;
        }
        QCOMPARE(objects, expected);
        // Unreleased books are counted directly in the table. The sample must hold one, so the two
        // rows really differ.
        const qint64 unreleased = _env.count(QStringLiteral("book WHERE NOT (released >= 1)"));
        QVERIFY2(unreleased > 0, "the sample content should hold an unreleased book");
        // Privileged users get every book; others get the total less the unreleased ones.
        QCOMPARE(qint64(books.size()), _env.count(QStringLiteral("book")) - (privileged ? 0 : unreleased));
        container.routeRemoved(QStringLiteral("/"));
        Service::instance().clearConnectionCache();
    }

    // Pressing "Download All Books" disables it while the download runs; the focus
    // it had went on to the next control and the page scrolled to that one, about
    // 240 px up at 520 px in Urdu. The page stays where it is.
    void downloadAllKeepsThePageWhereItIs()
    {
        // The book list is synced first so the download button has books to fetch.
        SampleServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        server.useForApp();
        auto &container = DependencyContainer::instance();
        container.setCurrentRoute(QStringLiteral("/"));
        QPointer<SyncController> sync = container.put(std::make_unique<SyncController>());
        runTask(sync->syncBooks(runTask(sync->getBookSync())), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncing(), 30000);

        SettingsPage page;
        // Low enough that the control the focus used to go on to lies outside the view.
        page.resize(520, 400);
        // At 520 × 400 the page scrolls, and the control after the button lies outside the view.
        page.show();
        // Waiting for the window to be active means the click moves the focus as it would for a
        // user.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto *scroll = page.findChild<QScrollArea *>();
        QPushButton *button = page.control<DownloadAllWidget>()->button();
        // The page is scrolled to the bottom, and its position is compared while the download runs
        // and after it ends.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        const int at = scroll->verticalScrollBar()->value();
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(sync->isSyncing());
        QVERIFY(!button->isEnabled());
        QCOMPARE(scroll->verticalScrollBar()->value(), at);
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncing(), 30000);
        QCOMPARE(scroll->verticalScrollBar()->value(), at);
        // Removing the route releases the controller registered on it, and the cached connections
        // are cleared for later tests.
        container.routeRemoved(QStringLiteral("/"));
        Service::instance().clearConnectionCache();
    }

    void cancelledResetChangesNothing()
    {
        // A non-default font size is set first, so a reset that ran by mistake would change the
        // stored value.
        preferenceController()->setFontSize(20);
        ResetApplicationWidget widget;
        QPointer<ConfirmationDialog> dialog = widget.showResetDialog();
        // Clicking Cancel, found by object name, closes and deletes the dialog. The QPointer turns
        // null once that has happened.
        dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        // Deleted after whatever the answer queued has run.
        QTRY_VERIFY(!dialog);
        // Nothing was navigated and the font size is still stored as 20.
        QVERIFY(_env.navigation.pushed.isEmpty());
        QCOMPARE(stored(QStringLiteral("pref_fontSize")), QJsonValue(20.0));
    }
};

// Creates the application and runs each private slot in turn, with the data rows of the
// data-driven ones. The moc include is needed because the class is declared in this .cpp file.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
