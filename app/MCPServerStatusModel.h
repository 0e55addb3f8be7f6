#pragma once
// Everything the tray menu shows: the number of companion connections and
// where the endpoint listens, or why it doesn't. Written and read on the
// main thread only; a write of the value already held notifies nobody.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace orvanta {

class MCPServerStatusModel {
public:
    enum class Property { activeConnections, endpoint, endpointFailure };
    using Observer = std::function<void(Property)>;

    // The one model of the process, made on first use.
    [[nodiscard]] static MCPServerStatusModel& shared();

    MCPServerStatusModel() = default;
    MCPServerStatusModel(const MCPServerStatusModel&) = delete;
    MCPServerStatusModel& operator=(const MCPServerStatusModel&) = delete;

    // Open companion connections to the local service (not MCP sessions).
    [[nodiscard]] std::int64_t activeConnections() const { return activeConnections_; }
    // The URL of the listening endpoint; absent while none listens.
    [[nodiscard]] const std::optional<std::string>& endpoint() const { return endpoint_; }
    // The text of the last bind failure; absent after a successful bind.
    [[nodiscard]] const std::optional<std::string>& endpointFailure() const { return endpointFailure_; }
    // "Listening on <endpoint>", else the failure, else "Starting…".
    [[nodiscard]] std::string statusText() const;

    void setActiveConnections(std::int64_t count);
    void setEndpoint(std::optional<std::string> endpoint);
    void setEndpointFailure(std::optional<std::string> failure);

    // Called after every notifying write; returns a token for removeObserver.
    int addObserver(Observer observer);
    void removeObserver(int token);

private:
    void notify(Property property) const;

    std::int64_t activeConnections_ = 0;
    std::optional<std::string> endpoint_;
    std::optional<std::string> endpointFailure_;
    std::map<int, Observer> observers_;
    int nextToken_ = 0;
};

}  // namespace orvanta
