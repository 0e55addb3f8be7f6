// The HTTP/1.1 request codec and the gathering of each request into a
// transport request, fed as a socket would feed them: the stream arrives in
// pieces cut at points the input picks. The requests gathered and the
// decoder's verdict must not depend on where the stream was cut.
//
// Input: one byte n, then n two-byte cut offsets (n taken mod 16), then the
// byte stream of one connection.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "TransportChecks.h"
#include "platform/http/HTTPRequestDecoder.h"

namespace {

using orvanta::MCPHTTPChannelHandler;
using orvanta::fuzz::require;
using namespace orvanta::platform::http;

// Small limits, so that inputs of a few kilobytes reach every refusal.
constexpr HTTPServerSettings limits{.maxHeaderFieldBytes = 512,
                                    .maxHeaderTotalBytes = 1024,
                                    .maxHeaderFields = 16,
                                    .maxBodyBytes = 2048};

// Gathers requests as the endpoint's channel handler does.
class Gatherer final : public HTTPRequestSink {
public:
    void onHead(HTTPRequestHead head) override {
        require(!partial_, "a head arrives only between requests");
        require(head.headers.size() <= limits.maxHeaderFields, "the field limit holds");
        require(head.target.size() <= limits.maxHeaderFieldBytes, "the target limit holds");
        partial_ = MCPHTTPChannelHandler::PartialRequest{std::move(head), {}};
    }
    void onBody(std::string_view bytes) override {
        require(partial_.has_value(), "a body part follows a head");
        partial_->body.append(bytes);
        require(partial_->body.size() <= limits.maxBodyBytes, "the body limit holds");
    }
    void onEnd() override {
        require(partial_.has_value(), "an end follows a head");
        requests.push_back(MCPHTTPChannelHandler::makeHTTPRequest(*partial_));
        partial_.reset();
    }

    std::vector<orvanta::platform::mcp::TransportRequest> requests;

private:
    std::optional<MCPHTTPChannelHandler::PartialRequest> partial_;
};

struct Outcome {
    std::vector<orvanta::platform::mcp::TransportRequest> requests;
    std::optional<HTTPRequestError> error;
    bool closed = false;  // the connection ended after a request without keep-alive
};

// Feeds the pieces the way a connection does: unparsed bytes wait for the
// next piece, and a request that ended is answered at once.
Outcome decode(const std::vector<std::string_view>& pieces) {
    HTTPRequestDecoder decoder(limits);
    Gatherer gatherer;
    Outcome outcome;
    std::string pending;
    for (const auto piece : pieces) {
        pending.append(piece);
        std::size_t offset = 0;
        while (offset < pending.size()) {
            const auto progress = decoder.decode(std::string_view(pending).substr(offset), gatherer);
            if (!progress) {
                outcome.error = progress.error();
                outcome.requests = std::move(gatherer.requests);
                return outcome;
            }
            require(progress->consumed <= pending.size() - offset, "the decoder consumes what it was given");
            offset += progress->consumed;
            if (progress->requestEnded) {
                if (!decoder.keepAlive()) {
                    outcome.closed = true;
                    outcome.requests = std::move(gatherer.requests);
                    return outcome;
                }
                decoder.resume();
            } else {
                require(offset == pending.size(), "a decoder that did not pause consumed everything");
            }
        }
        pending.erase(0, offset);
    }
    outcome.requests = std::move(gatherer.requests);
    return outcome;
}

bool sameRequests(const Outcome& a, const Outcome& b) {
    if (a.requests.size() != b.requests.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.requests.size(); ++index) {
        const auto& x = a.requests[index];
        const auto& y = b.requests[index];
        if (x.method != y.method || x.headers != y.headers || x.body != y.body || x.path != y.path) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvanta::fuzz::FuzzInput input(data, size);
    const auto stream = orvanta::fuzz::takeCutStream(input);
    const Outcome whole = decode({stream.whole});
    const Outcome cut = decode(stream.pieces);
    require(sameRequests(whole, cut), "the requests do not depend on the cuts");
    require(whole.error == cut.error, "the verdict does not depend on the cuts");
    require(whole.closed == cut.closed, "keep-alive does not depend on the cuts");

    for (const auto& request : whole.requests) {
        orvanta::fuzz::checkTransportRequest(request, 8723);
    }
    return 0;
}
