/*
 * Tests how the XEmbed tray's colour property becomes a text colour. trayTextColorFrom takes a
 * TrayColorsProperty of type atom, format and values, and returns the first three values as red,
 * green and blue, or nothing. The table fixes its rules: the type must be cardinalAtom and the
 * format 32, and there must be at least twelve values. Each of the twelve values must fit in 16
 * bits, and values after the twelfth are ignored. A second test shows that each channel keeps all
 * sixteen bits, and the last shows that with Qt offscreen neither the tray manager nor the colour
 * is read.
 */
#include "app/Qt/Tray/XEmbedTrayColors.h"

#include "tests/app/Qt/Tray/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta {
namespace {

// Xfce's dark panel: text #eeeeec, then error, warning and success.
const std::vector<std::uint32_t> xfceDark = {0xEEEE, 0xEEEE, 0xECEC, 0xCCCC, 0x0000, 0x0000,
                                             0xF5F5, 0x7979, 0x0000, 0x4E4E, 0x9A9A, 0x0606};

// Returns a copy of `values` with one entry replaced. at() throws on an index out of range, so a
// wrong index fails the test instead of writing past the end.
std::vector<std::uint32_t> with(std::vector<std::uint32_t> values, std::size_t at, std::uint32_t value)
{
    values.at(at) = value;
    return values;
}

TEST(XEmbedTrayColors, TheTextColourIsTheFirstOfTwelveCardinals)
{
    // An empty `text` means the property must be rejected. A value of 0x10000 at index 1 and one
    // of 0xFFFFFFFF at index 11 each reject it. So every one of the twelve values is
    // range-checked, not only the three that are read.
    const struct {
        const char* name;
        TrayColorsProperty property;
        std::optional<QColor> text;
    } cases[] = {
        {"Xfce's dark panel", {cardinalAtom, 32, xfceDark}, QColor(0xEE, 0xEE, 0xEC)},
        {"Xfce's light panel",
         {cardinalAtom, 32, with(with(with(xfceDark, 0, 0x2E2E), 1, 0x3434), 2, 0x3636)},
         QColor(0x2E, 0x34, 0x36)},
        {"black and white extremes", {cardinalAtom, 32, with(with(with(xfceDark, 0, 0), 1, 0xFFFF), 2, 0)},
         QColor(0x00, 0xFF, 0x00)},
        {"more than twelve: the rest is ignored",
         {cardinalAtom, 32, [] { auto v = xfceDark; v.push_back(7); return v; }()}, QColor(0xEE, 0xEE, 0xEC)},
        {"short: only the text colour", {cardinalAtom, 32, {0xEEEE, 0xEEEE, 0xECEC}}, std::nullopt},
        {"eleven values", {cardinalAtom, 32, {xfceDark.begin(), xfceDark.end() - 1}}, std::nullopt},
        {"empty", {cardinalAtom, 32, {}}, std::nullopt},
        {"16-bit format", {cardinalAtom, 16, xfceDark}, std::nullopt},
        {"8-bit format", {cardinalAtom, 8, xfceDark}, std::nullopt},
        {"not CARDINAL (INTEGER)", {19, 32, xfceDark}, std::nullopt},
        {"a text value out of range", {cardinalAtom, 32, with(xfceDark, 1, 0x10000)}, std::nullopt},
        {"a signal value out of range", {cardinalAtom, 32, with(xfceDark, 11, 0xFFFFFFFF)}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::optional<QColor> text = trayTextColorFrom(testCase.property);
        // This is an ASSERT because the next lines dereference both optionals.
        ASSERT_EQ(text.has_value(), testCase.text.has_value());
        if (text) {
            // rgb() compares eight bits a channel. The colour's name is streamed so that a failure
            // shows the colour actually returned.
            EXPECT_EQ(text->rgb(), testCase.text->rgb()) << text->name().toStdString();
        }
    }
}

// Sixteen bits a channel: a value between two eight-bit steps rounds.
TEST(XEmbedTrayColors, KeepsSixteenBitsAChannel)
{
    // 0x8000 and 0x7F00 fall between eight-bit steps, and 0x0101 is exactly one. Reading them back
    // through rgba64() shows that the values are kept as given, not scaled down.
    const auto values = with(with(with(xfceDark, 0, 0x8000), 1, 0x7F00), 2, 0x0101);
    const auto text = trayTextColorFrom({cardinalAtom, 32, values});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->rgba64().red(), 0x8000);
    EXPECT_EQ(text->rgba64().green(), 0x7F00);
    EXPECT_EQ(text->rgba64().blue(), 0x0101);
}

// Where Qt draws on no X display there is no tray manager to ask.
TEST(XEmbedTrayColors, OffAnXDisplayNothingIsRead)
{
    // With the offscreen platform Qt has no X connection, so there is no tray manager to ask for.
    startOffscreenApplication();
    EXPECT_FALSE(xembedTrayManager().has_value());
    EXPECT_FALSE(xembedTrayTextColor().has_value());
}

}  // namespace
}  // namespace orvanta
