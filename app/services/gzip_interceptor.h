#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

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
    // An answer that grows past the limit, as it arrives or inflated.
    class TooLarge : public BadAnswer
    {
    public:
        TooLarge();
    };

    // The answer hook over a body that arrives a piece at a time: each piece is
    // inflated as it comes (when the hook inflates) and its bytes go into blocks that
    // are never moved or grown, so an answer refused at the limit has cost the limit
    // once, and what arrived compressed is not kept beside what it inflated to.
    // Not thread-safe: one thread at a time.
    class AnswerReader
    {
    public:
        AnswerReader(const AnswerHead &head, qsizetype maxSize);
        ~AnswerReader();
        AnswerReader(const AnswerReader &) = delete;
        AnswerReader &operator=(const AnswerReader &) = delete;

        // Throws TooLarge past the limit, BadAnswer when the stream does not inflate.
        void append(const char *data, qsizetype size);
        void append(const QByteArray &piece) { append(piece.constData(), piece.size()); }
        // The body after the hook, as onResponse gives it.
        Body finish();

    private:
        char *room(qsizetype &free);
        QByteArray joined();

        AnswerHead _head;
        qsizetype _maxSize;
        bool _inflates;
        struct Stream;
        std::unique_ptr<Stream> _stream;
        qsizetype _received = 0;
        // Filled in order; only the last one has room left.
        std::vector<QByteArray> _blocks;
        qsizetype _lastUsed = 0;
        qsizetype _size = 0;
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
    // What the hook needs of a reply whose headers have arrived.
    static AnswerHead answerHead(const QNetworkReply &reply);

    // A gzip stream (RFC 1952) inflated; throws BadAnswer when it is not one, and
    // TooLarge when it inflates to more than maxSize bytes.
    static QByteArray inflate(const QByteArray &compressed, qsizetype maxSize = maxInflatedSize);
    // UTF-8 JSON text decoded into any JSON value; throws BadAnswer.
    static QJsonValue decodeJson(const QByteArray &text);

private:
    qsizetype _maxSize = maxInflatedSize;
};
