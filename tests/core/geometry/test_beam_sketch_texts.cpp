/*
 * Checks how the sketch words lengths, offsets and angles, with unreadable values shown as zero.
 */
#include <gtest/gtest.h>

#include "core/geometry/beam_sketch_texts.h"

namespace kalvoro::beam_sketch {
namespace {

TEST(BeamSketchTexts, LengthsDeltasAndAngles) {
  // Halves round to the even millimetre: 62.5 gives 62 and 187.5 gives 188.
  const struct {
    Json value;
    std::string text;
  } lengths[] = {{0.0625, "62 mm"}, {0.1875, "188 mm"}, {-1.2, "-1200 mm"}, {"", "0 mm"},
                 {Json(), "0 mm"},  {"abc", "0 mm"},    {"2.5", "2500 mm"}};
  for (const auto& c : lengths) EXPECT_EQ(_length_text_mm(c.value), c.text) << c.value.dump();
  EXPECT_EQ(_delta_text_mm(1.2, 0), "dX +1200 mm | dY +0 mm");
  EXPECT_EQ(_delta_text_mm(-0.3, "x"), "dX -300 mm | dY +0 mm");
  // -179.97 rounds to -180.0, which is shown as 180.0; likewise -0.04 loses its minus sign.
  EXPECT_EQ(_stretch_angle_text(-179.97), "180.0 deg");
  EXPECT_EQ(_stretch_angle_text(0.04), "0.0 deg");
  EXPECT_EQ(_stretch_angle_text(-0.04), "0.0 deg");
  EXPECT_EQ(_stretch_angle_text(30.0), "30.0 deg");
  EXPECT_EQ(_stretch_angle_text(-90.0), "-90.0 deg");
}

}  // namespace
}  // namespace kalvoro::beam_sketch
