/*
 * Makes a random version-4 UUID from 16 bytes taken from getrandom, with std::random_device
 * filling any bytes getrandom could not supply. The version and variant bits are then forced and
 * the bytes are written as upper-case hexadecimal.
 */
#include "platform/UUID.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>

namespace orvanta::platform {
namespace {

std::array<std::uint8_t, 16> randomBytes() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    // Short reads are added up and EINTR is retried. Any other error stops the loop and leaves the
    // remaining bytes to random_device.
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    if (filled < bytes.size()) {
        // Only without getrandom (very old kernels or a seccomp filter).
        std::random_device device;
        for (std::size_t index = filled; index < bytes.size(); ++index) {
            bytes[index] = static_cast<std::uint8_t>(device());
        }
    }
    return bytes;
}

}  // namespace

std::string makeUUIDString() {
    auto bytes = randomBytes();
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 4, 2, 2, 2 and 6 bytes, which is 32
        // hex digits plus 4 dashes.
        if (index == 4 || index == 6 || index == 8 || index == 10) text += '-';
        text += hex[bytes[index] >> 4];
        text += hex[bytes[index] & 0x0F];
    }
    return text;
}

}  // namespace orvanta::platform
