#pragma once
// One message as it crosses a local service socket, and its byte form.
//
// A frame is a 4-byte big-endian length L followed by L bytes (L at most
// maxFrameBody):
//   u64  message id     (1, 2, … per sender and connection; never 0)
//   u64  reply-to id    (the id of the message answered; 0 for none)
//   u8   flags          (bit 0: the sender waits for a reply; others 0)
//   u32  value count
//   per value, in key order:
//        u8 kind (1 data, 2 string), u32 key length, key, u32 value length, value
// All integers are big-endian. Keys are unique; nothing may follow the last
// value. Anything else is a protocol error that ends the connection.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Expected.h"
#include "platform/service/ServiceDictionary.h"

namespace orvanta::platform {

struct ServiceFrame {
    std::uint64_t messageID = 0;
    std::uint64_t replyTo = 0;
    bool wantsReply = false;
    ServiceDictionary body;

    friend bool operator==(const ServiceFrame&, const ServiceFrame&) = default;
};

inline constexpr std::size_t maxFrameBody = 16u * 1024 * 1024;

// The frame's bytes, length prefix included. Fails when the body would pass
// maxFrameBody.
[[nodiscard]] Expected<std::string, std::string> encodeServiceFrame(const ServiceFrame& frame);

// Splits a byte stream into frames. Pure: the connection feeds it what it
// reads and takes out whole frames.
class ServiceFrameDecoder {
public:
    void feed(std::string_view bytes) { buffer_.append(bytes); }

    // The next whole frame, nothing when more bytes are needed, or the reason
    // the stream is malformed (after which the decoder must not be used).
    [[nodiscard]] Expected<std::optional<ServiceFrame>, std::string> next();

    [[nodiscard]] std::size_t buffered() const { return buffer_.size() - consumed_; }

private:
    std::string buffer_;
    std::size_t consumed_ = 0;
};

// Reads one frame body (without its length prefix).
[[nodiscard]] Expected<ServiceFrame, std::string> decodeServiceFrameBody(std::string_view body);

}  // namespace orvanta::platform
