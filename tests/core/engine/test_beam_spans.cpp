// A beam or tie beam drawn in its sketch is detailed span by span on each span's own
// length, and its per-span rows carry exactly those details.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/common/numbers.h"
#include "core/engine/beam_spans.h"
#include "core/engine/calculator.h"
#include "core/engine/export_items.h"

namespace kalvoro::engine {
namespace {

constexpr double kTol = 1e-9;

long long mm(double metres) { return static_cast<long long>(round_half_even(metres * 1000.0, 0)); }

// Spans laid end to end along x, with a support row of the given width at every node.
struct SketchRows {
  Json segments = Json::array();
  Json nodes = Json::array();
};

SketchRows spans_along_x(std::initializer_list<double> lengths, int support_width_mm) {
  SketchRows rows;
  double x = 0.0;
  auto node = [&](double at) {
    rows.nodes.push_back({{"node_key", beam_sketch::_node_key(at, 0.0)}, {"support_type", "column"},
                          {"width_mm", support_width_mm}, {"depth_mm", 600}, {"axis", "x"}});
  };
  node(x);
  for (double length : lengths) {
    rows.segments.push_back({{"start_x", x}, {"start_y", 0.0}, {"end_x", x + length}, {"end_y", 0.0},
                             {"length_m", length}, {"beam_mark", "B-01"}});
    x += length;
    node(x);
  }
  return rows;
}

// The beam defaults (4 top and 2 bottom D16 at the supports, 2 top and 4 bottom at midspan,
// stirrups D10 at 100 and 150 mm, 300 x 500) drawn as the given spans on 300 mm columns.
Json sketched_beam(std::initializer_list<double> lengths) {
  const SketchRows rows = spans_along_x(lengths, 300);
  Json data = element_defaults("beam");
  double total = 0.0;
  for (double length : lengths) total += length;
  data["beamMark"] = "B-01";
  data["beamLength"] = total;
  data["beamSupportCount"] = static_cast<int>(lengths.size()) + 1;
  data["beamSketchSegments"] = rows.segments;
  data["beamSketchSupportNodes"] = rows.nodes;
  return data;
}

CalculationResult computed(const Json& data, bool tie_beam) {
  CalculationResult result = tie_beam ? Calculator().calculate_tiebeam(data) : Calculator().calculate_beam(data);
  result.element_key = tie_beam ? "tiebeam" : "beam";
  result.source_data = data;
  return result;
}

// Cut lengths (mm) of the lines whose type holds the words, in order.
std::vector<long long> cuts(const CalculationResult& item, const std::string& words) {
  std::vector<long long> lengths;
  for (const SteelItemPtr& line : item.steel) {
    if (line->type.find(words) != std::string::npos) lengths.push_back(mm(line->len));
  }
  return lengths;
}

struct SpanDetail {
  int support_stirrups;
  int midspan_stirrups;
  std::vector<long long> end_top, internal_top, midspan_bottom;  // cut lengths, mm
};

void expect_spans(const std::vector<CalculationResult>& spans, const std::vector<SpanDetail>& expected) {
  ASSERT_EQ(spans.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(spans[i].code);
    ASSERT_EQ(spans[i].stirrup_segments.size(), 2u);
    EXPECT_EQ(spans[i].stirrup_segments[0].count, expected[i].support_stirrups);
    EXPECT_EQ(spans[i].stirrup_segments[1].count, expected[i].midspan_stirrups);
    EXPECT_EQ(cuts(spans[i], "Atas Tumpuan Ujung"), expected[i].end_top);
    EXPECT_EQ(cuts(spans[i], "Atas Tumpuan Tengah"), expected[i].internal_top);
    EXPECT_EQ(cuts(spans[i], "Bawah Lapangan Tambahan"), expected[i].midspan_bottom);
  }
}

TEST(SketchedBeamSpans, ReadFromTheStoredRows) {
  Json data = sketched_beam({4.0, 3.0});
  data["beamSketchSegments"].push_back("not a row");
  const std::vector<SketchSpan> spans = beam_sketch_spans(data, false);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].axis_length, 4.0, kTol);
  EXPECT_NEAR(spans[0].clear_length, 3.7, kTol);
  EXPECT_NEAR(spans[1].clear_length, 2.7, kTol);
  EXPECT_TRUE(beam_sketch_spans(data, true).empty()) << "a tie beam reads its own keys";
  EXPECT_TRUE(beam_sketch_spans(element_defaults("beam"), false).empty());
}

// Spans of 4 m and 3 m between 300 mm columns: clear 3.7 m and 2.7 m. Each span has a
// support zone of a quarter of its clear length at each end (10 and 7 stirrups at 100 mm)
// and a midspan zone of half of it (13 and 10 at 150 mm). The extra bars reach a quarter
// of their own span (+ half a lap and the hook at an end, a quarter of each neighbour and a
// lap over the internal support), the midspan extras half of it plus a lap.
TEST(SketchedBeamSpans, EachSpanIsDetailedOnItsOwnClearLength) {
  const CalculationResult result = computed(sketched_beam({4.0, 3.0}), false);

  // The member: the continuous bars still run its full 7 m, every zone line is its span's.
  ASSERT_EQ(result.steel.size(), 7u);
  EXPECT_EQ(result.steel[0]->type, "Tul. Atas Kontinu (2D16)");
  EXPECT_NEAR(result.steel[0]->len_net, 7.0, kTol);
  EXPECT_EQ(result.steel[0]->span, -1);
  EXPECT_EQ(cuts(result, "Atas Tumpuan Ujung"), (std::vector<long long>{1533, 1283}));
  EXPECT_EQ(cuts(result, "Atas Tumpuan Tengah"), std::vector<long long>{2432});
  EXPECT_EQ(cuts(result, "Bawah Lapangan Tambahan"), (std::vector<long long>{2682, 2182}));
  EXPECT_EQ(result.steel[2]->type, "Tul. Atas Tumpuan Ujung (2D16)");
  EXPECT_EQ(result.steel[2]->qty, 2);
  const StirrupData& stirrup = *result.stirrup;
  EXPECT_EQ(stirrup.support->count, 20 + 14);
  EXPECT_EQ(stirrup.midspan->count, 13 + 10);
  EXPECT_EQ(stirrup.total_count, 57);
  EXPECT_EQ(stirrup.support->support_count, 3);
  // 57 stirrups of 1.6 m (300 x 500 less covers, plus bends) of D10.
  EXPECT_NEAR(stirrup.nett_weight, 57 * stirrup.support->length * steel_weight(10), 1e-9);

  // Its rows, span by span.
  expect_spans(export_utils::_expand_items_for_export({result}),
               {{20, 13, {1533}, {1341}, {2682}}, {14, 10, {1283}, {1091}, {2182}}});
}

TEST(SketchedBeamSpans, EqualSpansOfALengthAndSupportCountStayAsTheyWere) {
  // Entered without a sketch: two equal spans of 3.5 m over the 7 m length.
  Json data = sketched_beam({4.0, 3.0});
  data.erase("beamSketchSegments");
  const CalculationResult result = Calculator().calculate_beam(data);
  EXPECT_EQ(cuts(result, "Atas Tumpuan Ujung"), std::vector<long long>{1483});
  EXPECT_EQ(cuts(result, "Atas Tumpuan Tengah"), std::vector<long long>{2582});
  EXPECT_EQ(result.stirrup->support->count, 36);
  EXPECT_EQ(result.stirrup->midspan->count, 24);
  for (const SteelItemPtr& line : result.steel) EXPECT_EQ(line->span, -1);
}

TEST(SketchedBeamSpans, SingleSpanKeepsBothEndsOnOneLine) {
  const CalculationResult result = computed(sketched_beam({4.0}), false);
  EXPECT_EQ(cuts(result, "Atas Tumpuan Ujung"), std::vector<long long>{925 + 192});
  EXPECT_EQ(result.steel[2]->qty, 4);
  EXPECT_EQ(result.stirrup->total_count, 20 + 13);
  expect_spans(export_utils::_expand_items_for_export({result}), {{20, 13, {1117}, {}, {1850}}});
}

// A tie beam's spans are measured on their axis: 4 m and 3 m give support zones of 1.0 m and
// 0.75 m (11 and 8 stirrups) and midspan zones of 2.0 m and 1.5 m (14 and 11); the quantity
// multiplies every count.
TEST(SketchedBeamSpans, TieBeamSpansOnTheirAxis) {
  const SketchRows rows = spans_along_x({4.0, 3.0}, 300);
  Json data = element_defaults("tiebeam");
  data["tieMark"] = "TB-01";
  data["tieLength"] = 7.0;
  data["tieQty"] = 2;
  data["tieSketchSegments"] = rows.segments;
  data["tieSketchSupportNodes"] = rows.nodes;
  const CalculationResult result = computed(data, true);
  EXPECT_EQ(result.stirrup->support->count, 2 * (22 + 16));
  EXPECT_EQ(result.stirrup->midspan->count, 2 * (14 + 11));
  const auto spans = export_utils::_expand_items_for_export({result});
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].stirrup_segments[0].type, "BEGEL TUMPUAN");
  EXPECT_EQ(spans[0].stirrup_segments[0].count, 44);
  EXPECT_EQ(spans[1].stirrup_segments[0].count, 32);
  EXPECT_EQ(spans[0].stirrup_segments[1].count, 28);
  EXPECT_EQ(spans[1].stirrup_segments[1].count, 22);
}

TEST(SketchedBeamSpans, RowsAddUpToTheMember) {
  const CalculationResult result = computed(sketched_beam({5.0, 2.5, 4.0}), false);
  const auto spans = export_utils::_expand_items_for_export({result});
  ASSERT_EQ(spans.size(), 3u);
  double member_steel = 0.0, rows_steel = 0.0;
  long long member_bars = 0, rows_stirrups = 0;
  for (const SteelItemPtr& line : result.steel) {
    member_steel += line->qty * (line->len_net + line->hook + line->lap);
    member_bars += line->qty;
  }
  for (const CalculationResult& span : spans) {
    for (const SteelItemPtr& line : span.steel) rows_steel += line->qty * line->len;
    for (const StirrupEntry& entry : span.stirrup_segments) rows_stirrups += entry.count;
  }
  EXPECT_GT(member_bars, 0);
  EXPECT_NEAR(rows_steel, member_steel, 1e-9);
  EXPECT_EQ(rows_stirrups, result.stirrup->total_count);
}

}  // namespace
}  // namespace kalvoro::engine
