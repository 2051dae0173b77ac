#include "services/service.h"

#include "platform/build_settings.h"
#include "platform/diagnostics.h"
#include "services/crypt.h"
#include "services/error_text.h"
#include "services/session_manager.h"
#include "services/sync_document.h"

#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <qcoronetworkreply.h>

#include <memory>
#include <stdexcept>

namespace {

class SyncFailure : public std::runtime_error
{
public:
    explicit SyncFailure(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Collects an answer's body as it arrives and gives up on it, closing the
// connection, once it grows past the limit: an endless or huge answer costs no
// more than the limit. Lives as a child of its reply.
class CappedBody final : public QObject
{
public:
    CappedBody(QNetworkReply *reply, qsizetype limit)
        : QObject(reply)
        , _reply(reply)
        , _limit(limit)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &CappedBody::checkAnnouncedLength);
        connect(reply, &QIODevice::readyRead, this, &CappedBody::read);
    }

    bool exceeded() const { return _exceeded; }

    // What arrived; call once the reply has finished.
    QByteArray take()
    {
        read();
        return std::move(_body);
    }

private:
    void checkAnnouncedLength()
    {
        bool known = false;
        const qint64 announced = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > _limit)
            giveUp();
    }

    void read()
    {
        if (_exceeded)
            return;
        const qint64 available = _reply->bytesAvailable();
        if (available <= 0)
            return;
        if (_body.size() + available > _limit) {
            giveUp();
            return;
        }
        _body.append(_reply->read(available));
    }

    // Aborting finishes the reply at once, which may resume the waiting request
    // before this returns: nothing may be touched after it.
    void giveUp()
    {
        _exceeded = true;
        _body.clear();
        _reply->abort();
    }

    QNetworkReply *_reply;
    qsizetype _limit;
    QByteArray _body;
    bool _exceeded = false;
};

// What QNetworkAccessManager sends as a request's body, read once: the transport
// sends a request again on a new connection when one closes before the answer is
// complete (up to three more times), though the server may well have handled it by
// then. It rewinds the body to do so, and a body that cannot be rewound once read
// makes it report the failure instead (ContentReSendError).
class BodySentOnce final : public QIODevice
{
public:
    explicit BodySentOnce(QIODevice *body)
        : QIODevice(body)
        , _body(body)
    {
        if (!_body->isOpen())
            _body->open(QIODevice::ReadOnly);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return _body->size(); }
    bool seek(qint64 position) override
    {
        if (_read && position != pos())
            return false;
        return _body->seek(position) && QIODevice::seek(position);
    }
    bool reset() override { return !_read && seek(0); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = _body->read(data, maxSize);
        if (n > 0)
            _read = true;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice *_body;
    bool _read = false;
};

class SendOnceAccessManager final : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *body) override
    {
        if (body)
            body = new BodySentOnce(body);
        return QNetworkAccessManager::createRequest(operation, request, body);
    }
};

QSslConfiguration tlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Verification is never relaxed; the extra CA (the sample server's) is trusted
    // on top of the system's, not instead of them.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString caFile = BuildSettings::contentCaFile();
    if (!caFile.isEmpty() && QFile::exists(caFile)) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            diagnostic(QStringLiteral("service: no certificate in ") + caFile);
        configuration.addCaCertificates(extra);
    }
    return configuration;
}

}

Service &Service::instance()
{
    // Lives until the process ends; its client is parented to the application so it
    // goes before the event loop machinery does.
    static Service *service = new Service;
    return *service;
}

Service::Service()
    : _client(new SendOnceAccessManager(QCoreApplication::instance()))
{
}

void Service::clearConnectionCache()
{
    _client->clearConnectionCache();
}

QUrl Service::endpoint()
{
    return QUrl(QStringLiteral("https://") + BuildSettings::contentHost() + QStringLiteral("/api/index.php"));
}

Service::ApiParameters Service::getApiParameters() const
{
    const QString id = sessionManager().getBaseHash();
    diagnostic(QStringLiteral("service baseHash: ") + id);
    return getApiParameters(QDateTime::currentDateTimeUtc(), id);
}

Service::ApiParameters Service::getApiParameters(const QDateTime &now, const QString &installationId)
{
    // QDateTime::toString with a format always writes ASCII digits, whatever the
    // UI language.
    const QString t = now.toUTC().toString(QStringLiteral("yyyy:MM:dd:HH:mm"));
    const QString hs = sha1(BuildSettings::signingConstant() + QLatin1Char('|') + t);
    return {
        {QStringLiteral("hs"), hs},
        {QStringLiteral("g"), BuildSettings::gValue()},
        {QStringLiteral("t"), t},
        {QStringLiteral("a"), QString()},
        {QStringLiteral("m"), QString::fromLatin1(methodTag)},
        {QStringLiteral("d"), installationId},
    };
}

Service::ApiParameters Service::formFields(bool count, const QList<SyncRequest> &request, int page) const
{
    ApiParameters fields = getApiParameters();
    fields.append({QStringLiteral("s"), QString::fromUtf8(SyncDocument(page, count, request).toJson())});
    return fields;
}

QCoro::Task<QJsonObject> Service::sync(bool count, QList<SyncRequest> request, int page)
{
    ApiParameters fields;
    try {
        fields = formFields(count, request, page);
    } catch (...) {
        diagnostic(QStringLiteral("sync response error: ") + currentErrorText());
        fields.clear();
    }
    return exchange(std::move(fields));
}

QNetworkRequest Service::newRequest() const
{
    QNetworkRequest request(endpoint());
    request.setSslConfiguration(tlsConfiguration());
    request.setTransferTimeout(0);
    if (!_clientInflates) {
        // Asking for gzip ourselves keeps the client's hands off the body: the
        // interceptor inflates it, and no client-side size heuristic can reject a
        // large page.
        request.setRawHeader("Accept-Encoding", "gzip");
    }
    return request;
}

QHttpMultiPart *Service::buildForm(const ApiParameters &fields)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + name.toLatin1() + '"');
        part.setBody(value.toUtf8());
        form->append(part);
    }
    return form;
}

QCoro::Task<QJsonObject> Service::exchange(ApiParameters fields)
{
    if (fields.isEmpty())
        co_return QJsonObject();
    try {
        QNetworkRequest request = newRequest();
        QHttpMultiPart *form = buildForm(fields);
        // The client would label the form itself when it encodes it; doing it here
        // first keeps the interceptor from labelling the body as JSON.
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + form->boundary() + '"');
        _interceptor.onRequest(request);

        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(_client->post(request, form));
        form->setParent(reply.get());
        auto *body = new CappedBody(reply.get(), _interceptor.maxSize());
        co_await reply.get();

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body->exceeded())
            throw SyncFailure(QStringLiteral("the answer is larger than the client accepts"));
        if (reply->error() != QNetworkReply::NoError)
            throw SyncFailure(reply->errorString());
        if (status != 200)
            throw SyncFailure(QStringLiteral("Failed to submit sync request"));

        QByteArray bytes = body->take();
        if (body->exceeded())
            throw SyncFailure(QStringLiteral("the answer is larger than the client accepts"));
        const GzipInterceptor::Body answer = _interceptor.onResponse(*reply, std::move(bytes));
        QJsonValue value;
        if (answer.json) {
            value = *answer.json;
        } else if (reply->rawHeader("Content-Type").contains("json")) {
            value = GzipInterceptor::decodeJson(answer.bytes);
        } else {
            throw SyncFailure(QStringLiteral("the answer is not JSON (content type \"%1\")")
                                  .arg(QString::fromLatin1(reply->rawHeader("Content-Type"))));
        }
        if (!value.isObject())
            throw SyncFailure(QStringLiteral("the answer is not a JSON object"));
        co_return value.toObject();
    } catch (...) {
        diagnostic(QStringLiteral("sync response error: ") + currentErrorText());
    }
    co_return QJsonObject();
}
