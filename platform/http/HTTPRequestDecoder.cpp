/*
 * Wraps an llhttp request parser whose C callbacks write into one Parser object: they build the
 * request head, collect views of body bytes, and count header and body bytes against the server
 * limits. decode() runs llhttp over the given bytes and only after it returns hands the collected
 * parts to the sink. The end of a message pauses llhttp, so decode reports how many bytes that
 * request used and parses no more until resume(). A limit or parse error is kept in limitError and
 * returned by every later decode.
 */
#include "platform/http/HTTPRequestDecoder.h"

#include <llhttp.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvanta::platform::http {

namespace {

constexpr std::size_t typicalHeaderFields = 16;

}  // namespace

struct HTTPRequestDecoder::Parser {
    // llhttp is given the address of callbacks and data points at this Parser, so the Parser must
    // keep its address; it lives behind a unique_ptr.
    explicit Parser(HTTPServerSettings settings) : limits(settings) {
        llhttp_settings_init(&callbacks);
        callbacks.on_message_begin = onMessageBegin;
        callbacks.on_url = onURL;
        callbacks.on_header_field = onHeaderField;
        callbacks.on_header_value = onHeaderValue;
        callbacks.on_header_value_complete = onHeaderValueComplete;
        callbacks.on_headers_complete = onHeadersComplete;
        callbacks.on_body = onBody;
        callbacks.on_message_complete = onMessageComplete;
        llhttp_init(&llhttp, HTTP_REQUEST, &callbacks);
        llhttp.data = this;
    }

    static Parser& of(llhttp_t* parser) { return *static_cast<Parser*>(parser->data); }

    // HPE_USER makes llhttp_execute stop with an error, which decode maps back to the recorded
    // limitError.
    int fail(HTTPRequestError error) {
        limitError = error;
        return HPE_USER;
    }

    static int onMessageBegin(llhttp_t* parser) {
        Parser& self = of(parser);
        // One Parser serves every request on the connection, so what the previous request left is
        // cleared here.
        self.head = {};
        // Room for the header lines of a usual request at once, rather than
        // growing line by line.
        self.head.headers.reserve(typicalHeaderFields);
        self.fieldStarts = true;
        self.headersDone = false;
        self.headerBytes = 0;
        self.bodyBytes = 0;
        return HPE_OK;
    }

    static int onURL(llhttp_t* parser, const char* at, std::size_t length) {
        Parser& self = of(parser);
        // The request target shares the per-line limit. Example: limit 8192, 8000 bytes held, a
        // further 300-byte piece gives 8300, which is over, so badRequest.
        if (self.head.target.size() + length > self.limits.maxHeaderFieldBytes) {
            return self.fail(HTTPRequestError::badRequest);
        }
        self.head.target.append(at, length);
        return HPE_OK;
    }

    // Names and values may arrive in several pieces, within one read or across
    // reads; a name that follows a completed value starts the next line.
    static int onHeaderField(llhttp_t* parser, const char* at, std::size_t length) {
        Parser& self = of(parser);
        if (self.headersDone) {
            return HPE_OK;  // trailers are ignored
        }
        // fieldStarts is set by onMessageBegin and after each complete value, so only the first
        // piece of a name adds a line and checks the field-count limit.
        if (self.fieldStarts) {
            if (self.head.headers.size() >= self.limits.maxHeaderFields) {
                return self.fail(HTTPRequestError::badRequest);
            }
            self.head.headers.emplace_back();
            self.fieldStarts = false;
        }
        if (!self.count(length)) {
            return self.fail(HTTPRequestError::badRequest);
        }
        self.head.headers.back().first.append(at, length);
        return HPE_OK;
    }

    static int onHeaderValue(llhttp_t* parser, const char* at, std::size_t length) {
        Parser& self = of(parser);
        if (self.headersDone || self.head.headers.empty()) {
            return HPE_OK;
        }
        if (!self.count(length)) {
            return self.fail(HTTPRequestError::badRequest);
        }
        self.head.headers.back().second.append(at, length);
        return HPE_OK;
    }

    static int onHeaderValueComplete(llhttp_t* parser) {
        of(parser).fieldStarts = true;
        return HPE_OK;
    }

    static int onHeadersComplete(llhttp_t* parser) {
        Parser& self = of(parser);
        self.headersDone = true;
        // No protocol upgrades: whatever follows this request is the next request.
        parser->upgrade = 0;
        // A declared Content-Length above the limit is refused here, before any body byte arrives;
        // chunked bodies are caught cumulatively in onBody.
        if ((parser->flags & F_CONTENT_LENGTH) != 0 && parser->content_length > self.limits.maxBodyBytes) {
            self.limitError = HTTPRequestError::payloadTooLarge;
            return -1;
        }
        self.head.method = llhttp_method_name(static_cast<llhttp_method_t>(parser->method));
        self.head.version = {parser->http_major, parser->http_minor};
        self.headReady = true;
        return HPE_OK;
    }

    static int onBody(llhttp_t* parser, const char* at, std::size_t length) {
        Parser& self = of(parser);
        self.bodyBytes += length;
        // Example: limit 1000, parts of 600 and 500 give 1100 after the second, so payloadTooLarge
        // and that part is not kept.
        if (self.bodyBytes > self.limits.maxBodyBytes) {
            return self.fail(HTTPRequestError::payloadTooLarge);
        }
        self.body.emplace_back(at, length);
        return HPE_OK;
    }

    static int onMessageComplete(llhttp_t* parser) {
        Parser& self = of(parser);
        self.keepAlive = llhttp_should_keep_alive(parser) != 0;  // before llhttp clears its flags
        self.ended = true;
        self.paused = true;
        return HPE_PAUSED;
    }

    // Counts header bytes against the line and total limits.
    bool count(std::size_t length) {
        headerBytes += length;
        const auto& line = head.headers.back();
        return line.first.size() + line.second.size() + length <= limits.maxHeaderFieldBytes &&
               headerBytes <= limits.maxHeaderTotalBytes;
    }

    // Head, then body parts in order, then end; the views point into the bytes of the current
    // decode call, so they are handed on before decode returns.
    void handOn(HTTPRequestSink& sink) {
        if (headReady) {
            headReady = false;
            sink.onHead(std::move(head));
            head = {};
        }
        for (std::string_view part : body) {
            sink.onBody(part);
        }
        body.clear();
        if (ended) {
            ended = false;
            sink.onEnd();
        }
    }

    HTTPServerSettings limits;
    llhttp_settings_t callbacks{};
    llhttp_t llhttp{};

    HTTPRequestHead head;
    bool fieldStarts = true;
    bool headersDone = false;
    std::size_t headerBytes = 0;
    std::size_t bodyBytes = 0;
    std::optional<HTTPRequestError> limitError;
    bool keepAlive = true;
    bool paused = false;

    // Parts of the current decode() call, handed on after llhttp returns so
    // that no handler code runs inside the C parser.
    bool headReady = false;
    std::vector<std::string_view> body;
    bool ended = false;
};

HTTPRequestDecoder::HTTPRequestDecoder(HTTPServerSettings limits)
    : parser_(std::make_unique<Parser>(limits)) {}

HTTPRequestDecoder::~HTTPRequestDecoder() = default;

Expected<HTTPDecodeProgress, HTTPRequestError> HTTPRequestDecoder::decode(std::string_view bytes,
                                                                          HTTPRequestSink& sink) {
    Parser& parser = *parser_;
    if (parser.limitError) {
        return unexpected(*parser.limitError);
    }
    // While paused nothing is parsed and no byte is consumed; the caller keeps the unparsed bytes
    // for after resume().
    if (parser.paused) {
        return HTTPDecodeProgress{0, true};
    }
    const llhttp_errno_t status = llhttp_execute(&parser.llhttp, bytes.data(), bytes.size());
    parser.handOn(sink);
    switch (status) {
    case HPE_OK:
        return HTTPDecodeProgress{bytes.size(), false};
    case HPE_PAUSED: {
        const char* stop = llhttp_get_error_pos(&parser.llhttp);
        // Example: two pipelined requests of 40 and 30 bytes in one 70-byte read; the first call
        // reports 40 consumed and requestEnded, and after resume() the caller passes the remaining
        // 30.
        return HTTPDecodeProgress{static_cast<std::size_t>(stop - bytes.data()), true};
    }
    default:
        if (!parser.limitError) {
            // A failing callback has already recorded its cause, such as payloadTooLarge from
            // onHeadersComplete; any other llhttp error counts as badRequest.
            parser.limitError = HTTPRequestError::badRequest;
        }
        return unexpected(*parser.limitError);
    }
}

void HTTPRequestDecoder::resume() {
    if (parser_->paused) {
        parser_->paused = false;
        // Clearing the pause lets the next llhttp_execute go on with the following request.
        llhttp_resume(&parser_->llhttp);
    }
}

bool HTTPRequestDecoder::keepAlive() const { return parser_->keepAlive; }

}  // namespace orvanta::platform::http
