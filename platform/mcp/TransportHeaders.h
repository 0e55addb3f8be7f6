#pragma once
// The header lines of one transport request, by name as sent: one sorted
// vector rather than a tree, so that a request's headers cost one allocation,
// and every spelling of a name is found by one binary search. It offers the
// std::map operations the endpoint and its tests use, under their std names.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace orvanta::platform::mcp {

// Header names ordered case-blind first (by length, then by their lower-cased
// bytes), then by their bytes: the spellings of one name sit side by side, in
// byte order among themselves.
struct HeaderNameOrder {
    // Stands for every spelling of a name in a search.
    struct AnySpelling {
        std::string_view name;
    };

    [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const;
    [[nodiscard]] bool operator()(std::string_view a, AnySpelling b) const;
    [[nodiscard]] bool operator()(AnySpelling a, std::string_view b) const;
};

class TransportHeaders {
public:
    using value_type = std::pair<std::string, std::string>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    TransportHeaders() = default;
    // As a map is filled from a list: a repeated spelling keeps its first value.
    TransportHeaders(std::initializer_list<value_type> entries);
    // The header lines of a request as they arrived, sorted once (adding them
    // one by one would move the vector's tail for every line a peer sends);
    // the values of a repeated spelling are joined with ", " in their order.
    [[nodiscard]] static TransportHeaders joining(std::vector<value_type> lines);

    // Adds the spelling with a value made of `args` unless it is there; `name`
    // is left as it was then, so the caller may still join the value.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string&& name, Args&&... args) {
        const auto at = position(name);
        if (at != entries_.end() && at->first == name) {
            return {at, false};
        }
        return {entries_.emplace(at, std::piecewise_construct, std::forward_as_tuple(std::move(name)),
                                 std::forward_as_tuple(std::forward<Args>(args)...)),
                true};
    }
    // The value of this exact spelling, added empty when absent.
    std::string& operator[](std::string name);
    // The value of this exact spelling; throws std::out_of_range when absent.
    [[nodiscard]] const std::string& at(std::string_view name) const;
    // Removes this exact spelling; how many entries went (0 or 1).
    std::size_t erase(std::string_view name);
    // Room for `count` entries at once.
    void reserve(std::size_t count) { entries_.reserve(count); }

    // The entries of every spelling of `name`, in byte order of the spellings.
    [[nodiscard]] std::pair<const_iterator, const_iterator> spellingsOf(std::string_view name) const;

    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }
    [[nodiscard]] const_iterator begin() const { return entries_.begin(); }
    [[nodiscard]] const_iterator end() const { return entries_.end(); }

    friend bool operator==(const TransportHeaders&, const TransportHeaders&) = default;

private:
    // Where `name` is, or would go.
    iterator position(std::string_view name);

    std::vector<value_type> entries_;  // in HeaderNameOrder of their names, each spelling once
};

}  // namespace orvanta::platform::mcp
