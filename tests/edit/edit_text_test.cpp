/*
 * Checks the text form of edits in both directions, and its replay on a converted picture.
 * ParseEdits turns text into a list of EditOp, FormatEdits turns such a list back into text, and
 * ApplyEdits runs it on an EditSession, whose image and marks the operations change in turn. The
 * refusal tests hold both stages to all or nothing: after an error the caller's list or session is
 * as it was before.
 */
#include <gtest/gtest.h>

#include "duoframe/edit_text.h"
#include "edit_fixture.h"

namespace duoframe {
namespace {

TEST(EditText, ReadsEveryOperationAndWritesItBack) {
  const std::string text =
      "# a touch-up\n"
      "paint 100 50 7\n"
      "paint 101 50 light red   # by name\n"
      "paint 102 50 Light-Blue\n"
      "\n"
      "lock 0 0 319 199\n"
      "detail 10 20 30 40 2.5\n"
      "noflicker 1 2 3 4\n"
      "replan 5 6 7 8\n";
  std::vector<EditOp> ops;
  std::string error;
  ASSERT_TRUE(ParseEdits(text, ops, error)) << error;
  ASSERT_EQ(ops.size(), 7u);
  EXPECT_EQ(ops[0].kind, EditOpKind::kPaint);
  EXPECT_EQ(ops[0].rect.x0, 100);
  EXPECT_EQ(ops[0].rect.y0, 50);
  EXPECT_EQ(ops[0].color, 7);
  EXPECT_EQ(ops[1].color, static_cast<int>(C64Color::kLightRed));
  EXPECT_EQ(ops[1].line, 3);
  EXPECT_EQ(ops[2].color, static_cast<int>(C64Color::kLightBlue));
  EXPECT_EQ(ops[4].kind, EditOpKind::kDetail);
  EXPECT_FLOAT_EQ(ops[4].weight, 2.5f);
  EXPECT_EQ(ops[6].rect.y1, 8);

  std::vector<EditOp> again;
  ASSERT_TRUE(ParseEdits(FormatEdits(ops), again, error)) << error;
  EXPECT_EQ(FormatEdits(again), FormatEdits(ops));
  // Each of the two paint lines takes 15 characters, counting the first one's line end, so 30
  // cover both. The name "light red" comes back as the number 10.
  EXPECT_EQ(FormatEdits(again).substr(0, 30), "paint 100 50 7\npaint 101 50 10");
}

TEST(EditText, TakesAByteOrderMarkAndWindowsLineEnds) {
  std::vector<EditOp> ops;
  std::string error;
  ASSERT_TRUE(ParseEdits("\xEF\xBB\xBFpaint 100 50 7\r\nlock 1 2 3 4\r\n", ops, error)) << error;
  EXPECT_EQ(FormatEdits(ops), "paint 100 50 7\nlock 1 2 3 4\n");
}

TEST(EditText, RefusesABadLineNamingIt) {
  struct Case {
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {"pant 1 2 3", "unknown operation 'pant'"},
      {"paint 1 2", "expected 'paint X Y COLOUR'"},
      {"paint 320 2 1", "x '320' is not 0-319"},
      {"paint 30 200 1", "y '200' is not 0-199"},
      {"paint 30 20 pink", "colour 'pink' is not a C64 colour"},
      {"paint 30 20 16", "colour '16'"},
      {"lock 1 2 3", "expected 'lock X0 Y0 X1 Y1'"},
      {"lock 1 2 3 4 5", "expected"},
      {"replan 9 2 3 4", "first corner"},
      {"detail 1 2 3 4 -1", "weight '-1'"},
      {"detail 1 2 3 4 1e3", "weight"},
      {"noflicker 1 2 3 x", "y 'x'"},
      {"paint 99999999999999999999 2 1", "x '99999999999999999999' is not 0-319"},
      {"lock 0 0 2147483648 4", "x '2147483648'"},
      {"paint -1 2 1", "x '-1'"},
      {"\xEF\xBB\xBFpaint 1 2 3", "unknown operation"},
  };
  for (const Case& c : cases) {
    std::vector<EditOp> ops(1);
    std::string error;
    EXPECT_FALSE(ParseEdits(std::string("paint 100 50 1\n# fine\n") + c.line + "\n", ops, error))
        << c.line;
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(ops.size(), 1u);
  }
}

// A failing edit leaves the session as it was and names its line.
TEST(EditText, AFailedReplayChangesNothing) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"paint 100 50 1\nreplan 0 0 10 10\n", "line 2: replan needs the source picture"},
      {"paint 100 50 1\n\npaint 10 50 1\n", "line 3: pixel (10, 50) lies in the left 24 columns"},
  };
  for (const Case& c : cases) {
    EditSession session;
    session.image = test::Converted(ConversionMode::kNearestColor);
    std::vector<EditOp> ops;
    std::string error;
    ASSERT_TRUE(ParseEdits(c.text, ops, error)) << error;
    EXPECT_FALSE(ApplyEdits(ops, session, error));
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    EXPECT_EQ(session.image, test::Converted(ConversionMode::kNearestColor));
    EXPECT_TRUE(session.marks.Empty());
  }
}

// A replay paints, marks and re-plans as the single calls do.
TEST(EditText, ReplayIsTheCallsInOrder) {
  const ConversionMode mode = ConversionMode::kFloydSteinberg;
  Converter converter;
  EditSession session{test::Converted(mode), &test::EditPhoto(), test::SettingsFor(mode), &converter};
  std::vector<EditOp> ops;
  std::string error;
  ASSERT_TRUE(ParseEdits("paint 100 50 1\npaint 200 60 white\nlock 96 48 103 55\nreplan 0 0 319 199\n"
                         "paint 30 30 2\n",
                         ops, error));
  ASSERT_TRUE(ApplyEdits(ops, session, error)) << error;

  IfliImageBytes image = test::Converted(mode);
  const EditPalette palette(kStandardPalette);
  EditMarks marks;
  StrokeCost cost;
  ASSERT_TRUE(PaintPixel(image, 100, 50, 1, palette, marks, cost, error));
  ASSERT_TRUE(PaintPixel(image, 200, 60, 1, palette, marks, cost, error));
  // The lock covers x 96-103 and y 48-55, so it holds the paint at (100, 50) but not the one at
  // (200, 60). It must precede the re-plan, which covers the whole picture and returns the
  // unlocked pixel to its converted colour.
  marks.Lock({96, 48, 103, 55});
  Replan(image, test::EditPhoto(), test::SettingsFor(mode), marks, kWholePicture, converter);
  ASSERT_TRUE(PaintPixel(image, 30, 30, 2, palette, marks, cost, error));
  EXPECT_EQ(session.image, image);
  EXPECT_EQ(PixelColorAt(image, 100, 50), 1);  // locked
  EXPECT_EQ(PixelColorAt(image, 200, 60), PixelColorAt(test::Converted(mode), 200, 60));
}

}  // namespace
}  // namespace duoframe
