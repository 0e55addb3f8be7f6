#pragma once
// The output schema of one build run, shared by list_runs and run_details.

#include <nlohmann/json.hpp>

namespace orvanta::schema {

// The run as list_runs reports it, plus `extraProperties`.
[[nodiscard]] nlohmann::json buildRunSchema(const nlohmann::json& extraProperties = nlohmann::json::object());

}  // namespace orvanta::schema
