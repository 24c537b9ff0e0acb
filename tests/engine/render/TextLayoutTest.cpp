/*
 * Measures and lays out text with the installed font and checks widths, wrapping, alignment and
 * UTF-8 decoding. Expected values are worked out from the font's own measurements, so few of them
 * depend on exact glyph sizes. Nothing is drawn, so no display is needed.
 */
#include <gtest/gtest.h>

#include "engine/render/Font.h"

namespace {

using engine::Font;
using engine::TextHAlign;
using engine::TextLayoutOptions;

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = Font::Get(Font::Style::Regular);
    // A null font means it is not installed, and skipping here keeps the test bodies from using
    // the null pointer.
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
  }
  Font* font = nullptr;
};

TEST_F(TextLayoutTest, WidthsFollowTheGlyphsAndTheSize) {
  EXPECT_GT(font->MeasureWidth("WWW", 32), 2 * font->MeasureWidth("iii", 32));
  EXPECT_NEAR(font->MeasureWidth("Level 12", 64), 2 * font->MeasureWidth("Level 12", 32), 1e-3f);
  EXPECT_NEAR(font->MeasureWidth("ab", 40), font->MeasureWidth("a", 40) + font->MeasureWidth("b", 40), 1.0f);
  EXPECT_EQ(font->MeasureWidth("", 40), 0.0f);
  // Bold is wider than regular.
  Font* bold = Font::Get(Font::Style::Bold);
  ASSERT_NE(bold, nullptr);
  EXPECT_GT(bold->MeasureWidth("Settings", 40), font->MeasureWidth("Settings", 40));
  // The em size sets the line height: DejaVu's lines are a little over 1.1 em apart.
  EXPECT_NEAR(font->LineHeight(100) / 100, 1.16f, 0.03f);
}

TEST_F(TextLayoutTest, WrappingBreaksBetweenWordsToFitTheBox) {
  TextLayoutOptions o;
  o.size = 30;
  o.wrap = true;
  // The extra 1 keeps rounding from pushing the third word onto the next line.
  o.boxWidth = font->MeasureWidth("Hold rewind to", 30) + 1;
  auto layout = font->Layout("Hold rewind to play time backwards", o);
  ASSERT_EQ(layout.lineWidths.size(), 3u);  // "Hold rewind to" / "play time" / "backwards"
  for (float w : layout.lineWidths) EXPECT_LE(w, o.boxWidth);
  EXPECT_NEAR(layout.lineWidths[0], font->MeasureWidth("Hold rewind to", 30), 1e-3f);
  // Three lines are two line steps apart, plus the ascent above the first baseline and the descent
  // below the last.
  EXPECT_NEAR(layout.height, 2 * layout.lineHeight + font->Ascent(30) + font->Descent(30), 1e-3f);
  // A word longer than the box is split rather than overflowing it.
  o.boxWidth = font->MeasureWidth("abcd", 30);
  auto split = font->Layout("abcdefghij", o);
  EXPECT_GE(split.lineWidths.size(), 3u);
  for (float w : split.lineWidths) EXPECT_LE(w, o.boxWidth + 1e-3f);
  // Without wrapping, only explicit line breaks start new lines.
  o.wrap = false;
  EXPECT_EQ(font->Layout("Hold rewind to play\ntime backwards", o).lineWidths.size(), 2u);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
  TextLayoutOptions o;
  o.size = 40;
  o.boxWidth = 1000;
  float width = font->MeasureWidth("Level 3", 40);
  float first[3];
  for (TextHAlign a : {TextHAlign::Left, TextHAlign::Center, TextHAlign::Right}) {
    o.align = a;
    auto l = font->Layout("Level 3", o);
    ASSERT_FALSE(l.glyphs.empty());
    // The enum value is the index, so Left, Center and Right must stay 0, 1 and 2.
    first[static_cast<int>(a)] = l.glyphs.front().min.x;
  }
  // Differences are compared because the first glyph may not start exactly at the line's edge, and
  // that offset cancels out.
  EXPECT_NEAR(first[1] - first[0], (1000 - width) / 2, 1e-3f);
  EXPECT_NEAR(first[2] - first[0], 1000 - width, 1e-3f);
}

TEST_F(TextLayoutTest, Utf8CharactersAreOneGlyphEachAndBadBytesDoNotBreakLayout) {
  TextLayoutOptions o;
  // The é takes two bytes in UTF-8, so three bytes must give two glyphs.
  EXPECT_EQ(font->Layout("né", o).glyphs.size(), 2u);
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xfe
  // escape.
  EXPECT_EQ(font->Layout("a\xff\xfe"
                         "b",
                         o)
                .glyphs.size(),
            4u);  // two replacement marks between
  size_t i = 0;
  EXPECT_EQ(Font::NextCodepoint("\xe2\x82\xac", i), 0x20ACu);  // the euro sign
  // The index is moved past the three bytes of the character, ready for the next call.
  EXPECT_EQ(i, 3u);
}

}  // namespace
