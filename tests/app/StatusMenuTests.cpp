/*
 * Tests the functions that build the tray item's menu from an MCPServerStatusModel and a version
 * string. statusMenu gives an icon name, the rows and a description. The rows are: a title
 * carrying the version, the connection row, the endpoint row, then Quit, with separators between
 * them. The endpoint row is "Listening on URL" with a copy button, or the failure text, or
 * "Starting…". Another test ties the description to statusDescription and connectionText. A last
 * test checks that the model notifies its observers only when a property's value actually changes,
 * and that shared() gives one instance.
 */
#include "app/MCPServerStatusModel.h"
#include "app/StatusMenu.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Row = StatusMenuRow;
using Action = StatusMenuRow::Action;

// In these cases the icon is "bolt.fill" only when the count is above zero, so -1 is shown as Idle
// with "bolt". When both an endpoint and a failure are set, the endpoint row is shown and the
// failure is not. The copy button carries the URL as its last argument.
TEST(StatusMenu, RowsAndIconFollowTheModel) {
    const std::string url = "http://127.0.0.1:8723/mcp";
    const struct {
        const char* name;
        std::int64_t connections;
        std::optional<std::string> endpoint;
        std::optional<std::string> failure;
        std::string version;
        // The expected menu, written in order as icon name, rows and description.
        StatusMenu menu;
    } cases[] = {
        {"starting, idle", 0, std::nullopt, std::nullopt, "1.0.0 (1)",
         {"bolt",
          {Row::text("OrvantaMCPServer 1.0.0 (1)"), Row::separator(), Row::text("Idle"), Row::separator(),
           Row::text("Starting\u2026"), Row::separator(), Row::button("Quit OrvantaMCPServer", Action::quit, "Ctrl+Q")},
          "OrvantaMCPServer: Idle"}},
        {"listening, one connection", 1, url, std::nullopt, "1.0.0 (1)",
         {"bolt.fill",
          {Row::text("OrvantaMCPServer 1.0.0 (1)"), Row::separator(), Row::text("Connected (1)"), Row::separator(),
           Row::text("Listening on " + url), Row::button("Copy Endpoint URL", Action::copyEndpoint, "", url),
           Row::separator(), Row::button("Quit OrvantaMCPServer", Action::quit, "Ctrl+Q")},
          "OrvantaMCPServer: Connected (1)"}},
        {"failed, many connections, no build", 12, std::nullopt, "Port 9000 is already in use.", "1.0.0 (?)",
         {"bolt.fill",
          {Row::text("OrvantaMCPServer 1.0.0 (?)"), Row::separator(), Row::text("Connected (12)"), Row::separator(),
           Row::text("Port 9000 is already in use."), Row::separator(),
           Row::button("Quit OrvantaMCPServer", Action::quit, "Ctrl+Q")},
          "OrvantaMCPServer: Connected (12)"}},
        {"both set: the endpoint wins", 0, url, "old failure", "? (?)",
         {"bolt",
          {Row::text("OrvantaMCPServer ? (?)"), Row::separator(), Row::text("Idle"), Row::separator(),
           Row::text("Listening on " + url), Row::button("Copy Endpoint URL", Action::copyEndpoint, "", url),
           Row::separator(), Row::button("Quit OrvantaMCPServer", Action::quit, "Ctrl+Q")},
          "OrvantaMCPServer: Idle"}},
        {"a negative count is idle", -1, std::nullopt, std::nullopt, "1 (2)",
         {"bolt",
          {Row::text("OrvantaMCPServer 1 (2)"), Row::separator(), Row::text("Idle"), Row::separator(),
           Row::text("Starting\u2026"), Row::separator(), Row::button("Quit OrvantaMCPServer", Action::quit, "Ctrl+Q")},
          "OrvantaMCPServer: Idle"}},
    };
    // Every property is set in every case, starting from a fresh model, so no state carries over
    // between cases.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        MCPServerStatusModel model;
        model.setActiveConnections(testCase.connections);
        model.setEndpoint(testCase.endpoint);
        model.setEndpointFailure(testCase.failure);
        // The version string goes into the title row as it is given, for example "? (?)" gives
        // "OrvantaMCPServer ? (?)".
        EXPECT_EQ(statusMenu(model, testCase.version), testCase.menu);
    }
}

// The item's description for a screen reader and its tooltip: the name and
// the connection row the menu shows, whatever else the model holds.
TEST(StatusMenu, TheDescriptionIsTheNameAndTheConnectionRow) {
    // No failure is set in these cases. Even so, the endpoint does not change the description: 1
    // with an endpoint gives "Connected (1)", and -1 with one gives "Idle".
    const struct {
        std::int64_t connections;
        std::optional<std::string> endpoint;
        const char* description;
    } cases[] = {
        {0, std::nullopt, "OrvantaMCPServer: Idle"},
        {1, "http://127.0.0.1:8723/mcp", "OrvantaMCPServer: Connected (1)"},
        {12, std::nullopt, "OrvantaMCPServer: Connected (12)"},
        {-1, "http://127.0.0.1:8723/mcp", "OrvantaMCPServer: Idle"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        MCPServerStatusModel model;
        model.setActiveConnections(testCase.connections);
        model.setEndpoint(testCase.endpoint);
        EXPECT_EQ(statusDescription(model), testCase.description);
        // The menu's description must be the same string that statusDescription gives.
        EXPECT_EQ(statusMenu(model, "1 (1)").description, testCase.description);
        // Row 2 is the connection row, coming after the title at 0 and the separator at 1.
        EXPECT_EQ(statusMenu(model, "1 (1)").rows.at(2), Row::text(connectionText(model)));
    }
}

// The observer receives the Property that changed. A set that leaves the value as it was must not
// notify.
TEST(StatusModel, OnlyChangesNotify) {
    MCPServerStatusModel model;
    std::vector<MCPServerStatusModel::Property> heard;
    const int token = model.addObserver([&](auto property) { heard.push_back(property); });
    using P = MCPServerStatusModel::Property;

    // A fresh model holds 0 connections and no endpoint or failure, so these calls change nothing.
    model.setActiveConnections(0);
    model.setEndpoint(std::nullopt);
    model.setEndpointFailure(std::nullopt);
    EXPECT_TRUE(heard.empty()) << "absent over absent, 0 over 0";

    model.setActiveConnections(2);
    model.setActiveConnections(2);
    model.setEndpoint("http://127.0.0.1:1/mcp");
    model.setEndpoint("http://127.0.0.1:1/mcp");
    model.setEndpointFailure("x");
    model.setEndpointFailure("x");
    model.setEndpoint(std::nullopt);
    // Each repeated value is heard once, and clearing the endpoint counts as a change.
    EXPECT_EQ(heard, (std::vector<P>{P::activeConnections, P::endpoint, P::endpointFailure, P::endpoint}));

    // After the observer is removed with the token addObserver returned, it hears nothing more, so
    // the count stays at four.
    model.removeObserver(token);
    model.setActiveConnections(3);
    EXPECT_EQ(heard.size(), 4U);
    EXPECT_EQ(&MCPServerStatusModel::shared(), &MCPServerStatusModel::shared());
}

}  // namespace
}  // namespace orvanta
