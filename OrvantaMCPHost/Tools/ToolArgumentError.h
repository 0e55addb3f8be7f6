#pragma once
// An argument a tool can't use. The message is the whole sentence the client
// reads, always beginning with the argument's name.

#include <string>

namespace orvanta {

struct ToolArgumentError {
    std::string message;

    friend bool operator==(const ToolArgumentError&, const ToolArgumentError&) = default;
};

}  // namespace orvanta
