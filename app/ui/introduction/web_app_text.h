#pragma once

#include <QLabel>
#include <QUrl>

// The body of the tour's last page: an invitation to the web edition and its
// address as a link that opens in the browser.
class WebAppText final : public QLabel
{
    Q_OBJECT
public:
    explicit WebAppText(QWidget *parent = nullptr);

    // The web edition's address, always over https.
    static QUrl webAddress();

    void build();
};
