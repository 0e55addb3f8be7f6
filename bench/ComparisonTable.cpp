/*
 * Turns per-round samples held in Figures into a text table and a JSON document. Callers fetch or
 * create a Figure through figure() and append samples per server. median, ratio and meets then
 * derive each cell on demand: ratio divides a server's median by the reference server's median,
 * and meets picks between the raw median and that ratio by the target's kind. print and json both
 * walk figures_ in the order the figures were first made. Values stay in base units until
 * displayed converts them for output.
 */
#include "bench/ComparisonTable.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace orvanta::bench {

namespace {

// Converts a base-unit value to the unit the table shows: seconds become milliseconds (0.0042 s
// shows as 4.2), the microseconds unit scales seconds by a million, and byte counts divide down to
// MiB or KiB.
double displayed(double value, Unit unit) {
    switch (unit) {
    case Unit::callsPerSecond: return value;
    case Unit::seconds: return value * 1e3;
    case Unit::microseconds: return value * 1e6;
    case Unit::mebibytes: return value / (1024.0 * 1024.0);
    case Unit::kibibytes: return value / 1024.0;
    }
    // Reached only if unit holds a value outside the enumerators, in which case the value passes
    // through unchanged.
    return value;
}

// Label paired with displayed(); the seconds unit is labelled ms because displayed multiplies it
// by 1000.
std::string unitName(Unit unit) {
    switch (unit) {
    case Unit::callsPerSecond: return "calls/s";
    case Unit::seconds: return "ms";
    case Unit::microseconds: return "µs";
    case Unit::mebibytes: return "MiB";
    case Unit::kibibytes: return "KiB";
    }
    return "";
}

// Precision depends on the unit: whole numbers for calls per second, three decimals for
// milliseconds and one otherwise, so 0.0042 s prints as 4.200.
std::string formatted(double value, Unit unit) {
    std::ostringstream text;
    const double shown = displayed(value, unit);
    text << std::fixed << std::setprecision(unit == Unit::callsPerSecond ? 0 : unit == Unit::seconds ? 3 : 1) << shown;
    return text.str();
}

// Fewer decimals for larger ratios: 12.34 prints as 12.3, 1.234 as 1.23 and 0.0456 as 0.046.
std::string formattedRatio(double ratio) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(ratio >= 10 ? 1 : ratio >= 0.1 ? 2 : 3) << ratio;
    return text.str();
}

// Widths count characters, not bytes ("µ" is two bytes).
std::size_t characterCount(const std::string& text) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so each encoded character
    // counts once and "µs" counts as 2.
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

// Pads with spaces on the left for right alignment or on the right otherwise; text already at or
// over the width comes back unchanged.
std::string padded(const std::string& text, std::size_t width, bool right) {
    const std::size_t characters = characterCount(text);
    const std::string fill(characters < width ? width - characters : 0, ' ');
    return right ? fill + text : text + fill;
}

// Takes the vector by value so sorting leaves the caller's samples in round order. For an even
// count it averages the two middle values: {3,1,4,2} sorts to {1,2,3,4} and gives 2.5. The vector
// must not be empty, which median() ensures.
double medianOf(std::vector<double> values) {
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

// Ratio bounds print as plain ratios, while a value bound is converted and labelled the same way
// as the figure's medians.
std::string Target::text(Unit unit) const {
    switch (kind) {
    case Kind::ratioAtLeast: return "ratio >= " + formattedRatio(bound);
    case Kind::ratioAtMost: return "ratio <= " + formattedRatio(bound);
    case Kind::valueAtMost: return "<= " + formatted(bound, unit) + " " + unitName(unit);
    }
    return "";
}

ComparisonTable::ComparisonTable(std::vector<std::string> servers, std::string reference)
    : servers_(std::move(servers)), reference_(std::move(reference)) {}

// Finds a figure by scenario and name with a linear scan. A later call with the same pair returns
// the existing figure and ignores the unit and target it is given. The reference points into
// figures_, so a later call that adds a figure can invalidate it.
Figure& ComparisonTable::figure(const std::string& scenario, const std::string& name, Unit unit,
                                std::optional<Target> target) {
    const auto found = std::ranges::find_if(
        figures_, [&](const Figure& figure) { return figure.scenario == scenario && figure.name == name; });
    if (found != figures_.end()) {
        return *found;
    }
    return figures_.emplace_back(Figure{scenario, name, unit, {}, target});
}

// Matches the same way as figure() but never creates; returns null when the pair was never
// registered.
const Figure* ComparisonTable::find(const std::string& scenario, const std::string& name) const {
    const auto found = std::ranges::find_if(
        figures_, [&](const Figure& figure) { return figure.scenario == scenario && figure.name == name; });
    return found == figures_.end() ? nullptr : &*found;
}

// Empty when the server has no samples for this figure, which the table shows as a dash and the
// JSON as null.
std::optional<double> ComparisonTable::median(const Figure& figure, const std::string& server) const {
    const auto found = figure.samples.find(server);
    if (found == figure.samples.end() || found->second.empty()) {
        return std::nullopt;
    }
    return medianOf(found->second);
}

// Also empty when the reference median is 0, so no division by zero reaches the output; medians
// 300 and 200 give 1.5.
std::optional<double> ComparisonTable::ratio(const Figure& figure, const std::string& server) const {
    const auto value = median(figure, server);
    const auto reference = median(figure, reference_);
    if (!value || !reference || *reference == 0) {
        return std::nullopt;
    }
    return *value / *reference;
}

// No target means no verdict. A valueAtMost target compares the median in base units, while the
// ratio kinds compare ratio(), so a missing sample or a reference median of 0 also yields no
// verdict.
std::optional<bool> ComparisonTable::meets(const Figure& figure, const std::string& server) const {
    if (!figure.target) {
        return std::nullopt;
    }
    const Target& target = *figure.target;
    if (target.kind == Target::Kind::valueAtMost) {
        const auto value = median(figure, server);
        return value ? std::optional(*value <= target.bound) : std::nullopt;
    }
    const auto measuredRatio = ratio(figure, server);
    if (!measuredRatio) {
        return std::nullopt;
    }
    return target.kind == Target::Kind::ratioAtLeast ? *measuredRatio >= target.bound : *measuredRatio <= target.bound;
}

// Keeps the order of servers_ and drops the reference by name; a reference not among servers_
// removes nothing.
std::vector<std::string> ComparisonTable::measured() const {
    std::vector<std::string> names;
    std::ranges::copy_if(servers_, std::back_inserter(names), [&](const auto& name) { return name != reference_; });
    return names;
}

// Columns are scenario, figure, one median per server, one ratio per measured server, the target,
// then one verdict per measured server headed by its bare name.
void ComparisonTable::print(std::ostream& out) const {
    std::vector<std::string> header = {"scenario", "figure"};
    header.insert(header.end(), servers_.begin(), servers_.end());
    for (const auto& name : measured()) {
        header.push_back(name + "/" + reference_);
    }
    header.emplace_back("target");
    for (const auto& name : measured()) {
        header.push_back(name);
    }

    std::vector<std::vector<std::string>> rows;
    for (const Figure& figure : figures_) {
        const std::string unit = unitName(figure.unit);
        // When the figure's name equals its unit label, the label is shown alone instead of being
        // repeated.
        std::vector<std::string> row = {figure.scenario, figure.name == unit ? unit : figure.name + " (" + unit + ")"};
        for (const auto& server : servers_) {
            const auto value = median(figure, server);
            row.push_back(value ? formatted(*value, figure.unit) : "-");
        }
        for (const auto& server : measured()) {
            const auto value = ratio(figure, server);
            row.push_back(value ? formattedRatio(*value) : "-");
        }
        row.push_back(figure.target ? figure.target->text(figure.unit) : "");
        for (const auto& server : measured()) {
            const auto verdict = meets(figure, server);
            // Blank when there is no verdict, otherwise pass or MISS.
            row.emplace_back(!verdict ? "" : *verdict ? "pass" : "MISS");
        }
        rows.push_back(std::move(row));
    }

    // Two passes: first every cell widens its column to its character count, then every row prints
    // at those widths so columns line up. Columns from the third on are right-aligned; scenario
    // and figure are left-aligned.
    std::vector<std::size_t> widths(header.size(), 0);
    const auto widen = [&](const std::vector<std::string>& row) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], characterCount(row[column]));
        }
    };
    widen(header);
    for (const auto& row : rows) {
        widen(row);
    }
    const auto printRow = [&](const std::vector<std::string>& row) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            out << (column == 0 ? "" : "  ") << padded(row[column], widths[column], column >= 2);
        }
        out << '\n';
    };
    printRow(header);
    for (const auto& row : rows) {
        printRow(row);
    }
}

// Medians and samples are written in display units to match the unit label. A server without
// samples gets a null median and an empty sample list.
nlohmann::json ComparisonTable::json() const {
    nlohmann::json figures = nlohmann::json::array();
    for (const Figure& figure : figures_) {
        nlohmann::json entry = {
            {"scenario", figure.scenario},
            {"figure", figure.name},
            {"unit", unitName(figure.unit)},
        };
        for (const auto& server : servers_) {
            const auto value = median(figure, server);
            entry["median"][server] = value ? nlohmann::json(displayed(*value, figure.unit)) : nlohmann::json();
            nlohmann::json samples = nlohmann::json::array();
            if (const auto found = figure.samples.find(server); found != figure.samples.end()) {
                for (const double sample : found->second) {
                    samples.push_back(displayed(sample, figure.unit));
                }
            }
            entry["samples"][server] = std::move(samples);
        }
        for (const auto& server : measured()) {
            const auto value = ratio(figure, server);
            entry["ratio"][server] = value ? nlohmann::json(*value) : nlohmann::json();
            // meetsTarget entries, like the target text below, appear only for figures that have a
            // target.
            if (figure.target) {
                const auto verdict = meets(figure, server);
                entry["meetsTarget"][server] = verdict ? nlohmann::json(*verdict) : nlohmann::json();
            }
        }
        if (figure.target) {
            entry["target"] = figure.target->text(figure.unit);
        }
        figures.push_back(std::move(entry));
    }
    return {{"servers", servers_}, {"reference", reference_}, {"figures", std::move(figures)}};
}

}  // namespace orvanta::bench
