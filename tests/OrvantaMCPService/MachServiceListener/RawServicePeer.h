#pragma once
// A peer of the local service that speaks the frames by hand over a plain
// socket: it can send what it likes, stop reading, or stall mid-frame. The
// loop under test runs while it waits.

#include <asio/io_context.hpp>

#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "OrvantaMCPService/Link/PayloadEnvelope.h"
#include "platform/service/ServiceFrame.h"
#include "tests/platform/service/ServiceTestSupport.h"
#include "tests/support/LocalSocket.h"

namespace orvanta::testing {

class RawServicePeer {
public:
    explicit RawServicePeer(const std::filesystem::path& path) : fd_(testing_support::connectLocalSocket(path)) {}
    ~RawServicePeer() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RawServicePeer(const RawServicePeer&) = delete;
    RawServicePeer& operator=(const RawServicePeer&) = delete;

    [[nodiscard]] bool isConnected() const { return fd_ >= 0; }

    // Whether all of `bytes` went out (false once the server has closed).
    bool write(std::string_view bytes) { return testing_support::sendAll(fd_, bytes); }

    // A frame with `body` under id `id`, waiting for a reply.
    static std::string frame(std::uint64_t id, platform::ServiceDictionary body) {
        return *platform::encodeServiceFrame({id, 0, true, std::move(body)});
    }
    template <class Request>
    static std::string requestFrame(std::uint64_t id, const Request& request) {
        platform::ServiceDictionary body;
        (void)encodePayload(request, body);
        return frame(id, std::move(body));
    }

    // The next frame from the server, running `io` while waiting; nothing
    // when the server closed or sent nothing whole in time.
    std::optional<platform::ServiceFrame> readFrame(asio::io_context& io) {
        std::optional<platform::ServiceFrame> result;
        const bool done = runUntil(io, [&] {
            if (auto frame = decoder_.next(); frame && *frame) {
                result = std::move(**frame);
                return true;
            }
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 0) != 1) {
                return false;
            }
            char buffer[64 * 1024];
            const ssize_t count = ::read(fd_, buffer, sizeof(buffer));
            if (count <= 0) {
                return true;  // closed
            }
            decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(count)));
            return false;
        });
        return done ? result : std::nullopt;
    }

    // Whether the server has closed the socket (what it sent before is skipped).
    bool closedByServer(asio::io_context& io) {
        bool closed = false;
        runUntil(io, [&] {
            pollfd ready{fd_, POLLIN, 0};
            char buffer[64 * 1024];
            while (::poll(&ready, 1, 0) == 1) {
                const ssize_t count = ::read(fd_, buffer, sizeof(buffer));
                if (count <= 0) {
                    closed = count == 0;
                    return true;
                }
            }
            return false;
        });
        return closed;
    }

private:
    int fd_ = -1;
    platform::ServiceFrameDecoder decoder_;
};

}  // namespace orvanta::testing
