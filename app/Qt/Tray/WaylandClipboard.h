#pragma once
// The clipboard in a Wayland session, reached without a window. Wayland
// hands the clipboard only to the client the user last clicked or typed
// in, with the serial of that input; a copy chosen in the tray's menu, which
// the panel draws, gives us none, so Qt's clipboard is refused there. The
// data-control protocol (wlroots compositors, Plasma) lets a client offer
// the clipboard on a connection of its own. Main thread.

#include <QByteArray>
#include <QSocketNotifier>

#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;

namespace orvanta {

class WaylandClipboard {
public:
    // Nothing outside a Wayland session, or where the compositor offers no
    // data control.
    [[nodiscard]] static std::unique_ptr<WaylandClipboard> connect();
    ~WaylandClipboard();
    WaylandClipboard(const WaylandClipboard&) = delete;
    WaylandClipboard& operator=(const WaylandClipboard&) = delete;

    // Makes `text` the clipboard's content, as plain text, until another
    // client takes the clipboard.
    void setText(const QByteArray& text);

private:
    explicit WaylandClipboard(wl_display* display);
    void dispatch();
    void dropSource();

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void send(void* data, zwlr_data_control_source_v1* source, const char* mimeType, int32_t fd);
    static void cancelled(void* data, zwlr_data_control_source_v1* source);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_data_control_manager_v1* manager_ = nullptr;
    zwlr_data_control_device_v1* device_ = nullptr;
    zwlr_data_control_source_v1* source_ = nullptr;
    std::unique_ptr<QSocketNotifier> events_;
    QByteArray text_;
};

}  // namespace orvanta
