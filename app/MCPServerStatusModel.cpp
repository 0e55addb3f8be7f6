/*
 * Keeps the process-wide status in one function-local static. Each setter compares with the held
 * value and notifies observers only on change. Observers sit in a map keyed by increasing tokens,
 * so they are called in the order they were added.
 */
#include "app/MCPServerStatusModel.h"

namespace orvanta {

MCPServerStatusModel& MCPServerStatusModel::shared() {
    static MCPServerStatusModel instance;
    return instance;
}

std::string MCPServerStatusModel::statusText() const {
    // A listening endpoint wins over a failure text; with neither, the status reads "Starting…".
    if (endpoint_) {
        return "Listening on " + *endpoint_;
    }
    if (endpointFailure_) {
        return *endpointFailure_;
    }
    return "Starting\u2026";
}

void MCPServerStatusModel::setActiveConnections(std::int64_t count) {
    if (count != activeConnections_) {
        activeConnections_ = count;
        notify(Property::activeConnections);
    }
}

void MCPServerStatusModel::setEndpoint(std::optional<std::string> endpoint) {
    if (endpoint != endpoint_) {
        endpoint_ = std::move(endpoint);
        notify(Property::endpoint);
    }
}

void MCPServerStatusModel::setEndpointFailure(std::optional<std::string> failure) {
    if (failure != endpointFailure_) {
        endpointFailure_ = std::move(failure);
        notify(Property::endpointFailure);
    }
}

int MCPServerStatusModel::addObserver(Observer observer) {
    observers_.emplace(nextToken_, std::move(observer));
    // Returns the token before incrementing it: the first observer gets 0, the next 1.
    return nextToken_++;
}

void MCPServerStatusModel::removeObserver(int token) {
    // Erasing an unknown token does nothing.
    observers_.erase(token);
}

void MCPServerStatusModel::notify(Property property) const {
    // A copy, so an observer may remove itself or add another.
    const auto observers = observers_;
    // Because the loop walks a copy, an observer removed during this pass is still called once.
    for (const auto& [token, observer] : observers) {
        observer(property);
    }
}

}  // namespace orvanta
