#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/common/errors.h"
#include "core/engine/calculator.h"
#include "core/engine/slab_geometry.h"
#include "core/geometry/boundary_slab.h"

namespace kalvoro::engine {
namespace {

constexpr double kLengthTolerance = 1e-9;
// Arcs and circles are polylines of 48 pieces: lengths near them agree to about a millimetre.
constexpr double kSampledCurveTolerance = 2e-3;

Json line(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"shape", "line"}};
}

Json rectangle_edges(double length, double width) {
  return Json::array({line(0, 0, length, 0), line(length, 0, length, width), line(length, width, 0, width),
                      line(0, width, 0, 0)});
}

// The payload the slab form stores for a drawn slab: rows, the sketch's own summary and the
// bounding sizes copied from it.
Json drawn_slab(const Json& edges, const Json& voids) {
  const Json summary = geometry::boundary::_slab_sketch_summary(edges, voids);
  return Json{{"slabMark", "S-1"},
              {"slabThick", 0.12},
              {"slabLength", summary["bounding_length_m"]},
              {"slabWidth", summary["bounding_width_m"]},
              {"slab_s_atas_x", 150},
              {"slab_s_atas_y", 150},
              {"slabGeometrySource", "interactive_sketch"},
              {"slabSketchSegments", edges},
              {"slabSketchVoids", voids},
              {"slabSketchSummary", summary}};
}

Json manual_slab(double length, double width) {
  return Json{{"slabMark", "S-1"}, {"slabLength", length}, {"slabWidth", width}, {"slabThick", 0.12},
              {"slab_s_atas_x", 150}, {"slab_s_atas_y", 150}};
}

struct Line {
  int qty;
  double len_net;
};

std::vector<Line> lines_of(const CalculationResult& result, const std::string& label) {
  std::vector<Line> lines;
  for (const SteelItemPtr& item : result.steel) {
    if (item->type.rfind(label + " ", 0) == 0) lines.push_back({item->qty, item->len_net});
  }
  return lines;
}

void expect_lines(const CalculationResult& result, const std::string& label, const std::vector<Line>& expected) {
  const auto actual = lines_of(result, label);
  ASSERT_EQ(actual.size(), expected.size()) << label;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].qty, expected[i].qty) << label << " line " << i;
    EXPECT_NEAR(actual[i].len_net, expected[i].len_net, kLengthTolerance) << label << " line " << i;
  }
}

double overlap_d10_k225(double factor = 1.3) {
  const double ld = std::max(0.3, 390.0 * 0.010 / (1.1 * std::sqrt(22.5)));
  return ld * factor;
}

TEST(SlabCalculation, ManualRectangle) {
  Calculator calculator;
  const CalculationResult r = calculator.calculate_slab(manual_slab(5, 4));
  EXPECT_EQ(r.code, "S-1");
  EXPECT_EQ(r.type, "Slab");
  EXPECT_EQ(r.unit, "area");
  EXPECT_EQ(r.concrete, "K225");
  EXPECT_NEAR(r.volume, 20 * 0.12, kLengthTolerance);
  EXPECT_NEAR(r.formwork, 20.0, kLengthTolerance);
  EXPECT_EQ(r.cover_type, "2.5cm");
  ASSERT_EQ(r.steel.size(), 4u);
  const SteelItem& top_x = *r.steel[0];
  EXPECT_EQ(top_x.type, "Atas-X (D10-150mm)");
  EXPECT_EQ(top_x.qty, 27);
  EXPECT_NEAR(top_x.len_net, 4.95, kLengthTolerance);
  EXPECT_EQ(top_x.lap, 0.0);
  EXPECT_EQ(top_x.len, top_x.len_net);
  EXPECT_EQ(top_x.position, "atas");
  EXPECT_EQ(top_x.direction, "X");
  EXPECT_TRUE(top_x.is_top_bar);
  EXPECT_EQ(top_x.detail_note, "");
  EXPECT_NEAR(top_x.overlap_per_splice, overlap_d10_k225(), 1e-12);
  EXPECT_NEAR(top_x.ld, overlap_d10_k225(1.0), 1e-12);
  expect_lines(r, "Atas-Y", {{34, 3.95}});
  expect_lines(r, "Bawah-X", {{21, 4.95}});
  expect_lines(r, "Bawah-Y", {{26, 3.95}});
  EXPECT_FALSE(r.steel[2]->is_top_bar);
  EXPECT_EQ(r.steel[3]->type, "Bawah-Y (D10-200mm)");
  // Top lines are layer 1, bottom lines layer 2: the same records, not copies.
  ASSERT_EQ(r.steel_layer1.size(), 2u);
  ASSERT_EQ(r.steel_layer2.size(), 2u);
  EXPECT_EQ(r.steel_layer1[0], r.steel[0]);
  EXPECT_EQ(r.steel_layer2[1], r.steel[3]);
  EXPECT_EQ(unique_steel_items(r).size(), 4u);
}

TEST(SlabCalculation, DrawnRectangleMatchesManualWhereTheLastLineFallsInside) {
  Calculator calculator;
  const CalculationResult drawn = calculator.calculate_slab(drawn_slab(rectangle_edges(5, 4), Json::array()));
  expect_lines(drawn, "Atas-X", {{27, 4.95}});
  expect_lines(drawn, "Atas-Y", {{34, 3.95}});
  EXPECT_EQ(drawn.steel[0]->detail_note, "geometry-clipped");
  EXPECT_EQ(drawn.steel[0]->type, "Atas-X (D10-150mm)");
  // At 200 mm the last scan line (y = 4.025) lies beyond the edge: one bar fewer than the
  // rectangular count of 21; along Y the last line at x = 5.025 finds nothing as well.
  expect_lines(drawn, "Bawah-X", {{20, 4.95}});
  expect_lines(drawn, "Bawah-Y", {{25, 3.95}});
  EXPECT_NEAR(drawn.volume, 20 * 0.12, 1e-9);
}

TEST(SlabCalculation, RectangularVoidSplitsTheCrossedLines) {
  Calculator calculator;
  const Json voids = Json::parse(R"([{"shape": "rect", "center_x": 2.5, "center_y": 2, "width_m": 1, "length_m": 1}])");
  const CalculationResult r = calculator.calculate_slab(drawn_slab(rectangle_edges(5, 4), voids));
  expect_lines(r, "Atas-X", {{20, 4.95}, {14, 1.95}});
  expect_lines(r, "Atas-Y", {{28, 3.95}, {12, 1.45}});
  EXPECT_NEAR(r.volume, 19 * 0.12, 1e-9);
  EXPECT_NEAR(r.formwork, 19.0, 1e-9);

  // A quantity stored as a real scales each line's count, cut toward zero.
  Json one_and_half = drawn_slab(rectangle_edges(5, 4), voids);
  one_and_half["slabQty"] = 1.5;
  const CalculationResult q = calculator.calculate_slab(one_and_half);
  expect_lines(q, "Atas-X", {{30, 4.95}, {21, 1.95}});
  EXPECT_NEAR(q.volume, 19 * 0.12 * 1.5, 1e-9);
}

TEST(SlabCalculation, NarrowStripGivesNoBarAndEmptyDirectionFallsBack) {
  Calculator calculator;
  // An L whose upright arm is 40 mm wide, less than twice the 25 mm cover.
  Json edges = Json::array({line(0, 0, 5, 0), line(5, 0, 5, 1), line(5, 1, 0.04, 1), line(0.04, 1, 0.04, 4),
                            line(0.04, 4, 0, 4), line(0, 4, 0, 0)});
  const CalculationResult r = calculator.calculate_slab(drawn_slab(edges, Json::array()));
  expect_lines(r, "Atas-X", {{7, 4.95}});  // lines y = 0.025 .. 0.925; above, only the strip

  // A strip 40 mm wide and 4 m long: no X line finds a piece, so X falls back to the
  // rectangle's count over the width and its (zero) net length.
  const CalculationResult strip = calculator.calculate_slab(drawn_slab(rectangle_edges(0.04, 4), Json::array()));
  expect_lines(strip, "Atas-X", {{27, 0.0}});
  EXPECT_EQ(strip.steel[0]->detail_note, "");
  expect_lines(strip, "Atas-Y", {{1, 3.95}});
}

TEST(SlabCalculation, GeometryModeNeedsSourceAndClosedSummary) {
  Calculator calculator;
  const Json voids = Json::parse(R"([{"center_x": 2.5, "center_y": 2, "width_m": 1, "length_m": 1}])");
  struct Case {
    const char* name;
    Json patch;
    bool clipped;
  };
  const Case cases[] = {
      {"source trimmed, any case", Json{{"slabGeometrySource", "  Interactive_Sketch "}}, true},
      {"manual source", Json{{"slabGeometrySource", "manual"}}, false},
      {"absent source", Json{{"slabGeometrySource", nullptr}}, false},
      {"open summary", Json{{"slabSketchSummary", Json{{"boundary_closed", false}, {"net_area_base_m2", 19}}}}, false},
      {"summary not a map", Json{{"slabSketchSummary", "x"}}, false},
      {"no edge rows", Json{{"slabSketchSegments", Json::array()}}, false},
  };
  for (const Case& c : cases) {
    Json payload = drawn_slab(rectangle_edges(5, 4), voids);
    payload.merge_patch(c.patch);
    const CalculationResult r = calculator.calculate_slab(payload);
    EXPECT_EQ(r.steel[0]->detail_note == "geometry-clipped", c.clipped) << c.name;
    if (!c.clipped) expect_lines(r, "Atas-X", {{27, 4.95}});
  }
  // A closed drawn slab without edge rows still takes its area from the summary.
  Json no_rows = drawn_slab(rectangle_edges(5, 4), voids);
  no_rows["slabSketchSegments"] = Json::array();
  EXPECT_NEAR(calculator.calculate_slab(no_rows).volume, 19 * 0.12, 1e-9);
  Json zero_area = no_rows;
  zero_area["slabSketchSummary"]["net_area_base_m2"] = "";
  EXPECT_EQ(calculator.calculate_slab(zero_area).volume, 0.0);
}

TEST(SlabCalculation, OnGroundQuantityGradeAndLaps) {
  Calculator calculator;
  Json ground = manual_slab(5, 4);
  ground["slabOnGround"] = true;
  ground["slabB0Thick"] = 0.05;
  ground["slabQty"] = 2;
  const CalculationResult g = calculator.calculate_slab(ground);
  EXPECT_EQ(g.type, "Slab on Ground");
  EXPECT_TRUE(g.on_ground);
  EXPECT_EQ(g.formwork, 0.0);
  EXPECT_NEAR(g.b0_volume, 20 * 0.05 * 2, 1e-12);
  EXPECT_NEAR(g.volume, 20 * 0.12 * 2, 1e-12);
  EXPECT_EQ(g.cover_type, "7cm");
  EXPECT_EQ(g.steel[0]->qty, 2 * 27);  // count over 4 m at 150 mm, doubled
  EXPECT_NEAR(g.steel[0]->len_net, 5 - 0.14, 1e-12);

  Json above = manual_slab(5, 4);
  above["slabB0Thick"] = 0.05;
  above["slabQty"] = 2;
  above["slabConcrete"] = "K999";
  const CalculationResult a = calculator.calculate_slab(above);
  EXPECT_EQ(a.b0_volume, 0.0);
  EXPECT_EQ(a.b0_thickness, 0.05);
  EXPECT_NEAR(a.formwork, 40.0, 1e-12);
  EXPECT_EQ(a.steel[0]->qty, 54);
  EXPECT_EQ(a.concrete, "K175");
  EXPECT_EQ(a.mix.fc, 17.5);
  EXPECT_EQ(a.qty, 2);

  const CalculationResult spliced = calculator.calculate_slab(manual_slab(14, 4));
  const SteelItem& long_bar = *spliced.steel[0];
  EXPECT_NEAR(long_bar.len_net, 13.95, 1e-12);
  EXPECT_TRUE(long_bar.needs_splicing);
  EXPECT_EQ(long_bar.num_bars, 2);
  EXPECT_EQ(long_bar.splice_count, 1);
  EXPECT_NEAR(long_bar.lap, overlap_d10_k225(), 1e-12);
  EXPECT_NEAR(long_bar.len, 13.95 + overlap_d10_k225(), 1e-12);
  EXPECT_NEAR(spliced.lap_length, overlap_d10_k225(), 1e-12);
  EXPECT_EQ(calculator.calculate_slab(manual_slab(5, 4)).lap_length, 0.0);
}

TEST(SlabCalculation, EmptyMarkAndBadNumbers) {
  Calculator calculator;
  const CalculationResult r = calculator.calculate_slab(Json::object());
  EXPECT_EQ(r.code, "S-XX");
  EXPECT_EQ(r.floor, "-");
  EXPECT_EQ(r.grid, "-");
  EXPECT_EQ(r.volume, 0.0);
  EXPECT_EQ(r.steel[0]->qty, 1);  // one bar over a width of 0
  for (const char* key : {"slabLength", "slabThick", "slab_s_atas_x", "slabQty"}) {
    Json payload = manual_slab(5, 4);
    payload[key] = "abc";
    EXPECT_THROW(calculator.calculate_slab(payload), InvalidInputError) << key;
  }
  // Edge rows are read tolerantly: an unreadable coordinate counts as 0.
  Json drawn = drawn_slab(rectangle_edges(5, 4), Json::array());
  drawn["slabSketchSegments"][0]["start_x"] = "abc";
  EXPECT_NO_THROW(calculator.calculate_slab(drawn));
}

// A drawn slab with an arc edge and a circular void: a 6 x 4 m rectangle whose top edge
// bulges out to y = 4.5 (control point (3, 5)), with a void of radius 0.5 m at (3, 2).
class ArcVoidSlab : public testing::Test {
 protected:
  static constexpr double kCover = 0.025;
  static constexpr double kSpacing = 0.15;

  Json payload() const {
    Json arc = line(6, 4, 0, 4);
    arc["shape"] = "arc";
    arc["control_x"] = 3.0;
    arc["control_y"] = 5.0;
    const Json edges = Json::array({line(0, 0, 6, 0), line(6, 0, 6, 4), arc, line(0, 4, 0, 0)});
    const Json voids = Json::parse(R"([{"shape": "circle", "center_x": 3, "center_y": 2, "radius_m": 0.5}])");
    return drawn_slab(edges, voids);
  }

  // The exact top edge over x: y = 4 + 2 t (1 - t) with t = 1 - x / 6.
  static double top_at(double x) {
    const double t = 1.0 - x / 6.0;
    return 4.0 + 2.0 * t * (1.0 - t);
  }
};

TEST_F(ArcVoidSlab, VerticalBarsFollowTheArcAndSkipTheVoid) {
  Calculator calculator;
  const Json slab = payload();
  EXPECT_NEAR(slab["slabWidth"].get<double>(), 4.5, 1e-3);
  const CalculationResult r = calculator.calculate_slab(slab);

  int expected_pieces = 0;
  double expected_total = 0.0;
  double expected_longest = 0.0;
  const int lines = static_cast<int>(std::floor(6.0 / kSpacing)) + 1;
  for (int k = 0; k < lines; ++k) {
    const double x = kCover + k * kSpacing;
    if (x >= 6.0) break;
    const double top = top_at(x);
    const double dx = x - 3.0;
    if (std::fabs(dx) < 0.5) {
      const double half = std::sqrt(0.25 - dx * dx);
      expected_pieces += 2;
      expected_total += (2.0 - half - 2 * kCover) + (top - (2.0 + half) - 2 * kCover);
    } else {
      expected_pieces += 1;
      expected_total += top - 2 * kCover;
      expected_longest = std::max(expected_longest, top - 2 * kCover);
    }
  }
  int pieces = 0;
  double total = 0.0;
  std::set<double> lengths;
  for (const SteelItemPtr& item : r.steel) {
    if (item->type.rfind("Atas-Y", 0) != 0) continue;
    EXPECT_EQ(item->detail_note, "geometry-clipped");
    pieces += item->qty;
    total += item->qty * item->len_net;
    lengths.insert(item->len_net);
  }
  EXPECT_EQ(pieces, expected_pieces);
  EXPECT_NEAR(total, expected_total, kSampledCurveTolerance * expected_pieces);
  // Lines come longest first.
  const auto top_y = lines_of(r, "Atas-Y");
  for (size_t i = 1; i < top_y.size(); ++i) EXPECT_GT(top_y[i - 1].len_net, top_y[i].len_net);
  EXPECT_NEAR(*lengths.rbegin(), expected_longest, kSampledCurveTolerance);

  // Concrete comes from the sketch's net area: the rectangle, the parabolic cap, less the void.
  const double cap = 2.0 / 3.0 * 6.0 * 0.5;
  EXPECT_NEAR(r.volume, (24.0 + cap - M_PI * 0.25) * 0.12, 0.01);
}

TEST_F(ArcVoidSlab, HorizontalBarsAboveTheChordAreShortened) {
  const Json slab = payload();
  const std::vector<double> pieces = _calc_slab_rebar_piece_lengths(
      {.edge_rows = slab["slabSketchSegments"], .void_rows = slab["slabSketchVoids"], .axis = "X",
       .bounding_length = 6.0, .bounding_width = slab["slabWidth"].get<double>(), .spacing = kSpacing,
       .cover = kCover});
  // Line k lies at y = 0.025 + 0.15 k; above y = 4 the arc closes it in: at y the arc spans
  // x where 2 t (1 - t) = y - 4.
  const int lines = static_cast<int>(std::floor(slab["slabWidth"].get<double>() / kSpacing)) + 1;
  size_t index = 0;
  for (int k = 0; k < lines; ++k) {
    const double y = kCover + k * kSpacing;
    std::vector<double> expected;
    if (y <= 4.0) {
      if (std::fabs(y - 2.0) < 0.5) {
        const double half = std::sqrt(0.25 - (y - 2.0) * (y - 2.0));
        expected = {3.0 - half - 2 * kCover, 6.0 - (3.0 + half) - 2 * kCover};
      } else {
        expected = {6.0 - 2 * kCover};
      }
    } else if (y < 4.5) {
      const double d = std::sqrt(0.25 - (y - 4.0) / 2.0);  // t = 0.5 +- d
      const double width = 6.0 * 2.0 * d;
      if (width - 2 * kCover > 1e-6) expected = {width - 2 * kCover};
    }
    for (double e : expected) {
      ASSERT_LT(index, pieces.size()) << "line " << k;
      EXPECT_NEAR(pieces[index], e, 3 * kSampledCurveTolerance) << "line " << k;
      ++index;
    }
  }
  EXPECT_EQ(index, pieces.size());
}

}  // namespace
}  // namespace kalvoro::engine
