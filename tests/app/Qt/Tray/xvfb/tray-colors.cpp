// orvanta-tray-colors: what the tray reads of the XEmbed tray host on
// $DISPLAY, over Qt's X connection as the application does. Prints
//   manager 0x<window id>|none
//   text <#rrggbb>|none
// the tray manager window and the text colour it names.

#include <QGuiApplication>

#include <cstdio>

#include "app/Qt/Tray/XEmbedTrayColors.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const auto manager = orvanta::xembedTrayManager();
    if (manager) {
        std::printf("manager 0x%x\n", *manager);
    } else {
        std::printf("manager none\n");
    }
    const auto text = orvanta::xembedTrayTextColor();
    std::printf("text %s\n", text ? text->name().toLatin1().constData() : "none");
    return 0;
}
