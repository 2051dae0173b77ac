#pragma once

#include <QWidget>

class AppNavigator;
class TextTheme;
class KeyValueStore;
class MyAppState;

// The root view: the navigator with the route table, themed and localized from
// the preferences, rebuilt whenever a setting changes or the window is resized.
class MyApp final : public QWidget
{
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    AppNavigator *navigator() const;
    // The text styles of the last build (for the current width and main language).
    static const TextTheme &currentTextTheme();
    MyAppState *state() const { return _state; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    MyAppState *_state;
};

// The root view's state (the toolkit's split of a view and its state).
class MyAppState final : public QObject
{
    Q_OBJECT
public:
    explicit MyAppState(MyApp *view);
    ~MyAppState() override;

    void initState();
    void dispose();
    void build();
    bool _isFirstLaunch() const;

    AppNavigator *navigator() const { return _navigator; }
    int buildCount() const { return _builds; }

private:
    MyApp *_view;
    KeyValueStore *_appData;
    AppNavigator *_navigator = nullptr;
    int _builds = 0;
    const void *_appliedScheme = nullptr;
};
