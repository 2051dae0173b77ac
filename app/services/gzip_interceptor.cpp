#include "services/gzip_interceptor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

void GzipInterceptor::onRequest(QNetworkRequest &request) const
{
    // QNetworkRequest compares header names without regard to case.
    if (request.hasRawHeader("Content-Encoding"))
        return;
    request.setRawHeader("Content-Encoding", "gzip");
    if (!request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/json");
}

namespace {

// Big enough that a page of a few megabytes takes a handful, small enough that the
// last one's unused room does not count.
constexpr qsizetype blockSize = 1024 * 1024;

}

GzipInterceptor::TooLarge::TooLarge()
    : BadAnswer("the answer is larger than the client accepts")
{
}

struct GzipInterceptor::AnswerReader::Stream
{
    z_stream z{};
    bool ended = false;
};

GzipInterceptor::AnswerReader::AnswerReader(const AnswerHead &head, qsizetype maxSize)
    : _head(head)
    , _maxSize(maxSize)
    , _inflates(head.contentEncoding == "gzip" && !head.inflatedByClient)
{
    if (!_inflates)
        return;
    _stream = std::make_unique<Stream>();
    // 16 + MAX_WBITS: a gzip header and trailer, not a bare zlib stream.
    if (inflateInit2(&_stream->z, 16 + MAX_WBITS) != Z_OK) {
        _stream.reset();
        throw BadAnswer("cannot start inflating the answer");
    }
}

GzipInterceptor::AnswerReader::~AnswerReader()
{
    if (_stream)
        inflateEnd(&_stream->z);
}

char *GzipInterceptor::AnswerReader::room(qsizetype &free)
{
    if (_blocks.empty() || _lastUsed == _blocks.back().size()) {
        if (_size >= _maxSize)
            throw TooLarge();
        // Allocated once at its full size and never grown: nothing is ever moved.
        _blocks.emplace_back(std::min(blockSize, _maxSize - _size), Qt::Uninitialized);
        _lastUsed = 0;
    }
    QByteArray &last = _blocks.back();
    free = last.size() - _lastUsed;
    return last.data() + _lastUsed;
}

void GzipInterceptor::AnswerReader::append(const char *data, qsizetype size)
{
    if (size <= 0)
        return;
    _received += size;
    if (_received > _maxSize)
        throw TooLarge();
    if (!_inflates) {
        while (size > 0) {
            qsizetype free = 0;
            char *to = room(free);
            const qsizetype n = std::min(free, size);
            std::memcpy(to, data, size_t(n));
            _lastUsed += n;
            _size += n;
            data += n;
            size -= n;
        }
        return;
    }
    z_stream &z = _stream->z;
    // Whatever follows the end of the gzip stream is not part of the answer.
    if (_stream->ended)
        return;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(size);
    for (;;) {
        // At the limit one more byte is offered, which only an answer too large fills.
        char spare = 0;
        const bool atLimit = _size >= _maxSize && (_blocks.empty() || _lastUsed == _blocks.back().size());
        qsizetype free = 1;
        char *to = atLimit ? &spare : room(free);
        z.next_out = reinterpret_cast<Bytef *>(to);
        z.avail_out = uInt(free);
        const int result = ::inflate(&z, Z_NO_FLUSH);
        const qsizetype produced = free - qsizetype(z.avail_out);
        if (atLimit && produced > 0)
            throw TooLarge();
        if (!atLimit) {
            _lastUsed += produced;
            _size += produced;
        }
        if (result == Z_STREAM_END) {
            _stream->ended = true;
            return;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            const QByteArray reason = z.msg ? QByteArray(z.msg) : QByteArray::number(result);
            throw BadAnswer("the answer is not a valid gzip stream: " + reason.toStdString());
        }
        // All input taken and room left over: the stream holds nothing more for now.
        if (z.avail_in == 0 && z.avail_out > 0)
            return;
    }
}

QByteArray GzipInterceptor::AnswerReader::joined()
{
    if (_blocks.size() == 1 && _lastUsed == _blocks.front().size())
        return std::exchange(_blocks.front(), QByteArray());
    QByteArray out(_size, Qt::Uninitialized);
    qsizetype at = 0;
    for (QByteArray &block : _blocks) {
        const qsizetype used = &block == &_blocks.back() ? _lastUsed : block.size();
        std::memcpy(out.data() + at, block.constData(), size_t(used));
        at += used;
        // Each block goes as soon as it is copied, so the answer is not held twice.
        block = QByteArray();
    }
    _blocks.clear();
    return out;
}

GzipInterceptor::Body GzipInterceptor::AnswerReader::finish()
{
    if (_inflates && !_stream->ended)
        throw BadAnswer("the answer's gzip stream ends too early");
    QByteArray bytes = joined();
    if (_inflates && _head.contentType.contains("application/json"))
        return Body{{}, decodeJson(bytes)};
    return Body{std::move(bytes), std::nullopt};
}

GzipInterceptor::Body GzipInterceptor::onResponse(const AnswerHead &head, QByteArray body) const
{
    AnswerReader reader(head, _maxSize);
    reader.append(body);
    return reader.finish();
}

GzipInterceptor::AnswerHead GzipInterceptor::answerHead(const QNetworkReply &reply)
{
    AnswerHead head;
    head.contentEncoding = reply.rawHeader("Content-Encoding").trimmed();
    head.contentType = reply.rawHeader("Content-Type");
    // The client inflates by itself exactly when it added "Accept-Encoding" itself.
    head.inflatedByClient = !reply.request().hasRawHeader("Accept-Encoding");
    return head;
}

QByteArray GzipInterceptor::inflate(const QByteArray &compressed, qsizetype maxSize)
{
    AnswerReader reader(AnswerHead{"gzip", QByteArray(), false}, maxSize);
    reader.append(compressed);
    return reader.finish().bytes;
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
