#include "ui/routes.h"

#include "ui/book_viewer/book_reader.h"
#include "ui/core/placeholder_screen.h"
#include "ui/home/home.h"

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
                        createHomeScreen,
                        {
                            screen(QStringLiteral("introduction"), QStringLiteral("IntroductionScreens")),
                            screen(QStringLiteral("settings"), QStringLiteral("SettingsPage")),
                            RouteDefinition{QStringLiteral("book"), createBookReader, {}},
                            RouteDefinition{QStringLiteral("book/:bookSlug/:sectionSlug"), createBookReader, {}},
                            RouteDefinition{QStringLiteral("book/:bookSlug"), createBookReader, {}},
                            screen(QStringLiteral("signIn"), QStringLiteral("SignInPage")),
                            screen(QStringLiteral("signUp"), QStringLiteral("SignUpPage")),
                            screen(QStringLiteral("forgotPassword"), QStringLiteral("ForgotPasswordPage")),
                        }},
    };
    return table;
}
