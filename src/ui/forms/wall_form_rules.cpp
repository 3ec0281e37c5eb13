/*
 * Turns a sketch slot and the field values into wall or retaining wall items, and back into field
 * values for a selected segment or into defaults for new segments. A slot is a JSON object holding
 * segment rows, a selection, template values and a summary. Item building copies the fields'
 * payload for each row and overlays the row's values, with constants as the last resort. Bars are
 * carried through paired key tables that must match index by index. The functions keep no state
 * between calls, and sizes are in metres.
 */
#include "ui/forms/wall_form_rules.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/common/convert.h"
#include "core/common/form_values.h"
#include "core/common/text.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/wall_payload.h"
#include "core/geometry/sketch_rows.h"
#include "core/geometry/wall_sketch_rows.h"

namespace kalvoro::ui::wall_form {
namespace {

using engine::KeyDescriptor;
using geometry::wall_sketch::BarKey;
namespace retaining_wall_keys = engine::retaining_wall_keys;
namespace row_keys = geometry::wall_sketch::wall_row_keys;
namespace segment_keys = geometry::rows::segment_keys;
namespace sketch_keys = geometry::wall_sketch::wall_sketch_keys;
namespace wall_keys = engine::wall_keys;

// The payload keys a segment's bars are carried to, in the order of the sketch's bar lists.
constexpr const KeyDescriptor* kWallPayloadBars[] = {
    &wall_keys::vert_dia_l1, &wall_keys::vert_spacing_l1, &wall_keys::hor_dia_l1, &wall_keys::hor_spacing_l1,
    &wall_keys::vert_dia_l2, &wall_keys::vert_spacing_l2, &wall_keys::hor_dia_l2, &wall_keys::hor_spacing_l2,
};
// The stem bars, then the heel bars.
constexpr const KeyDescriptor* kRetwallPayloadBars[] = {
    &retaining_wall_keys::vert_dia_l1,           &retaining_wall_keys::vert_spacing_l1,
    &retaining_wall_keys::hor_dia_l1,            &retaining_wall_keys::hor_spacing_l1,
    &retaining_wall_keys::vert_dia_l2,           &retaining_wall_keys::vert_spacing_l2,
    &retaining_wall_keys::hor_dia_l2,            &retaining_wall_keys::hor_spacing_l2,
    &retaining_wall_keys::heel_main_top_dia,     &retaining_wall_keys::heel_main_top_spacing,
    &retaining_wall_keys::heel_main_bottom_dia,  &retaining_wall_keys::heel_main_bottom_spacing,
    &retaining_wall_keys::heel_dist_top_dia,     &retaining_wall_keys::heel_dist_top_spacing,
};

// A bar of a row is carried to the payload key of its own name: the sketch's lists and
// the payload's keys name the same bars in the same order.
constexpr bool same_bars(std::span<const BarKey> row_bars, std::span<const KeyDescriptor* const> payload_bars) {
  // The lengths are compared first so that the loop never indexes past the shorter list.
  if (row_bars.size() != payload_bars.size()) return false;
  for (std::size_t i = 0; i < row_bars.size(); ++i) {
    if (row_bars[i].key != payload_bars[i]->key) return false;
  }
  return true;
}
// The copying functions below pair the two lists by index, so a reordered or renamed key stops the
// build here instead of putting a spacing where a diameter belongs.
static_assert(same_bars(row_keys::wall_bars, kWallPayloadBars));
// The first 8 of the 14 retaining wall entries are the stem's: vertical and horizontal bars,
// diameter and spacing, for two layers. The other 6 are the heel's.
static_assert(same_bars(row_keys::retwall_stem_bars, std::span(kRetwallPayloadBars).first<8>()));
static_assert(same_bars(row_keys::retwall_heel_bars, std::span(kRetwallPayloadBars).subspan<8>()));

// The stem bars, then the heel bars, as the rows hold them.
std::vector<BarKey> retwall_bars() {
  // The order has to stay that of kRetwallPayloadBars, since callers walk both by the same index.
  std::vector<BarKey> bars(geometry::wall_sketch::retwall_stem_bar_keys().begin(),
                           geometry::wall_sketch::retwall_stem_bar_keys().end());
  for (const BarKey& bar : geometry::wall_sketch::retwall_heel_bar_keys()) bars.push_back(bar);
  return bars;
}

// Anything that is not a map gives null, so the readers below can take a missing or malformed row
// or slot without a check of their own.
const Json* value_of(const Json& map, std::string_view key) { return map.is_object() ? find_key(map, key) : nullptr; }

// The text, number and whole readers share this test of whether a value is used or the next source
// is asked. b0_chain() and switch_of() go around it on purpose.
bool counts(const Json* value) { return geometry::wall_sketch::_value_counts(value); }

std::optional<std::string> text_of(const Json* value) {
  if (!counts(value)) return std::nullopt;
  std::string text = trim(to_text(*value));
  // Blank text counts as not given, which lets a chain move on to its next source.
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}
std::optional<std::string> text_of(const Json& map, std::string_view key) { return text_of(value_of(map, key)); }

std::optional<double> number_of(const Json* value) { return counts(value) ? to_optional_double(*value) : std::nullopt; }
std::optional<double> number_of(const Json& map, std::string_view key) { return number_of(value_of(map, key)); }

std::optional<long long> whole_of(const Json* value) {
  const auto number = number_of(value);
  if (!number) return std::nullopt;
  // The fraction is cut off, not rounded, and a result of 0 counts as not given: 12.9 gives 12,
  // while 0.4 gives nothing and the next source is used. Negative whole numbers pass.
  const long long whole = static_cast<long long>(std::trunc(*number));
  return whole != 0 ? std::optional<long long>(whole) : std::nullopt;
}
std::optional<long long> whole_of(const Json& map, std::string_view key) { return whole_of(value_of(map, key)); }

// The chains below take a row's value, else the fields' value of the item's key.
using engine::KeyValue;

std::string text_chain(const Json& row, std::string_view row_key, const KeyValue& field, std::string_view fallback) {
  if (auto text = text_of(row, row_key)) return *text;
  // The field value is read through the payload's own key, so a key that was never stored leads on
  // to the fallback.
  if (auto text = text_of(field.stored_or_null())) return *text;
  return std::string(fallback);
}

double number_chain(const Json& row, std::string_view row_key, const KeyValue& field, double fallback) {
  if (auto number = number_of(row, row_key)) return *number;
  if (auto number = number_of(field.stored_or_null())) return *number;
  return fallback;
}

// A B0 thickness the sketch gives, 0 included (no working floor), else the next source.
double b0_chain(const Json& row, const KeyValue& field) {
  if (const Json* value = value_of(row, row_keys::b0_thick_m.key)) {
    // The row's value is read without the counts() test so that an explicit 0 is kept. A negative
    // one is raised to 0: -0.05 gives 0. Text that is no number moves on to the fields, and then
    // to 0.1 m.
    if (const auto number = to_optional_double(*value)) return std::max(0.0, *number);
  }
  if (auto number = number_of(field.stored_or_null())) return *number;
  return 0.1;
}

// A bar of the item: the row's value, else the fields'.
long long whole_chain(const Json& row, std::string_view row_key, const KeyValue& field, long long fallback) {
  if (auto whole = whole_of(row, row_key)) return *whole;
  if (auto whole = whole_of(field.stored_or_null())) return *whole;
  return fallback;
}

bool switch_of(const Json& row, std::string_view row_key, const KeyValue& field) {
  // A key present in the row decides even when it is false: a row with false over fields with true
  // gives false. A value that cannot be read as a switch is false too.
  if (const Json* value = value_of(row, row_key)) return to_bool(*value, false);
  return field.present() ? to_bool(field.stored(), false) : false;
}

// A quantity is at least 1: 2.7 gives 2, while a missing value, 0 or -4 gives 1.
long long qty_of(const Json& row) { return std::max<long long>(1, whole_of(row, row_keys::qty.key).value_or(1)); }

// What an item takes from its segment's row first: the marks, floor, grid, quantity,
// grade, length and height. The item starts as the fields' payload, whose values are
// the next source of each chain.
template <class Payload>
void set_segment_basics(Payload& item, const Json& row, const char* floor, const char* concrete) {
  const std::string base_mark = text_of(row, segment_keys::base_mark.key).value_or("");
  item.base_mark.set(base_mark);
  // The segment's own mark comes first, then the base mark, which may itself be empty.
  item.mark.set(text_of(row, row_keys::mark.key).value_or(base_mark));
  // Floor and grid skip the fields: a row without a floor gets the constant passed in, even when
  // the form has one typed.
  item.floor.set(text_of(row, row_keys::floor.key).value_or(floor));
  item.grid.set(text_of(row, row_keys::grid.key).value_or("-"));
  item.qty.set(qty_of(row));
  // The chain reads the item's current grade, still the one from the fields, before set() replaces
  // it.
  item.concrete.set(text_chain(row, row_keys::concrete.key, item.concrete, concrete));
  // Length has no field source, because each segment has its own. A missing one becomes 0, which
  // the item checks reject.
  item.length.set(number_of(row, segment_keys::length_m.key).value_or(0.0));
  item.height.set(number_chain(row, segment_keys::height_m.key, item.height, 3.0));
}

// The bars of the sketch's list, each the row's value, else the fields'.
template <class Payload>
void set_segment_bars(Payload& item, const Json& row, std::span<const BarKey> row_bars,
                      std::span<const KeyDescriptor* const> payload_bars) {
  for (std::size_t i = 0; i < row_bars.size(); ++i) {
    KeyValue* found = nullptr;
    for (KeyValue* value : item.key_values()) {
      // Keys are matched by the address of their descriptor, not by text, so the tables must point
      // at the very descriptors the payload uses.
      if (&value->descriptor() == payload_bars[i]) found = value;
    }
    // Reached when a table names a key the payload type does not have. That is a programming error
    // and not bad input, hence the logic error.
    if (!found) throw std::logic_error("no payload key " + std::string(payload_bars[i]->key));
    // The value found still holds the fields' bar when the chain reads it, and it is overwritten
    // afterwards.
    found->set(whole_chain(row, row_bars[i].key, *found, row_bars[i].fallback));
  }
}

// The bars a row loads into the fields: the row's whole number, spacings at least 50, else
// the sketch's fallback.
void bar_field_values(Json& values, const Json& row, std::span<const BarKey> row_bars,
                      std::span<const KeyDescriptor* const> payload_bars) {
  for (std::size_t i = 0; i < row_bars.size(); ++i) {
    const BarKey& bar = row_bars[i];
    const long long value = whole_of(row, bar.key).value_or(bar.fallback);
    // The lower limit applies to spacings alone: a spacing of 30 loads as 50, while a diameter of
    // 10 stays 10.
    values[payload_bars[i]->key] = bar.spacing ? std::max<long long>(50, value) : value;
  }
}

// The bars of the template props: the fields' whole numbers, else the sketch's fallbacks.
void bar_template_props(Json& props, const Json& fields, std::span<const BarKey> row_bars,
                        std::span<const KeyDescriptor* const> payload_bars) {
  for (std::size_t i = 0; i < row_bars.size(); ++i) {
    // The opposite direction to the item builders: read under the payload key, written under the
    // row key.
    props[row_bars[i].key] = value_int(fields, payload_bars[i]->key, row_bars[i].fallback);
  }
}

const Json& rows_of(const Json& slot) {
  // A static empty array gives the function something to refer to when the slot has no rows.
  // Otherwise the reference points into the slot and lasts no longer than it does.
  static const Json empty = Json::array();
  const Json* rows = value_of(slot, sketch_keys::segments.key);
  return rows && rows->is_array() ? *rows : empty;
}

std::vector<Json> map_rows(const Json& slot) {
  std::vector<Json> out;
  for (const Json& row : rows_of(slot)) {
    // Entries that are not maps are dropped, so positions count the remaining rows: with a stray
    // null in front, the first real row has index 0.
    if (row.is_object()) out.push_back(row);
  }
  return out;
}

// Millimetres from metres for comparisons, to a thousandth of a millimetre.
double mm(const Json& item, std::string_view key) {
  // Rounding removes floating-point residue before sizes are compared, so 0.3 m reached by
  // different sums is 300 both times. A length of 0.0000004 m is 0.4 thousandths of a millimetre,
  // rounds to 0 and fails the check for positive sizes.
  return std::nearbyint(value_double(item, key) * 1000.0 * 1000.0) / 1000.0;
}

std::string mm_text(const Json& value) { return form_values::_mm_text_from_m(value); }

}  // namespace

std::string _wall_type_of(const Json& value) {
  // There are just two outcomes: case and surrounding blanks are ignored, and an empty, null or
  // unknown value is a wall.
  return ascii_lower(trim(to_text(value))) == "retwall" ? "retwall" : "wall";
}

Json _empty_wall_sketch_payload(std::string_view wall_type) {
  // The starting shape of a slot, with each key in place so that readers find the expected type.
  // The index -1 and the null node key mean that nothing is selected.
  return Json{{sketch_keys::wall_type.key, _wall_type_of(Json(std::string(wall_type)))},
              {sketch_keys::segments.key, Json::array()},
              {sketch_keys::selected_segment_index.key, -1},
              {sketch_keys::selected_node_key.key, nullptr},
              {sketch_keys::template_props.key, Json::object()},
              {sketch_keys::summary.key, Json::object()}};
}

Json _normalize_wall_sketch_payload(const Json& payload) {
  namespace k = sketch_keys;
  // Works by copying onto an empty slot: keys not handled here are dropped, and a part of the
  // wrong shape keeps its empty default. The map test comes first because value() throws on JSON
  // that is not an object.
  Json slot = _empty_wall_sketch_payload(
      _wall_type_of(payload.is_object() ? payload.value(k::wall_type.key, Json()) : Json()));
  for (const Json& row : map_rows(payload)) slot[k::segments.key].push_back(row);
  if (const Json* index = value_of(payload, k::selected_segment_index.key)) {
    // An unreadable index becomes -1. Its range is not checked here; _selected_wall_sketch_row()
    // does that against the rows.
    slot[k::selected_segment_index.key] = to_int(*index, -1);
  }
  if (const Json* key = value_of(payload, k::selected_node_key.key)) slot[k::selected_node_key.key] = *key;
  if (const Json* props = value_of(payload, k::template_props.key); props && props->is_object()) {
    slot[k::template_props.key] = *props;
  }
  if (const Json* summary = value_of(payload, k::summary.key); summary && summary->is_object()) {
    slot[k::summary.key] = *summary;
  }
  return slot;
}

Json _wall_sketch_storage_payload(const Json& slot, std::string_view wall_type) {
  Json copy = _normalize_wall_sketch_payload(slot);
  // The type in the slot wins over the argument: a slot marked "retwall" stored with "wall" stays
  // "retwall". The argument fills in when the slot has no type or a blank one. The original slot
  // is asked, since the normalised copy has a type in either case.
  if (!value_of(slot, sketch_keys::wall_type.key) || trim(value_text(slot, sketch_keys::wall_type.key)).empty()) {
    copy[sketch_keys::wall_type.key] = _wall_type_of(Json(std::string(wall_type)));
  }
  return copy;
}

long long _wall_sketch_segment_count(const Json& slot) {
  if (const Json* summary = value_of(slot, sketch_keys::summary.key)) {
    // A nonzero count in the summary is taken without comparing it with the rows. A count of 0 or
    // a missing one falls through to counting the row maps.
    if (const auto count = whole_of(*summary, "segment_count")) return *count;
  }
  return static_cast<long long>(map_rows(slot).size());
}

Json _build_wall_items_from_sketch(const Json& slot, const Json& fields) {
  Json items = Json::array();
  // The stored sketch is prepared once and put on each item, so every item carries the whole
  // sketch and not just its own segment.
  const Json storage = _wall_sketch_storage_payload(slot, "wall");
  const engine::WallPayload base = engine::WallPayload::from_json(fields);
  for (const Json& row : map_rows(slot)) {
    // Each item starts as a fresh copy of the fields' payload, so values from one segment do not
    // leak into the next.
    engine::WallPayload item = base;
    set_segment_basics(item, row, "GF", "K250");
    item.thick.set(number_chain(row, row_keys::thick_m.key, base.thick, 0.2));
    item.embed_depth.set(number_chain(row, row_keys::embed_depth.key, base.embed_depth, 0.0));
    item.layer2_enabled.set(switch_of(row, row_keys::wall_layer2_enabled.key, base.layer2_enabled));
    // Runs on an item whose bars are still the fields', because the bar chain uses them as its
    // second source.
    set_segment_bars(item, row, row_keys::wall_bars, kWallPayloadBars);
    item.sketch_payload.set(storage);
    items.push_back(item.to_json());
  }
  return items;
}

Json _build_retwall_items_from_sketch(const Json& slot, const Json& fields) {
  Json items = Json::array();
  const Json storage = _wall_sketch_storage_payload(slot, "retwall");
  const engine::RetainingWallPayload base = engine::RetainingWallPayload::from_json(fields);
  for (const Json& row : map_rows(slot)) {
    engine::RetainingWallPayload item = base;
    set_segment_basics(item, row, "Basement", "K300");
    item.base_width.set(number_chain(row, row_keys::base_width_m.key, base.base_width, 2.0));
    item.stem_thick.set(number_chain(row, row_keys::stem_thick_m.key, base.stem_thick, 0.3));
    item.b0_thick.set(b0_chain(row, base.b0_thick));
    item.form_type.set(text_chain(row, row_keys::ret_form_type.key, base.form_type, "plywood"));
    item.b0_type.set(text_chain(row, row_keys::ret_b0_type.key, base.b0_type, "screed_b0"));
    item.layer2_enabled.set(switch_of(row, row_keys::ret_layer2_enabled.key, base.layer2_enabled));
    // The temporary list of bars lives until the call returns, which is as long as the span made
    // from it is needed.
    set_segment_bars(item, row, retwall_bars(), kRetwallPayloadBars);
    // The bottom distribution bars: the row's, else its top ones, else the fields' so.
    const auto bottom = [&](const BarKey& bottom_bar, const BarKey& top_bar, const KeyValue& bottom_value,
                            const KeyValue& top_value) {
      // A row value beats a field value even when it comes from the top bar: with no bottom
      // diameter in the row, 13 for its top and 10 for the fields' bottom, the result is 13. Zeros
      // are skipped as not given.
      if (auto v = whole_of(row, bottom_bar.key)) return *v;
      if (auto v = whole_of(row, top_bar.key)) return *v;
      if (auto v = whole_of(bottom_value.stored_or_null())) return *v;
      if (auto v = whole_of(top_value.stored_or_null())) return *v;
      return bottom_bar.fallback;
    };
    item.heel_dist_bottom_dia.set(bottom(row_keys::heel_dist_bottom_dia, row_keys::heel_dist_top_dia,
                                         base.heel_dist_bottom_dia, base.heel_dist_top_dia));
    item.heel_dist_bottom_spacing.set(bottom(row_keys::heel_dist_bottom_spacing, row_keys::heel_dist_top_spacing,
                                             base.heel_dist_bottom_spacing, base.heel_dist_top_spacing));
    // Stem thickness and base width are written a second time under the general and heel keys.
    // Values from the row agree in both places; without one, each key falls back on its own field
    // value, and these may differ.
    item.thick.set(number_chain(row, row_keys::stem_thick_m.key, base.thick, 0.3));
    item.heel_length.set(number_chain(row, row_keys::base_width_m.key, base.heel_length, 2.0));
    item.heel_thick.set(number_chain(row, row_keys::stem_thick_m.key, base.heel_thick, 0.3));
    item.heel_b0_thick.set(b0_chain(row, base.heel_b0_thick));
    item.heel_form_type.set(text_chain(row, row_keys::ret_form_type.key, base.heel_form_type, "plywood"));
    item.sketch_payload.set(storage);
    Json written = item.to_json();
    // The tag is added to the finished JSON, matching what WallForm::get_data() does in retaining
    // wall mode, so an item from the sketch and one from the fields are marked alike.
    written["__element_type__"] = "retwall";
    items.push_back(std::move(written));
  }
  return items;
}

Json _selected_wall_sketch_row(const Json& slot) {
  const std::vector<Json> rows = map_rows(slot);
  // A slot without rows gives JSON null, which the caller has to test for.
  if (rows.empty()) return nullptr;
  const long long index = value_int(slot, sketch_keys::selected_segment_index.key, -1);
  // An index outside the rows selects the first one: with 3 rows, both 5 and -1 give row 0. The
  // row is returned as a copy.
  return index >= 0 && index < static_cast<long long>(rows.size()) ? rows[index] : rows.front();
}

Json _wall_segment_field_values(const Json& row) {
  // Missing values come from constants, not from the present fields, so loading a segment leaves
  // nothing over from the one before. The sizes have floors: a length of 0.04 m loads as 0.1 and a
  // thickness of 0.02 m as 0.05. The mark field gets the base mark, not the segment's own mark.
  Json values{
      {wall_keys::mark.key, text_of(row, segment_keys::base_mark.key).value_or("W-01")},
      {wall_keys::floor.key, text_of(row, row_keys::floor.key).value_or("GF")},
      {wall_keys::qty.key, qty_of(row)},
      {wall_keys::concrete.key, text_of(row, row_keys::concrete.key).value_or("K250")},
      {wall_keys::length.key, std::max(0.1, number_of(row, segment_keys::length_m.key).value_or(0.1))},
      {wall_keys::height.key, std::max(0.1, number_of(row, segment_keys::height_m.key).value_or(3.0))},
      {wall_keys::thick.key, std::max(0.05, number_of(row, row_keys::thick_m.key).value_or(0.2))}};
  bar_field_values(values, row, row_keys::wall_bars, kWallPayloadBars);
  values[wall_keys::layer2_enabled.key] = value_bool(row, row_keys::wall_layer2_enabled.key, false);
  return values;
}

Json _retwall_segment_field_values(const Json& row) {
  namespace keys = retaining_wall_keys;
  // The same scheme as for a wall, with floors of 0.2 m for the base and 0.1 m for the stem. The
  // bottom distribution bars are not in the bar table, so no value is given for them here.
  Json values{
      {keys::mark.key, text_of(row, segment_keys::base_mark.key).value_or("RW-01")},
      {keys::floor.key, text_of(row, row_keys::floor.key).value_or("Basement")},
      {keys::qty.key, qty_of(row)},
      {keys::concrete.key, text_of(row, row_keys::concrete.key).value_or("K300")},
      {keys::length.key, std::max(0.1, number_of(row, segment_keys::length_m.key).value_or(0.1))},
      {keys::height.key, std::max(0.1, number_of(row, segment_keys::height_m.key).value_or(3.0))},
      {keys::base_width.key, std::max(0.2, number_of(row, row_keys::base_width_m.key).value_or(2.0))},
      {keys::stem_thick.key, std::max(0.1, number_of(row, row_keys::stem_thick_m.key).value_or(0.3))},
      {keys::b0_thick.key, std::max(0.0, number_of(row, row_keys::b0_thick_m.key).value_or(0.1))},
      {keys::form_type.key, text_of(row, row_keys::ret_form_type.key).value_or("plywood")},
      {keys::b0_type.key, text_of(row, row_keys::ret_b0_type.key).value_or("screed_b0")}};
  bar_field_values(values, row, retwall_bars(), kRetwallPayloadBars);
  values[keys::layer2_enabled.key] = value_bool(row, row_keys::ret_layer2_enabled.key, false);
  return values;
}

Json _compose_wall_sketch_template_props(std::string_view wall_type, const Json& fields) {
  // Used for the mark and floor, where a field of blanks must yield the fallback and not an empty
  // text.
  const auto trimmed_or = [&](std::string_view key, const char* fallback) {
    const std::string text = trim(value_text(fields, key));
    return text.empty() ? std::string(fallback) : text;
  };
  if (_wall_type_of(Json(std::string(wall_type))) == "retwall") {
    namespace keys = retaining_wall_keys;
    // No length is included, since it belongs to a drawn segment and not to the defaults of new
    // ones.
    Json props{{segment_keys::base_mark.key, trimmed_or(keys::mark.key, "RW-01")},
               {row_keys::floor.key, trimmed_or(keys::floor.key, "Basement")},
               {row_keys::qty.key, value_int(fields, keys::qty.key, 1)},
               {row_keys::concrete.key, value_text(fields, keys::concrete.key, "K250")},
               {row_keys::grid.key, "-"},
               {segment_keys::height_m.key, value_double(fields, keys::height.key)},
               {row_keys::base_width_m.key, value_double(fields, keys::base_width.key)},
               {row_keys::stem_thick_m.key, value_double(fields, keys::stem_thick.key)},
               {row_keys::b0_thick_m.key, value_double(fields, keys::b0_thick.key)},
               {row_keys::ret_form_type.key, value_text(fields, keys::form_type.key, "plywood")},
               {row_keys::ret_b0_type.key, value_text(fields, keys::b0_type.key, "screed_b0")},
               {row_keys::ret_layer2_enabled.key, value_bool(fields, keys::layer2_enabled.key)}};
    bar_template_props(props, fields, retwall_bars(), kRetwallPayloadBars);
    // The bottom distribution bars take the top ones' values, and so must follow
    // bar_template_props(), which writes those. Reading the keys earlier would insert nulls.
    props[row_keys::heel_dist_bottom_dia.key] = props[row_keys::heel_dist_top_dia.key];
    props[row_keys::heel_dist_bottom_spacing.key] = props[row_keys::heel_dist_top_spacing.key];
    return props;
  }
  Json props{{segment_keys::base_mark.key, trimmed_or(wall_keys::mark.key, "W-01")},
             {row_keys::floor.key, trimmed_or(wall_keys::floor.key, "GF")},
             {row_keys::qty.key, value_int(fields, wall_keys::qty.key, 1)},
             {row_keys::concrete.key, value_text(fields, wall_keys::concrete.key, "K250")},
             {row_keys::grid.key, "-"},
             {segment_keys::height_m.key, value_double(fields, wall_keys::height.key)},
             {row_keys::thick_m.key, value_double(fields, wall_keys::thick.key)},
             {row_keys::embed_depth.key, 0.0},
             {row_keys::wall_layer2_enabled.key, value_bool(fields, wall_keys::layer2_enabled.key)}};
  bar_template_props(props, fields, row_keys::wall_bars, kWallPayloadBars);
  return props;
}

std::optional<std::string> _wall_item_problem(const Json& item) {
  // Sizes are compared in rounded millimetres. The checks run in order and the first failure is
  // returned, so the comparison of thickness with height can rely on both being positive.
  const double length = mm(item, wall_keys::length.key);
  const double height = mm(item, wall_keys::height.key);
  const double thick = mm(item, wall_keys::thick.key);
  if (length <= 0.0) return "Panjang dinding harus > 0!";
  if (height <= 0.0) return "Tinggi dinding harus > 0!";
  if (thick <= 0.0) return "Tebal dinding harus > 0!";
  if (thick >= height) return "Tebal dinding harus lebih kecil dari tinggi dinding.";
  // The second layer counts just when it is switched on, and exactly double is still allowed: with
  // 200 in layer 1, a layer 2 spacing of 400 passes and 401 fails.
  if (value_bool(item, wall_keys::layer2_enabled.key) &&
      value_double(item, wall_keys::vert_spacing_l2.key) > 2.0 * value_double(item, wall_keys::vert_spacing_l1.key)) {
    return "Spacing layer-2 vertikal terlalu jarang dibanding layer-1.";
  }
  return std::nullopt;
}

std::optional<std::string> _retwall_item_problem(const Json& item) {
  const double stem = mm(item, retaining_wall_keys::stem_thick.key);
  if (mm(item, retaining_wall_keys::length.key) <= 0.0) return "Panjang retaining wall harus > 0!";
  if (mm(item, retaining_wall_keys::height.key) <= 0.0) return "Tinggi retaining wall harus > 0!";
  // Equal sizes fail: a 0.3 m base on a 0.3 m stem leaves no heel.
  if (mm(item, retaining_wall_keys::base_width.key) <= stem) return "Lebar base harus lebih besar dari tebal stem.";
  // This also stops a stem of zero thickness when B0 is 0, because 0 >= 0, so the stem needs no
  // check of its own.
  if (mm(item, retaining_wall_keys::b0_thick.key) >= stem) return "Tebal B0 harus lebih kecil dari tebal stem.";
  return std::nullopt;
}

std::string _wall_sketch_summary_text(const Json& slot) {
  const bool ret = _wall_type_of(slot.is_object() ? slot.value(sketch_keys::wall_type.key, Json()) : Json()) == "retwall";
  const std::string label = ret ? "RetWall" : "Wall";
  const long long count = _wall_sketch_segment_count(slot);
  // A negative count from the summary is treated as empty too. The type still shows in the text,
  // in lower case.
  if (count <= 0) return "Sketch " + ascii_lower(label) + " kosong.";
  const Json* found = value_of(slot, sketch_keys::summary.key);
  // An empty map stands in for a missing or malformed summary, because value() below needs an
  // object. The total length then reads as 0.
  const Json summary = found && found->is_object() ? *found : Json::object();
  std::vector<std::string> parts;
  if (const std::string mark = trim(value_text(summary, "mark")); !mark.empty()) parts.push_back("Mark " + mark);
  // Parts are collected and joined at the end, so a missing mark or span leaves no stray
  // separator. Three retaining wall segments give "RetWall: 3 segmen" here.
  parts.push_back(label + ": " + std::to_string(count) + " segmen");
  parts.push_back("L total " + mm_text(summary.value("total_length", Json(0.0))) + " mm");
  const double length = value_double(summary, "bounding_length_m");
  const double width = value_double(summary, "bounding_width_m");
  // One positive side is enough: a straight wall along one axis has no extent along the other, and
  // its span is still worth showing.
  if (length > 0.0 || width > 0.0) {
    parts.push_back("Bentang " + mm_text(Json(length)) + " x " + mm_text(Json(width)) + " mm");
  }
  return join(parts, " | ");
}

}  // namespace kalvoro::ui::wall_form
