#pragma once

#include "server_options.h"

#include <memory>

namespace httplib {
class ContentReader;
class SSLServer;
struct Request;
struct Response;
}
class FaultControl;
class RequestLog;
class RequestSignature;

// The sample content server: HTTPS on 127.0.0.1, one endpoint, POST /api/index.php,
// which takes the signed multipart form of a sync request and answers with the
// rows or the count of rows that the request objects select, as gzip-compressed
// JSON. Dates leave the server as "yyyy-MM-dd HH:mm:ss" texts in UTC.
class ContentServer final
{
public:
    explicit ContentServer(ServerOptions options);
    ~ContentServer();
    ContentServer(const ContentServer &) = delete;
    ContentServer &operator=(const ContentServer &) = delete;

    // Binds 127.0.0.1 and returns the port; throws std::runtime_error.
    int bind();
    // Serves until stop(); returns false when serving failed.
    bool run();
    // Safe from any thread.
    void stop();

private:
    void handleSync(const httplib::Request &request, httplib::Response &response,
                    const httplib::ContentReader &content);

    ServerOptions _options;
    std::unique_ptr<httplib::SSLServer> _server;
    std::unique_ptr<FaultControl> _faults;
    std::unique_ptr<RequestLog> _log;
    std::unique_ptr<RequestSignature> _signature;
};
