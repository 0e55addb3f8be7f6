/*
 * Writes a finite double as a JSON number; NaN or infinity fails with invalidValue, naming the
 * number.
 */
#include "OrvantaMCPService/CompanionEncoder.h"

#include <cmath>

namespace orvanta::companion {

void Encoder::number(double value) {
    if (!std::isfinite(value)) {
        fail(CodingError::Kind::invalidValue,
                   "Unable to encode the number " + std::to_string(value) + " directly in JSON.");
    }
    platform::appendJSONNumber(out_, value);
}

}  // namespace orvanta::companion
