#include "content_server.h"

#include "content_schema.h"
#include "exchange_form.h"
#include "fault_control.h"
#include "gzip_codec.h"
#include "json_text_writer.h"
#include "request_error.h"
#include "request_log.h"
#include "request_signature.h"
#include "sqlite_connection.h"
#include "sqlite_statement.h"
#include "sync_document.h"
#include "sync_query.h"

#include <httplib.h>
#include <zlib.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <stdexcept>
#include <thread>

namespace {

const char *const endpoint = "/api/index.php";
const char *const jsonType = "application/json";
// Far more than any sync form; keeps a runaway client from filling memory.
constexpr size_t maximumFormBytes = 16 * 1024 * 1024;
constexpr size_t workerThreads = 32;

struct Answer
{
    int status = 200;
    QByteArray body;
    std::string contentType = jsonType;
    bool gzip = true;
    bool dropHalfway = false;
    bool endless = false;
    qint64 oversized = -1; // above -1: a generated answer of that many inflated bytes
};

// A gzip stream that never ends: the gzip header, then stored deflate blocks of
// 65535 bytes each, none of them the last. It inflates to the start of a JSON
// answer followed by "0," without end; whoever reads it must stop by itself.
std::shared_ptr<const QByteArray> endlessBlock(bool first)
{
    constexpr int length = 65535;
    QByteArray block;
    if (first)
        block.append("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    block.append("\x00\xff\xff\x00\x00", 5); // not final, stored; LEN, ~LEN
    QByteArray data = first ? QByteArrayLiteral("{\"page\":1,\"pages\":1,\"data\":[") : QByteArray();
    while (data.size() < length)
        data.append(data.size() % 2 ? ',' : '0');
    block.append(data.left(length));
    return std::make_shared<const QByteArray>(block);
}

void sendEndless(httplib::Response &response, const std::string &contentType)
{
    response.status = 200;
    response.set_header("Content-Encoding", "gzip");
    const auto first = endlessBlock(true);
    const auto next = endlessBlock(false);
    response.set_chunked_content_provider(contentType, [first, next](size_t offset, httplib::DataSink &sink) {
        const QByteArray &block = offset == 0 ? *first : *next;
        return sink.write(block.constData(), size_t(block.size()));
    });
}

// A whole, valid gzip answer of `size` inflated bytes, made as it is sent and sent
// without a length (chunked): {"page":1,"pages":1,"data":[0,0,...,0]}, in stored
// deflate blocks, the last one final, then the trailer. Nothing of it is held.
void sendOversized(httplib::Response &response, const std::string &contentType, qint64 size)
{
    struct Stream
    {
        QByteArray head = QByteArrayLiteral("{\"page\":1,\"pages\":1,\"data\":[");
        QByteArray tail = QByteArrayLiteral("0]}");
        QByteArray filler;
        qint64 size = 0;
        qint64 at = 0;
        uLong crc = crc32(0, nullptr, 0);
        bool started = false;
        bool ended = false;

        // Content bytes [at, at + n) into out.
        void content(QByteArray &out, qint64 n)
        {
            const qint64 middle = size - head.size() - tail.size();
            while (n > 0) {
                qint64 taken = 0;
                if (at < head.size()) {
                    taken = std::min<qint64>(n, head.size() - at);
                    out.append(head.constData() + at, taken);
                } else if (at >= size - tail.size()) {
                    const qint64 from = at - (size - tail.size());
                    taken = std::min<qint64>(n, tail.size() - from);
                    out.append(tail.constData() + from, taken);
                } else {
                    // "0,0,...," after a blank when the middle's length is odd.
                    const qint64 m = at - head.size();
                    if (middle % 2 && m == 0) {
                        out.append(' ');
                        taken = 1;
                    } else {
                        const qint64 phase = (m - middle % 2) % 2;
                        taken = std::min<qint64>({ n, size - tail.size() - at, filler.size() - 2 });
                        out.append(filler.constData() + phase, taken);
                    }
                }
                at += taken;
                n -= taken;
            }
        }
    };
    auto stream = std::make_shared<Stream>();
    stream->size = std::max<qint64>(size, stream->head.size() + stream->tail.size());
    while (stream->filler.size() < 65536 + 2)
        stream->filler.append("0,");
    response.status = 200;
    response.set_header("Content-Encoding", "gzip");
    response.set_chunked_content_provider(contentType, [stream](size_t, httplib::DataSink &sink) {
        if (stream->ended) {
            sink.done();
            return true;
        }
        QByteArray chunk;
        if (!stream->started) {
            chunk.append("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
            stream->started = true;
        }
        const qint64 n = std::min<qint64>(65535, stream->size - stream->at);
        const bool last = stream->at + n == stream->size;
        chunk.append(char(last ? 1 : 0));
        chunk.append(char(n & 0xff)).append(char(n >> 8)).append(char(~n & 0xff)).append(char((~n >> 8) & 0xff));
        const qsizetype start = chunk.size();
        stream->content(chunk, n);
        stream->crc = crc32(stream->crc, reinterpret_cast<const Bytef *>(chunk.constData() + start), uInt(n));
        if (last) {
            for (const quint32 word : { quint32(stream->crc), quint32(stream->size & 0xffffffff) }) {
                for (int shift = 0; shift < 32; shift += 8)
                    chunk.append(char((word >> shift) & 0xff));
            }
            stream->ended = true;
        }
        return sink.write(chunk.constData(), size_t(chunk.size()));
    });
}

// Closes the connection the request came on, before anything of an answer has been
// written: httplib offers handlers no way to, so the socket is found by its two
// ports among the process's descriptors.
void closeConnection(const httplib::Request &request)
{
    QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &name : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (!number)
            continue;
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0 || local.sin_family != AF_INET
            || ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue;
        if (ntohs(local.sin_port) == request.local_port && ntohs(peer.sin_port) == request.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

// The answer's bytes leave through a content provider of known length: httplib
// then sends them as they are (no second compression when the client accepts
// gzip), and the provider can stop halfway to stage a dropped connection.
void send(httplib::Response &response, const Answer &answer)
{
    if (answer.endless)
        return sendEndless(response, answer.contentType);
    if (answer.oversized >= 0)
        return sendOversized(response, answer.contentType, answer.oversized);
    response.status = answer.status;
    if (answer.body.isEmpty() && !answer.gzip)
        return;
    if (answer.gzip)
        response.set_header("Content-Encoding", "gzip");
    auto body = std::make_shared<QByteArray>(answer.body);
    const size_t end = answer.dropHalfway ? size_t(body->size()) / 2 : size_t(body->size());
    response.set_content_provider(size_t(body->size()), answer.contentType,
        [body, end](size_t offset, size_t length, httplib::DataSink &sink) {
            if (offset >= end)
                return false;
            const size_t n = std::min(length, end - offset);
            return sink.write(body->constData() + offset, n);
        });
}

Answer errorAnswer(const RequestError &error)
{
    Answer answer;
    answer.status = error.status();
    if (error.status() == 403) {
        // A refused signature learns nothing about the content.
        answer.gzip = false;
        return answer;
    }
    JsonTextWriter json;
    json.beginObject();
    json.key("error");
    json.string(error.reason());
    json.endObject();
    answer.body = gzipCompress(json.text());
    return answer;
}

// httplib logs a request on the thread that handled it; a request refused before
// it reached the handler (a form too large, a body that did not arrive) still
// gets its line.
thread_local bool handledOnThisThread = false;

// The parts of a multipart form in the order they came, which the exchange fixes.
struct FormFields
{
    QList<QPair<QString, QByteArray>> parts;

    std::optional<QByteArray> value(const char *name) const
    {
        for (const auto &[field, content] : parts) {
            if (field == QLatin1String(name))
                return content;
        }
        return std::nullopt;
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto &part : parts)
            list.append(part.first);
        return list;
    }
};

// Reads the whole body; a form arrives as its parts, anything else is drained.
// Throws RequestError when the body does not arrive whole or grows too large.
FormFields readForm(const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &content)
{
    FormFields form;
    size_t received = 0;
    const auto tooLarge = [&received](size_t more) {
        received += more;
        return received > maximumFormBytes;
    };
    bool read = false;
    if (request.is_multipart_form_data()) {
        read = content(
            [&form](const httplib::MultipartFormData &part) {
                form.parts.append({ QString::fromStdString(part.name), QByteArray() });
                return true;
            },
            [&form, &tooLarge](const char *data, size_t length) {
                if (tooLarge(length) || form.parts.isEmpty())
                    return false;
                form.parts.last().second.append(data, qsizetype(length));
                return true;
            });
    } else {
        read = content([&tooLarge](const char *, size_t length) { return !tooLarge(length); });
    }
    if (!read) {
        const int status = response.status >= 400 ? response.status : (received > maximumFormBytes ? 413 : 400);
        throw RequestError(status, QStringLiteral("the request's body did not arrive whole or is too large"));
    }
    if (!request.is_multipart_form_data())
        throw RequestError(400, QStringLiteral("the request is not a multipart form"));
    return form;
}

}

ContentServer::ContentServer(ServerOptions options)
    : _options(std::move(options))
{
    for (const QString &file : { _options.database, _options.certificate, _options.privateKey }) {
        if (!QFileInfo(file).isFile())
            throw std::runtime_error("no such file: " + file.toStdString());
    }
    {
        // Fail at start, not at the first request, when the file holds no content.
        SqliteConnection connection(_options.database, SqliteConnection::Mode::ReadOnly);
        if (!ContentSchema::load(connection).table(QStringLiteral("book")))
            throw std::runtime_error(_options.database.toStdString() + " holds no book catalogue");
    }

    _server = std::make_unique<httplib::SSLServer>(_options.certificate.toUtf8().constData(), _options.privateKey.toUtf8().constData());
    if (!_server->is_valid())
        throw std::runtime_error("cannot load the certificate or the private key");
    _faults = std::make_unique<FaultControl>(_options.fault, _options.controlFile);
    _log = std::make_unique<RequestLog>(_options.requestLog);
    _signature = std::make_unique<RequestSignature>(_options.signingConstant, _options.gValue, _options.maximumSkewMinutes);

    _server->set_payload_max_length(maximumFormBytes);
    // httplib's own options include SO_REUSEPORT, with which a second server of the
    // same user binds a port that one already listens on and the two share its
    // connections: "--port auto" would then never see 8443 taken. Only a port in
    // TIME_WAIT may be bound again.
    _server->set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // httplib holds a worker for every kept-alive connection. A client opens several
    // at once, and a staged delay holds its worker, so keep enough for several
    // clients of one test.
    _server->new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    // The app labels its form "Content-Encoding: gzip" but sends it uncompressed, as
    // the exchange prescribes; httplib would try to inflate it and refuse the request.
    // Drop the label before the body is read.
    _server->set_pre_routing_handler([](const httplib::Request &request, httplib::Response &) {
        const_cast<httplib::Request &>(request).headers.erase("Content-Encoding");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The form is read part by part, as it arrives: a parsed form would no longer
    // tell in which order its fields came.
    _server->Post(endpoint, [this](const httplib::Request &request, httplib::Response &response,
                                   const httplib::ContentReader &content) { handleSync(request, response, content); });
    _server->set_logger([this](const httplib::Request &request, const httplib::Response &response) {
        if (handledOnThisThread) {
            handledOnThisThread = false; // handleSync wrote its own line
            return;
        }
        QJsonObject facts { { QStringLiteral("status"), response.status },
                            { QStringLiteral("method"), QString::fromStdString(request.method) },
                            { QStringLiteral("path"), QString::fromStdString(request.path) } };
        _log->write(QStringLiteral("%1 %2 %3").arg(QString::fromStdString(request.method), QString::fromStdString(request.path)).arg(response.status), facts);
    });
}

ContentServer::~ContentServer() = default;

int ContentServer::bind()
{
    if (_options.port == 0) {
        const int port = _server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            throw std::runtime_error("cannot bind 127.0.0.1");
        return port;
    }
    if (!_server->bind_to_port("127.0.0.1", _options.port))
        throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(_options.port));
    return _options.port;
}

bool ContentServer::run()
{
    return _server->listen_after_bind();
}

void ContentServer::stop()
{
    _server->stop();
}

void ContentServer::handleSync(const httplib::Request &request, httplib::Response &response,
                               const httplib::ContentReader &content)
{
    QElapsedTimer timer;
    timer.start();
    QJsonObject facts;
    QString summary;
    Answer answer;
    QString fault = QStringLiteral("none");

    try {
        const FormFields form = readForm(request, response, content);
        _signature->check([&form](const char *name) { return form.value(name); }, QDateTime::currentDateTimeUtc());

        const std::optional<QByteArray> s = form.value("s");
        if (!s)
            throw RequestError(400, QStringLiteral("form field s is missing"));
        if (!_options.lenient) {
            ExchangeForm::checkFieldOrder(form.names());
            ExchangeForm::checkSyncDocument(*s);
        }
        const SyncDocument sync = SyncDocument::parse(*s);
        facts.insert(QStringLiteral("sync"), sync.json());
        facts.insert(QStringLiteral("kind"), sync.isCount() ? QStringLiteral("count") : QStringLiteral("data"));
        facts.insert(QStringLiteral("page"), sync.page());

        const FaultControl::Decision decision = _faults->decide(sync.isCount(), sync.page());
        fault = decision.name;
        if (decision.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(decision.delayMs));

        using Fault = FaultPlan::Fault;
        const bool failingStatus = decision.fault == Fault::Status && (decision.code < 200 || decision.code > 299);
        if (failingStatus || (decision.fault == Fault::Status && decision.code == 204)) {
            answer.status = decision.code;
            answer.gzip = false;
            if (decision.code != 204) {
                answer.contentType = "text/plain; charset=utf-8";
                answer.body = QByteArrayLiteral("staged failure\n");
            }
            summary = QStringLiteral("staged status %1").arg(decision.code);
        } else if (decision.fault == Fault::NotJson) {
            answer.body = gzipCompress(QByteArrayLiteral("<html><body>Service temporarily unavailable</body></html>"));
            summary = QStringLiteral("staged body that is not JSON");
        } else if (decision.fault == Fault::JsonArray) {
            answer.body = gzipCompress(QByteArrayLiteral("[1,2,3]"));
            summary = QStringLiteral("staged JSON array");
        } else if (decision.fault == Fault::Endless) {
            answer.endless = true;
            // A parameter keeps httplib from compressing the chunks a second time.
            answer.contentType = "application/json; charset=utf-8";
            summary = QStringLiteral("staged answer without end");
        } else if (decision.fault == Fault::Close) {
            closeConnection(request);
            // Nothing reaches the client; the log says 0.
            answer.status = 0;
            answer.gzip = false;
            summary = QStringLiteral("staged connection closed before the answer");
        } else if (decision.fault == Fault::Oversized) {
            answer.oversized = decision.size;
            answer.contentType = "application/json; charset=utf-8";
            summary = QStringLiteral("staged answer of %1 bytes without a length").arg(decision.size);
        } else if (decision.fault == Fault::BadGzip) {
            answer.body = QByteArrayLiteral("this is not a gzip stream {\"page\":1,\"pages\":1,\"data\":[]}");
            summary = QStringLiteral("staged body that is not gzip");
        } else {
            SqliteConnection connection(_options.database, SqliteConnection::Mode::ReadOnly);
            // One read transaction: counts and rows come from the same state of the
            // content even while the admin tool changes it.
            connection.exec(QStringLiteral("BEGIN"));
            const ContentSchema schema = ContentSchema::load(connection);
            SyncQuery query(schema, sync.requests());
            facts.insert(QStringLiteral("objects"), QJsonArray::fromStringList(query.objectNames()));
            const QString objects = query.objectNames().join(QLatin1Char(','));

            JsonTextWriter json;
            json.beginObject();
            if (sync.isCount()) {
                const qint64 total = query.total(connection);
                json.key("total");
                json.integer(total);
                facts.insert(QStringLiteral("total"), total);
                summary = QStringLiteral("count total=%1 objects=%2").arg(total).arg(objects);
            } else {
                qint64 limit = sync.limit();
                if (decision.pageSize > 0)
                    limit = qMin(limit, decision.pageSize);
                const qint64 total = query.total(connection);
                const qint64 pages = (total + limit - 1) / limit;
                json.key("page");
                json.integer(sync.page());
                json.key("pages");
                json.integer(pages);
                json.key("data");
                json.beginArray();
                const qint64 rows = query.writeRows(connection, (sync.page() - 1) * limit, limit, json);
                json.endArray();
                facts.insert(QStringLiteral("pages"), pages);
                facts.insert(QStringLiteral("rows"), rows);
                summary = QStringLiteral("data page=%1/%2 rows=%3 objects=%4").arg(sync.page()).arg(pages).arg(rows).arg(objects);
            }
            json.endObject();
            connection.exec(QStringLiteral("COMMIT"));

            answer.body = gzipCompress(json.text());
            if (decision.fault == Fault::Status)
                answer.status = decision.code;
            if (decision.fault == Fault::WrongType)
                answer.contentType = "text/plain; charset=utf-8";
            answer.dropHalfway = decision.fault == Fault::Drop;
        }
    } catch (const RequestError &error) {
        answer = errorAnswer(error);
        summary = QStringLiteral("refused: %1").arg(error.reason());
        facts.insert(QStringLiteral("reason"), error.reason());
    } catch (const std::exception &error) {
        answer = errorAnswer(RequestError(500, QString::fromUtf8(error.what())));
        summary = QStringLiteral("server error: %1").arg(QString::fromUtf8(error.what()));
        facts.insert(QStringLiteral("reason"), QString::fromUtf8(error.what()));
    }

    send(response, answer);
    handledOnThisThread = true;
    facts.insert(QStringLiteral("status"), answer.status);
    facts.insert(QStringLiteral("fault"), fault);
    facts.insert(QStringLiteral("elapsed_ms"), timer.elapsed());
    _log->write(QStringLiteral("POST %1 %2 %3 fault=%4 %5ms")
                    .arg(QLatin1String(endpoint))
                    .arg(answer.status)
                    .arg(summary, fault)
                    .arg(timer.elapsed()),
                facts);
}
