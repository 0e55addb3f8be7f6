#pragma once
// Whether two JSON values are the same down to the type of every node: ==
// alone takes 1, 1u and 1.0 for equal.

#include <nlohmann/json.hpp>

#include <algorithm>

namespace orvanta::testing_support {

inline bool sameJSONTree(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    if (a.is_object()) {
        return std::equal(a.items().begin(), a.items().end(), b.items().begin(), [](const auto& x, const auto& y) {
            return x.key() == y.key() && sameJSONTree(x.value(), y.value());
        });
    }
    if (a.is_array()) {
        return std::equal(a.begin(), a.end(), b.begin(), sameJSONTree);
    }
    return a == b;
}

}  // namespace orvanta::testing_support
