/*
 * Checks the service frame codec: a frame encoded by encodeServiceFrame must come back equal from
 * ServiceFrameDecoder whether the stream arrives whole, byte by byte or in chunks, and hand-built
 * byte streams test the layout directly. The helpers below spell that layout out in big-endian: a
 * 32-bit body length, then a header of 64-bit message id, 64-bit reply id, one flag byte and a
 * 32-bit value count, then for each value a kind byte and a length-prefixed key and bytes. A
 * decoder result with no value is a protocol error, while an empty inner optional means more bytes
 * are needed.
 */
#include "platform/service/ServiceFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::platform {
namespace {

ServiceFrame sampleFrame() {
    ServiceFrame frame{7, 3, true, {}};
    // The explicit length of 13 keeps the embedded zero byte and the 0xff byte, so binary data
    // must pass through untouched.
    frame.body.setData("payload", std::string("{\"ping\":{}}\0\xff", 13));
    // A non-ASCII string value, stored apart from the data value above.
    frame.body.setString("note", "Café");
    frame.body.setString("", "");
    return frame;
}

std::string bytesOf(const ServiceFrame& frame) {
    auto bytes = encodeServiceFrame(frame);
    // A failed encode is flagged here but still yields an empty string, so the later comparisons
    // fail instead of dereferencing nothing.
    EXPECT_TRUE(bytes.has_value());
    return bytes ? *bytes : std::string();
}

// Big-endian helpers for hand-written frames.
std::string u32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
std::string u64(std::uint64_t value) {
    return u32(static_cast<std::uint32_t>(value >> 32)) + u32(static_cast<std::uint32_t>(value));
}
std::string framed(const std::string& body) {
    return u32(static_cast<std::uint32_t>(body.size())) + body;
}
// The header is 8 + 8 + 1 + 4 = 21 bytes.
std::string header(std::uint64_t id, std::uint64_t replyTo, std::uint8_t flags, std::uint32_t count) {
    return u64(id) + u64(replyTo) + std::string(1, static_cast<char>(flags)) + u32(count);
}
std::string value(std::uint8_t kind, const std::string& key, const std::string& bytes) {
    return std::string(1, static_cast<char>(kind)) + u32(static_cast<std::uint32_t>(key.size())) + key +
           u32(static_cast<std::uint32_t>(bytes.size())) + bytes;
}

TEST(ServiceFrameTests, FramesSurviveTheRoundTripFedWholeOrByteByByte) {
    const ServiceFrame first = sampleFrame();
    const ServiceFrame second{8, 0, false, {}};
    const std::string stream = bytesOf(first) + bytesOf(second);

    ServiceFrameDecoder whole;
    whole.feed(stream);
    EXPECT_EQ(*whole.next(), first);
    EXPECT_EQ(*whole.next(), second);
    EXPECT_EQ(*whole.next(), std::nullopt);

    ServiceFrameDecoder trickle;
    std::vector<ServiceFrame> frames;
    // Each single byte must leave next() without error, and a frame appears only once its last
    // byte is in.
    for (char byte : stream) {
        trickle.feed(std::string_view(&byte, 1));
        auto frame = trickle.next();
        ASSERT_TRUE(frame.has_value());
        if (*frame) {
            frames.push_back(**frame);
        }
    }
    EXPECT_EQ(frames, (std::vector<ServiceFrame>{first, second}));
    EXPECT_EQ(trickle.buffered(), 0u);
}

TEST(ServiceFrameTests, DecodingReadsFramesWhereTheyLieAndKeepsOnlyTheUnfinishedRest) {
    const ServiceFrame first = sampleFrame();
    const ServiceFrame second{8, 0, false, {}};
    const std::string stream = bytesOf(first) + bytesOf(second) + bytesOf(first);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{17}, stream.size()}) {
        SCOPED_TRACE(chunk);
        ServiceFrameDecoder decoder;
        std::vector<ServiceFrame> frames;
        for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
            // The piece is destroyed after decode returns, so the decoder must copy any unfinished
            // frame instead of keeping a view into it.
            const std::string piece = stream.substr(offset, chunk);  // gone after the call
            ASSERT_TRUE(decoder.decode(piece, [&](ServiceFrame frame) {
                frames.push_back(std::move(frame));
                return true;
            }));
            // Complete frames are handed out at once, so what stays buffered is always less than
            // one whole encoded frame.
            EXPECT_LT(decoder.buffered(), bytesOf(first).size());
        }
        EXPECT_EQ(frames, (std::vector<ServiceFrame>{first, second, first}));
        EXPECT_EQ(decoder.buffered(), 0u);
    }

    ServiceFrameDecoder stopping;  // a handler that stops takes no further frame
    int taken = 0;
    // The handler returns false on its first frame, so decode hands out no more frames though two
    // follow, and it still reports success.
    ASSERT_TRUE(stopping.decode(stream, [&](ServiceFrame) { return ++taken < 1; }));
    EXPECT_EQ(taken, 1);
}

TEST(ServiceFrameTests, DataAndStringValuesStayApart) {
    // substr(4) drops the length prefix, since decodeServiceFrameBody takes the body alone.
    auto frame = decodeServiceFrameBody(bytesOf(sampleFrame()).substr(4));
    ASSERT_TRUE(frame.has_value());
    EXPECT_NE(frame->body.data("payload"), nullptr);
    EXPECT_EQ(frame->body.string("payload"), nullptr);
    EXPECT_EQ(frame->body.data("note"), nullptr);
    EXPECT_EQ(*frame->body.string("note"), "Café");
}

TEST(ServiceFrameTests, MalformedStreamsAreProtocolErrors) {
    struct Case {
        const char* name;
        std::string stream;
    };
    // The first case is refused from its four prefix bytes alone, with no body sent. A count of a
    // million cannot fit a 21-byte body, since each value takes at least 9 bytes. The truncated
    // value keeps 12 of its 17 bytes: the kind, the key length and the key, cutting off the value
    // length.
    const std::vector<Case> cases = {
        {"length beyond 16 MiB", u32(16u * 1024 * 1024 + 1)},
        {"truncated header", framed(u64(1) + u64(0))},
        {"message id 0", framed(header(0, 0, 0, 0))},
        {"unknown flag", framed(header(1, 0, 2, 0))},
        {"count beyond the length", framed(header(1, 0, 0, 1'000'000))},
        {"truncated value", framed(header(1, 0, 0, 1) + value(1, "payload", "x").substr(0, 12))},
        {"value length beyond the frame", framed(header(1, 0, 0, 1) + std::string(1, '\1') + u32(1) + "k" + u32(99))},
        {"unknown kind", framed(header(1, 0, 0, 1) + value(3, "k", "v"))},
        {"duplicate key", framed(header(1, 0, 0, 2) + value(1, "k", "v") + value(2, "k", "w"))},
        {"bytes after the last value", framed(header(1, 0, 0, 1) + value(1, "k", "v") + "junk")},
    };
    for (const auto& testCase : cases) {
        ServiceFrameDecoder decoder;
        decoder.feed(testCase.stream);
        // An empty outer result is a protocol error, not a request for more bytes.
        EXPECT_FALSE(decoder.next().has_value()) << testCase.name;
    }
}

TEST(ServiceFrameTests, WellFormedHandWrittenFrameDecodes) {
    ServiceFrameDecoder decoder;
    // Flag 1 sets wantsReply; kind 1 is read back through data() and kind 2 through string().
    decoder.feed(framed(header(9, 4, 1, 2) + value(1, "payload", "{}") + value(2, "kind", "text")));
    auto frame = decoder.next();
    ASSERT_TRUE(frame.has_value() && frame->has_value());
    EXPECT_EQ((*frame)->messageID, 9u);
    EXPECT_EQ((*frame)->replyTo, 4u);
    EXPECT_TRUE((*frame)->wantsReply);
    EXPECT_EQ(*(*frame)->body.data("payload"), "{}");
    EXPECT_EQ(*(*frame)->body.string("kind"), "text");
}

TEST(ServiceFrameTests, MessagesOverTheLimitAreNotEncoded) {
    ServiceFrame frame{1, 0, false, {}};
    // A payload of exactly maxFrameBody overflows once the 21-byte header and the value's 16 bytes
    // of kind, key and lengths are added; 64 bytes less leaves room for those 37.
    frame.body.setData("payload", std::string(maxFrameBody, 'x'));
    EXPECT_FALSE(encodeServiceFrame(frame).has_value());
    frame.body.setData("payload", std::string(maxFrameBody - 64, 'x'));
    EXPECT_TRUE(encodeServiceFrame(frame).has_value());
}

}  // namespace
}  // namespace orvanta::platform
