/*
 * Builds the sample content server's signed sync forms, sends them and reads back each answer both
 * as its raw bytes and as an inflated body. Static helpers make the pieces: exchangeJson writes
 * any JSON value in the exchange's member order with no whitespace, syncDocument wraps a request
 * array in the fixed document header, and signedFields signs it for one UTC minute. post and
 * postUrlEncoded send through a QNetworkAccessManager whose TLS trusts only the given CA. Both
 * hand the reply to wait, which blocks in a local event loop and fills an Answer. gzip bodies are
 * inflated here, not by Qt.
 */
#include "signed_sync_client.h"

#include "sample_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QTimer>

#include <zlib.h>

#include <algorithm>

namespace {

// Inflates one whole gzip stream, or gives nothing. Output is gathered 16 KiB at a time until zlib
// reports the stream's end. Any error, and input that runs out first, ends the loop without
// Z_STREAM_END.
std::optional<QByteArray> inflateGzip(const QByteArray &data)
{
    z_stream stream {};
    // A window of 15 plus 16 makes zlib expect the gzip wrapper, so a bare zlib or deflate stream
    // is refused.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // With every input byte used and room left in the buffer, zlib has nothing more to give;
        // without this check the loop would end on Z_BUF_ERROR rather than on a named error.
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            rc = Z_DATA_ERROR; // the input ended before the stream did
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? std::optional<QByteArray>(out) : std::nullopt;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}

QJsonObject SignedSyncClient::Answer::object() const
{
    // Gives an empty object when the body did not inflate, is not JSON or is a JSON array, so
    // callers can read members without testing first.
    return body ? QJsonDocument::fromJson(*body).object() : QJsonObject();
}

QJsonArray SignedSyncClient::Answer::data() const
{
    return object().value(QLatin1String("data")).toArray();
}

SignedSyncClient::SignedSyncClient(const QString &host, const QString &caFile)
    : _url(QStringLiteral("https://%1/api/index.php").arg(host))
{
    _ssl = QSslConfiguration::defaultConfiguration();
    // Only the sample CA is trusted, so the handshake fails unless the server's certificate chains
    // to it.
    _ssl.setCaCertificates(QSslCertificate::fromPath(caFile));
    _ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

SignedSyncClient::Answer SignedSyncClient::post(const Fields &fields)
{
    // Each field becomes one form-data part, in the order given, which lets tests send fields out
    // of order or twice.
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(QString::fromLatin1(name)));
        part.setBody(value);
        multipart->append(part);
    }
    QNetworkRequest request(_url);
    request.setSslConfiguration(_ssl);
    // Asked for explicitly, so that Qt leaves the answer compressed.
    request.setRawHeader("Accept-Encoding", "gzip");
    // The body is not compressed; the label matches what the app sends, and the server is expected
    // to accept it.
    request.setRawHeader("Content-Encoding", "gzip");
    const qint64 started = nowMs();
    QNetworkReply *reply = _manager.post(request, multipart);
    // The multipart must outlive the upload, so the reply owns it and it goes when the reply is
    // deleted.
    multipart->setParent(reply);
    return wait(reply, started);
}

SignedSyncClient::Answer SignedSyncClient::postUrlEncoded(const QByteArray &body)
{
    QNetworkRequest request(_url);
    request.setSslConfiguration(_ssl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setRawHeader("Accept-Encoding", "gzip");
    const qint64 started = nowMs();
    // No Content-Encoding label here, unlike post; the body goes as it is.
    return wait(_manager.post(request, body), started);
}

SignedSyncClient::Answer SignedSyncClient::wait(QNetworkReply *reply, qint64 startedMs)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer caps the wait at 30 s; if it fires first, the Answer holds whatever the reply has
    // at that moment.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // A reply that finished already would never emit finished again, so the loop would wait the
    // full 30 s.
    if (!reply->isFinished())
        loop.exec();
    Answer answer;
    answer.elapsedMs = nowMs() - startedMs;
    // Stays 0 when no HTTP status arrived, as when the connection closed before the answer.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.error = reply->error();
    answer.errorText = reply->errorString();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.contentEncoding = reply->rawHeader("Content-Encoding");
    answer.raw = reply->readAll();
    // Only a body labelled gzip is inflated; otherwise body is the raw bytes, so a failed
    // inflation is the only way body is empty.
    answer.body = answer.contentEncoding == "gzip" ? inflateGzip(answer.raw) : std::optional<QByteArray>(answer.raw);
    reply->deleteLater();
    return answer;
}

QByteArray SignedSyncClient::exchangeJson(const QJsonValue &value)
{
    // One order serves every object of the exchange: a request object (object,
    // field, filter), a group (logic, filter) and a condition (field, operator,
    // value, table, column). Members it does not know come last, by name.
    static const QStringList order { "version", "limit", "page", "count", "request", "object", "logic",
                                     "field", "filter", "operator", "value", "table", "column" };
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        // QJsonObject gives its keys sorted by name; a stable sort by rank keeps that name order
        // for keys of equal rank. For a request with "field" and "object", field has rank 7 and
        // object 5, so object is written first.
        std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
            const qsizetype ra = order.contains(a) ? order.indexOf(a) : order.size();
            const qsizetype rb = order.contains(b) ? order.indexOf(b) : order.size();
            return ra < rb;
        });
        QByteArray text = "{";
        for (const QString &key : keys) {
            if (text.size() > 1)
                text += ',';
            text += exchangeJson(key) + ':' + exchangeJson(object.value(key));
        }
        return text + '}';
    }
    if (value.isArray()) {
        QByteArray text = "[";
        for (const QJsonValue &element : value.toArray()) {
            if (text.size() > 1)
                text += ',';
            text += exchangeJson(element);
        }
        return text + ']';
    }
    // A plain value as QJsonDocument writes it inside an array.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Wrapping 40 gives "[40]", and dropping the first and last byte leaves "40"; a string keeps
    // its quotes and escapes.
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray SignedSyncClient::syncDocument(const QJsonArray &requests, int page, bool count, int limit)
{
    // QJsonObject would sort the members; the app writes them in this order.
    return "{\"version\":1,\"limit\":" + QByteArray::number(limit) + ",\"page\":" + QByteArray::number(page)
        + ",\"count\":" + (count ? "true" : "false") + ",\"request\":" + exchangeJson(requests) + "}";
}

QString SignedSyncClient::timeText(const QDateTime &time)
{
    // Seconds are dropped, so every request within one UTC minute carries the same t and the same
    // signature.
    return time.toUTC().toString(QStringLiteral("yyyy:MM:dd:HH:mm"));
}

QByteArray SignedSyncClient::signature(const QString &t, const QString &signingConstant)
{
    // The hash is SHA-1 over "constant|t", written as 40 lowercase hex digits.
    return QCryptographicHash::hash((signingConstant + QLatin1Char('|') + t).toLatin1(), QCryptographicHash::Sha1).toHex();
}

QString SignedSyncClient::installationId()
{
    return QStringLiteral("0123456789abcdef0123456789abcdef");
}

SignedSyncClient::Fields SignedSyncClient::signedFields(const QByteArray &sync, const QDateTime &now)
{
    const QString t = timeText(now);
    // The server checks the fields in this order, and "a" must be empty.
    return { { "hs", signature(t, SampleServer::signingConstant()) },
             { "g", SampleServer::gValue().toLatin1() },
             { "t", t.toLatin1() },
             { "a", "" },
             { "m", "vellumark.sync" },
             { "d", installationId().toLatin1() },
             { "s", sync } };
}
