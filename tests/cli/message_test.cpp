// A message stays one line whatever the names in it hold.

#include "duoframe/message.h"

#include <gtest/gtest.h>

namespace duoframe {
namespace {

TEST(Message, ControlCharactersAreWrittenAsEscapes) {
  EXPECT_EQ(EscapeControls("pic\nture\t1\r.bmp"), "pic\\nture\\t1\\r.bmp");
  EXPECT_EQ(EscapeControls(std::string("a\x1b[2Jb\x7f\0c", 9)), "a\\x1b[2Jb\\x7f\\x00c");
  EXPECT_EQ(EscapeControls("Grüße, 日本.png"), "Grüße, 日本.png");
}

}  // namespace
}  // namespace duoframe
