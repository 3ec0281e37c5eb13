#pragma once
// What every structural report shares: the tolerant value readers and number formats of
// the reports, the item-type tests and display names, the stirrup entries of a result
// with their zone labels, the stacked-column texts, and the per-segment expansion of
// sketched beams and tie beams.
//
// One module for all reports: the workbook, the PDF report, the share text and the
// structure summary include this header; none of them keeps its own copy.
//
// Per-segment expansion. A beam or tie beam drawn in its sketch is stored and computed as
// one item per mark, covering the whole chain of spans of that mark. The reports list it
// span by span: _expand_items_for_export turns such a result into one result per span
// (code and mark "B-01-1", "B-01-2", ..., its own concrete, formwork and B0, its share of
// every bar line and its own stirrup entries), marked in its source_data with
// _export_segment_item (true), _export_segment_code, _export_segment_index (0-based) and
// _export_base_mark. A result so marked is never split again; results of other types and
// beams without stored sketch rows pass through unchanged. Nothing here changes the
// result it is given: outputs are copies that share bar lines they do not replace.
//
// A span result keeps the result's quantity (1 for a single member). Like every result its
// quantities cover all members: for a result of quantity 3 the span's concrete, formwork
// and B0 are those of three members, as its bar and stirrup shares are.
//
// A member the calculation detailed span by span names the span of each zone line
// (SteelItem::span) and the stirrups of each span (span_counts of its zone maps): those go
// to their span as they stand. Lines over equal spans are shared out by their role.
//
// The bar names of the beam-like calculation ("Tul. Atas Kontinu", "Tul. Bawah Tumpuan
// Ujung", "Tul. Atas Tumpuan Tengah", "Tul. Bawah Lapangan Tambahan", ...) are the
// contract: a bar line's role in the split is read from those words.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/convert.h"
#include "core/common/json.h"
#include "core/engine/records.h"
#include "core/geometry/beam_sketch_rows.h"

namespace kalvoro::export_utils {

// Node keys as the sketches write them ("x|y" at 4 decimals) and the older spellings.
using beam_sketch::_node_key;
using beam_sketch::_node_key_candidates;

using engine::CalculationResult;
using engine::SteelItem;
using engine::SteelItemPtr;
using engine::StirrupEntry;

// ---- tolerant readers and formats ------------------------------------------------

// The value as text, trimmed; absent (nullptr or null) or blank gives the fallback.
std::string _safe_text(const Json* value, std::string_view fallback = "-");
std::string _safe_text(const Json& value, std::string_view fallback = "-");
std::string _safe_text(const std::string& value, std::string_view fallback = "-");
std::string _safe_text(const char* value, std::string_view fallback = "-");

// The value as a real; absent, null, "" or a value that does not convert gives the
// fallback.
using kalvoro::_safe_float;  // the common reader (core/common/convert.h)

// Fixed point with that many decimals (negative counts as 0), rounded half to even on the
// exact binary value; a value that rounds to zero shows no minus sign.
std::string _fmt(double value, int digits = 2);
std::string _fmt(const Json& value, int digits = 2);

// Workbook number format of that many decimals: "0", "0.0", "0.00", ...
std::string _excel_number_format(double digits = 2);

// ---- item types ----------------------------------------------------------------------

// The result's type text, trimmed ("" when empty).
std::string _item_type_text(const CalculationResult& item);
// Type contains "tie beam", "tiebeam" or "sloof" (any case).
bool _is_tiebeam_item(const CalculationResult& item);
// Type contains "beam" and it is not a tie beam.
bool _is_beam_item(const CalculationResult& item);
// "Tie Beam / Sloof" for tie beams; "Column | Custom: NAME" for custom-profile columns
// ("Column | Custom" without a name); otherwise the type text, "-" when empty.
std::string _display_item_type(const CalculationResult& item);

// ---- stirrups ----------------------------------------------------------------------

// "BEGEL TUMPUAN" / "BEGEL LAPANGAN" for tie beams, "STIRRUP SUPPORT" /
// "STIRRUP MIDSPAN" for any other result; zone compared in lower case.
std::string _stirrup_zone_label(const CalculationResult& item, std::string_view zone);
// The result's stirrup_segments when not empty; else one entry per non-empty zone map
// of its stirrup data (support first, labelled by _stirrup_zone_label); else none.
std::vector<StirrupEntry> _iter_stirrup_segments(const CalculationResult& item);

// A column whose stirrup entries span different levels (a multi-level stack).
bool _is_stack_column_item(const CalculationResult* item);
// "GF-LT2 400 x 400 | LT2-LT3 300 x 300": consecutive stack levels of equal size joined;
// "VAR" when no entry gives a size.
std::string _stack_column_dimension_text(const CalculationResult& item);

// ---- per-segment expansion ---------------------------------------------------------

// Support node rows by trimmed node key (a later row with the same key wins).
using NodePropertyMap = beam_sketch::SupportRowMap;

// One span of a sketched beam or tie beam.
struct SegmentDefinition {
  int index = 0;              // 0-based position of the row
  std::string code;           // "B-01-1"
  double axis_length = 0.0;   // m, length along the span's axis
  double clear_length = 0.0;  // m, between support faces (beams); the axis length for tie beams
  Json row = Json::object();  // copy of the stored BeamSegmentRow
  double axis_ratio = 0.0;    // share of the total axis length
};

// Roles of beam-like bar lines, read from their names.
inline constexpr std::string_view kRoleTopContinuous = "top_continuous";
inline constexpr std::string_view kRoleBotContinuous = "bot_continuous";
inline constexpr std::string_view kRoleTopSupportEnd = "top_support_end";
inline constexpr std::string_view kRoleBotSupportEnd = "bot_support_end";
inline constexpr std::string_view kRoleTopSupportInternal = "top_support_internal";
inline constexpr std::string_view kRoleBotSupportInternal = "bot_support_internal";
inline constexpr std::string_view kRoleTopMidExtra = "top_mid_extra";
inline constexpr std::string_view kRoleBotMidExtra = "bot_mid_extra";
inline constexpr std::string_view kRoleOther = "other";

// Each result replaced, in order, by its segment items (or itself).
std::vector<CalculationResult> _expand_items_for_export(const std::vector<CalculationResult>& items);
// The segment items of one result in span order; the result alone when it has none.
std::vector<CalculationResult> _expand_beam_like_export_items(const CalculationResult& item);
// The spans of a sketched beam or tie beam; none for other results, for a segment item
// and for a result without stored segment rows.
std::vector<SegmentDefinition> _segment_defs_for_export(const CalculationResult& item);

// Axis length less half the support face size at each end node, floored at 0.
double _beam_segment_clear_length_m(const Json& segment_row, const NodePropertyMap& node_props);
// Size along the segment of the support found under node_key or the first further key
// holding a row (0 when none): its width or depth by axis, the one along the segment's
// main direction (1.5 ratio test), else the larger.
double _support_face_size_m(const NodePropertyMap& node_props, const std::string& node_key,
                            const Json& segment_row,
                            const std::vector<std::string>& further_keys = {});
// The base mark ("SEG" when blank), "-" and the 1-based position.
std::string _segment_export_code(std::string_view base_mark, int index);
// One of the kRole... codes.
std::string_view _beam_like_steel_role(const SteelItem& line);
// A copy of the line with that quantity, net, hook and lap (cut length their sum, one
// stock bar, no splices); nullptr when the quantity or the total is 0.
SteelItemPtr _copy_segment_steel_item(const SteelItem& line, long long qty, double len_net,
                                      double hook, double lap);
// A stirrup entry of one span; nothing when the count, diameter or length is 0.
std::optional<StirrupEntry> _build_segment_stirrup_entry(const CalculationResult& item,
                                                         std::string_view label,
                                                         std::string_view zone, long long dia,
                                                         long long count, double space,
                                                         double length);
// total over parts as whole numbers: total div parts each, the first (total mod parts)
// one more; negatives count as 0, 0 parts give none. (2, 3) gives [1, 1, 0].
std::vector<long long> _distribute_integer(long long total, long long parts);

}  // namespace kalvoro::export_utils
