#pragma once

#include "ui/settings/section_icon.h"

#include <QList>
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
    QWidget *sectionHeader(SectionIcon::Drawing drawing, QLabel **title);

    FirebaseController *_firebaseController;
    QLabel *_title;
    QToolButton *_back = nullptr;
    QLabel *_readerHeader = nullptr;
    QLabel *_interfaceHeader = nullptr;
    QLabel *_dataHeader = nullptr;
    QLabel *_versionHeader = nullptr;
    QList<SectionIcon *> _sectionIcons;
    QPushButton *_appearanceButton = nullptr;
    QProgressBar *_versionProgress = nullptr;
    QLabel *_version = nullptr;
};

QWidget *createSettingsPage(const RouteState &route);
