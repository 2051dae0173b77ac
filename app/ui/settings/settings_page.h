#pragma once

#include <QWidget>

#include <qcorotask.h>

class FirebaseController;
class QLabel;
class QPushButton;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
struct RouteState;

// Every setting of the reader and the interface, with a live preview, the reset
// of the application, the download of every book and the program's version.
class SettingsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    static constexpr const char *iconFontFamily = "Noto Color Emoji";

    // The version, ".", the build number ("2.5.1.4750").
    [[nodiscard]] static QCoro::Task<QString> getAppVersion();

    // The version row's text once it has arrived; empty before.
    QString versionText() const;
    template<class T>
    T *control() const { return findChild<T *>(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    [[nodiscard]] QCoro::Task<void> showVersion();
    QWidget *sectionHeader(const QString &symbol, QLabel **title);

    FirebaseController *_firebaseController;
    QLabel *_title;
    QToolButton *_back = nullptr;
    QLabel *_readerHeader = nullptr;
    QLabel *_interfaceHeader = nullptr;
    QLabel *_dataHeader = nullptr;
    QLabel *_versionHeader = nullptr;
    QPushButton *_appearanceButton = nullptr;
    QProgressBar *_versionProgress = nullptr;
    QLabel *_version = nullptr;
};

QWidget *createSettingsPage(const RouteState &route);
