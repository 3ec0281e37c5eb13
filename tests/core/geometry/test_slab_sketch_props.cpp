/*
 * Checks the conversion between stored slab properties and the values a panel shows, in both
 * directions. Reading turns metres into millimetres, replaces unusable entries with defaults and
 * raises thicknesses that are too small to a minimum. Collecting turns millimetres back into
 * metres and writes the keys in a fixed order. Each direction is tested on its own input, so the
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/geometry/slab_sketch_props.h"

namespace kalvoro::geometry::boundary {
namespace {

TEST(SlabPanelValues, DefaultsAndShownMillimetres) {
  const SlabPanelValues empty = _slab_panel_values(Json::object());
  EXPECT_EQ(empty.concrete, "K250");
  EXPECT_EQ(empty.qty, 1);
  EXPECT_DOUBLE_EQ(empty.thick_mm, 120.0);
  EXPECT_DOUBLE_EQ(empty.b0_mm, 100.0);
  EXPECT_EQ(empty.diameters, (std::array<long long, 4>{10, 13, 10, 13}));
  EXPECT_EQ(empty.spacings, (std::array<long long, 4>{150, 150, 150, 150}));

  struct Case {
    Json props;
    double thick_mm;
    double b0_mm;
    long long qty;
    long long top_x_spacing;
  };
  // In the first row 0.05 m is 50 mm and comes up as 70, while 0.4 m stays 400 because the reader
  // doesn't lower it. In the third, numbers stored as text are parsed, and 0.03 m rises from 30 to
  // 50 mm.
  const Case cases[] = {
      {Json{{"slabThick", 0.05}, {"slabB0Thick", 0.4}, {"slabQty", 0}, {"slab_s_atas_x", 0}}, 70.0, 400.0, 1, 150},
      {Json{{"slabThick", 0}, {"slabB0Thick", ""}, {"slabQty", -3}, {"slab_s_atas_x", 200}}, 120.0, 100.0, 1, 200},
      {Json{{"slabThick", "0.25"}, {"slabB0Thick", 0.03}, {"slabQty", 4}, {"slab_s_atas_x", "175"}}, 250.0, 50.0, 4, 175},
  };
  for (const Case& c : cases) {
    const SlabPanelValues values = _slab_panel_values(c.props);
    EXPECT_DOUBLE_EQ(values.thick_mm, c.thick_mm) << c.props.dump();
    EXPECT_DOUBLE_EQ(values.b0_mm, c.b0_mm) << c.props.dump();  // the field clamps 400 to 300
    EXPECT_EQ(values.qty, c.qty) << c.props.dump();
    EXPECT_EQ(values.spacings[0], c.top_x_spacing) << c.props.dump();
  }
  // Grades and diameters are kept as given, for the combos to keep as extra entries.
  const SlabPanelValues kept = _slab_panel_values(Json{{"slabConcrete", " K450 "}, {"slab_d_atas_x", 22}});
  EXPECT_EQ(kept.concrete, "K450");
  EXPECT_EQ(kept.diameters[0], 22);
}

TEST(SlabPanelValues, AnythingButAMapShowsTheDefaults) {
  // A null, an array and a string must be accepted without throwing and read like an empty object.
  for (const Json& props : {Json(nullptr), Json::array({1}), Json("slab")}) {
    const SlabPanelValues values = _slab_panel_values(props);
    EXPECT_DOUBLE_EQ(values.thick_mm, 120.0) << props.dump();
    EXPECT_DOUBLE_EQ(values.b0_mm, 100.0) << props.dump();
    EXPECT_EQ(values.concrete, "K250") << props.dump();
  }
}

TEST(SlabPanelValues, CollectsTheFifteenKeysInOrder) {
  // The stored order, as the payloads hold it.
  const std::array<std::string_view, 15> stored = {
      "slabMark",       "slabFloor",     "slabQty",       "slabConcrete",   "slabThick",
      "slabOnGround",   "slabB0Thick",   "slab_d_atas_x", "slab_s_atas_x",  "slab_d_bawah_x",
      "slab_s_bawah_x", "slab_d_atas_y", "slab_s_atas_y", "slab_d_bawah_y", "slab_s_bawah_y"};
  EXPECT_EQ(SLAB_PROPS_KEYS, stored);

  SlabPanelValues values;
  values.mark = "  S-01 ";
  values.thick_mm = 150.0;
  values.b0_mm = 80.0;
  const Json props = _slab_props_from_panel(values);
  // The sizes must match before the loop below, which advances one index per item and would run
  // past the end of SLAB_PROPS_KEYS if there were an extra key.
  ASSERT_EQ(props.size(), SLAB_PROPS_KEYS.size());
  size_t i = 0;
  for (const auto& item : props.items()) EXPECT_EQ(item.key(), SLAB_PROPS_KEYS[i++]);
  EXPECT_EQ(props["slabMark"], "S-01");
  EXPECT_DOUBLE_EQ(props["slabThick"].get<double>(), 0.15);
  EXPECT_DOUBLE_EQ(props["slabB0Thick"].get<double>(), 0.08);
  EXPECT_TRUE(props["slab_d_atas_x"].is_number_integer());
  EXPECT_TRUE(props["slabOnGround"].is_boolean());
}

}  // namespace
}  // namespace kalvoro::geometry::boundary
