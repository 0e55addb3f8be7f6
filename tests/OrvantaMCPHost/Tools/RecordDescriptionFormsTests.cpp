// The forms a record's description drives, over one record that holds every
// kind of field: the output schema, the report text and the report read back.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OrvantaMCPHost/Tools/OutputSchema.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"

namespace orvanta {
namespace {

// Holds one member of each kind the description machinery handles: plain text, optional date-time
// text, optional enum, array of records, optional nested record, integer, and optional floating
// number. The defaulted == lets the read-back test compare every member.
struct Sample {
    std::string id;
    std::optional<std::string> when;  // ISO 8601
    std::optional<ServiceBuildRun::Status> status;
    std::vector<ServiceWorkflow::Version> versions;
    std::optional<ServiceBuildRunDetails::Commit> commit;
    std::int64_t count = 0;
    std::optional<double> seconds;

    friend bool operator==(const Sample&, const Sample&) = default;
};

}  // namespace

// An explicit specialization must be declared in the template's namespace, which is why the
// anonymous namespace is closed around it.
template <>
struct RecordDescription<Sample> {
    using T = Sample;
    // The required list in the schema follows the order of these fields, while the report text
    // sorts its keys.
    static constexpr std::tuple fields{
        Field{"id", &T::id, "What names it."},
        Field{"when", &T::when, "", FieldFormat::dateTime},
        Field{"status", &T::status, "Its state."},
        Field{"versions", &T::versions, "Every version."},
        Field{"commit", &T::commit, "The commit, described where it is used."},
        Field{"count", &T::count},
        Field{"seconds", &T::seconds},
    };
};

namespace {

using nlohmann::json;

// Non-optional members (id, versions, count) become required; optional ones are only listed under
// properties. The enum lists its cases in declaration order, and the vector becomes an array with
// an item schema. The nested commit keeps its own field descriptions, while the field's
// description sits on the property.
TEST(RecordDescriptionForms, TheSchemaFollowsEachFieldsKind) {
    const json expected = json::parse(R"({
        "type": "object",
        "description": "A sample.",
        "required": ["id", "versions", "count"],
        "properties": {
            "id": {"type": "string", "description": "What names it."},
            "when": {"type": "string", "format": "date-time"},
            "status": {"type": "string", "description": "Its state.",
                       "enum": ["PENDING", "RUNNING", "SUCCEEDED", "FAILED", "ERRORED", "CANCELED", "SKIPPED"]},
            "versions": {"type": "array", "description": "Every version.", "items": {"type": "object",
                         "properties": {"name": {"type": "string"}, "version": {"type": "string"}}}},
            "commit": {"type": "object", "description": "The commit, described where it is used.", "properties": {
                "commitSHA": {"type": "string"}, "message": {"type": "string"},
                "webURL": {"type": "string", "description": "Where the commit can be read in the hosting provider."},
                "authorName": {"type": "string"}, "committerName": {"type": "string"}}},
            "count": {"type": "integer"},
            "seconds": {"type": "number"}
        }
    })");
    const json schema = schema::outputSchema<Sample>("A sample.");
    EXPECT_EQ(schema.at("required"), expected.at("required"));  // declaration order
    EXPECT_EQ(schema, expected);
}

TEST(RecordDescriptionForms, ReportTextSortsKeysKeepsSlashesAndReadsBack) {
    // The empty commit and the default version are written as {} because all their fields are
    // absent. The slash in the id is written unescaped and 675.0 is written as 675, yet reading
    // the text back must still give an equal Sample.
    const Sample sample{"a/b",         "2025-01-01T00:00:00Z", ServiceBuildRun::Status::failed,
                        {{}, {"Xcode 16", "16.0"}}, ServiceBuildRunDetails::Commit{}, 3, 675.0};
    const auto text = reportJSONText(sample, "not text");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text,
              R"({"commit":{},"count":3,"id":"a/b","seconds":675,"status":"FAILED","versions":[{},)"
              R"({"name":"Xcode 16","version":"16.0"}],"when":"2025-01-01T00:00:00Z"})");
    const auto readBack = reportFromJSON<Sample>(json::parse(*text));
    ASSERT_TRUE(readBack.has_value()) << readBack.error();
    EXPECT_EQ(*readBack, sample);
}

}  // namespace
}  // namespace orvanta
