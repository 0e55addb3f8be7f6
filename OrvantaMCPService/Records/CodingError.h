#pragma once
// Why a companion message could not be encoded or decoded, and where.

#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

struct CodingError {
    enum class Kind {
        typeMismatch,   // wrong JSON kind, or not exactly one case key
        keyNotFound,    // a required key is missing
        valueNotFound,  // null where a value is required
        dataCorrupted,  // unparsable text, a raw value naming no case, a number that does not fit
        invalidValue,   // encoding: a value JSON cannot express (a non-finite number)
    };

    Kind kind = Kind::dataCorrupted;
    std::vector<std::string> path;  // keys from the top of the document, array indexes in decimal
    std::string description;

    // Kind, path and description, e.g.
    // `typeMismatch at "runs": Invalid number of keys found, expected one.`
    [[nodiscard]] std::string descriptionText() const;
    // One generic sentence per direction, for where a short user-facing text is wanted.
    [[nodiscard]] std::string localizedDescription() const;

    friend bool operator==(const CodingError&, const CodingError&) = default;
};

[[nodiscard]] std::string_view kindName(CodingError::Kind kind);

}  // namespace orvanta
