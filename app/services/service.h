#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "services/gzip_interceptor.h"
#include "services/sync_request.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkRequest;
class QThreadPool;

// The one client of the content server: a signed multipart POST to
// "/api/index.php" whose JSON answer (gzip on the wire) comes back as an object.
// Every failure becomes a diagnostic line and the empty object; sync never throws.
class Service final
{
public:
    // The form fields before "s", in the order they are sent.
    using ApiParameters = QList<QPair<QString, QString>>;

    static Service &instance();

    // Page `page` of the rows of `request` (count false), or the number of rows
    // waiting under "total" (count true). Several may be in flight at once.
    [[nodiscard]] QCoro::Task<QJsonObject> sync(bool count, QList<SyncRequest> request, int page = 1);

    // hs, g, t, a, m, d for a request built now.
    ApiParameters getApiParameters() const;
    // The same for a given moment and installation id.
    static ApiParameters getApiParameters(const QDateTime &now, const QString &installationId);
    // All seven fields of one sync, "s" last.
    ApiParameters formFields(bool count, const QList<SyncRequest> &request, int page) const;

    // "https://" + the content host + "/api/index.php".
    static QUrl endpoint();

    // Whether the HTTP client asks for gzip and inflates by itself, instead of the
    // interceptor inflating the raw stream (the default). Both must work; tests
    // switch between them.
    void setClientInflates(bool clientInflates) { _clientInflates = clientInflates; }
    bool clientInflates() const { return _clientInflates; }

    // The most bytes an answer may have, as it arrives and inflated (default
    // GzipInterceptor::maxInflatedSize); tests lower it.
    void setMaxAnswerSize(qsizetype bytes) { _interceptor.setMaxSize(bytes); }
    qsizetype maxAnswerSize() const { return _interceptor.maxSize(); }

    // Closes the kept-alive connections (the content host changes, tests).
    void clearConnectionCache();

    static constexpr auto methodTag = "vellumark.sync";

private:
    Service();

    [[nodiscard]] QCoro::Task<QJsonObject> exchange(ApiParameters fields);
    QNetworkRequest newRequest() const;
    static QHttpMultiPart *buildForm(const ApiParameters &fields);

    QNetworkAccessManager *_client;
    // Where answers are inflated and decoded, off the UI thread.
    QThreadPool *_worker;
    GzipInterceptor _interceptor;
    bool _clientInflates = false;
};
