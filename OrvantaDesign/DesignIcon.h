/*
 * Names every symbol image as a constexpr DesignIcon, grouped in nested structs, and gathers them
 * all into allDesignIcons. A DesignIcon holds only a string_view, and image() hands that name to
 * the symbol drawing code, so a constant costs nothing until an icon is asked for. Equality and
 * the std::hash specialisation look only at the name, so constants in different groups with the
 * same name, such as Status::failed and Issue::error, are equal and collapse to one entry in a
 * hashed set. allDesignIcons holds 95 entries, and DesignIcon has no default constructor, so the
 * array size must match the list exactly or the header does not compile: a new constant must be
 * added to the list and the count raised.
 */
#pragma once
// The catalogue of symbol images the interface shows. An icon is nothing but
// the name of a symbol; equal names are equal icons whatever group declares
// them. The constants are compile-time data: reading one needs no setup.

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

// Only declared here; image() returns QIcon by value, so any code that calls it must include QIcon
// and QColor itself.
class QColor;
class QIcon;

namespace orvanta::design {

struct DesignIcon {
    // `name` must outlive the icon; every constant below names static text.
    constexpr explicit DesignIcon(std::string_view name) : systemName(name) {}

    // The only state: icons are compared, hashed and drawn by this name alone.
    std::string_view systemName;

    // The symbol drawn in the palette's text colour, or in one fixed colour
    // (see DesignSymbol.h).
    [[nodiscard]] QIcon image() const;
    // Draws in `color` whatever the palette; in disabled mode that colour is made fainter.
    [[nodiscard]] QIcon image(const QColor& color) const;

    // Compares characters, not pointers, so e.g. Workflow::workflow == Brand::app, since both name
    // the same symbol.
    friend constexpr bool operator==(DesignIcon a, DesignIcon b) { return a.systemName == b.systemName; }

    // The groups are only declared inside DesignIcon and defined below, once DesignIcon is
    // complete, because a static constexpr member of type DesignIcon cannot live in an incomplete
    // DesignIcon.
    struct Status;
    struct TestResult;
    struct Issue;
    struct Tab;
    struct Action;
    struct Selection;
    struct Favorite;
    struct Account;
    struct Lock;
    struct Workflow;
    struct WorkflowAction;
    struct Message;
    struct Search;
    struct Summary;
    struct MCPServer;
    struct Brand;
};

// One icon per build-run status (running and pending first), then one for a
// status the companion does not recognise.
struct DesignIcon::Status {
    // succeeded, failed, errored and unknown reuse names from TestResult and Issue, so those pairs
    // compare equal across groups.
    static constexpr DesignIcon running{"arrow.triangle.2.circlepath"};
    static constexpr DesignIcon pending{"clock.fill"};
    static constexpr DesignIcon succeeded{"checkmark.circle.fill"};
    static constexpr DesignIcon failed{"xmark.octagon.fill"};
    static constexpr DesignIcon errored{"exclamationmark.triangle.fill"};
    static constexpr DesignIcon canceled{"stop.circle.fill"};
    static constexpr DesignIcon skipped{"forward.end.alt.fill"};
    static constexpr DesignIcon unknown{"questionmark.circle.fill"};
};

struct DesignIcon::TestResult {
    // skipped here differs from Status::skipped, so the two compare unequal; notRun equals
    // Issue::none and Selection::unselected.
    static constexpr DesignIcon passed{"checkmark.circle.fill"};
    static constexpr DesignIcon failed{"xmark.octagon.fill"};
    static constexpr DesignIcon mixed{"exclamationmark.triangle.fill"};
    static constexpr DesignIcon skipped{"minus.circle.fill"};
    static constexpr DesignIcon unknown{"questionmark.circle.fill"};
    static constexpr DesignIcon notRun{"circle"};
};

// One icon per issue count of a build step, in the order of its fields, then
// one for a step without issues.
struct DesignIcon::Issue {
    // warning and analyzerWarning share one name, as do error and testFailure, so a map keyed by
    // icon cannot tell them apart.
    static constexpr DesignIcon error{"xmark.octagon.fill"};
    static constexpr DesignIcon warning{"exclamationmark.triangle.fill"};
    static constexpr DesignIcon analyzerWarning{"exclamationmark.triangle.fill"};
    static constexpr DesignIcon testFailure{"xmark.octagon.fill"};
    static constexpr DesignIcon none{"circle"};
};

struct DesignIcon::Tab {
    // apps equals Brand::catalogue and favorites equals Favorite::off.
    static constexpr DesignIcon apps{"app.grid"};
    static constexpr DesignIcon history{"clock.arrow.circlepath"};
    static constexpr DesignIcon favorites{"star"};
    static constexpr DesignIcon settings{"gearshape"};
};

struct DesignIcon::Action {
    // search equals Search::plain and WorkflowAction::analyze; done equals Selection::checkmark;
    // remove differs from Workflow::remove.
    static constexpr DesignIcon search{"magnifyingglass"};
    static constexpr DesignIcon add{"plus"};
    static constexpr DesignIcon remove{"trash"};
    static constexpr DesignIcon close{"xmark"};
    static constexpr DesignIcon edit{"square.and.pencil"};
    static constexpr DesignIcon start{"play.fill"};
    static constexpr DesignIcon refresh{"arrow.clockwise"};
    static constexpr DesignIcon share{"square.and.arrow.up"};
    static constexpr DesignIcon openExternally{"arrow.up.right.square"};
    static constexpr DesignIcon openLink{"arrow.up.right"};
    static constexpr DesignIcon openInApp{"arrow.up.forward.app"};
    static constexpr DesignIcon filter{"line.3.horizontal.decrease.circle"};
    static constexpr DesignIcon done{"checkmark"};
    static constexpr DesignIcon sort{"arrow.up.arrow.down.circle"};
    static constexpr DesignIcon download{"arrow.down.circle"};
    static constexpr DesignIcon newDocument{"doc.badge.plus"};
    static constexpr DesignIcon help{"questionmark.circle"};
};

struct DesignIcon::Selection {
    static constexpr DesignIcon checkmark{"checkmark"};
    static constexpr DesignIcon selected{"checkmark.circle.fill"};
    static constexpr DesignIcon unselected{"circle"};
    static constexpr DesignIcon disclosure{"chevron.right"};
};

struct DesignIcon::Favorite {
    // on and off differ only by the .fill suffix, so they are unequal.
    static constexpr DesignIcon on{"star.fill"};
    static constexpr DesignIcon off{"star"};
};

struct DesignIcon::Account {
    static constexpr DesignIcon apiKey{"person.badge.key"};
    static constexpr DesignIcon apiKeyStored{"person.badge.key.fill"};
    static constexpr DesignIcon signOut{"person.badge.minus"};
    static constexpr DesignIcon profile{"person.crop.circle.fill"};
};

struct DesignIcon::Lock {
    static constexpr DesignIcon locked{"lock"};
    static constexpr DesignIcon lockedCircle{"lock.circle"};
    static constexpr DesignIcon protectedKey{"lock.shield"};
    static constexpr DesignIcon unprotected{"lock.slash"};
};

struct DesignIcon::Workflow {
    // enabled equals Status::succeeded, lastRun equals Status::pending, tests equals
    // WorkflowAction::test and details equals Message::info.
    static constexpr DesignIcon enabled{"checkmark.circle.fill"};
    static constexpr DesignIcon disabled{"pause.circle.fill"};
    static constexpr DesignIcon workflow{"hammer.fill"};
    static constexpr DesignIcon lastRun{"clock.fill"};
    static constexpr DesignIcon branch{"arrow.triangle.branch"};
    static constexpr DesignIcon tag{"tag.fill"};
    static constexpr DesignIcon pullRequest{"arrow.triangle.pull"};
    static constexpr DesignIcon schedule{"calendar.badge.clock"};
    static constexpr DesignIcon manualStart{"hand.tap.fill"};
    static constexpr DesignIcon details{"info.circle.fill"};
    static constexpr DesignIcon configuration{"wrench.and.screwdriver.fill"};
    static constexpr DesignIcon actions{"checklist"};
    static constexpr DesignIcon trigger{"bolt.fill"};
    static constexpr DesignIcon tests{"testtube.2"};
    static constexpr DesignIcon device{"iphone"};
    static constexpr DesignIcon remove{"trash.fill"};
    static constexpr DesignIcon products{"square.stack.3d.up"};
    static constexpr DesignIcon failed{"xmark.octagon.fill"};
};

// One icon per kind of build step, then one for any other step.
struct DesignIcon::WorkflowAction {
    // build equals Workflow::workflow and Brand::app; other equals Status::unknown.
    static constexpr DesignIcon build{"hammer.fill"};
    static constexpr DesignIcon analyze{"magnifyingglass"};
    static constexpr DesignIcon test{"testtube.2"};
    static constexpr DesignIcon archive{"archivebox.fill"};
    static constexpr DesignIcon other{"questionmark.circle.fill"};
};

struct DesignIcon::Message {
    // error equals Status::errored, while warning is the outline form and compares unequal to it.
    static constexpr DesignIcon warning{"exclamationmark.triangle"};
    static constexpr DesignIcon error{"exclamationmark.triangle.fill"};
    static constexpr DesignIcon info{"info.circle.fill"};
};

struct DesignIcon::Search {
    static constexpr DesignIcon plain{"magnifyingglass"};
    static constexpr DesignIcon smart{"sparkle.magnifyingglass"};
};

struct DesignIcon::Summary {
    static constexpr DesignIcon intelligence{"apple.intelligence"};
    static constexpr DesignIcon generated{"sparkles"};
};

// `active` and `inactive` are the tray item's two states: at least one
// companion connection open, or none.
struct DesignIcon::MCPServer {
    // active equals running and inactive equals stopped, so they draw alike and compare equal;
    // only the constant's name tells the tray states from the server states.
    static constexpr DesignIcon running{"bolt.fill"};
    static constexpr DesignIcon starting{"bolt.badge.clock"};
    static constexpr DesignIcon stopped{"bolt"};
    static constexpr DesignIcon active{"bolt.fill"};
    static constexpr DesignIcon inactive{"bolt"};
    static constexpr DesignIcon endpoint{"network"};
    static constexpr DesignIcon tools{"puzzlepiece.extension"};
};

struct DesignIcon::Brand {
    static constexpr DesignIcon app{"hammer.fill"};
    static constexpr DesignIcon appOutline{"hammer"};
    static constexpr DesignIcon catalogue{"app.grid"};
    static constexpr DesignIcon cloud{"cloud.fill"};
};

// Every constant above, in declaration order.
inline constexpr std::array<DesignIcon, 95> allDesignIcons{
    DesignIcon::Status::running, DesignIcon::Status::pending, DesignIcon::Status::succeeded,
    DesignIcon::Status::failed, DesignIcon::Status::errored, DesignIcon::Status::canceled,
    DesignIcon::Status::skipped, DesignIcon::Status::unknown,
    DesignIcon::TestResult::passed, DesignIcon::TestResult::failed, DesignIcon::TestResult::mixed,
    DesignIcon::TestResult::skipped, DesignIcon::TestResult::unknown, DesignIcon::TestResult::notRun,
    DesignIcon::Issue::error, DesignIcon::Issue::warning, DesignIcon::Issue::analyzerWarning,
    DesignIcon::Issue::testFailure, DesignIcon::Issue::none,
    DesignIcon::Tab::apps, DesignIcon::Tab::history, DesignIcon::Tab::favorites, DesignIcon::Tab::settings,
    DesignIcon::Action::search, DesignIcon::Action::add, DesignIcon::Action::remove, DesignIcon::Action::close,
    DesignIcon::Action::edit, DesignIcon::Action::start, DesignIcon::Action::refresh, DesignIcon::Action::share,
    DesignIcon::Action::openExternally, DesignIcon::Action::openLink, DesignIcon::Action::openInApp,
    DesignIcon::Action::filter, DesignIcon::Action::done, DesignIcon::Action::sort,
    DesignIcon::Action::download, DesignIcon::Action::newDocument, DesignIcon::Action::help,
    DesignIcon::Selection::checkmark, DesignIcon::Selection::selected, DesignIcon::Selection::unselected,
    DesignIcon::Selection::disclosure,
    DesignIcon::Favorite::on, DesignIcon::Favorite::off,
    DesignIcon::Account::apiKey, DesignIcon::Account::apiKeyStored, DesignIcon::Account::signOut,
    DesignIcon::Account::profile,
    DesignIcon::Lock::locked, DesignIcon::Lock::lockedCircle, DesignIcon::Lock::protectedKey,
    DesignIcon::Lock::unprotected,
    DesignIcon::Workflow::enabled, DesignIcon::Workflow::disabled, DesignIcon::Workflow::workflow,
    DesignIcon::Workflow::lastRun, DesignIcon::Workflow::branch, DesignIcon::Workflow::tag,
    DesignIcon::Workflow::pullRequest, DesignIcon::Workflow::schedule, DesignIcon::Workflow::manualStart,
    DesignIcon::Workflow::details, DesignIcon::Workflow::configuration, DesignIcon::Workflow::actions,
    DesignIcon::Workflow::trigger, DesignIcon::Workflow::tests, DesignIcon::Workflow::device,
    DesignIcon::Workflow::remove, DesignIcon::Workflow::products, DesignIcon::Workflow::failed,
    DesignIcon::WorkflowAction::build, DesignIcon::WorkflowAction::analyze, DesignIcon::WorkflowAction::test,
    DesignIcon::WorkflowAction::archive, DesignIcon::WorkflowAction::other,
    DesignIcon::Message::warning, DesignIcon::Message::error, DesignIcon::Message::info,
    DesignIcon::Search::plain, DesignIcon::Search::smart,
    DesignIcon::Summary::intelligence, DesignIcon::Summary::generated,
    DesignIcon::MCPServer::running, DesignIcon::MCPServer::starting, DesignIcon::MCPServer::stopped,
    DesignIcon::MCPServer::active, DesignIcon::MCPServer::inactive, DesignIcon::MCPServer::endpoint,
    DesignIcon::MCPServer::tools,
    DesignIcon::Brand::app, DesignIcon::Brand::appOutline, DesignIcon::Brand::catalogue,
    DesignIcon::Brand::cloud,
};

}  // namespace orvanta::design

// Hashes only the name, in step with operator==, so equal icons hash alike and DesignIcon can key
// std::unordered_map and std::unordered_set.
template <>
struct std::hash<orvanta::design::DesignIcon> {
    std::size_t operator()(orvanta::design::DesignIcon icon) const noexcept
    {
        return std::hash<std::string_view>{}(icon.systemName);
    }
};
