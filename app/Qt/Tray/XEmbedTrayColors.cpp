/*
 * Reads the text colour that an XEmbed tray host publishes, asking over Qt's own X connection.
 * xembedTrayManager finds the window that owns the tray selection of Qt's screen. colorsProperty
 * reads up to twelve 32-bit values of the colours property on that window. trayTextColorFrom
 * checks those values and builds the colour from the first three. Each step yields nothing where
 * the atom, the owner or the property is missing.
 */
#include "app/Qt/Tray/XEmbedTrayColors.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/Qt/Tray/QtX11Connection.h"

namespace orvanta {
namespace {

// Three channels for each of four colours. It is also the length passed to the property request,
// which counts 32-bit units, so at most twelve values are read.
constexpr std::size_t colorValues = 12;

// xcb allocates its replies with malloc; this deleter lets unique_ptr release them with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyOf = std::unique_ptr<Reply, FreeReply>;

// The screen DISPLAY names, as Qt takes it: 0 unless it says another.
int displayScreen()
{
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name makes xcb read DISPLAY: ":0.1" gives screen 1. The host string is allocated by
    // the call, so it is freed even when parsing fails.
    const bool parsed = xcb_parse_display(nullptr, &host, &display, &screen) != 0;
    std::free(host);
    return parsed ? screen : 0;
}

// An atom that some client has made already: a name no one has used is a
// property no one has set.
std::optional<xcb_atom_t> existingAtom(xcb_connection_t* connection, const std::string& name)
{
    // only_if_exists is 1, so the server answers NONE instead of creating the atom, and merely
    // asking leaves no trace.
    const ReplyOf<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.data()), nullptr));
    if (reply == nullptr || reply->atom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    return reply->atom;
}

std::optional<xcb_window_t> trayManager(xcb_connection_t* connection)
{
    // Screen 0 gives the selection name _NET_SYSTEM_TRAY_S0.
    const auto selection = existingAtom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(displayScreen()));
    if (!selection) {
        return std::nullopt;
    }
    const ReplyOf<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, *selection), nullptr));
    if (reply == nullptr || reply->owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return reply->owner;
}

std::optional<TrayColorsProperty> colorsProperty(xcb_connection_t* connection, xcb_window_t manager)
{
    const auto colors = existingAtom(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (!colors) {
        return std::nullopt;
    }
    const ReplyOf<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, manager, *colors, XCB_GET_PROPERTY_TYPE_ANY, 0, colorValues),
        nullptr));
    if (reply == nullptr || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    // Values in another format are left empty; trayTextColorFrom then rejects the property for its
    // format.
    TrayColorsProperty property{reply->type, reply->format, {}};
    if (reply->format == 32) {
        // For format 32 the length is in bytes, so 48 bytes give twelve values.
        property.values.resize(std::size_t(xcb_get_property_value_length(reply.get())) / sizeof(std::uint32_t));
        std::memcpy(property.values.data(), xcb_get_property_value(reply.get()),
                    property.values.size() * sizeof(std::uint32_t));
    }
    return property;
}

}  // namespace

std::optional<QColor> trayTextColorFrom(const TrayColorsProperty& property)
{
    if (property.type != cardinalAtom || property.format != 32 || property.values.size() < colorValues) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < colorValues; ++i) {
        // Each value must fit 16 bits, because fromRgba64 takes 16-bit channels: 65535, 0, 0 is
        // full red, with the default alpha leaving it opaque.
        if (property.values[i] > 0xFFFF) {
            return std::nullopt;
        }
    }
    return QColor::fromRgba64(std::uint16_t(property.values[0]), std::uint16_t(property.values[1]),
                              std::uint16_t(property.values[2]));
}

std::optional<std::uint32_t> xembedTrayManager()
{
    xcb_connection_t* connection = qtX11Connection();
    // A connection in an error state answers no requests, so no lookup is tried on it.
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        return std::nullopt;
    }
    return trayManager(connection);
}

std::optional<QColor> xembedTrayTextColor()
{
    const std::optional<std::uint32_t> manager = xembedTrayManager();
    if (!manager) {
        return std::nullopt;
    }
    const std::optional<TrayColorsProperty> property = colorsProperty(qtX11Connection(), *manager);
    return property ? trayTextColorFrom(*property) : std::nullopt;
}

}  // namespace orvanta
