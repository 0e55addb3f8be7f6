/*
 * Turns a JSON value, or text parsed with the depth-limited parser, into a request, a notification
 * or a response, and writes one back. Decoding checks the version first, then the id, then lets
 * "method" pick a request or a notification and "error" or "result" pick a response. Encoding uses
 * ordered JSON, so "jsonrpc" is written before the other members. isInitializeRequest reads a POST
 * body in place with the same id rules, without building a message.
 */
#include "OrvantaMCPHost/MCPHTTPServer/JSONRPCMessage.h"

#include <limits>

#include "platform/mcp/JSONRPCCodec.h"
#include "platform/mcp/TransportRequest.h"

namespace orvanta {

namespace {

using nlohmann::json;

// Null counts as absent for every member but "jsonrpc".
const json* member(const json& object, const char* key) {
    const auto found = object.find(key);
    // Returns null for a null member, so {"jsonrpc":"2.0","method":"m","id":null} decodes as a
    // notification, not as a request.
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

Expected<JSONRPCMessage::ID, std::string> decodeID(const json& id) {
    if (id.is_string()) {
        return JSONRPCMessage::ID(id.get<std::string>());
    }
    // A parsed non-negative integer is unsigned, so this branch takes negatives. Unsigned ones
    // pass only up to INT64_MAX: 9223372036854775807 is kept and 9223372036854775808 is refused.
    // Fractions and booleans are refused too.
    if (id.is_number_integer() && !id.is_number_unsigned()) {
        return JSONRPCMessage::ID(id.get<std::int64_t>());
    }
    if (id.is_number_unsigned() && id.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max()) {
        return JSONRPCMessage::ID(static_cast<std::int64_t>(id.get<std::uint64_t>()));
    }
    return unexpected(std::string("The \"id\" member is neither a string nor an integer"));
}

Expected<JSONRPCMessage::Failure, std::string> decodeFailure(const json& error) {
    if (!error.is_object()) {
        return unexpected(std::string("The \"error\" member is not an object"));
    }
    const json* code = member(error, "code");
    const json* message = member(error, "message");
    // is_number_integer also holds for unsigned values, so values above INT64_MAX are refused
    // here, and get<std::int64_t> below cannot wrap.
    if (code == nullptr || !code->is_number_integer() ||
        (code->is_number_unsigned() && code->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())) {
        return unexpected(std::string("The \"error\" member has no integer \"code\""));
    }
    if (message == nullptr || !message->is_string()) {
        return unexpected(std::string("The \"error\" member has no string \"message\""));
    }
    JSONRPCMessage::Failure failure{code->get<std::int64_t>(), message->get<std::string>(), std::nullopt};
    // "data" is any JSON value, kept as it is, and left empty when it is absent or null.
    if (const json* data = member(error, "data")) {
        failure.data = *data;
    }
    return failure;
}

nlohmann::ordered_json encodeID(const JSONRPCMessage::ID& id) {
    return std::visit([](const auto& value) { return nlohmann::ordered_json(value); }, id);
}

}  // namespace

Expected<JSONRPCMessage, std::string> JSONRPCMessage::decode(const json& object) {
    if (!object.is_object()) {
        return unexpected(std::string("A JSON-RPC message must be a JSON object"));
    }
    // Read with find, not member(), so a null "jsonrpc" is refused as "not a string".
    const auto version = object.find("jsonrpc");
    if (version == object.end() || !version->is_string()) {
        return unexpected(std::string("The \"jsonrpc\" member is missing or not a string"));
    }
    if (version->get<std::string>() != "2.0") {
        return unexpected("Unsupported JSON-RPC version: " + version->get<std::string>());
    }

    std::optional<ID> id;
    if (const json* value = member(object, "id")) {
        auto decoded = decodeID(*value);
        if (!decoded) {
            return unexpected(std::move(decoded).error());
        }
        id = std::move(decoded).value();
    }

    // A "method" decides the kind, whatever "result" or "error" members sit beside it.
    if (const json* method = member(object, "method")) {
        if (!method->is_string()) {
            return unexpected(std::string("The \"method\" member is not a string"));
        }
        std::optional<json> params;
        if (const json* value = member(object, "params")) {
            params = *value;
        }
        if (id) {
            return JSONRPCMessage{Request{std::move(*id), method->get<std::string>(), std::move(params)}};
        }
        return JSONRPCMessage{Notification{method->get<std::string>(), std::move(params)}};
    }

    // A response: "error" wins over "result".
    if (const json* error = member(object, "error")) {
        auto failure = decodeFailure(*error);
        if (!failure) {
            return unexpected(std::move(failure).error());
        }
        // The id stays optional here, so an error response without an id still decodes.
        return JSONRPCMessage{Response{std::move(id), Outcome(std::move(failure).value())}};
    }
    if (const json* result = member(object, "result")) {
        return JSONRPCMessage{Response{std::move(id), Outcome(Result{*result})}};
    }
    return unexpected(std::string("Neither a request, a notification nor a response"));
}

Expected<JSONRPCMessage, std::string> JSONRPCMessage::decode(std::string_view text) {
    const auto parsed = platform::mcp::parseJSON(text);
    if (!parsed) {
        // Every parse failure, too-deep nesting included, gives the same sentence.
        return unexpected(std::string("The data is not valid JSON"));
    }
    return decode(*parsed);
}

nlohmann::ordered_json JSONRPCMessage::encode() const {
    nlohmann::ordered_json object;
    object["jsonrpc"] = "2.0";
    std::visit(
        [&object](const auto& message) {
            using Kind = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<Kind, Request>) {
                object["id"] = encodeID(message.id);
                object["method"] = message.method;
                if (message.params) {
                    object["params"] = *message.params;
                }
            } else if constexpr (std::is_same_v<Kind, Notification>) {
                object["method"] = message.method;
                if (message.params) {
                    object["params"] = *message.params;
                }
            } else {
                // A response without an id is written with no "id" member at all, not with a null
                // one.
                if (message.id) {
                    object["id"] = encodeID(*message.id);
                }
                if (const auto* result = std::get_if<Result>(&message.outcome)) {
                    object["result"] = result->value;
                } else {
                    // Any outcome that is not a Result is a Failure.
                    const auto& failure = std::get<Failure>(message.outcome);
                    nlohmann::ordered_json error;
                    error["code"] = failure.code;
                    error["message"] = failure.message;
                    if (failure.data) {
                        error["data"] = *failure.data;
                    }
                    object["error"] = std::move(error);
                }
            }
        },
        value);
    return object;
}

bool isInitializeRequest(const platform::mcp::TransportRequest& request) {
    if (request.method != "POST") {
        return false;
    }
    // Read in place: the body's value is shared with the session that opens,
    // and its params are never copied here.
    const auto& message = request.message();
    if (!message || !message->is_object()) {
        return false;
    }
    const auto version = message->find("jsonrpc");
    // Compared as JSON values, so a version that is not a string never equals "2.0".
    if (version == message->end() || *version != "2.0") {
        return false;
    }
    const json* id = member(*message, "id");
    const json* method = member(*message, "method");
    // The id must decode as it would in decode(), and "method" must equal the JSON string
    // "initialize". The params are not examined.
    return id != nullptr && decodeID(*id) && method != nullptr && *method == "initialize";
}

}  // namespace orvanta
