#pragma once
// The wall form's rules without a widget: the two sketch slots (one wall sketch payload per
// wall type), the items one INPUT makes from a slot, the values a sketched segment loads
// into the hidden fields, the template props handed to a new sketch, the checks of one
// item, and the one-line sketch summary. Every function works on Json payloads: the
// embedded forms' payloads (metres, whole-millimetre bars) and the sketch's rows.
//
// A row's value "counts" when it is present and neither null, blank nor zero; otherwise
// the next source of its chain is taken.
#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.h"

namespace kalvoro::ui::wall_form {

// "retwall" for "retwall" in any case with blanks around it, else "wall".
std::string _wall_type_of(const Json& value);

// The slot shape: wall_type, no segments, index -1, no node key, empty template and summary.
Json _empty_wall_sketch_payload(std::string_view wall_type);
// A hand-back reduced to the six keys: its type, copies of its map rows, the index as a
// whole number (-1 when absent), the node key unchanged, copies of the template and summary.
Json _normalize_wall_sketch_payload(const Json& payload);
// The copy of a slot that items and drafts carry; its type falls back to the given one.
Json _wall_sketch_storage_payload(const Json& slot, std::string_view wall_type);
// The number of segments the slot's summary gives, else its rows.
long long _wall_sketch_segment_count(const Json& slot);

// One item per row, in row order: the fields' payload with the row's data laid over it
// and the storage copy of the slot (a retaining wall's also "__element_type__"), set
// through the wall and retaining-wall payload structs.
Json _build_wall_items_from_sketch(const Json& slot, const Json& wall_fields);
Json _build_retwall_items_from_sketch(const Json& slot, const Json& retwall_fields);

// The selected row of a slot (an index that names no row: the first); null without rows.
Json _selected_wall_sketch_row(const Json& slot);
// What a row loads into the hidden fields, as a draft of the embedded form (metres, whole
// millimetres); the field boxes then hold each value to their range.
Json _wall_segment_field_values(const Json& row);
Json _retwall_segment_field_values(const Json& row);

// The data defaults for a new sketch, composed from the fields' payload of the type.
Json _compose_wall_sketch_template_props(std::string_view wall_type, const Json& fields);

// The first problem of one item with the form's own texts, or nothing when it passes.
std::optional<std::string> _wall_item_problem(const Json& item);
std::optional<std::string> _retwall_item_problem(const Json& item);

// "Mark W-01 | Wall: 3 segmen | L total 3000 mm | Bentang 1000 x 1000 mm", or
// "Sketch wall kosong." for a slot without segments.
std::string _wall_sketch_summary_text(const Json& slot);

}  // namespace kalvoro::ui::wall_form
