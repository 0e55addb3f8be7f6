/*
 * Turns a ServiceFrame into its length-prefixed, big-endian byte form, and reads such bytes back,
 * refusing anything the format does not allow. encodeServiceFrame sizes the whole frame first,
 * then writes it. decodeServiceFrameBody checks one body field by field. ServiceFrameDecoder keeps
 * the unread part of a byte stream in buffer_, with consumed_ marking where the next frame starts.
 * take() cuts a whole frame from the front of a view. next() applies take() to the kept bytes and
 * advances consumed_; feed() erases the consumed prefix and appends.
 */
#include "platform/service/ServiceFrame.h"

namespace orvanta::platform {
namespace {

constexpr std::uint8_t dataKind = 1;
constexpr std::uint8_t stringKind = 2;
constexpr std::uint8_t wantsReplyFlag = 1;

template <class T>
void put(std::string& out, T value) {
    // Writes the most significant byte first: for a u32 the shifts are 24, 16, 8 and 0. Widening
    // to u64 first keeps the shift defined even for a u8.
    for (int shift = (sizeof(T) - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> shift) & 0xFF));
    }
}

void putBytes(std::string& out, std::string_view bytes) {
    // A length that fits the 16 MiB body bound always fits this u32 prefix.
    put(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// Reads big-endian integers and counted byte runs, refusing to pass the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    template <class T>
    bool read(T& value) {
        // A short input fails without consuming anything.
        if (bytes_.size() < sizeof(T)) {
            return false;
        }
        std::uint64_t result = 0;
        for (std::size_t index = 0; index < sizeof(T); ++index) {
            result = (result << 8) | static_cast<unsigned char>(bytes_[index]);
        }
        value = static_cast<T>(result);
        bytes_.remove_prefix(sizeof(T));
        return true;
    }

    bool readBytes(std::string_view& value) {
        std::uint32_t length = 0;
        // The length prefix is consumed even when the run it announces is too long; callers then
        // fail the whole frame.
        if (!read(length) || bytes_.size() < length) {
            return false;
        }
        value = bytes_.substr(0, length);
        bytes_.remove_prefix(length);
        return true;
    }

    [[nodiscard]] bool atEnd() const { return bytes_.empty(); }
    [[nodiscard]] std::size_t remaining() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// Smallest encoded value: kind, key length, value length.
constexpr std::size_t minimumValueSize = 1 + 4 + 4;

}  // namespace

Expected<std::string, std::string> encodeServiceFrame(const ServiceFrame& frame) {
    const auto bytesOf = [](const auto& value) -> std::string_view {
        return std::holds_alternative<ServiceData>(value) ? std::get<ServiceData>(value).bytes
                                                          : std::get<std::string>(value);
    };
    // Sized first, so the frame is written in one allocation.
    std::size_t bodySize = 8 + 8 + 1 + 4;
    // The header is 21 bytes, and each value adds 9 plus its key and payload. One string "a" =
    // "hi" gives 21 + 9 + 1 + 2 = 33.
    for (const auto& [key, value] : frame.body.values()) {
        bodySize += minimumValueSize + key.size() + bytesOf(value).size();
    }
    // Checked before any allocation, so an oversized body costs nothing and the u32 length below
    // cannot wrap.
    if (bodySize > maxFrameBody) {
        return unexpected(std::string("The message is larger than 16 MiB."));
    }
    std::string out;
    out.reserve(4 + bodySize);
    // The prefix counts only the body, not its own 4 bytes.
    put(out, static_cast<std::uint32_t>(bodySize));
    put(out, frame.messageID);
    put(out, frame.replyTo);
    put(out, static_cast<std::uint8_t>(frame.wantsReply ? wantsReplyFlag : 0));
    put(out, static_cast<std::uint32_t>(frame.body.values().size()));
    // The map iterates in key order, which gives the format's order of values.
    for (const auto& [key, value] : frame.body.values()) {
        put(out, std::holds_alternative<ServiceData>(value) ? dataKind : stringKind);
        putBytes(out, key);
        putBytes(out, bytesOf(value));
    }
    return out;
}

Expected<ServiceFrame, std::string> decodeServiceFrameBody(std::string_view body) {
    Reader reader(body);
    ServiceFrame frame;
    std::uint8_t flags = 0;
    std::uint32_t count = 0;
    if (!reader.read(frame.messageID) || !reader.read(frame.replyTo) || !reader.read(flags) || !reader.read(count)) {
        return unexpected(std::string("The frame header is truncated."));
    }
    // Id 0 is never valid for a message, so it is refused here.
    if (frame.messageID == 0) {
        return unexpected(std::string("The frame has message id 0."));
    }
    // Only bit 0 has a meaning; any other set bit makes the frame malformed.
    if ((flags & ~wantsReplyFlag) != 0) {
        return unexpected(std::string("The frame has unknown flags."));
    }
    frame.wantsReply = (flags & wantsReplyFlag) != 0;
    // A count that the remaining bytes cannot hold is refused before any work.
    if (count > reader.remaining() / minimumValueSize) {
        return unexpected(std::string("The frame's value count exceeds its length."));
    }
    for (std::uint32_t index = 0; index < count; ++index) {
        std::uint8_t kind = 0;
        std::string_view key;
        std::string_view value;
        if (!reader.read(kind) || !reader.readBytes(key) || !reader.readBytes(value)) {
            return unexpected(std::string("A frame value is truncated."));
        }
        if (kind != dataKind && kind != stringKind) {
            return unexpected("A frame value has unknown kind " + std::to_string(kind) + ".");
        }
        // A repeated key is refused rather than letting the later value overwrite the earlier one.
        if (frame.body.contains(key)) {
            return unexpected(std::string("A frame key appears twice."));
        }
        if (kind == dataKind) {
            frame.body.setData(std::string(key), std::string(value));
        } else {
            frame.body.setString(std::string(key), std::string(value));
        }
    }
    if (!reader.atEnd()) {
        return unexpected(std::string("The frame has bytes after its last value."));
    }
    return frame;
}

void ServiceFrameDecoder::feed(std::string_view bytes) {
    // The consumed prefix is erased here, once per feed, instead of on every frame taken by
    // next().
    if (consumed_ > 0) {
        buffer_.erase(0, consumed_);
        consumed_ = 0;
    }
    buffer_.append(bytes);
    // Room for the whole frame at once, once its length is known and allowed.
    std::uint32_t length = 0;
    // After the erase the buffer starts at a frame's length field. A length of 1000 reserves 1004
    // bytes. An oversized length reserves nothing; next() then reports it.
    if (Reader(buffer_).read(length) && length <= maxFrameBody) {
        buffer_.reserve(4 + std::size_t{length});
    }
}

Expected<std::optional<ServiceFrame>, std::string> ServiceFrameDecoder::take(std::string_view& bytes) {
    Reader reader(bytes);
    std::uint32_t length = 0;
    // With fewer than 4 bytes the length is unknown, so this asks for more input.
    if (!reader.read(length)) {
        return std::optional<ServiceFrame>();
    }
    // Refused as soon as the length is read, without waiting for the body to arrive.
    if (length > maxFrameBody) {
        return unexpected("The frame's length " + std::to_string(length) + " is larger than 16 MiB.");
    }
    // The read above proved at least 4 bytes, so this subtraction cannot underflow.
    if (bytes.size() - 4 < length) {
        return std::optional<ServiceFrame>();
    }
    auto frame = decodeServiceFrameBody(bytes.substr(4, length));
    if (!frame) {
        return unexpected(std::move(frame).error());
    }
    // The view shrinks only on success; when the frame is incomplete or fails, `bytes` is left as
    // it was.
    bytes.remove_prefix(4 + std::size_t{length});
    return std::optional<ServiceFrame>(std::move(*frame));
}

Expected<std::optional<ServiceFrame>, std::string> ServiceFrameDecoder::next() {
    std::string_view pending(buffer_);
    pending.remove_prefix(consumed_);
    const std::size_t before = pending.size();
    auto frame = take(pending);
    if (frame && *frame) {
        // Advances past the 4-byte prefix and the body just taken.
        consumed_ += before - pending.size();
        if (consumed_ == buffer_.size()) {
            // Swapping with an empty string releases the capacity; clear() would keep it.
            std::string().swap(buffer_);  // nothing left: hold no memory while idle
            consumed_ = 0;
        }
    }
    return frame;
}

}  // namespace orvanta::platform
