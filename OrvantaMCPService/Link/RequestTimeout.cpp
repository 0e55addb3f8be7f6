#include "OrvantaMCPService/Link/RequestTimeout.h"

namespace orvanta {

// Out of line: Qt's `emit` keyword macro would eat the call in a header
// that Qt code includes.
void cancelAtOnce(asio::cancellation_signal& signal) {
    signal.emit(asio::cancellation_type::terminal);
}

}  // namespace orvanta
