#pragma once

// SignedSyncClient: a minimal client of the sample content server for the server's
// own tests and benchmarks, which need to send forms the app would never send
// (wrong signatures, stale times, broken sync documents) and to see the answer's
// bytes as they came. It speaks as the app does: a signed multipart form labelled
// "Content-Encoding: gzip" but sent uncompressed, over TLS that trusts only the
// sample CA, with verification on. Tests of the app's sync use the app's own client.

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <optional>

class SignedSyncClient final
{
public:
    using Fields = QList<QPair<QByteArray, QByteArray>>;

    struct Answer
    {
        int status = 0;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorText;
        QByteArray contentType;
        QByteArray contentEncoding;
        QByteArray raw;                 // the body as it came
        std::optional<QByteArray> body; // inflated when gzip; nothing when it does not inflate
        qint64 elapsedMs = 0;

        QJsonObject object() const;
        QJsonArray data() const;
    };

    // host: "127.0.0.1:PORT"; caFile: the CA to trust.
    SignedSyncClient(const QString &host, const QString &caFile);

    // Posts the fields as a multipart form, in their order, and waits (at most 30 s).
    Answer post(const Fields &fields);
    Answer postUrlEncoded(const QByteArray &body);

    // A JSON value written as the exchange writes it: no whitespace, the members
    // of its objects in the exchange's order.
    static QByteArray exchangeJson(const QJsonValue &value);
    // The sync document with its members in the order the app writes them.
    static QByteArray syncDocument(const QJsonArray &requests, int page = 1, bool count = false, int limit = 4000);
    // hs, g, t, a, m, d, s for a request made at the given time.
    static Fields signedFields(const QByteArray &sync, const QDateTime &now = QDateTime::currentDateTimeUtc());
    static QString timeText(const QDateTime &time);
    static QByteArray signature(const QString &t, const QString &signingConstant);
    static QString installationId();

private:
    Answer wait(QNetworkReply *reply, qint64 startedMs);

    QUrl _url;
    QSslConfiguration _ssl;
    QNetworkAccessManager _manager;
};
