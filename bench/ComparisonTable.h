#pragma once
// The benchmark's figures side by side: every figure's median per server,
// its ratio to the reference server and, where one is set, its target and
// whether each measured server meets it.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvanta::bench {

enum class Unit { callsPerSecond, seconds, microseconds, mebibytes, kibibytes };

struct Target {
    enum class Kind { ratioAtLeast, ratioAtMost, valueAtMost };
    Kind kind;
    double bound;  // a ratio, or a value in the figure's base unit

    [[nodiscard]] std::string text(Unit unit) const;
};

struct Figure {
    std::string scenario;
    std::string name;
    Unit unit;  // values are held in base units: calls/s, seconds, bytes
    std::map<std::string, std::vector<double>> samples;  // per server, one per round
    std::optional<Target> target;
};

class ComparisonTable {
public:
    ComparisonTable(std::vector<std::string> servers, std::string reference);

    // The figure named so in the scenario, made on first use.
    Figure& figure(const std::string& scenario, const std::string& name, Unit unit,
                   std::optional<Target> target = std::nullopt);

    [[nodiscard]] std::optional<double> median(const Figure& figure, const std::string& server) const;
    [[nodiscard]] std::optional<double> ratio(const Figure& figure, const std::string& server) const;
    [[nodiscard]] std::optional<bool> meets(const Figure& figure, const std::string& server) const;
    [[nodiscard]] const Figure* find(const std::string& scenario, const std::string& name) const;

    void print(std::ostream& out) const;
    [[nodiscard]] nlohmann::json json() const;

private:
    [[nodiscard]] std::vector<std::string> measured() const;  // every server but the reference

    std::vector<std::string> servers_;
    std::string reference_;
    std::vector<Figure> figures_;
};

}  // namespace orvanta::bench
