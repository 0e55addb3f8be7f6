/*
 * Picks the sentence a client reads for a tool failure by visiting its variant: the argument
 * error's message, the client error's description, or the report error's display message.
 */
#include "OrvantaMCPHost/Tools/ToolFailure.h"

namespace orvanta {
namespace {

struct SentenceOf {
    std::string operator()(const ToolFailure::Arguments& failure) const { return failure.error.message; }
    std::string operator()(const ToolFailure::Client& failure) const { return failure.error.errorDescription(); }
    std::string operator()(const ToolFailure::Report& failure) const { return failure.error.displayMessage(); }
};

}  // namespace

std::string ToolFailure::sentence() const {
    return std::visit(SentenceOf{}, value);
}

}  // namespace orvanta
