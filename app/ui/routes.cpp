#include "ui/routes.h"

#include "ui/core/placeholder_screen.h"

namespace {
RouteDefinition screen(const QString &path, const QString &name)
{
    return RouteDefinition{path, [name](const RouteState &state) -> QWidget * { return new PlaceholderScreen(name, state); }, {}};
}
}

const QList<RouteDefinition> &routes()
{
    static const QList<RouteDefinition> table = {
        RouteDefinition{QStringLiteral("/"),
                        [](const RouteState &state) -> QWidget * { return new PlaceholderScreen(QStringLiteral("Home"), state); },
                        {
                            screen(QStringLiteral("introduction"), QStringLiteral("IntroductionScreens")),
                            screen(QStringLiteral("settings"), QStringLiteral("SettingsPage")),
                            screen(QStringLiteral("book"), QStringLiteral("BookReader")),
                            screen(QStringLiteral("book/:bookSlug/:sectionSlug"), QStringLiteral("BookReader")),
                            screen(QStringLiteral("book/:bookSlug"), QStringLiteral("BookReader")),
                            screen(QStringLiteral("signIn"), QStringLiteral("SignInPage")),
                            screen(QStringLiteral("signUp"), QStringLiteral("SignUpPage")),
                            screen(QStringLiteral("forgotPassword"), QStringLiteral("ForgotPasswordPage")),
                        }},
    };
    return table;
}
