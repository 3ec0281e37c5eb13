#pragma once
// The round column sketch's row model, headless: the round template, how round column
// entries become sketch rows (one diameter in footLength and footWidth, a spiral in
// place of the two tie zones), the round stack and how it follows the column's
// diameter and height, and the rebar values of a stack.
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/column_sketch_rows.h"

namespace kalvoro::round_column_sketch {

// The keys a family edit copies to every round column of the family, in order.
extern const std::vector<std::string> _ROUND_SHARED_KEYS;

// The nine rebar values of a round stack level, as its segments name them.
const std::vector<std::string>& round_rebar_keys();

// A rebar value of a source (the row and template call the pitch `spiral_pitch`, a
// segment `pitch`): _safe_int with the key's default, raised to its floor.
long long round_rebar_value(const Json& source, const std::string& segment_key, bool from_segment);

Json _default_round_column_template_props();
Json _to_internal_template_props(const Json& props);
Json _normalize_column_rows(const Json& rows);

// The stack fitted to the column's diameter (geometry.width, else geometry.depth) and
// total height; a generated level takes its rebar values from geometry.defaults.
Json _sync_segments_from_geometry(const Json& segments, const column_sketch::StackGeometry& geometry);
Json _apply_rebar_props_to_segments(const Json& segments, const Json& source);
bool _segments_have_uniform_rebar(const Json& segments);

}  // namespace kalvoro::round_column_sketch
