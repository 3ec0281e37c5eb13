#include <gtest/gtest.h>

#include <cmath>

#include "core/common/errors.h"
#include "core/engine/calculator.h"

namespace kalvoro::engine {
namespace {

constexpr double kTolerance = 1e-9;

Json pad_2500() {
  return Json{{"footMark", "F-1"}, {"footLength", 2.5}, {"footWidth", 2.5}, {"footThick", 0.3},
              {"footB0Thick", 0.05}, {"foot_d_atas_x", 13}, {"foot_s_atas_x", 150}, {"foot_d_atas_y", 13},
              {"foot_s_atas_y", 150}, {"foot_d_bawah_x", 16}, {"foot_s_bawah_x", 150},
              {"foot_d_bawah_y", 16}, {"foot_s_bawah_y", 150}};
}

double overlap(int dia, double fc) {
  const double db = dia / 1000.0;
  return std::max(std::max(0.3, 12 * db), 390.0 * db / (1.1 * std::sqrt(fc))) * 1.3;
}

TEST(FootingCalculation, WorkedPad) {
  Calculator calculator;
  const CalculationResult r = calculator.calculate_footing(pad_2500());
  EXPECT_EQ(r.type, "Footing");
  EXPECT_EQ(r.code, "F-1");
  EXPECT_EQ(r.concrete, "K250");
  EXPECT_NEAR(r.volume, 1.875, kTolerance);
  EXPECT_NEAR(r.formwork, 3.0, kTolerance);
  EXPECT_NEAR(r.b0_volume, 0.3125, kTolerance);
  EXPECT_EQ(r.b0_thickness, 0.05);
  EXPECT_EQ(r.cover_type, "7cm");
  EXPECT_EQ(r.formwork_type, "plywood");
  EXPECT_FALSE(r.use_hook);
  EXPECT_FALSE(r.hook_type.has_value());
  ASSERT_EQ(r.steel.size(), 4u);

  struct Expected {
    const char* type;
    const char* position;
    const char* direction;
    double len;
    double hook;
    const char* hook_detail;
    bool hook_mode;
    const char* note;
  };
  const Expected lines[] = {
      {"Atas-X (D13-150mm)", "atas", "X", 2.672, 0.312, "12D (156mm/ujung)", true, "2 hook @ 12D | bentang bersih 2360mm"},
      {"Atas-Y (D13-150mm)", "atas", "Y", 2.672, 0.312, "12D (156mm/ujung)", true, "2 hook @ 12D | bentang bersih 2360mm"},
      {"Bawah-X (D16-150mm)", "bawah", "X", 2.68, 0.0, "-", false, "2 leg vertikal @ 160mm | bentang bersih 2360mm"},
      {"Bawah-Y (D16-150mm)", "bawah", "Y", 2.68, 0.0, "-", false, "2 leg vertikal @ 160mm | bentang bersih 2360mm"},
  };
  for (size_t i = 0; i < 4; ++i) {
    const SteelItem& item = *r.steel[i];
    const Expected& e = lines[i];
    EXPECT_EQ(item.type, e.type);
    EXPECT_EQ(item.qty, 17) << e.type;
    EXPECT_EQ(item.position, e.position);
    EXPECT_EQ(item.direction, e.direction);
    EXPECT_NEAR(item.len_net, 2.36, kTolerance) << e.type;
    EXPECT_NEAR(item.len, e.len, kTolerance) << e.type;
    EXPECT_NEAR(item.hook, e.hook, kTolerance) << e.type;
    EXPECT_EQ(item.hook_detail, e.hook_detail);
    EXPECT_EQ(item.is_hook_mode, e.hook_mode);
    EXPECT_EQ(item.is_top_bar, e.hook_mode);
    EXPECT_EQ(item.detail_note, e.note);
    EXPECT_EQ(item.lap, 0.0);
  }
  EXPECT_NEAR(r.steel[0]->overlap_per_splice, overlap(13, 25), 1e-12);
  ASSERT_EQ(r.steel_layer1.size(), 2u);
  ASSERT_EQ(r.steel_layer2.size(), 2u);
  EXPECT_EQ(r.steel_layer1[1], r.steel[1]);
  EXPECT_EQ(r.steel_layer2[0], r.steel[2]);
  EXPECT_EQ(unique_steel_items(r).size(), 4u);
}

TEST(FootingCalculation, EdgeCases) {
  Calculator calculator;
  Json batako = pad_2500();
  batako["footFormType"] = "Batako";
  batako["footQty"] = 3;
  const CalculationResult b = calculator.calculate_footing(batako);
  EXPECT_EQ(b.formwork_type, "Batako");  // passed on as stored
  EXPECT_EQ(b.steel[0]->qty, 51);
  EXPECT_NEAR(b.b0_volume, 0.3125 * 3, kTolerance);

  // A long pad: the top bar's cut length with both hooks passes 12 m and is spliced.
  Json long_pad = pad_2500();
  long_pad["footLength"] = 12.0;
  const CalculationResult l = calculator.calculate_footing(long_pad);
  const SteelItem& top_x = *l.steel[0];
  EXPECT_TRUE(top_x.needs_splicing);
  EXPECT_EQ(top_x.num_bars, 2);
  EXPECT_NEAR(top_x.lap, overlap(13, 25), 1e-12);
  EXPECT_NEAR(top_x.len, 11.86 + 0.312 + overlap(13, 25), kTolerance);
  EXPECT_NEAR(l.lap_length, std::max(overlap(13, 25), overlap(16, 25)), 1e-12);

  // Thin and short pads: legs and spans of 0, top bars of hooks only; spacing 0 gives no bars.
  Json small = pad_2500();
  small["footThick"] = 0.1;
  small["footLength"] = 0.1;
  small["foot_s_bawah_y"] = 0;
  const CalculationResult s = calculator.calculate_footing(small);
  EXPECT_NEAR(s.steel[0]->len, 0.312, kTolerance);
  EXPECT_EQ(s.steel[0]->detail_note, "2 hook @ 12D | bentang bersih 0mm");
  EXPECT_NEAR(s.steel[2]->len, 0.0, kTolerance);
  EXPECT_EQ(s.steel[3]->detail_note, "2 leg vertikal @ 0mm | bentang bersih 2360mm");
  EXPECT_EQ(s.steel[3]->qty, 0);

  // An unset buried cover falls back to the footing's table row.
  Calculator unset;
  unset.set_cover_defaults(Json(0), Json(0));
  const CalculationResult u = unset.calculate_footing(pad_2500());
  EXPECT_EQ(u.cover_type, "5cm");
  EXPECT_NEAR(u.steel[0]->len_net, 2.4, kTolerance);

  const CalculationResult empty = calculator.calculate_footing(Json::object());
  EXPECT_EQ(empty.code, "F-XX");
  EXPECT_EQ(empty.b0_volume, 0.0);
  Json bad = pad_2500();
  bad["footThick"] = Json::array();
  EXPECT_THROW(calculator.calculate_footing(bad), InvalidInputError);
}

}  // namespace
}  // namespace kalvoro::engine
