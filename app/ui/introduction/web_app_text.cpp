/*
 * A rich-text label whose one link is handled in code rather than by Qt: activation starts the URL
 * launcher on webAddress, whatever href was clicked. build sets the localized invitation and the
 * link in the link colour.
 */
#include "ui/introduction/web_app_text.h"

#include "i18n/app_localizations.h"
#include "platform/build_settings.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "ui/core/text_theme.h"
#include "ui/introduction/page_dots.h"
#include "ui/report/url_launcher.h"

WebAppText::WebAppText(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("webAppText"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMaximumWidth(1080);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The result is not reported: a missing browser is the system's to tell.
    connect(this, &QLabel::linkActivated, this,
            [] { startDetached(UrlLauncher::open(webAddress()), vmkReport(), QStringLiteral("url launcher: ")); });
    build();
}

QUrl WebAppText::webAddress()
{
    QString address = BuildSettings::webBaseAddress().trimmed();
    if (address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        address = address.mid(7);
    QUrl url = QUrl::fromUserInput(address);
    url.setScheme(QStringLiteral("https"));
    return url;
}

void WebAppText::build()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    const QColor linkColor = PageDots::linkColor();
    const QString address = webAddress().toString();
    // The text is escaped before its newlines become breaks, so markup characters in a translation
    // show as text.
    QString body = texts.webApplicationBody().toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    setText(body + QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration: underline;\">%3</a>")
                       .arg(address.toHtmlEscaped(), linkColor.name(), address.toHtmlEscaped()));
    // The font comes from the text theme of the window this label sits in.
    setFont(textTheme(window()).bodyLarge().font);
}
