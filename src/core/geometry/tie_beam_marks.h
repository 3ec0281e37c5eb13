#pragma once
// The mark rules of the multi-mark beam sketches (tie beams and beams): the property record
// of one mark and its normaliser, the marks and codes of span rows, the order of supports
// along a mark's spans, moving a span to another mark, and the texts of the properties list
// and of the last INPUT. Headless, so they are table-tested without a window.
//
// Span rows are Json maps (SegmentRow plus `beam_mark`); a row without a non-empty mark
// belongs to the current mark. Lengths are metres, diameters and spacings whole millimetres.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/beam_sketch_keys.h"

namespace kalvoro::beam_sketch {

// ---- mark properties ------------------------------------------------------------------

// The twelve bar-zone keys, support zone first: top bar, top dia, bottom bar, bottom dia,
// stirrup dia, stirrup spacing; then the same six of the mid-span zone.
const std::vector<std::string>& tie_bar_zone_keys();

// The tie bars' defaults in the order of tie_bar_keys::BY_ZONE, whole millimetres and counts.
constexpr std::array<long long, 12> _tie_bar_defaults() {
  std::array<long long, 12> bars{};
  for (std::size_t i = 0; i < bars.size(); ++i) {
    bars[i] = static_cast<long long>(tie_bar_keys::BY_ZONE[i]->number_default);
  }
  return bars;
}

// The B0, formwork and bar-zone fallbacks of marks without values of their own. Left as
// they are, a mark takes B0 0.05 m, "batako", "screed_b0" and the tie-bar table's defaults;
// a blank text stands for its default.
struct TieDetailDefaults {
  double tie_b0_thick_m = 0.05;
  std::string tie_form_type = "batako";
  std::string tie_b0_type = "screed_b0";
  std::array<long long, 12> tie_bars = _tie_bar_defaults();  // in the order of tie_bar_zone_keys()

  // The fifteen keys: the B0 thickness, the two types, then the bars.
  Json to_json() const;
};

// The fallbacks from the workspace's arguments (the fifteen keys): B0 thickness at least
// 0.01 m (0.05 when zero or missing), form type "batako" and B0 type "screed_b0" when empty,
// counts at least 0 (0 when missing), diameters 13 and stirrup diameters 10 when zero or
// missing, spacings at least 50 (100 / 150 when zero or missing).
TieDetailDefaults _normalize_tie_detail_defaults(const Json& arguments);

// What a mark without values of its own falls back to.
struct MarkPropsContext {
  std::string floor;
  std::string grid;
  std::string concrete = "K250";
  double width_m = 0.25;
  double height_m = 0.4;
  long long qty = 1;
  TieDetailDefaults detail_defaults;
};

// The MarkProps of one mark (21 keys) from a stored or collected record (null counts as
// empty). A value counts when present as a non-zero number or a non-empty text; a bar count
// counts when present and readable, so a count of 0 the user set stays 0. Texts trimmed;
// beam_concrete falls back to the record's tie_concrete, then the context's; width and
// height at least 0.1 m, quantity at least 1, B0 at least 0.01 m, counts at least 0,
// spacings at least 50.
Json _normalize_mark_props(const Json& record, const MarkPropsContext& context);

// ---- marks and codes ------------------------------------------------------------------

// The row's trimmed beam_mark, else the current mark.
std::string _segment_mark_text(const Json& row, std::string_view current_mark);
// "{mark}-{n}": n counts the rows of the source row's mark up to and including the index;
// the source row is the given one when it is a non-empty map, else the row at the index.
// An index outside the rows gives n = 1.
std::string _segment_code(const Json& rows, long long index, std::string_view current_mark,
                          const Json& row = Json());
// The codes of every row in one pass, as _segment_code gives them one by one.
std::vector<std::string> _segment_codes(const Json& rows, std::string_view current_mark);
// The indexes of the rows whose mark is the trimmed mark, in list order; none for "".
std::vector<int> _segment_indexes_for_mark(const Json& rows, std::string_view mark,
                                           std::string_view current_mark);
// Every row without a mark gets the current mark; true when one changed.
bool _ensure_segment_marks(Json& rows, std::string_view current_mark);

// ---- supports -------------------------------------------------------------------------

struct SupportOrderEntry {
  int segment_index = -1;
  Json node;  // node_key, x, y, kind ("endpoint")
  double distance_m = 0.0;
};
// The supports of the given spans, nearest first: each span's start at the running distance
// and its end at distance + length, in list order; a node keeps the entry where it was met
// first unless a later one is strictly nearer; equal distances keep first-met order.
// A node met inside a kept span, at the span's start distance + length x ratio.
struct SpanInnerNode {
  std::string node_key;
  double x = 0.0;
  double y = 0.0;
  double ratio = 0.0;
  std::string kind;
};
using SpanInnerNodes = std::function<std::vector<SpanInnerNode>(int segment_index)>;
// Inner nodes of a span, when given, are met right after its end.
std::vector<SupportOrderEntry> _support_order_for_segment_indexes(const Json& rows, const std::vector<int>& indexes,
                                                                  const SpanInnerNodes& inner_nodes = {});
// Distinct end nodes of a span: 2, 1 when its ends coincide, 0 for an index outside.
int _segment_support_count(const Json& rows, long long index);

// ---- moving a span to another mark ----------------------------------------------------

struct MarkReassignment {
  Json rows;
  int index = -1;  // where the moved span now is
};
// The span taken out, given the target mark and put just after the last remaining span of
// that mark, or at the end when it has none. Rows are not normalised.
MarkReassignment _reassign_row_to_mark(const Json& rows, int index, std::string_view target_mark,
                                       std::string_view current_mark);

// ---- texts ----------------------------------------------------------------------------

// "D13 2/4" for one diameter, "Atas D13 2 | Bawah D16 4" otherwise, "-" without bars.
std::string _segment_properties_bar_zone_text(long long top_count, long long top_dia, long long bottom_count,
                                              long long bottom_dia);
// "D10-100", "-" when the diameter or spacing is 0 or less.
std::string _segment_properties_stirrup_text(long long dia, long long spacing);
// "D10" for equal zones, else "Sup D10 / Lap D8" (zones above 0 only), "-" for none.
std::string _segment_properties_stirrup_size_text(long long support_dia, long long midspan_dia);
// The same from one stirrup's cut length per zone (metres, whole mm in the text).
std::string _segment_properties_stirrup_cutting_text(double support_length_m, double midspan_length_m);
// The value with a point and the fixed decimals; unreadable or non-finite as 0.
std::string _properties_decimal_text(double value, int decimals = 2);
// Whole millimetres with " mm", halves to even.
std::string _properties_mm_text(double value_m);

// "Input terakhir: TB-01 | 250x400 | L 800 mm | K250 | Support 3 | B0 50 mm | Batako" from a
// workspace payload; each summary value falls back to the payload's own key.
std::string _workspace_input_summary_text(const Json& payload, std::string_view current_mark);

}  // namespace kalvoro::beam_sketch
