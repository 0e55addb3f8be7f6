/*
 * Turns a CodingError into text: either a diagnostic line joining its kind, key path and
 * description, or a short user sentence chosen by direction.
 */
#include "OrvantaMCPService/Records/CodingError.h"

namespace orvanta {

std::string_view kindName(CodingError::Kind kind) {
    switch (kind) {
    case CodingError::Kind::typeMismatch: return "typeMismatch";
    case CodingError::Kind::keyNotFound: return "keyNotFound";
    case CodingError::Kind::valueNotFound: return "valueNotFound";
    case CodingError::Kind::dataCorrupted: return "dataCorrupted";
    case CodingError::Kind::invalidValue: return "invalidValue";
    }
    // Reached only for a Kind value outside the listed enumerators, e.g. one produced by a cast.
    return "unknown";
}

std::string CodingError::descriptionText() const {
    std::string text(kindName(kind));
    if (path.empty()) {
        text += " at the top level";
    } else {
        text += " at ";
        for (std::size_t index = 0; index < path.size(); ++index) {
            // Joins path entries with dots, so kind keyNotFound, path {runs, 0, id} and
            // description x give keyNotFound at runs.0.id: x.
            text += (index == 0 ? "" : ".") + path[index];
        }
    }
    text += ": ";
    text += description;
    return text;
}

std::string CodingError::localizedDescription() const {
    if (kind == Kind::invalidValue) {
        return "The data couldn't be written because it isn't in the correct format.";
    }
    return "The data couldn't be read because it isn't in the correct format.";
}

}  // namespace orvanta
