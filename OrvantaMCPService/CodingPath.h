#pragma once
// Shared by the companion encoder and decoder: the coding path kept while
// walking a value, and the failure that unwinds the walk. The failure never
// leaves the coding functions; they return it as a CodingError.

#include <string>
#include <utility>
#include <vector>

#include "OrvantaMCPService/CodingError.h"

namespace orvanta::companion {

struct CodingFailure {
    CodingError error;
};

class CodingPath {
public:
    // Holds one key on the path for the lifetime of the scope.
    class Scope {
    public:
        Scope(CodingPath& path, std::string key) : path_(path) { path_.keys_.push_back(std::move(key)); }
        ~Scope() { path_.keys_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CodingPath& path_;
    };

    [[nodiscard]] Scope enter(std::string key) { return Scope(*this, std::move(key)); }

    [[noreturn]] void fail(CodingError::Kind kind, std::string description) const {
        throw CodingFailure{CodingError{kind, keys_, std::move(description)}};
    }

private:
    std::vector<std::string> keys_;
};

}  // namespace orvanta::companion
