#pragma once
// The records of the beam and tie-beam sketches and their normalisers, headless so the
// engine and the reports read the stored rows by the same rules the sketch writes them.
//
// Rows travel as Json maps (stored under beamSketchSegments / tieSketchSegments and
// beamSketchSupportNodes / tieSketchSupportNodes); every normaliser works on copies and
// keeps keys it does not handle. BeamSegmentRow and SupportNodeRow are typed read-only
// views of those maps for callers that only read.
//
// Node key: a point named by its x and y in metres, each in fixed point with exactly four
// decimals (ties to even on the exact binary value), joined by "|": (1.25, -0.4) is
// "1.2500|-0.4000". A negative value that shows as zero keeps its sign ("-0.0000").
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/convert.h"
#include "core/common/json.h"
#include "core/geometry/beam_sketch_keys.h"
#include "core/geometry/tie_beam_marks.h"

namespace kalvoro::beam_sketch {

// ---- tolerant readers -------------------------------------------------------------

// The value as a real; absent (nullptr), null or "" give nothing, as does a value that
// does not read as a number (a comma is not a decimal separator).
std::optional<double> _read_real(const Json* value);
// The same, falling back to the default.
using kalvoro::_safe_float;  // the common reader (core/common/convert.h)
// The value under key of a map (nothing when the map lacks it).
const Json* _member(const Json& row, std::string_view key);

// ---- node keys ---------------------------------------------------------------------

std::string _node_key(double x, double y);
// Tolerant form: each coordinate read as a real, unreadable as 0.
std::string _node_key(const Json& x, const Json& y);
// The spellings under which older stored support rows may name the point, in this
// order, repeats dropped: "x|y" at 4 decimals, "x,y" at 2, "x,y" at 4, "x|y" at 2.
std::vector<std::string> _node_key_candidates(double x, double y);
// (x, y) of a key split at its first "|". Throws InvalidInputError on a malformed key;
// callers that read stored keys treat that as an absent key.
std::pair<double, double> _parse_node_key(std::string_view key);

// ---- support props -----------------------------------------------------------------

// The default support of a node: a 300 x 600 mm rectangular column, width along x
// (support_type "column", width_mm 300, depth_mm 600, diameter_mm 300, axis "x").
const Json& default_support_node_props();
// The same table by its own name; prefer the function in code that runs during static
// initialisation.
extern const Json& _DEFAULT_SUPPORT_NODE_PROPS;

// "beam"; the round aliases give "column_round"; the rectangular aliases "column"; any
// other text falls back to the fallback read by the same rule ("column" unless the
// fallback is "beam" or a round alias).
std::string _normalize_support_type_value(const Json& value, std::string_view fallback = "column");
bool _support_is_column_like(std::string_view support_type);
bool _support_uses_round_diameter(std::string_view support_type);

// SupportProps from any stored or incoming map: the fallback (the default props when
// nullptr) overlaid with every key of props, then support_type, width_mm, depth_mm and
// diameter_mm as whole millimetres of at least 100, and axis "x" or "y".
Json _normalize_support_props_value(const Json& props, const Json* fallback = nullptr);
// (W, D) in whole mm after normalising; a round column gives its diameter twice.
std::pair<int, int> _support_dimensions_mm_value(const Json& props, const Json* fallback = nullptr);

// The support-props table seeded from stored support_nodes rows: every map with a
// non-blank node_key, normalised; anchors keep kind, x, y, host_segment_index and
// host_ratio. A later row with the same key replaces an earlier one.
std::map<std::string, Json> _support_props_table(const Json& support_nodes);

// The stored SupportNodeRow of one node: node_key first, then support_type, the resolved
// width_mm and depth_mm, diameter_mm and axis; an anchor whose point is known adds kind
// "anchor", x, y, host_segment_index and host_ratio.
Json _support_node_row(const std::string& node_key, const Json& props,
                       std::optional<std::pair<double, double>> anchor_point = std::nullopt);

// ---- clear lengths -----------------------------------------------------------------

// Support rows by trimmed node key.
using SupportRowMap = std::map<std::string, Json>;

// The support row of the point (x, y): under its node key, else under the first of
// _node_key_candidates holding a non-empty row; nullptr when none.
const Json* _find_support_row(const SupportRowMap& supports, double x, double y);

// Size of a support along a segment, m: width_mm and depth_mm / 1000 (at least 0), the
// width along x unless axis reads "y"; the size along x when the segment runs mainly
// along x (dx > 1.5 dy), along y when dy > 1.5 dx, else the larger of the two.
double _support_face_along_segment_m(const Json& support, const Json& segment_row);

// The segment's length_m (at least 0) less half the support face at each end node,
// floored at 0. An end without a support row deducts half the face of default_support,
// or nothing when that is nullptr.
double _segment_clear_length_m(const Json& segment_row, const SupportRowMap& supports,
                               const Json* default_support = nullptr);

// ---- spans ---------------------------------------------------------------------------

// Normalised spans: the chain pass (rows given by direction and length are laid out from
// the end of the previous kept row, zero-length rows dropped, length, direction, angle and
// height recomputed from the chord) and then the shape pass ("arc": Bezier length with the
// default control point when the stored one is unreadable; "circle": centre and radius of
// the diameter start..end; anything else "line"). geometry_type is always "line".
Json _normalize_beam_segments(const Json& rows, double default_height_m = 0.5);
// A copy made straight: shape "line", control and circle keys removed.
Json _linearize_segment_row(const Json& row);

// "right"/"left" when |dy| <= 1e-6 (right for dx >= 0), "up"/"down" when |dx| <= 1e-6,
// else "diagonal".
std::string _segment_direction_from_points(double start_x, double start_y, double end_x,
                                           double end_y);

// ---- mark props ----------------------------------------------------------------------

// A beam bar key's name among the mark defaults: the key without "beam_" (support_top_bar
// .. mid_stirrup_space).
std::string _bar_default_name(const KeyDescriptor& bar);
// The bar keys' defaults in the order of bar_keys::BY_ZONE, whole millimetres and counts.
constexpr std::array<long long, 12> _beam_bar_defaults() {
  std::array<long long, 12> bars{};
  for (std::size_t i = 0; i < bars.size(); ++i) bars[i] = static_cast<long long>(bar_keys::BY_ZONE[i]->number_default);
  return bars;
}

// The beam workspace's fallbacks of a mark's beam keys: the twelve bar values in the order of
// bar_keys::BY_ZONE and the slab thickness.
struct BeamMarkDefaults {
  std::array<long long, 12> bars = _beam_bar_defaults();
  double slab_thick_m = 0.12;
};

// BeamMarkProps: the tie layer's MarkProps plus beam_support_type (the alias of
// beam_support_type, else support_type, "column" by default), beam_slab_thick_m and the
// twelve beam_* bar keys. A size, diameter, spacing or thickness of 0 takes the default; a
// bar count takes the default only when absent or unreadable, so a count of 0 stays 0.
// Counts at least 0, spacings at least 50 mm, the slab thickness at least 0.
Json _normalize_beam_mark_props(const Json& record, const MarkPropsContext& context,
                                const BeamMarkDefaults& defaults = {});

// ---- typed views ---------------------------------------------------------------------

// One span as the reports read it. length_m is the length along the span's axis: chord,
// Bezier length or circumference, as the sketch stored it.
struct BeamSegmentRow {
  double start_x = 0.0;
  double start_y = 0.0;
  double end_x = 0.0;
  double end_y = 0.0;
  double length_m = 0.0;
  std::string shape = "line";
  std::string beam_mark;

  // Numbers read tolerantly (unreadable as 0); shape other than "arc"/"circle" is "line".
  static BeamSegmentRow from_json(const Json& row);
};

// One stored support node.
struct SupportNodeRow {
  std::string node_key;
  std::string support_type = "column";
  int width_mm = 300;
  int depth_mm = 600;
  int diameter_mm = 300;
  std::string axis = "x";

  // node_key trimmed; sizes and type through _normalize_support_props_value.
  static SupportNodeRow from_json(const Json& row);
};

}  // namespace kalvoro::beam_sketch
