/*
 * Builds the route table once, on the first call: one root "/" whose page is the home screen, with
 * eight children for the introduction, settings, the book reader, sign-in, sign-up and password
 * recovery. The table is a function-local static, so every later call returns the same list.
 */
#include "ui/routes.h"

#include "ui/authentication/forgot_password_page.h"
#include "ui/authentication/sign_in_page.h"
#include "ui/authentication/sign_up_page.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/home/home.h"
#include "ui/introduction/introduction_screens.h"
#include "ui/settings/settings_page.h"

const QList<RouteDefinition> &routes()
{
    static const QList<RouteDefinition> table = {
        RouteDefinition{QStringLiteral("/"),
                        createHomeScreen,
                        {
                            RouteDefinition{QStringLiteral("introduction"), createIntroductionScreens, {}},
                            RouteDefinition{QStringLiteral("settings"), createSettingsPage, {}},
                            RouteDefinition{QStringLiteral("book"), createBookReader, {}},
                            RouteDefinition{QStringLiteral("book/:bookSlug/:sectionSlug"), createBookReader, {}},
                            RouteDefinition{QStringLiteral("book/:bookSlug"), createBookReader, {}},
                            RouteDefinition{QStringLiteral("signIn"), createSignInPage, {}},
                            RouteDefinition{QStringLiteral("signUp"), createSignUpPage, {}},
                            RouteDefinition{QStringLiteral("forgotPassword"), createForgotPasswordPage, {}},
                        }},
    };
    return table;
}
