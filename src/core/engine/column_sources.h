#pragma once
// Column payloads as one calculation source. A column entered through the grid sketch
// carries its own keys and, beside them, the whole sketch (`colSketchColumns` and six
// more sketch keys); its own sketch row wins over the top-level keys. Columns of one
// family (the same family mark) are computed with the stack, settings and sizes of one
// template member. Also the tolerant converters, the shape metadata, the custom-profile
// section metrics and the main-bar mapping notes of the column calculations.
//
// These are calculator operations that read no setting; they take the calculator so
// that callers keep one seam, and none of them changes its input.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/convert.h"
#include "core/common/json.h"
#include "core/engine/column_payload.h"
#include "core/geometry/column_custom_profile.h"

namespace kalvoro::engine {

class Calculator;

// ---- Converters (the column rules; a value that cannot be read gives the default) ----
std::string _safe_level_label(const Json* value, std::string_view fallback);
using kalvoro::_safe_float;  // the common reader (core/common/convert.h)
long long _safe_int(const Json* value, long long default_value = 0);
int _parse_dia_value(const Json* value);

// The family mark: a mark whose last two dash-separated parts are all digits loses its
// last part (C-01-2 -> C-01); any other mark is its own family (C-A-2 stays C-A-2).
std::string _normalize_column_base_mark(const Json* value, std::string_view fallback = "");

// ---- Sources ----------------------------------------------------------------------
// The payload resolved against its own row of `colSketchColumns`; a payload without
// sketch rows, or whose identity matches no row, comes back unchanged.
Json normalize_column_source_data(const Calculator& calculator, const Json& payload);
// The payload resolved as above for computing it: the seven sketch keys, which no
// calculation reads, are left out, so the sketch is not copied once per column.
Json resolve_column_calculation_source(const Json& payload);
// The same with its row already found: `sketch_row` is the position in the payload's
// `colSketchColumns` that normalize_column_group_sources gave for it, or kNoSketchRow
// where it resolves against none. A position that is no map of those rows is searched.
inline constexpr std::size_t kNoSketchRow = static_cast<std::size_t>(-1);
Json resolve_column_calculation_source(const Json& payload, std::size_t sketch_row);
// The position in the payload's `colSketchColumns` of the row it resolves against for
// computing it, or kNoSketchRow where it resolves against none: then computing it needs
// no resolved copy, only its own keys less the sketch keys.
std::size_t column_calculation_row(const Json& payload);
// The seven keys of the grid sketch that a sketched column carries whole; no calculation
// reads them.
std::span<const std::string_view> column_sketch_keys();
// Every payload resolved, then every family member given its template member's
// settings, stack, sizes and sketch; same length and order as the input. Callers
// that own their payloads move them in and spare a copy of every sketch.
//
// `proven_sketches`, where given, holds for each payload a number that its caller has
// proved: payloads with one number hold identical sketch rows (`colSketchColumns`, key
// order, kinds of number and float bits alike), as values read from one stored text do.
// Rows without a proof (kUnprovenSketch, or past the end) are compared instead.
// `held_sketches`, where given, receives for each result the number of the rows it holds
// (its own, or its template member's), or kUnprovenSketch.
// `sketch_rows`, where given, receives for each result the position of the row that
// computing it resolves it against (resolve_column_calculation_source), or kNoSketchRow:
// given to the calculation, it spares every member a search of the sketch's rows.
inline constexpr std::size_t kUnprovenSketch = static_cast<std::size_t>(-1);
std::vector<Json> normalize_column_group_sources(const Calculator& calculator, std::vector<Json> payloads,
                                                 const std::vector<std::size_t>& proven_sketches = {},
                                                 std::vector<std::size_t>* held_sketches = nullptr,
                                                 std::vector<std::size_t>* sketch_rows = nullptr);

// ---- Shape --------------------------------------------------------------------------
struct ColumnShapeMetadata {
  std::string shape = "rect";  // "rect" or "custom"
  Json profile = nullptr;      // the profile map, or null
  std::string profile_name;
};
ColumnShapeMetadata _column_shape_metadata(const Json& payload);
ColumnShapeMetadata _column_shape_metadata(const ColumnPayload& payload);

ProfilePoints _normalized_custom_profile_points(const Json& profile);
SectionMetrics _column_custom_section_metrics(const Json& profile, double width, double depth);

// ---- Mapping notes of stacked main bars (the first four bars are corner bars) -------
std::string _column_continue_mapping_text(long long count);
std::string _column_dead_mapping_text(long long count);

}  // namespace kalvoro::engine
