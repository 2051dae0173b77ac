#pragma once

#include <QHash>
#include <QString>

// What code outside the views may ask of the app's navigator: the navigator of
// the root view registers itself here when it exists, so controllers and services
// can navigate and show snack bars without a view context.
class Navigation
{
public:
    virtual ~Navigation() = default;

    // The navigator of the running root view, or none before it exists.
    static Navigation *current();
    static void setCurrent(Navigation *navigation);

    // Pushes the route with that name ("/book/12-x/3-y?lineID=5"). Returns false
    // (and navigates nowhere) when no route matches.
    virtual bool pushNamed(const QString &name) = 0;
    // Replaces every route with the named one.
    virtual bool offAllNamed(const QString &name) = 0;
    virtual void back() = 0;
    // The full name of the current route ("" when there is none).
    virtual QString currentRouteName() const = 0;
    // A snack bar over the current route, unless its title is held back.
    virtual void showSnackbar(const QString &title, const QString &message) = 0;

    // Holds back every snack bar of one title while it lives. A screen that tries a
    // failed download again by itself has told of the failure once; the sync
    // controller would tell it again at every attempt.
    class SnackbarHold final
    {
    public:
        explicit SnackbarHold(QString title);
        ~SnackbarHold();
        SnackbarHold(const SnackbarHold &) = delete;
        SnackbarHold &operator=(const SnackbarHold &) = delete;

    private:
        QString _title;
    };
    // Asked by every navigator before it shows a snack bar.
    static bool isSnackbarHeld(const QString &title);
};
