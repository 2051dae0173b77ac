#include "services/gzip_interceptor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <zlib.h>

void GzipInterceptor::onRequest(QNetworkRequest &request) const
{
    // QNetworkRequest compares header names without regard to case.
    if (request.hasRawHeader("Content-Encoding"))
        return;
    request.setRawHeader("Content-Encoding", "gzip");
    if (!request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/json");
}

GzipInterceptor::Body GzipInterceptor::onResponse(const AnswerHead &head, QByteArray body) const
{
    if (head.contentEncoding != "gzip" || head.inflatedByClient)
        return Body{std::move(body), std::nullopt};
    QByteArray inflated = inflate(body, _maxSize);
    if (head.contentType.contains("application/json"))
        return Body{{}, decodeJson(inflated)};
    return Body{std::move(inflated), std::nullopt};
}

GzipInterceptor::Body GzipInterceptor::onResponse(const QNetworkReply &reply, QByteArray body) const
{
    AnswerHead head;
    head.contentEncoding = reply.rawHeader("Content-Encoding").trimmed();
    head.contentType = reply.rawHeader("Content-Type");
    // The client inflates by itself exactly when it added "Accept-Encoding" itself.
    head.inflatedByClient = !reply.request().hasRawHeader("Accept-Encoding");
    return onResponse(head, std::move(body));
}

QByteArray GzipInterceptor::inflate(const QByteArray &compressed, qsizetype maxSize)
{
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer, not a bare zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw BadAnswer("cannot start inflating the answer");
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());

    QByteArray out;
    out.resize(std::min(std::max<qsizetype>(compressed.size() * 4, 16 * 1024), std::max<qsizetype>(maxSize, 1)));
    int result = Z_OK;
    for (;;) {
        if (qsizetype(stream.total_out) == out.size()) {
            if (out.size() >= maxSize) {
                inflateEnd(&stream);
                throw BadAnswer("the inflated answer is larger than the client accepts");
            }
            out.resize(std::min(out.size() * 2, maxSize));
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data()) + stream.total_out;
        stream.avail_out = uInt(out.size() - qsizetype(stream.total_out));
        result = ::inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK && result != Z_BUF_ERROR) {
            const QByteArray reason = stream.msg ? QByteArray(stream.msg) : QByteArray::number(result);
            inflateEnd(&stream);
            throw BadAnswer("the answer is not a valid gzip stream: " + reason.toStdString());
        }
        if (result == Z_BUF_ERROR && stream.avail_in == 0) {
            inflateEnd(&stream);
            throw BadAnswer("the answer's gzip stream ends too early");
        }
    }
    out.resize(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return out;
}

QJsonValue GzipInterceptor::decodeJson(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error == QJsonParseError::NoError)
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    // QJsonDocument takes only objects and arrays at the top; an answer may be a
    // plain value too, which decodes once wrapped in an array.
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    QJsonParseError wrappedError{};
    const QJsonDocument inArray = QJsonDocument::fromJson(wrapped, &wrappedError);
    if (wrappedError.error != QJsonParseError::NoError || inArray.array().size() != 1)
        throw BadAnswer("the answer is not valid JSON: " + error.errorString().toStdString());
    return inArray.array().first();
}
