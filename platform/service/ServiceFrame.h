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

// Splits a byte stream into frames. Pure: the connection hands it what it
// reads and takes out whole frames. Only the bytes of a frame not yet whole
// are kept, in a buffer sized to that frame and let go once it is taken.
class ServiceFrameDecoder {
public:
    void feed(std::string_view bytes);

    // The next whole frame, nothing when more bytes are needed, or the reason
    // the stream is malformed (after which the decoder must not be used).
    [[nodiscard]] Expected<std::optional<ServiceFrame>, std::string> next();

    // Hands every whole frame of what was kept plus `bytes` to `onFrame`, in
    // order, and keeps the rest. Whole frames in `bytes` are read where they
    // lie, without a copy. Stops early when `onFrame` returns false. Fails
    // as next() does.
    template <class OnFrame>
    Expected<void, std::string> decode(std::string_view bytes, OnFrame&& onFrame) {
        if (buffered() > 0) {
            feed(bytes);
            bytes = {};
        }
        for (;;) {
            auto frame = buffered() > 0 ? next() : take(bytes);
            if (!frame) {
                return unexpected(std::move(frame).error());
            }
            if (!*frame) {
                break;
            }
            if (!onFrame(std::move(**frame))) {
                return {};
            }
        }
        if (!bytes.empty()) {
            feed(bytes);
        }
        return {};
    }

    [[nodiscard]] std::size_t buffered() const { return buffer_.size() - consumed_; }

private:
    // The next whole frame at the front of `bytes`, which it then drops.
    static Expected<std::optional<ServiceFrame>, std::string> take(std::string_view& bytes);

    std::string buffer_;
    std::size_t consumed_ = 0;
};

// Reads one frame body (without its length prefix).
[[nodiscard]] Expected<ServiceFrame, std::string> decodeServiceFrameBody(std::string_view body);

}  // namespace orvanta::platform
