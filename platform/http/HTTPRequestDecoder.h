#pragma once
// The request side of the HTTP/1.1 codec: llhttp in its default strict mode,
// fed with whatever bytes the socket delivered, under the server's header and
// body limits. No I/O.

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/Expected.h"
#include "platform/http/HTTPConnection.h"
#include "platform/http/HTTPServerSettings.h"

namespace orvanta::platform::http {

enum class HTTPRequestError {
    badRequest,       // unparsable, or beyond a header limit: 400
    payloadTooLarge,  // body beyond the limit: 413
};

struct HTTPDecodeProgress {
    std::size_t consumed = 0;   // bytes of the input that were parsed
    bool requestEnded = false;  // stopped after a request's end: resume() before the next one
};

class HTTPRequestDecoder {
public:
    explicit HTTPRequestDecoder(HTTPServerSettings limits);
    ~HTTPRequestDecoder();
    HTTPRequestDecoder(const HTTPRequestDecoder&) = delete;
    HTTPRequestDecoder& operator=(const HTTPRequestDecoder&) = delete;

    // Parses `bytes` and hands the parts of the request to `sink` once llhttp
    // has returned (body views live only during the call). Parsing stops after
    // a request's end so that the next request waits for its turn; the bytes
    // after it are left unconsumed. After an error the decoder stays failed.
    [[nodiscard]] Expected<HTTPDecodeProgress, HTTPRequestError> decode(std::string_view bytes,
                                                                        HTTPRequestSink& sink);

    // Lets the request after the one that ended be parsed.
    void resume();

    // Whether the connection may carry another request after the last one
    // that ended, as llhttp decides it (version and "Connection").
    [[nodiscard]] bool keepAlive() const;

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

}  // namespace orvanta::platform::http
