#include "services/service.h"

#include "platform/build_settings.h"
#include "platform/diagnostics.h"
#include "platform/worker_result.h"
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
#include <QScopeGuard>
#include <QSslSocket>
#include <QThreadPool>
#include <QtConcurrent>

#include <qcorofuture.h>

#include <qcoronetworkreply.h>

#include <exception>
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

// What went wrong on the way, in words that name the cause. The transport leaves
// some of these without a text of its own: a connection closed before the answer
// ends as a body it may not send again (BodySentOnce), which it reports with none,
// or, once it has sent again as often as it does over one connection, as the close
// itself, whether or not any of the answer had come.
QString transportFailure(const QNetworkReply &reply)
{
    const bool answerBegan = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    switch (reply.error()) {
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("the connection closed before the answer");
    case QNetworkReply::RemoteHostClosedError:
        return answerBegan ? QStringLiteral("the connection closed before the whole answer came")
                           : QStringLiteral("the connection closed before the answer");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the host refused the connection");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the time ran out before the answer came");
    default:
        return reply.errorString();
    }
}

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Pieces read from the reply at a time, and how much the transport may hold ahead of
// them before it stops reading from the network.
constexpr qint64 pieceSize = 1024 * 1024;
constexpr qint64 replyBufferSize = 2 * pieceSize;

// Completes at the reply's next piece of body or at its end.
[[nodiscard]] QCoro::Task<void> moreOfBody(QNetworkReply *reply)
{
    if (reply->bytesAvailable() > 0 || reply->isFinished())
        co_return;
    auto arrived = std::make_shared<QPromise<void>>();
    arrived->start();
    QFuture<void> signalled = arrived->future();
    const auto resume = [arrived] {
        if (!arrived->future().isFinished())
            arrived->finish();
    };
    const QMetaObject::Connection data = QObject::connect(reply, &QIODevice::readyRead, reply, resume);
    const QMetaObject::Connection end = QObject::connect(reply, &QNetworkReply::finished, reply, resume);
    co_await signalled;
    QObject::disconnect(data);
    QObject::disconnect(end);
}

// An answer's body as the answer hook has taken it so far; used on the worker only,
// one piece after the other.
struct AnswerState
{
    std::unique_ptr<GzipInterceptor::AnswerReader> reader;
    std::exception_ptr failure;
    bool tooLarge = false;

    void take(const QByteArray &piece)
    {
        try {
            reader->append(piece);
        } catch (const GzipInterceptor::TooLarge &) {
            tooLarge = true;
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

// Reads the answer's body as it arrives, a piece at a time, and hands each piece to
// the answer hook on the worker: inflating and decoding never hold the UI thread,
// and the transport keeps at most a couple of pieces ahead, since it stops reading
// from the network while its buffer is full. An answer that grows past the limit
// (announced, as it arrives, or inflated) is given up at once and the connection
// closed; it has cost the limit once.
[[nodiscard]] QCoro::Task<std::shared_ptr<AnswerState>>
readBody(QNetworkReply *reply, const GzipInterceptor &interceptor, QThreadPool *worker)
{
    auto state = std::make_shared<AnswerState>();
    bool known = false;
    for (;;) {
        co_await moreOfBody(reply);
        if (!known && (reply->bytesAvailable() > 0 || reply->isFinished())) {
            known = true;
            bool announced = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
            try {
                if (announced && length > interceptor.maxSize())
                    throw GzipInterceptor::TooLarge();
                state->reader = std::make_unique<GzipInterceptor::AnswerReader>(GzipInterceptor::answerHead(*reply),
                                                                                interceptor.maxSize());
            } catch (const GzipInterceptor::TooLarge &) {
                state->tooLarge = true;
                state->failure = std::current_exception();
            } catch (...) {
                state->failure = std::current_exception();
            }
        }
        if (state->failure)
            break;
        if (reply->bytesAvailable() <= 0) {
            if (reply->isFinished())
                break;
            continue;
        }
        QByteArray piece = reply->read(pieceSize);
        QFuture<void> taken = QtConcurrent::run(worker, [state, piece = std::move(piece)] { state->take(piece); });
        co_await taken;
        if (state->failure)
            break;
    }
    // A body given up on is not read any further: aborting finishes the reply at once.
    if (state->failure && !reply->isFinished())
        reply->abort();
    co_return state;
}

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
            diagnostic(vmkSync(), QStringLiteral("service: no certificate in ") + caFile);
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
    , _worker(new QThreadPool(QCoreApplication::instance()))
{
    // Answers are read one piece after the other; two let a count request's answer
    // be read beside a page's.
    _worker->setMaxThreadCount(2);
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
    diagnostic(vmkSync(), QStringLiteral("service baseHash: ") + id);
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
        diagnostic(vmkSync(), QStringLiteral("sync response error: ") + currentErrorText());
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
        // The transport takes the limit on its buffer only once the request has
        // started: set before, it limits what reaches the reply but not what the
        // transport itself reads from the network, so it is set again when the
        // answer's headers arrive.
        reply->setReadBufferSize(replyBufferSize);
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                         [reply = reply.get()] { reply->setReadBufferSize(replyBufferSize); });
        const std::shared_ptr<AnswerState> body = co_await readBody(reply.get(), _interceptor, _worker);
        if (!reply->isFinished())
            co_await reply.get();
        // What a refused answer took is given back on the worker: returning some
        // hundred megabytes to the system takes long enough to be seen.
        const auto release = qScopeGuard([this, body] {
            if (body->failure)
                static_cast<void>(QtConcurrent::run(_worker, [body] { body->reader.reset(); }));
        });

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body->tooLarge)
            throw SyncFailure(QStringLiteral("the answer is larger than the client accepts"));
        // A body that does not inflate ended the reply early; that, not the abort, is
        // what went wrong.
        if (body->failure && status == 200)
            std::rethrow_exception(body->failure);
        if (reply->error() != QNetworkReply::NoError && !body->failure)
            throw SyncFailure(transportFailure(*reply));
        if (status != 200)
            throw SyncFailure(QStringLiteral("Failed to submit sync request"));

        // The hook's last step and the JSON decoding run on the worker too.
        const bool jsonType = reply->rawHeader("Content-Type").contains("json");
        QFuture<QJsonValue> decoded = QtConcurrent::run(_worker, [body, jsonType]() -> QJsonValue {
            GzipInterceptor::Body answer = body->reader ? body->reader->finish()
                                                        : GzipInterceptor::Body{};
            if (answer.json)
                return *answer.json;
            if (jsonType)
                return GzipInterceptor::decodeJson(answer.bytes);
            return QJsonValue(QJsonValue::Undefined);
        });
        // What the worker threw says what was wrong with the answer.
        const QJsonValue value = co_await workerResult(std::move(decoded));
        if (value.isUndefined()) {
            throw SyncFailure(QStringLiteral("the answer is not JSON (content type \"%1\")")
                                  .arg(QString::fromLatin1(reply->rawHeader("Content-Type"))));
        }
        if (!value.isObject())
            throw SyncFailure(QStringLiteral("the answer is not a JSON object"));
        co_return value.toObject();
    } catch (...) {
        diagnostic(vmkSync(), QStringLiteral("sync response error: ") + currentErrorText());
    }
    co_return QJsonObject();
}
