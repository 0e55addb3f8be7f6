/*
 * Owns a Wayland connection of its own, on which it binds the data-control manager and the first
 * seat, gets a data device and offers text as the clipboard's selection. connect() builds the
 * object and discards it unless both globals were found. Compositor events are read through a
 * socket notifier into dispatch(), which runs the listeners below. setText replaces any earlier
 * source, send() writes the kept text when a client pastes, and cancelled() drops the source once
 * another client takes the clipboard.
 */
#include "app/Qt/Tray/WaylandClipboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>

#include "app/DesktopSession.h"
#include "app/Qt/Tray/wlr-data-control-unstable-v1-client-protocol.h"
#include "platform/BuildInfo.h"
#include "platform/Log.h"

namespace orvanta {

namespace {

const platform::Logger& logger() {
    static const platform::Logger instance(platform::build::serverBundleIdentifier, "WaylandClipboard");
    return instance;
}

// What other clients ask for when they paste plain text.
constexpr const char* textTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT", "STRING"};

// The clipboard as other clients set it reaches us as offers we never read.
void offered(void*, zwlr_data_control_offer_v1*, const char*) {}
const zwlr_data_control_offer_v1_listener offerListener = {offered};

// Type events for the new offer follow this one, so the offer gets a listener that ignores them.
void dataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    zwlr_data_control_offer_v1_add_listener(offer, &offerListener, nullptr);
}
// The selection names the offer that now holds the clipboard; it is destroyed at once because it
// is never read. A null offer means the clipboard was emptied.
void selection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    if (offer != nullptr) {
        zwlr_data_control_offer_v1_destroy(offer);
    }
}
void finished(void*, zwlr_data_control_device_v1*) {}
const zwlr_data_control_device_v1_listener deviceListener = {dataOffer, selection, finished};

void globalRemoved(void*, wl_registry*, uint32_t) {}

}  // namespace

std::unique_ptr<WaylandClipboard> WaylandClipboard::connect() {
    if (!waylandSession()) {
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    // The constructor binds the globals during its roundtrip; if the manager or the seat is
    // missing, the unique_ptr destroys the object here, which also disconnects the display.
    std::unique_ptr<WaylandClipboard> clipboard(new WaylandClipboard(display));
    if (clipboard->manager_ == nullptr || clipboard->seat_ == nullptr) {
        return nullptr;
    }
    return clipboard;
}

WaylandClipboard::WaylandClipboard(wl_display* display) : display_(display) {
    // Static because libwayland keeps only the listener's address, which must outlive the
    // constructor.
    static const wl_registry_listener registryListener = {global, globalRemoved};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    // One roundtrip delivers every global announced so far to global(), so manager_ and seat_ are
    // filled before they are checked.
    wl_display_roundtrip(display_);
    if (manager_ == nullptr || seat_ == nullptr) {
        return;
    }
    device_ = zwlr_data_control_manager_v1_get_data_device(manager_, seat_);
    zwlr_data_control_device_v1_add_listener(device_, &deviceListener, this);
    // The flush sends the device request; from then on, readable data on the display's fd becomes
    // a dispatch() call on the main thread.
    wl_display_flush(display_);
    events_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(events_.get(), &QSocketNotifier::activated, [this] { dispatch(); });
}

WaylandClipboard::~WaylandClipboard() {
    // The notifier goes first so no dispatch runs while the protocol objects are destroyed; the
    // display is disconnected last because every object belongs to it.
    events_.reset();
    dropSource();
    if (device_ != nullptr) {
        zwlr_data_control_device_v1_destroy(device_);
    }
    if (manager_ != nullptr) {
        zwlr_data_control_manager_v1_destroy(manager_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    wl_display_disconnect(display_);
}

void WaylandClipboard::global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                              uint32_t) {
    auto* self = static_cast<WaylandClipboard*>(data);
    // Only the first announcement of each interface is bound and later ones are ignored; version 1
    // is requested.
    if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 && self->manager_ == nullptr) {
        self->manager_ = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
        // The first seat: the one a desktop with one user has.
        self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void WaylandClipboard::setText(const QByteArray& text) {
    static const zwlr_data_control_source_v1_listener sourceListener = {send, cancelled};
    // The text is kept in text_ because send() reads it later, each time a client pastes.
    dropSource();
    text_ = text;
    // connect() returns an object only when the manager and the seat were both bound, so manager_
    // and device_ are set here.
    source_ = zwlr_data_control_manager_v1_create_data_source(manager_);
    zwlr_data_control_source_v1_add_listener(source_, &sourceListener, this);
    for (const char* type : textTypes) {
        zwlr_data_control_source_v1_offer(source_, type);
    }
    zwlr_data_control_device_v1_set_selection(device_, source_);
    wl_display_flush(display_);
}

void WaylandClipboard::dispatch() {
    // A negative result means the connection is lost.
    if (wl_display_dispatch(display_) < 0) {
        // The compositor went away: the clipboard goes with it.
        logger().error("The Wayland clipboard connection ended: %{public}s", std::string(std::strerror(errno)));
        // Disabling the notifier stops further calls on the dead fd.
        events_->setEnabled(false);
        return;
    }
    wl_display_flush(display_);
}

void WaylandClipboard::dropSource() {
    if (source_ != nullptr) {
        zwlr_data_control_source_v1_destroy(source_);
        source_ = nullptr;
    }
}

// A client pastes: the text goes down the pipe it gave. The text is a URL,
// far below a pipe's buffer, so the write does not wait on the reader.
void WaylandClipboard::send(void* data, zwlr_data_control_source_v1*, const char*, int32_t fd) {
    const auto* self = static_cast<WaylandClipboard*>(data);
    const char* next = self->text_.constData();
    qsizetype left = self->text_.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        // A write interrupted by a signal is retried. Any other error, or a write of zero bytes,
        // ends the copy; the fd is closed either way, which tells the reader the text is complete.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        // A partial write moves ahead through the text: with 30 of 50 bytes written, 20 remain for
        // the next pass.
        next += written;
        left -= written;
    }
    ::close(fd);
}

// Another client took the clipboard.
void WaylandClipboard::cancelled(void* data, zwlr_data_control_source_v1*) {
    // dropSource also sets source_ to null, so a later setText or the destructor does not destroy
    // the source a second time.
    static_cast<WaylandClipboard*>(data)->dropSource();
}

}  // namespace orvanta
