/*
 * Fills a WrittenJSON's text by writing the given value once with writeJSON.
 */
#include "platform/mcp/WrittenJSON.h"

#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta::platform::mcp {

WrittenJSON::WrittenJSON(const nlohmann::json& value) : text_(writeJSON(value)) {}

}  // namespace orvanta::platform::mcp
