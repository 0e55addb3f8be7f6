// The local service frame decoder, fed as a socket would feed it: the stream
// arrives in pieces cut at points the input picks. The frames and the verdict
// must not depend on the cuts, each frame encodes back to bytes that decode
// to it, and the payload of each is read as every message type the two
// sides exchange.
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
#include "OrvantaMCPService/Records/AppRequest.h"
#include "OrvantaMCPService/Records/AppResponse.h"
#include "OrvantaMCPService/Link/PayloadEnvelope.h"
#include "OrvantaMCPService/Records/ServiceRequest.h"
#include "OrvantaMCPService/Records/ServiceResponse.h"
#include "platform/service/ServiceFrame.h"

namespace {

using namespace orvanta;
using orvanta::fuzz::require;
using platform::ServiceFrame;

struct Outcome {
    std::vector<ServiceFrame> frames;
    std::optional<std::string> failure;
};

Outcome decode(const std::vector<std::string_view>& pieces) {
    platform::ServiceFrameDecoder decoder;
    Outcome outcome;
    for (const auto piece : pieces) {
        decoder.feed(piece);
        while (true) {
            auto next = decoder.next();
            if (!next) {
                outcome.failure = std::move(next).error();
                return outcome;
            }
            if (!*next) {
                break;
            }
            outcome.frames.push_back(std::move(**next));
        }
    }
    return outcome;
}

template <class M>
void readPayload(const platform::ServiceDictionary& body) {
    const auto message = decodePayload<M>(body);
    if (!message) {
        return;
    }
    platform::ServiceDictionary rewritten;
    require(encodePayload(*message, rewritten).has_value(), "a read payload writes back");
    const auto again = decodePayload<M>(rewritten);
    require(again.has_value() && *again == *message, "a written payload reads back as itself");
}

void checkFrame(const ServiceFrame& frame) {
    require(frame.messageID != 0, "a frame's id is never 0");
    const auto bytes = encodeServiceFrame(frame);
    require(bytes.has_value(), "a decoded frame encodes");
    platform::ServiceFrameDecoder decoder;
    decoder.feed(*bytes);
    const auto again = decoder.next();
    require(again.has_value() && again->has_value() && **again == frame, "an encoded frame decodes to itself");
    readPayload<ServiceRequest>(frame.body);
    readPayload<ServiceResponse>(frame.body);
    readPayload<AppRequest>(frame.body);
    readPayload<AppResponse>(frame.body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvanta::fuzz::FuzzInput input(data, size);
    const auto stream = orvanta::fuzz::takeCutStream(input);
    const Outcome whole = decode({stream.whole});
    const Outcome cut = decode(stream.pieces);
    require(whole.frames == cut.frames, "the frames do not depend on the cuts");
    require(whole.failure == cut.failure, "the verdict does not depend on the cuts");
    for (const auto& frame : whole.frames) {
        checkFrame(frame);
    }
    // The body decoder on its own, over any bytes.
    if (const auto frame = platform::decodeServiceFrameBody(stream.whole)) {
        checkFrame(*frame);
    }
    return 0;
}
