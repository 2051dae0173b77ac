#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <optional>
#include <stdexcept>

class QNetworkReply;
class QNetworkRequest;

// The request and answer hooks of the content server's client. A request is
// labelled "Content-Encoding: gzip" (its body travels uncompressed); an answer
// that names gzip and still arrives as compressed bytes is inflated here and, when
// it is JSON, decoded.
class GzipInterceptor
{
public:
    // What the answer hook sees of an answer besides its body.
    struct AnswerHead
    {
        QByteArray contentEncoding;
        QByteArray contentType;
        // True when the HTTP client asked for compression itself and so already
        // inflated the body; it keeps the "Content-Encoding" header all the same.
        bool inflatedByClient = false;
    };

    // The body after the hook: still bytes, or the decoded JSON value.
    struct Body
    {
        QByteArray bytes;
        std::optional<QJsonValue> json;
    };

    // A rejected answer: the stream does not inflate or its JSON does not decode.
    class BadAnswer : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // No answer may exceed this, as it arrives nor inflated; a page of 4000 rows
    // is a few megabytes.
    static constexpr qsizetype maxInflatedSize = qsizetype(512) * 1024 * 1024;

    // Lowers (or restores) the limit on the inflated size; tests use small ones.
    void setMaxSize(qsizetype bytes) { _maxSize = bytes; }
    qsizetype maxSize() const { return _maxSize; }

    void onRequest(QNetworkRequest &request) const;

    // Throws BadAnswer when the answer must be rejected; otherwise passes it on.
    Body onResponse(const AnswerHead &head, QByteArray body) const;
    Body onResponse(const QNetworkReply &reply, QByteArray body) const;

    // A gzip stream (RFC 1952) inflated; throws BadAnswer when it is not one or
    // inflates to more than maxSize bytes.
    static QByteArray inflate(const QByteArray &compressed, qsizetype maxSize = maxInflatedSize);
    // UTF-8 JSON text decoded into any JSON value; throws BadAnswer.
    static QJsonValue decodeJson(const QByteArray &text);

private:
    qsizetype _maxSize = maxInflatedSize;
};
