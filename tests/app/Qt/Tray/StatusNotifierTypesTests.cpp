#include "app/Qt/Tray/StatusNotifierTypes.h"

#include <QImage>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Hosts read alpha, red, green and blue, one byte each in that order: a pixel
// whose four channels differ shows any other order.
TEST(StatusNotifierTypesTest, PicturesGoOutAsARGBInNetworkOrder) {
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0x44));
    picture.setPixel(1, 0, qRgba(0xAA, 0xBB, 0xCC, 0xDD));
    const notifier::IconPixmap pixmap = notifier::iconPixmapOf(picture);
    EXPECT_EQ(pixmap.width, 2);
    EXPECT_EQ(pixmap.height, 1);
    EXPECT_EQ(pixmap.argb, QByteArray::fromHex("44112233DDAABBCC"));
}

}  // namespace
}  // namespace orvanta
