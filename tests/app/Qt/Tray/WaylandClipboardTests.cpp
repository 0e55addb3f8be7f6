/*
 * Drives WaylandClipboard against a small Wayland compositor run inside the test process. The
 * Compositor creates a display with a seat and, when asked, the wlr data-control manager, and it
 * dispatches them on its own thread. It records the MIME types each data-control source offers.
 * When the client sets a selection, the compositor at once asks that source to write plain text
 * into a pipe. The tests read that pipe with paste() while turnUntil() turns Qt's event loop so
 * that the client can answer. The tests cover the offered types and text, the replacement of an
 * earlier offer, and connect() returning null without data control or without WAYLAND_DISPLAY.
 */
#include "app/Qt/Tray/WaylandClipboard.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>

#include <unistd.h>

#include <wayland-server.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "wlr-data-control-unstable-v1-server-protocol.h"

#include "tests/app/Qt/Tray/OffscreenApplication.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using testing_support::ScopedEnvironment;
using testing_support::TemporaryFolder;

// A compositor on a thread of its own, as far as the clipboard needs one: a
// seat and, when asked, data control. It records what the client offers and
// hands the client a pipe to write the text into as soon as it takes the
// clipboard, like a client that pastes at once. Its socket lies in a runtime
// folder of its own, named to clients for as long as it lives.
class Compositor {
public:
    // The fields have already set up the runtime folder and XDG_RUNTIME_DIR before display_ was
    // created, so the automatically named socket is made in that folder.
    explicit Compositor(bool dataControl) {
        // The socket's generated name becomes WAYLAND_DISPLAY for the compositor's lifetime. The
        // globals are created before the dispatch thread starts, so after this point only that
        // thread touches display_ until the destructor joins it.
        waylandDisplay_.emplace("WAYLAND_DISPLAY", wl_display_add_socket_auto(display_));
        wl_global_create(display_, &wl_seat_interface, 1, this, bindSeat);
        if (dataControl) {
            wl_global_create(display_, &zwlr_data_control_manager_v1_interface, 1, this, bindManager);
        }
        // Each dispatch waits at most 10 ms, so the loop checks stop_ at least that often. The
        // flush after each pass sends queued events to the client, such as the send request from
        // selected().
        thread_ = std::thread([this] {
            wl_event_loop* loop = wl_display_get_event_loop(display_);
            while (!stop_) {
                wl_event_loop_dispatch(loop, 10);
                wl_display_flush_clients(display_);
            }
        });
    }

    // The thread is joined before clients and the display are destroyed, so no dispatch runs on a
    // freed display. The environment variables are restored afterwards by the field destructors,
    // in reverse order of declaration.
    ~Compositor() {
        stop_ = true;
        thread_.join();
        wl_display_destroy_clients(display_);
        wl_display_destroy(display_);
    }

    // Returns a copy taken under the lock, because offered_ grows on the dispatch thread.
    [[nodiscard]] std::vector<std::string> offered() {
        const std::lock_guard lock(mutex_);
        return offered_;
    }
    // Both values are atomics written on the dispatch thread, so the main thread can poll them
    // without the mutex. pasteFd stays -1 until the first selection arrives.
    [[nodiscard]] int pasteFd() const { return pasteFd_; }
    [[nodiscard]] bool sourceDestroyed() const { return sourceDestroyed_; }

private:
    // Sources and devices carry the Compositor as user data, passed on from the manager's, so
    // their callbacks can reach it from whichever resource they are handed.
    static Compositor& of(wl_resource* resource) { return *static_cast<Compositor*>(wl_resource_get_user_data(resource)); }

    // The seat is bound with no implementation, because only its presence is needed.
    static void bindSeat(wl_client* client, void*, uint32_t version, uint32_t id) {
        wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    }

    // `data` is the Compositor given to wl_global_create. The manager passes it on to every source
    // and device made from it through of(manager).
    static void bindManager(wl_client* client, void* data, uint32_t version, uint32_t id) {
        static const struct zwlr_data_control_manager_v1_interface implementation = {
            createSource, getDevice, [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }};
        wl_resource* manager = wl_resource_create(client, &zwlr_data_control_manager_v1_interface, static_cast<int>(version), id);
        wl_resource_set_implementation(manager, &implementation, data, nullptr);
    }

    // A source's offer request appends the MIME type under the mutex, and its destroy request
    // frees the resource. The source is made at version 1, whatever version the manager was bound
    // at.
    static void createSource(wl_client* client, wl_resource* manager, uint32_t id) {
        static const struct zwlr_data_control_source_v1_interface implementation = {
            [](wl_client*, wl_resource* source, const char* type) {
                const std::lock_guard lock(of(source).mutex_);
                of(source).offered_.emplace_back(type);
            },
            [](wl_client*, wl_resource* source) { wl_resource_destroy(source); }};
        wl_resource* source = wl_resource_create(client, &zwlr_data_control_source_v1_interface, 1, id);
        // The destructor runs whichever way the source goes, by the client's destroy request or
        // when the client disconnects. It sets the flag that shows a replaced offer was withdrawn.
        wl_resource_set_implementation(source, &implementation, &of(manager), [](wl_resource* gone) {
            of(gone).sourceDestroyed_ = true;
        });
    }

    // The seat argument is ignored because there is only one seat. A device's set_selection
    // request hands its source to selected().
    static void getDevice(wl_client* client, wl_resource* manager, uint32_t id, wl_resource*) {
        static const struct zwlr_data_control_device_v1_interface implementation = {
            [](wl_client*, wl_resource* device, wl_resource* source) { of(device).selected(source); },
            [](wl_client*, wl_resource* device) { wl_resource_destroy(device); }};
        wl_resource* device = wl_resource_create(client, &zwlr_data_control_device_v1_interface, 1, id);
        wl_resource_set_implementation(device, &implementation, &of(manager), nullptr);
    }

    // Acts as a client that pastes at once. It asks the newly selected source to write UTF-8 text
    // into a fresh pipe and closes the compositor's copy of the write end. The reader then sees
    // end of file once the client closes its own copy. On a pipe failure, ASSERT_EQ returns only
    // from this function.
    void selected(wl_resource* source) {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        zwlr_data_control_source_v1_send_send(source, "text/plain;charset=utf-8", pipe[1]);
        ::close(pipe[1]);
        // A new selection replaces the stored fd without closing the old one, so the replacement
        // test closes the first one itself.
        pasteFd_ = pipe[0];
    }

    // Declaration order matters here: the folder and XDG_RUNTIME_DIR must exist before display_ is
    // created and its socket is added in the constructor.
    TemporaryFolder runtime_{"wayland"};
    ScopedEnvironment runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path().string()};
    wl_display* display_ = wl_display_create();
    std::optional<ScopedEnvironment> waylandDisplay_;  // once the socket has its name
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> pasteFd_ = -1;
    std::atomic<bool> sourceDestroyed_ = false;
    // Guards offered_, which is shared between the two threads and is not atomic.
    std::mutex mutex_;
    std::vector<std::string> offered_;
};

// Turns Qt's event loop in slices of up to 10 ms until done() holds, and returns false after ten
// seconds. The client's Wayland traffic is handled only while events are processed here.
bool turnUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// What a pasting client reads from `fd` until the writer closes it; the
// client writes only while the test's loop turns, so the reading is done
// on a thread of its own.
std::string paste(int fd) {
    // `text` is written only by the reader thread and read after join(), so it needs no lock.
    std::string text;
    std::atomic<bool> finished = false;
    std::thread reader([&] {
        char buffer[256];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
        finished = true;
    });
    // The loop must turn while the reader waits, because the client writes the text from Qt's
    // event loop on this thread.
    const bool read = turnUntil([&] { return finished.load(); });
    if (!read) {
        ::close(fd);  // ends the reader
    }
    reader.join();
    return text;
}

// The offscreen application is started once for the whole suite, before any test creates a
// Compositor.
class WaylandClipboardTest : public testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication(); }
};

// The client sends its offers before it sets the selection, and the compositor handles requests in
// order. So once pasteFd is set, the offered list is complete.
TEST_F(WaylandClipboardTest, OffersTheTextAsPlainTextAndWritesItToAClientThatPastes) {
    Compositor compositor(true);
    const auto clipboard = WaylandClipboard::connect();
    ASSERT_NE(clipboard, nullptr);
    clipboard->setText("http://127.0.0.1:8723/mcp");
    ASSERT_TRUE(turnUntil([&] { return compositor.pasteFd() >= 0; }));
    const std::vector<std::string> offered = compositor.offered();
    EXPECT_NE(std::find(offered.begin(), offered.end(), "text/plain;charset=utf-8"), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "UTF8_STRING"), offered.end());
    EXPECT_EQ(paste(compositor.pasteFd()), "http://127.0.0.1:8723/mcp");
}

TEST_F(WaylandClipboardTest, AnotherCopyReplacesTheOfferedText) {
    Compositor compositor(true);
    const auto clipboard = WaylandClipboard::connect();
    ASSERT_NE(clipboard, nullptr);
    clipboard->setText("http://127.0.0.1:8723/mcp");
    ASSERT_TRUE(turnUntil([&] { return compositor.pasteFd() >= 0; }));
    // The first pipe is kept to tell the second selection's pipe apart, and it is closed unread at
    // the end.
    const int first = compositor.pasteFd();
    clipboard->setText("http://127.0.0.1:9100/mcp");
    // The first offer is withdrawn, the second one answers.
    ASSERT_TRUE(turnUntil([&] { return compositor.sourceDestroyed() && compositor.pasteFd() != first; }));
    EXPECT_EQ(paste(compositor.pasteFd()), "http://127.0.0.1:9100/mcp");
    ::close(first);
}

// The inner braces destroy the first compositor, restoring WAYLAND_DISPLAY, before the second case
// unsets it outright.
TEST_F(WaylandClipboardTest, NothingWithoutDataControlOrOutsideAWaylandSession) {
    {
        Compositor compositor(false);
        EXPECT_EQ(WaylandClipboard::connect(), nullptr);
    }
    // nullopt unsets the variable for this scope.
    const ScopedEnvironment noSession("WAYLAND_DISPLAY", std::nullopt);
    EXPECT_EQ(WaylandClipboard::connect(), nullptr);
}

}  // namespace
}  // namespace orvanta
