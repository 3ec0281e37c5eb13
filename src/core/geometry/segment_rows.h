#pragma once
// The rows of a segment-chain sketch (masonry wall, and the beam, tie-beam and wall
// sketches built on it): tolerant converters, length units, node keys, segment families
// and codes, the reading rules of main-column rows and the per-segment finish rows.
//
// Rows are Json maps in Json arrays. Every operation works on copies and carries keys it
// does not handle unchanged. A null Json stands for a value that is not there (an absent
// key reads as null); where the rules tell a missing key from a present one, the row
// readers look at the key itself. Metres, y up, degrees counter-clockwise.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/convert.h"
#include "core/common/json.h"
#include "core/geometry/polygon_ops.h"
#include "core/geometry/sketch_row_rules.h"

namespace kalvoro::geometry::segment {

inline constexpr const char* kDefaultSegmentMark = "MW";
// A segment-hosted main column this close to an end of its host acts on that end's node.
inline constexpr double kMainColumnEndpointTolerance = 0.001;
// Within this of -180 degrees a rotation counts as +180.
inline constexpr double kRotationWrapTolerance = 1e-9;
inline constexpr double kDefaultMainColumnWidthMm = 300.0;
inline constexpr double kDefaultMainColumnDepthMm = 600.0;

// ---- tolerant converters ----------------------------------------------------------

// Numbers, booleans and numeric texts (decimal or exponent notation, blanks around
// allowed, no decimal comma) as reals. Null, "" and anything unreadable or not finite give
// the default unchanged.
using kalvoro::_safe_float;  // the common reader (core/common/convert.h)
// The same with a default that may be nothing, so a caller can test for an unreadable value.
std::optional<double> _safe_float(const Json& value, std::optional<double> default_value);
// Whole-number texts (" 3 ", "+3") and numbers truncated toward zero ("2.0" as text is not
// whole); null, "" and anything unreadable give the default.
long long _safe_index(const Json& value, long long default_value = -1);
// The value as a real (the default when unreadable), clamped to 0..1.
double _clamp_ratio(const Json& value, double default_value = 0.5);
// A number from a text that may carry a unit ("2,5 m2/sak" gives 2.5); null, false, 0 and
// empty values give the default.
double _parse_numeric_text(const Json& value, double default_value = 0.0);
// Copies of the rows; anything but an array gives an empty array.
Json _copy_rows(const Json& rows);

// The value under key, or null when the row (or a non-map) lacks it.
const Json& _row_value(const Json& row, std::string_view key);
// The value of key in row read with _safe_float; an absent key gives the default.
double _row_float(const Json& row, std::string_view key, double default_value = 0.0);
// The text of the first of the keys whose value is there and reads as a non-empty text
// (its surrounding blanks kept); empty when none does.
std::string _first_text(const Json& row, std::string_view key, std::string_view alternate_key);
// The key is present with a value that is not null and, as text, not blank.
bool _has_value(const Json& row, std::string_view key);

// ---- length units -----------------------------------------------------------------

// Metres into a millimetre input box: whole millimetres rounded half to even (unreadable or
// negative metres count as 0), at least the minimum.
long long _mm_value_from_m(const Json& value_m, long long minimum_mm = 0);
// A millimetre input read as metres: 50 gives 0.05; unreadable or negative gives 0.
double _length_input_to_m(const Json& value_mm);
// "12 mm": metres as whole millimetres rounded half to even, negative counted as 0.
std::string _format_mm_text(const Json& value_m);

// ---- node keys --------------------------------------------------------------------

// "1.2500|-0.4000"; "-0.0000" keeps its sign and differs from "0.0000".
std::string _node_key(double x, double y);
// Throws InvalidInputError on a key without "|" or with a part that is not a number;
// callers that read stored keys treat that as an absent key.
PointXY _parse_node_key(std::string_view key);
// The keys of a row's start and end (coordinates read with _safe_float, missing as 0).
std::pair<std::string, std::string> _segment_node_keys(const Json& row);

// ---- families and codes -----------------------------------------------------------

// What a base mark of blanks only becomes: an option of the row reader.
using rows::BlankBaseMark;

// The first non-empty of base_mark, segment_prefix, the default mark and "MW", trimmed;
// when that is blank, "MW" or the default mark as the blank rule says.
std::string _segment_base_mark(const Json& row, std::string_view default_mark = kDefaultSegmentMark,
                               BlankBaseMark blank = BlankBaseMark::mw);
// Copies with base_mark written on every row, a row without one taking the fallback.
Json _backfill_segment_base_marks(const Json& rows, std::string_view fallback_mark);
// The same for one row, in place.
void _backfill_segment_base_mark(Json& row, std::string_view fallback_mark);
// How many rows up to and including the index share its base mark (at least 1); an index
// outside the list gives max(1, index + 1).
long long _segment_family_ordinal(const Json& rows, long long segment_index,
                                  std::string_view default_mark = kDefaultSegmentMark,
                                  BlankBaseMark blank = BlankBaseMark::mw);
// "MW-3": the base mark and the family ordinal; outside the list the default mark and
// index + 1.
std::string _segment_code_from_rows(const Json& rows, long long segment_index,
                                    std::string_view default_mark = kDefaultSegmentMark,
                                    BlankBaseMark blank = BlankBaseMark::mw);
// The codes of every row in one pass, as _segment_code_from_rows gives them one by one.
std::vector<std::string> _segment_codes(const Json& rows, std::string_view default_mark = kDefaultSegmentMark,
                                        BlankBaseMark blank = BlankBaseMark::mw);

// ---- markers ----------------------------------------------------------------------

// The marker's host segment: segment_index read with _safe_index, -1 when it does not read.
long long _marker_host_index(const Json& row);

// ---- main columns -----------------------------------------------------------------

// The node key as stored (node_key, else nodeKey), its blanks kept; empty when neither.
std::string _main_column_node_key(const Json& row);

// "node" or "segment": host_mode (else hostMode) when it names one, else "node" when the
// row has a non-blank node key.
std::string _main_column_host_mode(const Json& row);
// The node the column acts on, or an empty text: its own node key, else for a
// segment-hosted column an end node of its host when it stands within the tolerance of it.
std::string _main_column_effective_node_key(const Json& row, const Json& segments,
                                            double endpoint_tolerance = kMainColumnEndpointTolerance);
// Degrees above -180 and up to 180.
double _normalize_rotation_deg(const Json& value, double default_value = 0.0);
// rotation_deg, else rotationDeg, normalised; without either, 90 for axis "y" and 0 otherwise.
double _main_column_rotation_deg(const Json& row);

// The column's size in mm across its own x and y, as stored.
struct MainColumnSize {
  double width_mm = kDefaultMainColumnWidthMm;
  double depth_mm = kDefaultMainColumnDepthMm;
};
// width_mm and depth_mm, each falling back to its default when missing or unreadable.
MainColumnSize _main_column_size_mm(const Json& row, double default_width_mm = kDefaultMainColumnWidthMm,
                                    double default_depth_mm = kDefaultMainColumnDepthMm);

// ---- finish assignments -----------------------------------------------------------

// "side_a" (a, left, side_a), "side_b" (b, right, side_b) or "both" (anything else).
std::string _normalize_finish_side_label(const Json& value);
// "Side A", "Side B" or "2 Sides".
std::string _finish_side_text(std::string_view side);
// Maps with a segment index of 0 or more, every finish field normalised, stably sorted by
// segment index.
Json _normalize_finish_assignments(const Json& rows);
// Segment index to its normalised row; of several rows for one segment the last one wins.
std::map<long long, Json> _finish_assignment_map(const Json& rows);

}  // namespace kalvoro::geometry::segment
