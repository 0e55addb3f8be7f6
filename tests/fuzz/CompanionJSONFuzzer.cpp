// Decoding of every companion message and record from its wire text: the
// value, or the failure (kind, path and text), is the one a walk over the
// whole parsed tree gives (tests/support/CompanionTreeDecoder.h). What
// decodes must encode, and its wire text must decode to the same value; text
// is refused as malformed exactly when nlohmann's parser refuses it. The same
// bytes taken as one string are written as nlohmann writes them and read back.
// The same bytes parsed as JSON give nlohmann's value, node by node with its
// types, or nothing exactly when nlohmann refuses them or they nest too deep.
//
// Input: one byte choosing the type, then the wire text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "OrvantaMCPService/JSON/CompanionJSON.h"
#include "OrvantaMCPService/Records/DescriptionText.h"
#include "platform/json/JSONReader.h"
#include "platform/json/JSONText.h"
#include "tests/support/CompanionTreeDecoder.h"
#include "tests/support/CompanionTypes.h"
#include "tests/support/SameJSONTree.h"

namespace {

using namespace orvanta;
using orvanta::fuzz::require;

template <class T>
void decodeAs(std::string_view text) {
    const auto value = decodeMessage<T>(text);
    const bool malformed = !value && value.error().description.starts_with("The given data was not valid JSON");
    require(malformed != nlohmann::json::accept(text), "the text reader accepts exactly what nlohmann accepts");
    const auto reference = testing::treeDecodeMessage<T>(text);
    require(value.has_value() == reference.has_value(), "the decoder decodes exactly what the tree walk decodes");
    require(value ? *value == *reference : value.error() == reference.error(),
            "the decoder's value or failure is the tree walk's");
    if (!value) {
        require(!value.error().descriptionText().empty(), "a decoding failure has a description");
        return;
    }
    if constexpr (testing::hasDescriptionText<T>) {
        (void)companion::descriptionText(*value);
    }
    const auto wire = encodeMessage(*value);
    require(wire.has_value(), "a decoded value encodes");
    const auto again = decodeMessage<T>(*wire);
    require(again.has_value() && *again == *value, "an encoded value decodes to itself");
}

// nlohmann's strict writer refuses text that is not UTF-8.
bool treeWriterTakesAsUTF8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

// Any bytes as one JSON string: as the tree writer writes them (which never
// escapes "/"), and read back to themselves when they are UTF-8.
void writeAsString(std::string_view bytes) {
    using namespace orvanta::platform;
    const std::string text(bytes);
    const bool utf8 = treeWriterTakesAsUTF8(text);
    require(isUTF8(text) == utf8, "the UTF-8 check agrees with nlohmann's writer");
    std::string asIs;
    std::string escaped;
    require(appendJSONString(asIs, text) == utf8, "the string writer tells text that is not UTF-8");
    require(appendJSONString(escaped, text, Slash::escaped) == utf8, "the string writer tells text that is not UTF-8");
    const std::string tree = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    require(asIs == tree, "a string is written as the tree writer writes it");
    std::string slashed;
    for (const char c : tree) {
        slashed += c == '/' && utf8 ? std::string("\\/") : std::string(1, c);
    }
    require(escaped == slashed, "an escaped string differs from the tree writer's only in \"/\"");
    if (utf8) {
        JSONReader reader(escaped);
        std::string read;
        require(reader.readString(read) && reader.finish() && read == text, "a written string reads back to itself");
    }
}

// How deep containers nest in `value`.
int depthOf(const nlohmann::json& value) {
    if (!value.is_structured()) {
        return 0;  // nlohmann iterates a scalar as a range of itself
    }
    int deepest = 0;
    for (const auto& element : value) {
        deepest = std::max(deepest, depthOf(element));
    }
    return deepest + 1;
}

void parseAsNlohmann(std::string_view text) {
    using orvanta::testing_support::sameJSONTree;
    const nlohmann::json expected = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    const auto unbounded = platform::parseJSON(text, std::numeric_limits<int>::max());
    require(unbounded.has_value() != expected.is_discarded(), "the parser accepts exactly what nlohmann accepts");
    require(!unbounded || sameJSONTree(*unbounded, expected), "a parsed tree is nlohmann's, type for type");
    const auto bounded = platform::parseJSON(text);
    require(!bounded || sameJSONTree(*bounded, expected), "a parsed tree is nlohmann's, type for type");
    require(bounded.has_value() == (unbounded && depthOf(expected) <= platform::maxJSONDepth) ||
                (!bounded && text.find('\0') != std::string_view::npos),
            "only what nests too deep, or deep brackets after a zero byte, is refused for its depth");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvanta::fuzz::FuzzInput input(data, size);
    const std::size_t type = input.takeByte();
    const std::string_view text = input.rest();
    orvanta::testing::visitCompanionType(type, [text]<class T>() { decodeAs<T>(text); });
    writeAsString(input.rest());
    parseAsNlohmann(input.rest());
    return 0;
}
