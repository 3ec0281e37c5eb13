/*
 * Carries beam and tie beam sketches between three shapes of JSON: the kept sketch payload, the
 * values of the form fields, and the stored project items. A SketchLinkNames table supplies the
 * field keys, so the same functions serve both families and branch on is_tie where the families
 * differ. Payloads are built from an incoming sketch, a draft or a merge of stored entries; the
 * kept one is later written back with append_sketch_keys or split by mark into calculation data
 * and drawing notes. The functions hold no state between calls, but collected entries point into
 * the results they came from.
 */
#include "ui/forms/beam_sketch_link.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/aggregation.h"
#include "core/engine/beam_payload.h"
#include "core/engine/beam_spans.h"
#include "core/engine/calculator.h"
#include "core/engine/records.h"
#include "core/geometry/beam_sketch_keys.h"
#include "core/geometry/sketch_rows.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui::sketch_link {

namespace {

namespace beam_keys = engine::beam_keys;
namespace header_keys = beam_sketch::beam_header_keys;
namespace sketch_payload_keys = beam_sketch::beam_payload_keys;
namespace summary_keys = beam_sketch::beam_summary_keys;
namespace row_keys = beam_sketch::beam_row_keys;
namespace tie_beam_keys = engine::tie_beam_keys;

// Copies the pointers, not the characters, so the descriptors must outlive the table and their key
// text must end in a zero byte, since the names are later read as plain C strings. The order of
// the input is kept because the bar tables are matched by index.
std::array<const char*, 12> bar_field_names(const std::array<const engine::KeyDescriptor*, 12>& keys) {
  std::array<const char*, 12> names{};
  for (std::size_t i = 0; i < keys.size(); ++i) names[i] = keys[i]->key.data();
  return names;
}

}  // namespace

// The null names are values a plain beam does not have. Code that looks up or writes one of them
// must first check is_tie, or it would use a null pointer as a key.
const SketchLinkNames BEAM_LINK_NAMES = {
    .family = Family::beam,
    .element_key = "beam",
    .fallback_mark = "B",
    .mark = beam_keys::mark.key.data(),
    .floor = beam_keys::floor.key.data(),
    .grid = beam_keys::grid.key.data(),
    .concrete = beam_keys::concrete.key.data(),
    .length = beam_keys::length.key.data(),
    .width = beam_keys::width.key.data(),
    .height = beam_keys::height.key.data(),
    .qty = beam_keys::qty.key.data(),
    .support_count = beam_keys::support_count.key.data(),
    .bar_length = beam_keys::bar_length.key.data(),
    .start_host = beam_keys::left_host_mark.key.data(),
    .end_host = beam_keys::right_host_mark.key.data(),
    .internal_hosts = beam_keys::internal_host_marks.key.data(),
    .slab_thick = beam_keys::slab_thick.key.data(),
    .b0_thick = nullptr,
    .form_type = nullptr,
    .b0_type = nullptr,
    .bar_fields = bar_field_names(engine::beam_keys::BARS),
    .bar_keys = bar_field_names(beam_sketch::bar_keys::BY_ZONE),
    .sketch_segments = beam_keys::sketch_segments.key.data(),
    .sketch_workspace_segments = beam_keys::sketch_workspace_segments.key.data(),
    .sketch_support_nodes = beam_keys::sketch_support_nodes.key.data(),
    .sketch_main_columns = nullptr,
    .sketch_summary = beam_keys::sketch_summary.key.data(),
    .sketch_committed_marks = beam_keys::sketch_committed_marks.key.data(),
    .sketch_mark_props = beam_keys::sketch_mark_props.key.data(),
};

// Mirrors the beam table with the gaps swapped: slab_thick is null here, while the b0, form type
// and main column names are set. A new family-specific name needs the same is_tie guard wherever
// it is used as a key.
const SketchLinkNames TIE_BEAM_LINK_NAMES = {
    .family = Family::tie_beam,
    .element_key = "tiebeam",
    .fallback_mark = "TB",
    .mark = tie_beam_keys::mark.key.data(),
    .floor = tie_beam_keys::floor.key.data(),
    .grid = tie_beam_keys::grid.key.data(),
    .concrete = tie_beam_keys::concrete.key.data(),
    .length = tie_beam_keys::length.key.data(),
    .width = tie_beam_keys::width.key.data(),
    .height = tie_beam_keys::height.key.data(),
    .qty = tie_beam_keys::qty.key.data(),
    .support_count = tie_beam_keys::support_count.key.data(),
    .bar_length = tie_beam_keys::bar_length.key.data(),
    .start_host = tie_beam_keys::start_host_mark.key.data(),
    .end_host = tie_beam_keys::end_host_mark.key.data(),
    .internal_hosts = tie_beam_keys::internal_host_marks.key.data(),
    .slab_thick = nullptr,
    .b0_thick = tie_beam_keys::b0_thick.key.data(),
    .form_type = tie_beam_keys::form_type.key.data(),
    .b0_type = tie_beam_keys::b0_type.key.data(),
    .bar_fields = bar_field_names(engine::tie_beam_keys::BARS),
    .bar_keys = bar_field_names(beam_sketch::tie_bar_keys::BY_ZONE),
    .sketch_segments = tie_beam_keys::sketch_segments.key.data(),
    .sketch_workspace_segments = tie_beam_keys::sketch_workspace_segments.key.data(),
    .sketch_support_nodes = tie_beam_keys::sketch_support_nodes.key.data(),
    .sketch_main_columns = tie_beam_keys::sketch_main_columns.key.data(),
    .sketch_summary = tie_beam_keys::sketch_summary.key.data(),
    .sketch_committed_marks = tie_beam_keys::sketch_committed_marks.key.data(),
    .sketch_mark_props = tie_beam_keys::sketch_mark_props.key.data(),
};

namespace {

// One shared static object, so that functions returning a reference have something lasting to
// refer to when the source is missing or of the wrong type.
const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

// Besides choosing the family's keys, this is the guard that keeps the null entries of a name
// table from being used.
bool is_tie(const SketchLinkNames& names) { return names.family == Family::tie_beam; }

// A value that is present and neither null nor an empty text.
bool filled(const Json* value) {
  // Only missing, null and "" fail. A 0, a false or a text of blanks counts as filled, which is
  // how a draft can carry a bar count of 0 on purpose.
  if (!value || value->is_null()) return false;
  return !(value->is_string() && value->get_ref<const std::string&>().empty());
}

// The text under key, or the fallback when it is missing or empty.
Json text_or(const Json& obj, const char* key, const char* fallback) {
  // A text is returned as it stands, blanks included; other types are converted. So a mark stored
  // as the number 12 becomes a text, and readers further on need not handle both types.
  const Json* value = find_key(obj, key);
  if (!filled(value)) return fallback;
  if (value->is_string()) return *value;
  const std::string text = to_text(*value);
  return text.empty() ? Json(fallback) : Json(text);
}

std::string trimmed_text(const Json& obj, std::string_view key) { return trim(value_text(obj, key)); }

const Json& object_at(const Json& obj, const char* key) {
  // The result refers into obj or to the shared empty object, never to a copy. Keep obj alive
  // while using it, and do not pass a temporary. A value of another type is treated like a missing
  // one.
  const Json* value = find_key(obj, key);
  return value && value->is_object() ? *value : empty_object();
}

// The first non-empty trimmed text of the two sources.
std::string first_text(const Json& first, const char* first_key, const Json& second, const char* second_key) {
  std::string text = trimmed_text(first, first_key);
  return text.empty() ? trimmed_text(second, second_key) : text;
}

// The first number above 0 of the two sources, else 0.
double first_positive(const Json& first, const char* first_key, const Json& second, const char* second_key) {
  const double value = value_double(first, first_key, 0.0);
  if (value > 0.0) return value;
  // Clamps the second source too, so the result is never below 0: sources of -0.2 and 0.3 give
  // 0.3, and -0.2 with -0.1 gives 0.
  return std::max(0.0, value_double(second, second_key, 0.0));
}

// A count that the source really carries, 0 included; nothing when it is missing or
// unreadable.
std::optional<long long> carried_count(const Json& obj, const char* key) {
  const Json* value = find_key(obj, key);
  if (!value) return std::nullopt;
  // Nothing and 0 must stay apart, because callers write a 0 but skip nothing. Fractions are cut,
  // so 2.7 gives 2, while any negative number, -0.5 included, is treated as not carried.
  const std::optional<double> number = to_optional_double(*value);
  if (!number || *number < 0.0) return std::nullopt;
  return static_cast<long long>(std::trunc(*number));
}

// The bar value of a source: counts as carried, the others when above 0.
std::optional<long long> bar_value(BarKind kind, const Json& obj, const char* key) {
  // A count of 0 is a real statement that there are no such bars, so it may overwrite a field. For
  // the other kinds 0 means not given, and returning nothing lets the caller keep its value or try
  // another source.
  if (kind == BarKind::count) return carried_count(obj, key);
  const long long value = value_int(obj, key, 0);
  if (value > 0) return value;
  return std::nullopt;
}

// Unlike trimmed_marks, this keeps blanks and empty entries, so the result has as many items as
// the list. Each item is a string whatever its source type, which the get_ref call in
// mirrored_field_values depends on.
Json text_list(const Json& list) {
  Json texts = Json::array();
  if (!list.is_array()) return texts;
  for (const Json& item : list) {
    const std::string text = to_text(item);
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

// ---- Reading the kept payload ------------------------------------------------------------

const Json& kept_summary(const Json& kept) { return object_at(kept, sketch_payload_keys::summary.key.data()); }

double summary_number(const Json& summary, std::string_view key) { return value_double(summary, key, 0.0); }

std::string summary_text(const Json& summary, std::string_view key) { return trimmed_text(summary, key); }

// Judged by the summary's total length alone; the segment rows are not looked at. A payload with
// rows but no length in its summary therefore counts as holding no sketch.
bool holds_sketch(const Json& kept) {
  return summary_number(kept_summary(kept), summary_keys::total_length.key.data()) > 0.0;
}

// The sketch's own mark wins over the one typed in the form; the result is empty only when both
// are blank.
std::string active_mark(const Json& kept, const std::string& field_mark) {
  const std::string mark = summary_text(kept_summary(kept), summary_keys::beam_mark.key.data());
  return mark.empty() ? trim(field_mark) : mark;
}

// Takes a pointer so that a failed find_key can be passed straight in: null or a non-array gives
// an empty array. The rows are copied, so the caller may change or move them without touching the
// source.
Json object_rows(const Json* rows) {
  Json copies = Json::array();
  if (!rows || !rows->is_array()) return copies;
  for (const Json& row : *rows) {
    // Dropping other entries here lets later code read keys from a row without checking its type
    // again.
    if (row.is_object()) copies.push_back(row);
  }
  return copies;
}

// Keeps order and duplicates; callers that need unique marks put them through a set. Every entry
// returned is a non-empty string, so callers can read it as std::string without a type check.
Json trimmed_marks(const Json* marks) {
  Json texts = Json::array();
  if (!marks || !marks->is_array()) return texts;
  for (const Json& mark : *marks) {
    std::string text = trim(to_text(mark));
    if (!text.empty()) texts.push_back(std::move(text));
  }
  return texts;
}

QStringList trimmed_mark_list(const Json* marks) {
  QStringList list;
  for (const Json& mark : trimmed_marks(marks)) list.push_back(to_qstring(mark.get<std::string>()));
  return list;
}

// Rekeys the map by trimmed mark so that it can be looked up with the trimmed marks of rows and
// lists. When two keys trim to the same text, as "B1" and "B1 " do, the later record replaces the
// earlier one.
Json trimmed_mark_props(const Json* props) {
  Json map = Json::object();
  if (!props || !props->is_object()) return map;
  for (const auto& [mark, record] : props->items()) {
    const std::string key = trim(mark);
    if (key.empty() || !record.is_object()) continue;
    map[key] = record;
  }
  return map;
}

// ---- The kept payload ----------------------------------------------------------------------

Json kept_sketch_payload(const SketchLinkNames& names, const Json& incoming) {
  // Builds the payload from a fixed set of keys, so anything else in the incoming object is
  // dropped and every key expected for the family is present afterwards. An incoming value that is
  // not an object gives a payload of defaults.
  const Json& source = incoming.is_object() ? incoming : empty_object();
  Json kept = Json::object();
  for (const engine::KeyDescriptor* key :
       {&header_keys::beam_mark, &header_keys::beam_floor, &header_keys::beam_grid, &header_keys::beam_concrete})
    kept[key->key.data()] = text_or(source, key->key.data(), "");
  kept[header_keys::beam_width_m.key.data()] = value_double(source, header_keys::beam_width_m.key.data(), 0.0);
  kept[header_keys::beam_height_m.key.data()] = value_double(source, header_keys::beam_height_m.key.data(), 0.0);
  if (!is_tie(names))
    kept[header_keys::beam_slab_thick_m.key.data()] =
        value_double(source, header_keys::beam_slab_thick_m.key.data(), 0.0);
  kept[header_keys::beam_qty.key.data()] = value_int(source, header_keys::beam_qty.key.data(), 0);
  if (is_tie(names)) {
    kept[header_keys::tie_b0_thick_m.key.data()] = value_double(source, header_keys::tie_b0_thick_m.key.data(), 0.0);
    kept[header_keys::tie_form_type.key.data()] = text_or(source, header_keys::tie_form_type.key.data(), "");
    kept[header_keys::tie_b0_type.key.data()] = text_or(source, header_keys::tie_b0_type.key.data(), "");
  }
  // A missing bar value becomes 0 here, so afterwards it can no longer be told from a carried 0.
  // mirrored_field_values makes that distinction for counts: given this payload instead of the raw
  // one, it would write 0 into count fields the sketch never mentioned.
  for (const char* key : names.bar_keys) kept[key] = value_int(source, key, 0);
  kept[sketch_payload_keys::segments.key.data()] =
      object_rows(find_key(source, sketch_payload_keys::segments.key.data()));
  kept[sketch_payload_keys::support_nodes.key.data()] =
      object_rows(find_key(source, sketch_payload_keys::support_nodes.key.data()));
  // Written as an empty array even when the source carries columns, so the key exists for a tie
  // beam but its incoming content is not kept.
  if (is_tie(names)) kept[sketch_payload_keys::main_columns.key.data()] = Json::array();
  kept[sketch_payload_keys::committed_marks.key.data()] =
      trimmed_marks(find_key(source, sketch_payload_keys::committed_marks.key.data()));
  kept[sketch_payload_keys::mark_props_map.key.data()] =
      trimmed_mark_props(find_key(source, sketch_payload_keys::mark_props_map.key.data()));
  // A missing index becomes -1, which can't be the position of any row; 0 would point at the first
  // segment.
  kept[sketch_payload_keys::selected_segment_index.key.data()] =
      value_int(source, sketch_payload_keys::selected_segment_index.key.data(), -1);
  if (is_tie(names))
    kept[sketch_payload_keys::main_column_defaults.key.data()] =
        object_at(source, sketch_payload_keys::main_column_defaults.key.data());
  kept[sketch_payload_keys::summary.key.data()] = object_at(source, sketch_payload_keys::summary.key.data());
  return kept;
}

Json mirrored_field_values(const SketchLinkNames& names, const Json& incoming) {
  // Returns a set of changes rather than a whole form: a field the sketch says nothing about is
  // mostly left out and so keeps its value. The exceptions are the slab thickness of a beam and
  // the host marks, which are written even when 0 or empty.
  const Json& payload = incoming.is_object() ? incoming : empty_object();
  const Json& summary = object_at(payload, sketch_payload_keys::summary.key.data());
  Json values = Json::object();
  const std::pair<const char*, const char*> headers[] = {
      {summary_keys::beam_mark.key.data(), header_keys::beam_mark.key.data()},
      {summary_keys::beam_floor.key.data(), header_keys::beam_floor.key.data()},
      {summary_keys::beam_grid.key.data(), header_keys::beam_grid.key.data()}};
  // Matched by index with the key pairs above, so both lists must stay in the order mark, floor,
  // grid.
  const char* header_fields[] = {names.mark, names.floor, names.grid};
  for (size_t index = 0; index < 3; ++index) {
    const std::string text = first_text(summary, headers[index].first, payload, headers[index].second);
    if (!text.empty()) values[header_fields[index]] = text;
  }
  if (const std::string grade =
          first_text(summary, summary_keys::beam_concrete.key.data(), payload, header_keys::beam_concrete.key.data());
      !grade.empty()) {
    values[names.concrete] = grade;
  }
  // Length has no second source, since the payload header carries none; without a positive total
  // in the summary the field is left alone.
  if (const double length = summary_number(summary, summary_keys::total_length.key.data()); length > 0.0)
    values[names.length] = length;
  if (const double width =
          first_positive(summary, summary_keys::beam_width_m.key.data(), payload, header_keys::beam_width_m.key.data());
      width > 0.0) {
    values[names.width] = width;
  }
  if (const double height = first_positive(summary, summary_keys::beam_height_m.key.data(), payload,
                                           header_keys::beam_height_m.key.data());
      height > 0.0) {
    values[names.height] = height;
  }
  long long qty = value_int(summary, summary_keys::beam_qty.key.data(), 0);
  // The summary's quantity comes first and the header is asked only when that is 0 or less. If
  // neither is above 0 the field is not touched: 0 and 3 write 3, 0 and 0 write nothing.
  if (qty <= 0) qty = value_int(payload, header_keys::beam_qty.key.data(), 0);
  if (qty > 0) values[names.qty] = qty;
  if (!is_tie(names)) {
    // Always written: a sketch without a slab carries none.
    values[names.slab_thick] = first_positive(summary, summary_keys::beam_slab_thick_m.key.data(), payload,
                                              header_keys::beam_slab_thick_m.key.data());
  } else {
    // These three tie beam values are read from the payload header alone, not from the summary as
    // the sizes above are.
    if (const double b0 = value_double(payload, header_keys::tie_b0_thick_m.key.data(), 0.0); b0 > 0.0)
      values[names.b0_thick] = b0;
    if (const std::string type = trimmed_text(payload, header_keys::tie_form_type.key.data()); !type.empty())
      values[names.form_type] = type;
    if (const std::string type = trimmed_text(payload, header_keys::tie_b0_type.key.data()); !type.empty())
      values[names.b0_type] = type;
  }
  // BAR_KINDS, bar_keys and bar_fields are parallel lists: one index must mean the same bar in all
  // three, or a value lands in another bar's field. A count of 0 is written, while a 0 of any
  // other kind leaves its field as it was.
  for (size_t index = 0; index < BAR_KINDS.size(); ++index) {
    if (const auto value = bar_value(BAR_KINDS[index], payload, names.bar_keys[index])) {
      values[names.bar_fields[index]] = *value;
    }
  }
  // Written even when empty, so that a host mark left from an earlier sketch is cleared once the
  // beam end has no support mark.
  values[names.start_host] = summary_text(summary, summary_keys::start_support_mark.key.data());
  values[names.end_host] = summary_text(summary, summary_keys::end_support_mark.key.data());
  QStringList inner;
  for (const Json& mark : text_list(summary.value(summary_keys::internal_support_marks.key.data(), Json::array()))) {
    inner << to_qstring(mark.get_ref<const std::string&>());
  }
  // The inner hosts share one text field: marks K2 and K3 become "K2, K3", and an empty list
  // writes an empty text, which clears the field.
  values[names.internal_hosts] = to_utf8(inner.join(", "));
  // Counts below 2 are not mirrored, in line with note_calculation_data, which also takes two
  // supports as the least a beam can have.
  if (const long long supports = value_int(summary, summary_keys::support_count.key.data(), 0); supports >= 2) {
    values[names.support_count] = supports;
  }
  return values;
}

// ---- Drafts --------------------------------------------------------------------------------

std::optional<Json> draft_sketch_payload(const SketchLinkNames& names, const Json& draft) {
  if (!draft.is_object()) return std::nullopt;
  // Prefers the workspace rows because append_sketch_keys stores all marks there, while the plain
  // segment list may hold just the rows of the active mark. Reading the latter first could lose
  // the other beams of the sketch.
  Json rows = object_rows(find_key(draft, names.sketch_workspace_segments));
  if (rows.empty()) rows = object_rows(find_key(draft, names.sketch_segments));
  const Json& summary = object_at(draft, names.sketch_summary);
  // Either rows or a summary is enough to restore a sketch. Nothing is returned only if both are
  // empty, which lets the caller tell a draft without a sketch from one with an empty payload.
  if (rows.empty() && summary.empty()) return std::nullopt;

  Json payload = Json::object();
  payload[header_keys::beam_mark.key.data()] = text_or(draft, names.mark, "");
  payload[header_keys::beam_floor.key.data()] = text_or(draft, names.floor, "");
  payload[header_keys::beam_grid.key.data()] = text_or(draft, names.grid, "");
  // The concrete grade is the one text with a real default: a draft without a grade restores as
  // K250, whereas the other texts become empty.
  payload[header_keys::beam_concrete.key.data()] = text_or(draft, names.concrete, "K250");
  payload[header_keys::beam_width_m.key.data()] = value_double(draft, names.width, 0.0);
  payload[header_keys::beam_height_m.key.data()] = value_double(draft, names.height, 0.0);
  if (!is_tie(names)) payload[header_keys::beam_slab_thick_m.key.data()] = value_double(draft, names.slab_thick, 0.0);
  payload[header_keys::beam_qty.key.data()] = value_int(draft, names.qty, 1);
  if (is_tie(names)) {
    payload[header_keys::tie_b0_thick_m.key.data()] = value_double(draft, names.b0_thick, 0.0);
    payload[header_keys::tie_form_type.key.data()] = text_or(draft, names.form_type, "");
    payload[header_keys::tie_b0_type.key.data()] = text_or(draft, names.b0_type, "");
  }
  // A count the draft lacks stays absent, so the field keeps its value; a 0 it carries is 0.
  for (size_t index = 0; index < BAR_KINDS.size(); ++index) {
    // The filled check must come before value_int, which would turn an absent value into its
    // fallback of 0. With it, an empty text leaves the key out and a stored 0 is passed on as 0.
    if (const Json* value = find_key(draft, names.bar_fields[index]); filled(value)) {
      payload[names.bar_keys[index]] = value_int(draft, names.bar_fields[index], 0);
    }
  }
  payload[sketch_payload_keys::segments.key.data()] = std::move(rows);
  payload[sketch_payload_keys::support_nodes.key.data()] = object_rows(find_key(draft, names.sketch_support_nodes));
  if (is_tie(names)) payload[sketch_payload_keys::main_columns.key.data()] = Json::array();
  payload[sketch_payload_keys::committed_marks.key.data()] =
      trimmed_marks(find_key(draft, names.sketch_committed_marks));
  payload[sketch_payload_keys::mark_props_map.key.data()] =
      trimmed_mark_props(find_key(draft, names.sketch_mark_props));
  // The selected row is not restored from a draft; -1 again stands for no selection.
  payload[sketch_payload_keys::selected_segment_index.key.data()] = -1;
  if (is_tie(names)) payload[sketch_payload_keys::main_column_defaults.key.data()] = Json::object();
  payload[sketch_payload_keys::summary.key.data()] = summary;
  return payload;
}

Json draft_size_values(const SketchLinkNames& names, const Json& draft) {
  Json values = Json::object();
  if (!draft.is_object()) return values;
  // Both lists are built for either family, so the one not chosen may contain a null name; it is
  // never looped over. The two must keep the same length, as the conditional in the loop yields an
  // array only when both have the same type.
  const char* beam_keys[] = {names.length, names.width, names.height, names.slab_thick, names.bar_length};
  const char* tie_keys[] = {names.length, names.width, names.height, names.bar_length, names.b0_thick};
  for (const char* key : is_tie(names) ? tie_keys : beam_keys) {
    // A key the draft lacks is left out, but one that is present with an unreadable value is
    // returned as 0.
    if (const Json* value = find_key(draft, key)) values[key] = _safe_float(*value, 0.0);
  }
  return values;
}

// ---- Merging the project's stored items ----------------------------------------------------

std::vector<SketchEntry> collect_sketch_entries(const SketchLinkNames& names,
                                                const std::vector<engine::CalculationResult>& results) {
  // The entries hold pointers to the data and rows inside results, not copies. The results must
  // stay alive and unchanged until the merge is done.
  std::vector<SketchEntry> entries;
  for (const engine::CalculationResult& result : results) {
    if (ascii_lower(trim(result.element_key)) != names.element_key) continue;
    const Json& data = result.source_data.is_object() ? result.source_data : empty_object();
    const Json* rows = find_key(data, names.sketch_workspace_segments);
    // Falls back to the plain segments when the workspace list is missing, not an array or empty.
    // A workspace list that has entries but no objects does not fall back; the item is then
    // skipped by the check below.
    if (!rows || !rows->is_array() || rows->empty()) rows = find_key(data, names.sketch_segments);
    if (!rows || !rows->is_array()) continue;
    if (std::none_of(rows->begin(), rows->end(), [](const Json& row) { return row.is_object(); })) continue;
    // An item without an id gets 0, so in the merge it ranks behind every item with a positive id.
    entries.push_back({&data, rows, result.source_item_id.value_or(0)});
  }
  return entries;
}

namespace {

std::string row_mark(const Json& row) { return trimmed_text(row, row_keys::beam_mark.key.data()); }

// Trimmed texts of the stored items as views: a text value is viewed in place (the items
// outlive the merge), anything else is converted once into the arena.
class TextViews {
 public:
  // The returned view is valid only while both the source item and this object live, and only
  // while the item is not changed. Missing and null give an empty view, which callers treat as no
  // mark or no key.
  std::string_view operator()(const Json& obj, const char* key) {
    const Json* value = find_key(obj, key);
    if (!value || value->is_null()) return {};
    if (value->is_string()) return trim_view(value->get_ref<const std::string&>());
    return trim_view(arena_.emplace_back(to_text(*value)));
  }

 private:
  // A deque because adding at its end leaves the existing strings where they are. In a vector,
  // growth would move them and break views handed out earlier.
  std::deque<std::string> arena_;
};

}  // namespace

// The entry with the highest id is the base and supplies the header, sizes, bars and summary. The
// other entries add only what the base lacks: property records, support nodes, committed marks and
// the rows of marks not yet present. No entries give an empty object.
Json merge_sketch_entries(const SketchLinkNames& names, const std::vector<SketchEntry>& entries) {
  if (entries.empty()) return Json::object();
  const SketchEntry* base = &entries.front();
  for (const SketchEntry& entry : entries) {
    // The strict comparison keeps the first of equal ids: for 3, 7, 7 the second entry is the
    // base. The stable sort further down settles ties the same way, so the base also comes first
    // there.
    if (entry.id > base->id) base = &entry;
  }
  const Json& base_data = *base->data;
  const Json& summary = object_at(base_data, names.sketch_summary);
  // Declared before the sets and the map that store its views, so it is destroyed after them.
  // Those containers must not outlive it.
  TextViews text;

  // The ordered map looks keys up one by one; the set keeps the merge linear.
  Json mark_props = trimmed_mark_props(find_key(base_data, names.sketch_mark_props));
  std::unordered_set<std::string> prop_marks;
  for (const auto& item : mark_props.items()) prop_marks.insert(item.key());
  // The transparent comparison lets find take a string_view, so a std::string is made only for a
  // mark that is new. The set also gives the final list its sorted order without duplicates.
  std::set<std::string, std::less<>> committed;
  const auto commit = [&committed](std::string_view mark) {
    if (!mark.empty() && committed.find(mark) == committed.end()) committed.emplace(mark);
  };
  for (const Json& mark : trimmed_marks(find_key(base_data, names.sketch_committed_marks))) {
    commit(mark.get_ref<const std::string&>());
  }
  Json rows = object_rows(base->rows);
  std::unordered_set<std::string_view> present;
  // Walks the stored rows and not the copy in rows, because present keeps views of the marks. The
  // copy grows later and is finally moved away, which would leave views into it dangling.
  for (const Json& row : *base->rows) {
    if (!row.is_object()) continue;
    if (const std::string_view mark = text(row, row_keys::beam_mark.key.data()); !mark.empty()) present.insert(mark);
  }
  // The node map keeps the first place of a key; a later row of the base replaces it there.
  std::vector<const Json*> nodes;
  // Maps a node key to its position in nodes, so a replacement can swap the pointer in place
  // without changing the order.
  std::unordered_map<std::string_view, size_t> node_places;
  const auto take_node = [&](const Json& node, bool replace) {
    const std::string_view key = text(node, beam_sketch::support_node_keys::node_key.key.data());
    // A node without a key cannot be matched against others, so it is left out of the merged
    // payload.
    if (key.empty()) return;
    // The size is read before the push, so it is exactly the index the new node is about to get.
    // For a known key nothing is inserted and place refers to the existing position.
    const auto [place, inserted] = node_places.try_emplace(key, nodes.size());
    if (inserted) {
      nodes.push_back(&node);
    } else if (replace) {
      nodes[place->second] = &node;
    }
  };
  // The base nodes must go in before those of the entries, because the first to claim a key keeps
  // the place. Base rows with keys N1, N2, N1 end as two nodes: the second N1 in first place, then
  // N2.
  if (const Json* base_nodes = find_key(base_data, names.sketch_support_nodes); base_nodes && base_nodes->is_array()) {
    for (const Json& node : *base_nodes) {
      if (node.is_object()) take_node(node, true);
    }
  }

  // Runs in list order and includes the base again, which changes none of its nodes or records. If
  // two other entries both carry a node or record the base lacks, the one earlier in the list
  // wins, whereas segment rows are chosen by newest id.
  for (const SketchEntry& entry : entries) {
    const Json& data = *entry.data;
    commit(text(data, names.mark));
    if (const Json* props = find_key(data, names.sketch_mark_props); props && props->is_object()) {
      for (const auto& [mark, record] : props->items()) {
        std::string key = trim(mark);
        if (key.empty() || !record.is_object() || prop_marks.contains(key)) continue;
        // The set has told the key is new: append without the map's own search.
        mark_props.get_ref<Json::object_t&>().emplace_back(key, record);
        // Must follow the append, since it moves key away. Recording it at once also makes the
        // first of two keys that trim alike within one entry win.
        prop_marks.insert(std::move(key));
      }
    }
    // Marks are committed from the item's active segments, not from its workspace rows. A mark
    // that appears only in a workspace list still brings its rows below but does not become
    // committed here.
    if (const Json* active = find_key(data, names.sketch_segments); active && active->is_array()) {
      for (const Json& row : *active) {
        if (row.is_object()) commit(text(row, row_keys::beam_mark.key.data()));
      }
    }
    if (const Json* entry_nodes = find_key(data, names.sketch_support_nodes); entry_nodes && entry_nodes->is_array()) {
      for (const Json& node : *entry_nodes) {
        if (node.is_object()) take_node(node, false);
      }
    }
  }

  // Newest first; equal ids keep list order.
  std::vector<const SketchEntry*> newest_first;
  newest_first.reserve(entries.size());
  for (const SketchEntry& entry : entries) newest_first.push_back(&entry);
  std::stable_sort(newest_first.begin(), newest_first.end(),
                   [](const SketchEntry* a, const SketchEntry* b) { return a->id > b->id; });
  std::unordered_set<std::string_view> missing;
  for (const SketchEntry* entry : newest_first) {
    missing.clear();
    // Two passes per entry, so that all rows of a missing mark are taken from the same entry. Say
    // the base has B1, entry 5 has B1, B2, B2 and entry 3 has B2, B3: both B2 rows come from entry
    // 5, and entry 3 adds only B3.
    for (const Json& row : *entry->rows) {
      if (!row.is_object()) continue;
      const std::string_view mark = text(row, row_keys::beam_mark.key.data());
      if (!mark.empty() && !present.contains(mark)) missing.insert(mark);
    }
    if (missing.empty()) continue;
    for (const Json& row : *entry->rows) {
      if (row.is_object() && missing.contains(text(row, row_keys::beam_mark.key.data()))) rows.push_back(row);
    }
    // Marked as present only after the copy pass; from here on older entries cannot mix their own
    // rows into these marks.
    present.insert(missing.begin(), missing.end());
  }
  Json node_rows = Json::array();
  for (const Json* node : nodes) node_rows.push_back(*node);

  Json payload = Json::object();
  // The summary describes the drawn sketch and goes before the item's own field; the fallback
  // applies only when both are blank.
  const auto header_text = [&](const char* summary_key, const char* base_key, const char* fallback) {
    std::string value = summary_text(summary, summary_key);
    if (value.empty()) value = trimmed_text(base_data, base_key);
    return value.empty() ? std::string(fallback) : value;
  };
  payload[header_keys::beam_mark.key.data()] = header_text(summary_keys::beam_mark.key.data(), names.mark, "");
  payload[header_keys::beam_floor.key.data()] = header_text(summary_keys::beam_floor.key.data(), names.floor, "");
  payload[header_keys::beam_grid.key.data()] = header_text(summary_keys::beam_grid.key.data(), names.grid, "");
  payload[header_keys::beam_concrete.key.data()] =
      header_text(summary_keys::beam_concrete.key.data(), names.concrete, "K250");
  payload[header_keys::beam_width_m.key.data()] =
      first_positive(summary, summary_keys::beam_width_m.key.data(), base_data, names.width);
  payload[header_keys::beam_height_m.key.data()] =
      first_positive(summary, summary_keys::beam_height_m.key.data(), base_data, names.height);
  long long qty = value_int(summary, summary_keys::beam_qty.key.data(), 0);
  if (qty <= 0) qty = value_int(base_data, names.qty, 0);
  // The merged payload never carries a quantity below 1: with 0 in the summary and 0 in the item
  // the result is 1.
  payload[header_keys::beam_qty.key.data()] = qty > 0 ? qty : 1;
  if (!is_tie(names)) {
    // Here the item's own field goes before the summary, the reverse of width and height above.
    // The tie beam values below follow the same order, so do not fold these into the header
    // helpers without keeping it.
    payload[header_keys::beam_slab_thick_m.key.data()] =
        first_positive(base_data, names.slab_thick, summary, summary_keys::beam_slab_thick_m.key.data());
  } else {
    payload[header_keys::tie_b0_thick_m.key.data()] =
        first_positive(base_data, names.b0_thick, summary, summary_keys::tie_b0_thick_m.key.data());
    payload[header_keys::tie_form_type.key.data()] =
        first_text(base_data, names.form_type, summary, summary_keys::tie_form_type.key.data());
    payload[header_keys::tie_b0_type.key.data()] =
        first_text(base_data, names.b0_type, summary, summary_keys::tie_b0_type.key.data());
  }
  // A value the base lacks stays absent, so the field keeps its own.
  for (size_t index = 0; index < BAR_KINDS.size(); ++index) {
    if (const auto value = bar_value(BAR_KINDS[index], base_data, names.bar_fields[index])) {
      payload[names.bar_keys[index]] = *value;
    }
  }
  // The moves come last because rows, node_rows and mark_props are empty shells afterwards. The
  // views in present are not affected, as they look into the stored items.
  payload[sketch_payload_keys::segments.key.data()] = std::move(rows);
  payload[sketch_payload_keys::support_nodes.key.data()] = std::move(node_rows);
  if (is_tie(names)) payload[sketch_payload_keys::main_columns.key.data()] = Json::array();
  payload[sketch_payload_keys::committed_marks.key.data()] =
      Json(std::vector<std::string>(committed.begin(), committed.end()));
  payload[sketch_payload_keys::mark_props_map.key.data()] = std::move(mark_props);
  payload[sketch_payload_keys::selected_segment_index.key.data()] = -1;
  if (is_tie(names)) payload[sketch_payload_keys::main_column_defaults.key.data()] = Json::object();
  payload[sketch_payload_keys::summary.key.data()] = summary;
  return payload;
}

// ---- Committed marks and the element payload -------------------------------------------------

void add_committed_mark(Json& kept, const std::string& mark) {
  // Without a kept sketch there is nothing to commit to. Adding the key anyway would turn an empty
  // payload into one that looks filled.
  if (!kept.is_object() || kept.empty()) return;
  // Going through a set makes the call repeatable: adding B1 twice leaves one B1. The stored list
  // comes out sorted and free of duplicates even when the given mark is blank.
  std::set<std::string> committed;
  for (const Json& text : trimmed_marks(find_key(kept, sketch_payload_keys::committed_marks.key.data())))
    committed.insert(text.get<std::string>());
  if (const std::string trimmed = trim(mark); !trimmed.empty()) committed.insert(trimmed);
  kept[sketch_payload_keys::committed_marks.key.data()] =
      Json(std::vector<std::string>(committed.begin(), committed.end()));
}

// Writes the kept sketch under the element's field names, the same ones that draft_sketch_payload
// and collect_sketch_entries read back. A key changed here has to change there too, or stored
// sketches will not reopen.
void append_sketch_keys(const SketchLinkNames& names, const Json& kept, const std::string& mark, Json& payload) {
  const Json all_rows = object_rows(find_key(kept, sketch_payload_keys::segments.key.data()));
  const std::string active = trim(mark);
  Json active_rows = Json::array();
  for (const Json& row : all_rows) {
    // With a blank mark every row counts as active. Otherwise the match is exact, so rows without
    // a mark are missing from the active list; they survive in the workspace list, which takes all
    // rows.
    if (active.empty() || row_mark(row) == active) active_rows.push_back(row);
  }
  payload[names.sketch_segments] = std::move(active_rows);
  payload[names.sketch_workspace_segments] = all_rows;
  payload[names.sketch_support_nodes] = object_rows(find_key(kept, sketch_payload_keys::support_nodes.key.data()));
  if (is_tie(names)) payload[names.sketch_main_columns] = Json::array();
  payload[names.sketch_summary] = kept_summary(kept);
  payload[names.sketch_committed_marks] =
      trimmed_marks(find_key(kept, sketch_payload_keys::committed_marks.key.data()));
  payload[names.sketch_mark_props] = trimmed_mark_props(find_key(kept, sketch_payload_keys::mark_props_map.key.data()));
}

// ---- The output strip ----------------------------------------------------------------------

StripQuantities strip_quantities(const std::function<engine::CalculationResult()>& calculate) {
  StripQuantities quantities;
  // The calculation runs inside the try as well, so a failure in the callback or in the totals
  // shows as zero quantities instead of reaching the form.
  try {
    const engine::CalculationResult result = calculate();
    // The single result is passed through the project totals with default loss factors, so the
    // strip takes its steel, volume and formwork figures from the same aggregation as a project.
    const engine::AggregatedTotals totals = engine::aggregate_project_data({result}, engine::LossFactors{});
    for (const auto& [dia, steel] : totals.steel_by_dia) quantities.rebar_kg += steel.total_weight;
    quantities.beton_m3 = totals.volume_nett;
    quantities.formwork_m2 = totals.formwork_nett;
    quantities.b0_m3 = result.b0_volume;
    quantities.batako_m2 = totals.formwork_by_type.batako_nett;
    quantities.plywood_m2 = totals.formwork_by_type.plywood_nett;
    // Area is recovered as volume over thickness: 0.5 divided by 0.05 gives 10. Both must be above
    // 0, which also rules out a division by zero; otherwise the area stays at its initial value.
    if (result.b0_volume > 0.0 && result.b0_thickness > 0.0) quantities.b0_area_m2 = result.b0_volume / result.b0_thickness;
  } catch (const std::exception&) {
    // Clears figures already filled in before the exception, so that the strip never shows a
    // half-finished set.
    quantities = {};
  }
  return quantities;
}

// ---- Drawing notes -------------------------------------------------------------------------

std::vector<std::string> note_marks(const SketchLinkNames& names, const Json& kept, const std::string& field_mark) {
  // Tries the sources from most to least deliberate: committed marks, marks found on the rows, the
  // active mark, then the family's fallback. The result always has at least one mark, so the notes
  // have at least one block.
  std::vector<std::string> marks;
  for (const Json& mark : trimmed_marks(find_key(kept, sketch_payload_keys::committed_marks.key.data())))
    marks.push_back(mark.get<std::string>());
  if (!marks.empty()) return marks;
  // Rows often repeat a mark, one for each segment, so the set reduces them to one note per mark,
  // in sorted order.
  std::set<std::string> row_marks;
  for (const Json& row : object_rows(find_key(kept, sketch_payload_keys::segments.key.data()))) {
    if (std::string mark = row_mark(row); !mark.empty()) row_marks.insert(std::move(mark));
  }
  if (!row_marks.empty()) return {row_marks.begin(), row_marks.end()};
  std::string mark = active_mark(kept, field_mark);
  return {mark.empty() ? std::string(names.fallback_mark) : mark};
}

Json note_mark_rows(const Json& kept, const std::string& mark) {
  const Json all_rows = object_rows(find_key(kept, sketch_payload_keys::segments.key.data()));
  Json rows = Json::array();
  for (const Json& row : all_rows) {
    const std::string row_text = row_mark(row);
    // Rows without a mark are counted for every mark, so they appear in several notes when there
    // are several marks. With rows B1, unmarked and B2, the note for B1 gets the first two.
    if (row_text.empty() || row_text == mark) rows.push_back(row);
  }
  // A mark with no matching row gets the whole sketch rather than an empty note. This covers a
  // mark taken from the form or the fallback while the rows carry another one.
  return rows.empty() ? all_rows : rows;
}

double rows_length(const Json& rows) {
  double total = 0.0;
  if (!rows.is_array()) return total;
  // A negative length counts as 0 and does not shorten the total: 2.5, -1 and 3 give 5.5.
  for (const Json& row : rows)
    total += std::max(0.0, value_double(row, geometry::rows::segment_keys::length_m.key.data(), 0.0));
  return total;
}

Json note_calculation_data(const SketchLinkNames& names, const Json& element_payload, const Json& kept,
                           const std::string& mark, const Json& rows) {
  // Turns the whole element into the data of one mark. It starts from a copy of the form payload
  // and overwrites what the mark decides, taking each value from the mark's own properties first
  // and from the form last. A mark without a property record reads from an empty object and so
  // falls through to the later sources.
  const Json& summary = kept_summary(kept);
  const Json& props = object_at(object_at(kept, sketch_payload_keys::mark_props_map.key.data()), mark.c_str());
  const double length = rows_length(rows);
  // A run of n segments has n + 1 supports, so 3 rows give 4. The lower bound of 2 also covers an
  // empty row list.
  const long long supports = std::max<long long>(2, static_cast<long long>(rows.size()) + 1);

  Json data = element_payload.is_object() ? element_payload : Json::object();
  data[names.mark] = mark;
  data[names.length] = length;
  data[names.sketch_segments] = rows;
  data[names.sketch_support_nodes] = object_rows(find_key(kept, sketch_payload_keys::support_nodes.key.data()));
  // Concrete and formwork between the support faces of each span, as the stored item has
  // them, so that the drawing agrees with the workbook.
  double clear = 0.0;
  // The segments and support nodes must already be in data, because the spans are worked out from
  // it. Computed any earlier, they would describe the rows of the form payload instead of those of
  // this mark.
  for (const engine::SketchSpan& span : engine::beam_sketch_spans(data, is_tie(names))) clear += span.clear_length;
  if (!is_tie(names)) {
    data[beam_keys::concrete_length.key.data()] = clear;
    data[beam_keys::formwork_length.key.data()] = clear;
  }
  data[names.support_count] = supports;
  {
    std::string grade = trimmed_text(props, header_keys::beam_concrete.key.data());
    data[names.concrete] = grade.empty() ? element_payload.value(names.concrete, Json("")) : Json(grade);
  }
  // Takes the first value above 0 from the mark's properties, the sketch summary and the form
  // field, in that order. Properties of 0 and a summary of 0.3 give 0.3; if none is positive the
  // size is 0.
  const auto size = [&](const char* props_key, const char* summary_key, const char* field) {
    double value = value_double(props, props_key, 0.0);
    if (value <= 0.0) value = summary_number(summary, summary_key);
    if (value <= 0.0) value = value_double(element_payload, field, 0.0);
    return std::max(0.0, value);
  };
  data[names.width] = size(header_keys::beam_width_m.key.data(), summary_keys::beam_width_m.key.data(), names.width);
  data[names.height] =
      size(header_keys::beam_height_m.key.data(), summary_keys::beam_height_m.key.data(), names.height);
  // Skips the summary step that size has, so a slab or b0 thickness comes from the mark itself or
  // from the form.
  const auto props_or_field = [&](const char* props_key, const char* field) {
    const double value = value_double(props, props_key, 0.0);
    return value > 0.0 ? value : std::max(0.0, value_double(element_payload, field, 0.0));
  };
  if (!is_tie(names)) {
    data[names.slab_thick] = props_or_field(header_keys::beam_slab_thick_m.key.data(), names.slab_thick);
  } else {
    data[names.b0_thick] = props_or_field(header_keys::tie_b0_thick_m.key.data(), names.b0_thick);
    for (const auto& [props_key, field] : {std::pair{header_keys::tie_form_type.key.data(), names.form_type},
                                           std::pair{header_keys::tie_b0_type.key.data(), names.b0_type}}) {
      const std::string type = trimmed_text(props, props_key);
      data[field] = type.empty() ? element_payload.value(field, Json("")) : Json(type);
    }
  }
  for (size_t index = 0; index < BAR_KINDS.size(); ++index) {
    std::optional<long long> value = bar_value(BAR_KINDS[index], props, names.bar_keys[index]);
    // The form is asked only when the mark carries no value. A count of 0 on the mark therefore
    // beats a 4 in the form, while a 0 of any other kind lets the form's value through.
    if (!value) value = bar_value(BAR_KINDS[index], element_payload, names.bar_fields[index]);
    data[names.bar_fields[index]] = value.value_or(0);
  }
  // Replaces the summary that came with the form payload, since its length and supports describe
  // the whole sketch and not the rows of this mark.
  Json note_summary = Json::object();
  note_summary[summary_keys::beam_mark.key.data()] = mark;
  note_summary[summary_keys::total_length.key.data()] = length;
  if (!is_tie(names)) note_summary[summary_keys::concrete_clear_length.key.data()] = clear;
  note_summary[summary_keys::support_count.key.data()] = supports;
  data[names.sketch_summary] = std::move(note_summary);
  return data;
}

namespace {

QString trimmed_or_dash(const Json& value) {
  const QString text = to_qstring(trim(to_text(value)));
  return text.isEmpty() ? QString("-") : text;
}

QString whole_mm(double metres) { return _mm_text_from_m(Json(metres)); }

// "{mark}-{k} ({length})" for each row, k from 1.
QStringList segment_names(const std::string& mark, const Json& rows, bool millimetres) {
  QStringList names;
  int number = 0;
  for (const Json& row : rows) {
    const double length = std::max(0.0, value_double(row, geometry::rows::segment_keys::length_m.key.data(), 0.0));
    const QString text = millimetres ? whole_mm(length) + " mm" : fixed_decimals_text(length, 2) + " m";
    // The number advances for each row, even one whose length is 0, so k matches the row's place
    // in the list and not a count of valid segments.
    names << QString("%1-%2 (%3)").arg(to_qstring(mark)).arg(++number).arg(text);
  }
  return names;
}

}  // namespace

DrawingNoteRows beam_note_rows(const engine::Calculator& calculator, const Json& element_payload,
                               const Json& kept) {
  const SketchLinkNames& names = BEAM_LINK_NAMES;
  DrawingNoteRows notes;
  // Each mark gets its own rows, its own data and its own calculation, and its block is appended
  // in the order note_marks returns. The form's mark matters only when neither the committed list,
  // the rows nor the summary names one.
  for (const std::string& mark : note_marks(names, kept, value_text(element_payload, names.mark))) {
    const Json rows = note_mark_rows(kept, mark);
    const Json data = note_calculation_data(names, element_payload, kept, mark, rows);
    const QString size = whole_mm(value_double(data, names.width, 0.0)) + " x " +
                         whole_mm(value_double(data, names.height, 0.0)) + " mm";
    // The floor comes from the form and is the same in every block, while the grade is taken from
    // data and can differ from mark to mark.
    const DrawingNoteRows details = {
        {"Floor", trimmed_or_dash(element_payload.value(names.floor, Json("")))},
        {"Mutu Beton", trimmed_or_dash(data.value(names.concrete, Json("")))},
        {"Panjang", fixed_decimals_text(rows_length(rows), 2) + " m"},
        {"Segment", _preview_join(segment_names(mark, rows, false), 5)},
    };
    // The block gets the result of this mark alone, so its quantities cover only the rows chosen
    // above.
    const DrawingNoteRows block = compose_structure_drawing_note_rows(
        to_qstring(mark), size, QString("%1 seg").arg(rows.size()), {calculator.calculate_beam(data)}, details);
    notes.insert(notes.end(), block.begin(), block.end());
  }
  return notes;
}

DrawingNoteRows tie_beam_note_rows(const engine::Calculator& calculator, const Json& element_payload,
                                   const Json& kept, const TieNoteTexts& texts) {
  const SketchLinkNames& names = TIE_BEAM_LINK_NAMES;
  DrawingNoteRows notes;
  // Follows the same path as beam_note_rows but uses the tie beam names and calculation, shows
  // lengths in millimetres and adds the lines for b0 and form type.
  for (const std::string& mark : note_marks(names, kept, value_text(element_payload, names.mark))) {
    const Json rows = note_mark_rows(kept, mark);
    const Json data = note_calculation_data(names, element_payload, kept, mark, rows);
    const QString size =
        whole_mm(value_double(data, names.width, 0.0)) + "x" + whole_mm(value_double(data, names.height, 0.0));
    // The value in the data wins; the text handed in by the caller is used only when that value is
    // blank, and a dash when both are. A type set on a single mark thus shows in its own note even
    // if the form displays another one.
    const auto key_or_text = [](const Json& key, const QString& shown) {
      const QString text = to_qstring(trim(to_text(key)));
      if (!text.isEmpty()) return text;
      return shown.trimmed().isEmpty() ? QString("-") : shown.trimmed();
    };
    const QString b0 = key_or_text(data.value(names.b0_type, Json("")), texts.b0_type) + " | " +
                       whole_mm(value_double(data, names.b0_thick, 0.0)) + " mm";
    const DrawingNoteRows details = {
        {"Floor", trimmed_or_dash(element_payload.value(names.floor, Json("")))},
        {"Mutu Beton", trimmed_or_dash(data.value(names.concrete, Json("")))},
        {"Lantai Kerja", b0},
        {"Form Type", key_or_text(data.value(names.form_type, Json("")), texts.form_type)},
        {"Panjang", whole_mm(rows_length(rows)) + " mm"},
        {"Segment", _preview_join(segment_names(mark, rows, true), 6)},
    };
    const DrawingNoteRows block = compose_structure_drawing_note_rows(
        to_qstring(mark), size, QString("%1 seg").arg(rows.size()), {calculator.calculate_tiebeam(data)}, details);
    notes.insert(notes.end(), block.begin(), block.end());
  }
  return notes;
}

}  // namespace kalvoro::ui::sketch_link
