/*
 * Turns a project's calculation results into summary sections per structure type, with quantities,
 * key dimensions and a warning state on each row. build_structure_summary_sections creates the
 * sections, splits beams and tie beams of several spans, indexes the marks of the unsplit items,
 * then fills one row per split item. A row's state merges two checks: whether the payload's own
 * fields are filled, and whether the host elements it names exist and share its floor. Numbers are
 * read through _to_float and _to_int, which return a fallback for absent or blank input, so a
 * missing field usually reaches the checks as zero.
 */
#include "core/engine/structure_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/aggregation.h"
#include "core/engine/beam_payload.h"
#include "core/engine/column_payload.h"
#include "core/engine/export_items.h"
#include "core/engine/footing_payload.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/round_column_payload.h"
#include "core/engine/slab_payload.h"
#include "core/engine/stairs_payload.h"
#include "core/engine/wall_payload.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::engine {

using structure_summary::_is_blank_text;
using structure_summary::_to_float;
using structure_summary::_to_int;

namespace {

// Orders the states so that _merge_warning_states can keep the worst. A status it does not know
// ranks 0 like an OK one, so it cannot displace anything. The merge upper-cases the text first, so
// the comparison depends on upper-case constants.
int status_rank(std::string_view status) {
  if (status == STATUS_INCOMPLETE) return 2;
  if (status == STATUS_CHECK) return 1;
  return 0;
}

const Json* payload_value(const Json& payload, std::string_view key) { return find_key(payload, key); }

// An absent, null or empty value gives the fallback. With the default 0.0, "not filled in" and
// "zero" look the same to the checks.
double real(const Json& payload, std::string_view key, double fallback = 0.0) {
  return _to_float(payload_value(payload, key), fallback);
}

// Follows _to_int: a stored number 12.7 reads as 12, but the text "12.7" is not a whole number and
// gives the fallback.
long long whole(const Json& payload, std::string_view key, long long fallback = 0) {
  return _to_int(payload_value(payload, key), fallback);
}

// Only whitespace counts as empty here. A "-" is kept as text, unlike in _is_blank_text.
std::string text_or(std::string_view text, std::string_view fallback) {
  std::string trimmed = trim(text);
  return trimmed.empty() ? std::string(fallback) : trimmed;
}

// Truth test over JSON types: null, false, 0, "", [] and {} are empty. A string of spaces is not
// trimmed and so counts as filled.
bool nonempty(const Json* value) {
  if (!value || value->is_null()) return false;
  if (value->is_array() || value->is_object()) return !value->empty();
  if (value->is_string()) return !value->get_ref<const std::string&>().empty();
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0.0;
  return true;
}

// The map entries of a stored list.
std::vector<const Json*> map_entries(const Json* list) {
  // The pointers borrow from the payload, which must outlive the result. Entries that are not maps
  // are dropped, so positions in the result count maps only; span indexes and segment numbers in
  // messages follow this count.
  std::vector<const Json*> out;
  if (!list || !list->is_array()) return out;
  for (const Json& entry : *list) {
    if (entry.is_object()) out.push_back(&entry);
  }
  return out;
}

// The flag marks an item that already stands for a single span. It stops _summary_structure_items
// from splitting it again and makes the detail builders take the length from its span.
bool is_span_row(const CalculationResult& item) {
  return value_bool(item.source_data, "_export_segment_item", false);
}

// The span of a span row, from the sketch rows or the workspace rows.
const Json* span_of(const CalculationResult& item, const char* rows_key, const char* workspace_key) {
  const Json& payload = item.source_data;
  auto rows = map_entries(payload_value(payload, rows_key));
  // The workspace rows are used only when the first list holds no map at all; the two lists are
  // never mixed.
  if (rows.empty()) rows = map_entries(payload_value(payload, workspace_key));
  long long index = whole(payload, "_export_segment_index", -1);
  // An absent index reads as -1 and, like one past the end (index 3 with three rows), gives null.
  // span_length then uses its fallback.
  if (index < 0 || index >= static_cast<long long>(rows.size())) return nullptr;
  return rows[static_cast<size_t>(index)];
}

double span_length(const CalculationResult& item, const char* rows_key, const char* workspace_key,
                   double fallback) {
  const Json* span = span_of(item, rows_key, workspace_key);
  if (!span) return fallback;
  const Json* length = find_key(*span, geometry::rows::segment_keys::length_m.key);
  // A span with no length, or an empty one, takes the caller's fallback, which is the length
  // stored for the item itself.
  if (!length || length->is_null() || (length->is_string() && length->get<std::string>().empty())) {
    return fallback;
  }
  return _to_float(length, fallback);
}

// Lists the distinct stirrup sizes in whole millimetres, such as "220X420/220X520". The set
// removes duplicates and sorts by width, then height, as numbers, so the text does not depend on
// the order of the lines.
std::string tiebeam_stirrup_sizes(const std::vector<StirrupEntry>& lines) {
  std::set<std::pair<long long, long long>> sizes;
  for (const StirrupEntry& line : lines) {
    // Written as a negated "greater than" so that NaN is skipped along with zero and negative
    // sizes.
    if (!(line.width > 0.0) || !(line.height > 0.0)) continue;
    auto mm = [](double metres) {
      // Rounding removes floating-point noise before the values are compared in the set; without
      // it, equal sizes could differ by a hair. The lower bound turns a cover larger than half the
      // section into 0 instead of a negative size.
      return std::max(0LL, checked_count(round_half_even(metres * 1000.0, 0)));
    };
    // Cover comes off both sides: 0.30 x 0.50 m with 0.04 m cover gives 0.22 x 0.42 m, stored as
    // 220 and 420.
    sizes.insert({mm(line.width - 2.0 * line.cover), mm(line.height - 2.0 * line.cover)});
  }
  if (sizes.empty()) return "-";
  std::vector<std::string> parts;
  for (const auto& [w, h] : sizes) parts.push_back(std::to_string(w) + "X" + std::to_string(h));
  return join(parts, "/");
}

// The message lists of the completeness check.
struct Messages {
  // One critical message is enough to make the item STATUS_INCOMPLETE. Caution messages alone give
  // STATUS_CHECK.
  std::vector<std::string> critical;
  std::vector<std::string> caution;

  // An absent or blank field reads as 0 and is reported just like a stored zero, for example
  // "Tinggi kolom <= 0".
  void positive(const Json& payload, std::string_view key, const std::string& label) {
    if (real(payload, key) <= 0.0) critical.push_back(label + " <= 0");
  }
  // For a value the caller has already picked from several keys, as stem_thickness does. A null
  // pointer is accepted, because _to_float handles it.
  void positive_value(const Json* value, const std::string& label) {
    if (_to_float(value) <= 0.0) critical.push_back(label + " <= 0");
  }
  // Spacings are read as whole millimetres, so a stored 0.5 truncates to 0 and counts as not
  // filled in.
  void spacing(const Json& payload, std::string_view key, const std::string& label) {
    if (whole(payload, key) <= 0) critical.push_back(label + " belum diisi");
  }
  // The string is wrapped in Json so that the blank rule is the one in _is_blank_text, where "-"
  // also counts as empty.
  void text(const std::string& value, const std::string& label) {
    Json as_json = value;
    if (_is_blank_text(&as_json)) caution.push_back(label + " kosong");
  }
};

// Checks either the stacked segments or the single-column fields, not both. Once the segment list
// holds a map, the column's own height, width, bars and ties no longer matter here.
void check_column(const Json& payload, Messages& m) {
  auto segments = map_entries(payload_value(payload, column_keys::segments.key));
  if (!segments.empty()) {
    int idx = 0;
    for (const Json* segment : segments) {
      // Numbers start at 1 and appear in the messages, so the user can match them to the segments.
      std::string n = std::to_string(++idx);
      m.positive(*segment, column_stack_keys::height, "Tinggi segmen " + n);
      m.positive(*segment, column_stack_keys::width, "Lebar segmen " + n);
      m.positive(*segment, column_stack_keys::depth, "Depth segmen " + n);
      if (whole(*segment, column_stack_keys::main_bar) < 4) m.critical.push_back("Main bar segmen " + n + " < 4");
      m.spacing(*segment, column_stack_keys::support_tie_space, "Stirrup tumpuan segmen " + n);
      m.spacing(*segment, column_stack_keys::mid_tie_space, "Stirrup tengah segmen " + n);
      // Hook diameter and spacings are required only when hooks are present in at least one
      // direction. With both counts at 0 these fields may stay empty.
      if (whole(*segment, column_stack_keys::hook_count_x) > 0 ||
          whole(*segment, column_stack_keys::hook_count_y) > 0) {
        if (whole(*segment, column_stack_keys::hook_dia) <= 0) {
          m.critical.push_back("Diameter kait segmen " + n + " belum diisi");
        }
        m.spacing(*segment, column_stack_keys::hook_support_space, "Jarak kait tumpuan segmen " + n);
        m.spacing(*segment, column_stack_keys::hook_mid_space, "Jarak kait tengah segmen " + n);
      }
    }
    // Leaves before the single-column checks, which would otherwise report top-level fields that a
    // stacked column need not fill.
    return;
  }
  m.positive(payload, column_keys::height.key, "Tinggi kolom");
  m.positive(payload, column_keys::width.key, "Lebar kolom");
  m.positive(payload, column_keys::depth.key, "Depth kolom");
  // Fewer than four main bars, one per corner of a rectangular section, is critical. An absent
  // count reads as 0 and fails as well.
  if (whole(payload, column_keys::main_bar.key) < 4) m.critical.push_back("Main bar kolom < 4");
  m.spacing(payload, column_keys::support_tie_space.key, "Stirrup tumpuan");
  m.spacing(payload, column_keys::mid_tie_space.key, "Stirrup tengah");
  if (whole(payload, column_keys::hook_count_x.key) > 0 || whole(payload, column_keys::hook_count_y.key) > 0) {
    if (whole(payload, column_keys::hook_dia.key) <= 0) m.critical.push_back("Diameter kait kolom belum diisi");
    m.spacing(payload, column_keys::hook_support_space.key, "Jarak kait tumpuan");
    m.spacing(payload, column_keys::hook_mid_space.key, "Jarak kait tengah");
  }
}

// Same split between segments and single column as check_column, but fewer than six main bars is
// only a caution here.
void check_round_column(const Json& payload, Messages& m) {
  auto segments = map_entries(payload_value(payload, round_column_keys::segments.key));
  if (!segments.empty()) {
    // Diameter and pitch are compared together as a pair, so a difference in either one makes two
    // spirals unequal.
    auto spiral_of = [](const Json& segment) {
      return std::make_pair(whole(segment, column_stack_keys::spiral_dia), whole(segment, column_stack_keys::pitch));
    };
    const auto first_spiral = spiral_of(*segments.front());
    int idx = 0;
    for (const Json* segment : segments) {
      std::string n = std::to_string(++idx);
      m.positive(*segment, column_stack_keys::height, "Tinggi segmen round column " + n);
      m.positive(*segment, column_stack_keys::diameter, "Diameter segmen round column " + n);
      if (whole(*segment, column_stack_keys::main_bar) < 6) {
        m.caution.push_back("Main bar segmen round column " + n + " < 6");
      }
      m.spacing(*segment, column_stack_keys::pitch, "Pitch spiral segmen round column " + n);
      // Each segment is compared with the first, so a stack of one segment passes. The message is
      // added for each segment that differs: pitches 100, 150, 150 at equal diameter give it
      // twice.
      if (spiral_of(*segment) != first_spiral) {
        m.critical.push_back("Spiral round stack harus seragam antar segmen pada fase awal");
      }
    }
    return;
  }
  m.positive(payload, round_column_keys::height.key, "Tinggi kolom bulat");
  m.positive(payload, round_column_keys::diameter.key, "Diameter kolom bulat");
  if (whole(payload, round_column_keys::main_bar.key) < 6) m.caution.push_back("Main bar kolom bulat < 6");
  m.spacing(payload, round_column_keys::pitch.key, "Pitch spiral");
}

// True only if three things hold: the geometry source is the interactive sketch, its summary is a
// non-empty map, and at least one edge has the shape "arc". Sketch rows left in a payload with
// another geometry source therefore raise no caution.
bool slab_has_sketched_arc(const Json& payload) {
  if (ascii_lower(trim(value_text(payload, slab_keys::geometry_source.key, ""))) != "interactive_sketch") {
    return false;
  }
  const Json* summary = payload_value(payload, slab_keys::sketch_summary.key);
  if (!summary || !summary->is_object() || summary->empty()) return false;
  for (const Json* row : map_entries(payload_value(payload, slab_keys::sketch_segments.key))) {
    if (ascii_lower(trim(value_text(*row, geometry::rows::slab_edge_keys::shape.key, ""))) == "arc") return true;
  }
  return false;
}

// Picks the stem thickness key and falls back to the general thickness when it is absent, null or
// an empty string. A stored 0 is not blank, so it is returned and then reported as <= 0. Both the
// check and the detail columns use this choice, so they show the same value.
const Json* stem_thickness(const Json& payload) {
  const Json* stem = payload_value(payload, retaining_wall_keys::stem_thick.key);
  if (stem && !stem->is_null() && !(stem->is_string() && stem->get<std::string>().empty())) {
    return stem;
  }
  return payload_value(payload, retaining_wall_keys::thick.key);
}

// Expects the key made by _normalize_structure_element_key. A key with no branch adds no message,
// so an unknown element type is judged only by its mark, floor and quantity.
void check_by_key(const std::string& key, const Json& p, Messages& m) {
  if (key == "beam") {
    m.positive(p, beam_keys::length.key, "Panjang balok");
    m.positive(p, beam_keys::width.key, "Lebar balok");
    m.positive(p, beam_keys::height.key, "Tinggi balok");
    // The four counts are added, so only a beam without any main bar is reported. Two top bars at
    // the support and none elsewhere give 2 and pass.
    if (whole(p, beam_keys::support_top_bar.key) + whole(p, beam_keys::support_bot_bar.key) +
            whole(p, beam_keys::mid_top_bar.key) +
            whole(p, beam_keys::mid_bot_bar.key) <= 0) {
      m.critical.push_back("Tulangan utama balok kosong");
    }
    m.spacing(p, beam_keys::support_stirrup_space.key, "Stirrup tumpuan");
    m.spacing(p, beam_keys::mid_stirrup_space.key, "Stirrup lapangan");
  } else if (key == "column") {
    check_column(p, m);
  } else if (key == "roundcolumn") {
    check_round_column(p, m);
  } else if (key == "slab") {
    m.positive(p, slab_keys::length.key, "Panjang pelat");
    m.positive(p, slab_keys::width.key, "Lebar pelat");
    m.positive(p, slab_keys::thick.key, "Tebal pelat");
    m.spacing(p, slab_keys::top_x_spacing.key, "Spacing atas X");
    m.spacing(p, slab_keys::top_y_spacing.key, "Spacing atas Y");
    m.spacing(p, slab_keys::bottom_x_spacing.key, "Spacing bawah X");
    m.spacing(p, slab_keys::bottom_y_spacing.key, "Spacing bawah Y");
    // The layer under the slab matters only for a slab on the ground, and a missing thickness is a
    // caution, not a critical message.
    if (value_bool(p, slab_keys::on_ground.key, false) && real(p, slab_keys::b0_thick.key) <= 0.0) {
      m.caution.push_back("B0 pelat on-ground belum diisi");
    }
    if (slab_has_sketched_arc(p)) {
      m.caution.push_back("Boundary lengkung pelat dihitung dengan aproksimasi polyline halus");
    }
  } else if (key == "wall") {
    m.positive(p, wall_keys::length.key, "Panjang wall");
    m.positive(p, wall_keys::height.key, "Tinggi wall");
    m.positive(p, wall_keys::thick.key, "Tebal wall");
    m.spacing(p, wall_keys::vert_spacing_l1.key, "Vertikal L1");
    m.spacing(p, wall_keys::hor_spacing_l1.key, "Horizontal L1");
    // Second-layer spacings are demanded only when that layer is switched on. An absent switch
    // counts as off.
    if (value_bool(p, wall_keys::layer2_enabled.key, false)) {
      m.spacing(p, wall_keys::vert_spacing_l2.key, "Vertikal L2");
      m.spacing(p, wall_keys::hor_spacing_l2.key, "Horizontal L2");
    }
  } else if (key == "stairs") {
    m.positive(p, stairs_keys::span.key, "Span tangga");
    m.positive(p, stairs_keys::width.key, "Lebar tangga");
    m.positive(p, stairs_keys::thick.key, "Tebal tangga");
    m.positive(p, stairs_keys::riser.key, "Riser");
    m.positive(p, stairs_keys::tread.key, "Tread");
    if (whole(p, stairs_keys::steps.key) <= 0) m.critical.push_back("Jumlah step <= 0");
    m.spacing(p, stairs_keys::f1_main_top_spacing.key, "Spacing flight atas");
    m.spacing(p, stairs_keys::f1_main_bottom_spacing.key, "Spacing flight bawah");
    // This is the form's own distribution field, f1_s_bg, not the _atas/_bawah pair.
    m.spacing(p, stairs_keys::f1_dist_spacing.key, "Spacing begel flight");
    // The model is trimmed and lower-cased so that "U" and " u " both match below. Only L and U
    // stairs must have a landing length; a blank model is not treated as one of them.
    std::string model = ascii_lower(trim(value_text(p, stairs_keys::model.key, "")));
    if ((model == "l" || model == "u") && real(p, stairs_keys::landing_length.key) <= 0.0) {
      m.critical.push_back("Panjang bordes <= 0");
    }
  } else if (key == "retwall") {
    m.positive(p, retaining_wall_keys::length.key, "Panjang retwall");
    m.positive(p, retaining_wall_keys::height.key, "Tinggi retwall");
    m.positive(p, retaining_wall_keys::base_width.key, "Lebar base retwall");
    // The value is resolved by stem_thickness first, so a wall that has only the general thickness
    // passes.
    m.positive_value(stem_thickness(p), "Tebal stem retwall");
    m.spacing(p, retaining_wall_keys::vert_spacing_l1.key, "Vertikal stem L1");
    m.spacing(p, retaining_wall_keys::hor_spacing_l1.key, "Horizontal stem L1");
    if (value_bool(p, retaining_wall_keys::layer2_enabled.key, false)) {
      m.spacing(p, retaining_wall_keys::vert_spacing_l2.key, "Vertikal stem L2");
      m.spacing(p, retaining_wall_keys::hor_spacing_l2.key, "Horizontal stem L2");
    }
  } else if (key == "footing") {
    m.positive(p, footing_keys::length.key, "Panjang footing");
    m.positive(p, footing_keys::width.key, "Lebar footing");
    m.positive(p, footing_keys::thick.key, "Tebal footing");
    m.spacing(p, footing_keys::top_x_spacing.key, "Spacing atas X");
    m.spacing(p, footing_keys::top_y_spacing.key, "Spacing atas Y");
    m.spacing(p, footing_keys::bottom_x_spacing.key, "Spacing bawah X");
    m.spacing(p, footing_keys::bottom_y_spacing.key, "Spacing bawah Y");
  } else if (key == "tiebeam") {
    m.positive(p, tie_beam_keys::length.key, "Panjang tie beam");
    m.positive(p, tie_beam_keys::width.key, "Lebar tie beam");
    m.positive(p, tie_beam_keys::height.key, "Tinggi tie beam");
    // The fallback of 2 lets a payload without a support count pass, while a stored 1 or 0 is
    // critical.
    if (whole(p, tie_beam_keys::support_count.key, 2) < 2) m.critical.push_back("Support tie beam < 2");
    if (whole(p, tie_beam_keys::support_top_bar.key) + whole(p, tie_beam_keys::support_bot_bar.key) +
            whole(p, tie_beam_keys::mid_top_bar.key) +
            whole(p, tie_beam_keys::mid_bot_bar.key) <= 0) {
      m.critical.push_back("Tulangan utama tie beam kosong");
    }
    m.spacing(p, tie_beam_keys::support_stirrup_space.key, "Stirrup tumpuan");
    m.spacing(p, tie_beam_keys::mid_stirrup_space.key, "Stirrup lapangan");
  }
}

// ---- connection check ------------------------------------------------------------

struct ConnectionContext {
  // Held by reference, so the index must outlive the context. Both live only for one call of
  // _structure_connection_warning_for_item.
  const StructureMarkIndex& index;
  std::string floor;     // the item's floor, "-" when empty
  std::string own_mark;  // the item's code
  std::vector<std::string> messages;

  // Tries the types in the order given and returns the first hit: with {"beam", "slab", "tiebeam"}
  // a beam B1 is found before a slab B1. The mark is trimmed and lower-cased in the same way as
  // the index keys. The pointer leads into the index, and null means no match.
  const StructureMarkEntry* lookup(const std::string& mark,
                                   std::initializer_list<std::string_view> types) const {
    std::string key = ascii_lower(trim(mark));
    if (key.empty()) return nullptr;
    for (std::string_view type : types) {
      auto section = index.find(std::string(type));
      if (section == index.end()) continue;
      auto hit = section->second.find(key);
      if (hit != section->second.end()) return &hit->second;
    }
    return nullptr;
  }

  // Adds messages about one named host. The self-reference test does not end the method, so the
  // same mark can also be reported as not found or on another floor.
  void named_host(const std::string& label, const std::string& mark_value,
                  std::initializer_list<std::string_view> types) {
    // The guard keeps an item whose code is empty or "-" from being taken as its own host.
    Json own = own_mark;
    if (!_is_blank_text(&own) && iequals_ascii(trim(mark_value), own_mark)) {
      messages.push_back(label + " '" + mark_value + "' mengacu ke item sendiri");
    }
    const StructureMarkEntry* host = lookup(mark_value, types);
    // Floors are compared only when the host was found and the item has a known floor. The
    // comparison is exact, so "Lt 1" and "LT 1" count as different floors, and so does a host
    // whose floor is "-".
    if (!host) {
      messages.push_back(label + " '" + mark_value + "' tidak ditemukan");
    } else if (!floor.empty() && floor != "-" && floor != host->floor) {
      messages.push_back(label + " '" + mark_value + "' beda floor (" + host->floor + ")");
    }
  }
};

// Applies the shared blank rule to a plain string, so a host field holding "-" counts as not
// filled in.
bool blank(const std::string& text) {
  Json value = text;
  return _is_blank_text(&value);
}

// insert reports false in its second value when the lower-cased mark is already in the set, so
// "K1" and "k1" count as a repeat.
bool repeats_ignoring_case(const std::vector<std::string>& marks) {
  std::set<std::string> seen;
  for (const std::string& mark : marks) {
    if (!seen.insert(ascii_lower(mark)).second) return true;
  }
  return false;
}

void beam_connections(const Json& p, ConnectionContext& c) {
  // Either the segments or the summary is enough to treat the beam as sketched, and then no host
  // messages are given at all.
  if (nonempty(payload_value(p, beam_keys::sketch_segments.key)) ||
      nonempty(payload_value(p, beam_keys::sketch_summary.key))) {
    return;  // sketched beams rest on the support nodes they were drawn on
  }
  std::string left = trim(value_text(p, beam_keys::left_host_mark.key, ""));
  std::string right = trim(value_text(p, beam_keys::right_host_mark.key, ""));
  const Json* inner_value = payload_value(p, beam_keys::internal_host_marks.key);
  std::vector<std::string> inner = inner_value ? _parse_host_mark_list(*inner_value)
                                               : std::vector<std::string>{};
  // At least two supports are assumed, so a stored 0 or 1 cannot make the number of inner hosts
  // negative. Four supports need two inner hosts.
  long long supports = std::max(2LL, whole(p, beam_keys::support_count.key, 2));
  long long required_inner = supports - 2;

  bool has_left = !blank(left);
  bool has_right = !blank(right);
  // Neither end filled and just one end filled give different messages, so at most one of the two
  // appears.
  if (!has_left && !has_right) {
    c.messages.push_back("Host kolom balok belum diisi");
  } else if (has_left != has_right) {
    c.messages.push_back("Host kolom balok belum lengkap");
  }
  if (has_left) c.named_host("Kolom kiri", left, {"column", "roundcolumn"});
  if (has_right) c.named_host("Kolom kanan", right, {"column", "roundcolumn"});
  // Only a shortage is reported: four supports with one inner mark give "(1/2)". More inner marks
  // than needed raise no message here.
  if (required_inner > 0 && static_cast<long long>(inner.size()) < required_inner) {
    c.messages.push_back("Host kolom tengah kurang (" + std::to_string(inner.size()) + "/" +
                         std::to_string(required_inner) + ")");
  }
  // Puts the hosts in line from left to right, leaving out blank ones, so that a column used twice
  // is found wherever it stands. This runs only for beams with more than two supports.
  if (supports > 2) {
    std::vector<std::string> chain;
    if (has_left) chain.push_back(left);
    for (const std::string& mark : inner) {
      if (!blank(mark)) chain.push_back(mark);
    }
    if (has_right) chain.push_back(right);
    if (repeats_ignoring_case(chain)) c.messages.push_back("Host kolom balok berulang");
  }
  int idx = 0;
  for (const std::string& mark : inner) {
    c.named_host("Kolom tengah " + std::to_string(++idx), mark, {"column", "roundcolumn"});
  }
}

// Looks for host beams only. The list is checked for being empty, for having fewer than two
// different marks and for repeats, and then each mark is looked up.
void slab_connections(const Json& p, ConnectionContext& c) {
  const Json* value = payload_value(p, slab_keys::host_beam_marks.key);
  std::vector<std::string> hosts = value ? _parse_host_mark_list(*value) : std::vector<std::string>{};
  // The set compares exact spelling. "B1, B1" has one distinct mark and gives both this message
  // and the repeat message, while "B1, b1" counts as two here and is caught only by the repeat
  // check below.
  if (hosts.empty()) {
    c.messages.push_back("Host balok pelat belum diisi");
  } else if (std::set<std::string>(hosts.begin(), hosts.end()).size() < 2) {
    c.messages.push_back("Host balok pelat kurang dari 2");
  }
  if (repeats_ignoring_case(hosts)) c.messages.push_back("Host balok pelat berulang");
  for (const std::string& host : hosts) c.named_host("Host balok", host, {"beam"});
}

// A wall drawn in the wall sketch: its payload carries the sketch with its segments.
bool is_sketched_wall(const Json& p) {
  // A sketch map alone is not enough: its segment list must hold at least one map. An empty sketch
  // leaves the wall subject to the host checks.
  const Json* sketch = payload_value(p, wall_keys::sketch_payload.key);
  return sketch && sketch->is_object() && !map_entries(payload_value(*sketch, "segments")).empty();
}

void wall_connections(const Json& p, ConnectionContext& c) {
  if (is_sketched_wall(p)) return;  // the wall sketch has no host fields for the user to fill
  std::string base = trim(value_text(p, wall_keys::base_host_mark.key, ""));
  std::string top = trim(value_text(p, wall_keys::top_host_mark.key, ""));
  bool has_base = !blank(base);
  bool has_top = !blank(top);
  // As with beams, an entirely empty pair and a half-filled pair are told apart, and the filled
  // side is still looked up below.
  if (!has_base && !has_top) {
    c.messages.push_back("Host wall belum diisi");
  } else if (has_base != has_top) {
    c.messages.push_back("Host wall belum lengkap");
  }
  if (has_base) c.named_host("Base host", base, {"beam", "slab", "tiebeam"});
  if (has_top) c.named_host("Top host", top, {"beam", "slab", "tiebeam"});
  // Blank hosts are excluded first, since two empty marks would otherwise compare as equal.
  if (has_base && has_top && iequals_ascii(base, top)) {
    c.messages.push_back("Host wall base/top berulang");
  }
}

Json beam_details(const CalculationResult& item) {
  const Json& p = item.source_data;
  double length = real(p, beam_keys::length.key);
  // A span row shows the length of its own span. If that span or its length cannot be read, the
  // length from the payload stays.
  if (is_span_row(item)) {
    // The keys are passed as plain character pointers, so the text behind each descriptor's key
    // must end with a null character, as a string literal does.
    length = span_length(item, beam_keys::sketch_segments.key.data(),
                         beam_keys::sketch_workspace_segments.key.data(), length);
  }
  // Bar counts add the support and midspan zones: 3 top bars at the support and 2 at midspan show
  // as 5. The stirrup column shows the support spacing only.
  return {{"length_m", length},
          {"width_m", real(p, beam_keys::width.key)},
          {"height_m", real(p, beam_keys::height.key)},
          {"top_bar", whole(p, beam_keys::support_top_bar.key) + whole(p, beam_keys::mid_top_bar.key)},
          {"bottom_bar", whole(p, beam_keys::support_bot_bar.key) + whole(p, beam_keys::mid_bot_bar.key)},
          {"stirrup_mm", whole(p, beam_keys::support_stirrup_space.key)}};
}

Json column_details(const Json& p) {
  // Any non-empty list is treated as a stack. Otherwise the single-column fields are used, and
  // only that form reports main_bar.
  const Json* list = payload_value(p, column_keys::segments.key);
  if (list && list->is_array() && !list->empty()) {
    // A stack reads as its largest level, as high as all its levels together.
    double max_height = 0.0;
    double width = 0.0;
    double depth = 0.0;
    double height = 0.0;
    bool any = false;
    for (const Json* segment : map_entries(list)) {
      const double level_height = real(*segment, column_stack_keys::height);
      // The first level sets the maximum directly instead of competing with the initial 0.0, so
      // the result is a height that was really read, even if it is negative.
      max_height = any ? std::max(max_height, level_height) : level_height;
      any = true;
      width = std::max(width, real(*segment, column_stack_keys::width));
      depth = std::max(depth, real(*segment, column_stack_keys::depth));
      // Negative heights add nothing to the total. Levels of 3.5 and 4.0 m give a height of 7.5
      // and a maximum of 4.0.
      height += std::max(0.0, level_height);
    }
    // segment_count is the raw length of the list, including entries that are not maps, whereas
    // the measures come from the maps alone.
    return {{"segment_count", list->size()},
            {"max_height_m", max_height},
            {"width_m", width},
            {"depth_m", depth},
            {"height_m", height}};
  }
  return {{"width_m", real(p, column_keys::width.key)},
          {"depth_m", real(p, column_keys::depth.key)},
          {"height_m", real(p, column_keys::height.key)},
          {"main_bar", whole(p, column_keys::main_bar.key)}};
}

Json round_column_details(const Json& p) {
  auto segments = map_entries(payload_value(p, round_column_keys::segments.key));
  if (!segments.empty()) {
    double diameter = real(*segments.front(), column_stack_keys::diameter);
    double height = 0.0;
    for (const Json* segment : segments) {
      // The widest segment stands for the whole stack: diameters 0.6 and 0.5 m show as 0.6.
      diameter = std::max(diameter, real(*segment, column_stack_keys::diameter));
      height += std::max(0.0, real(*segment, column_stack_keys::height));
    }
    // Bars and pitch come from the first segment. For the pitch this represents the stack as long
    // as check_round_column finds the spirals uniform.
    return {{"diameter_m", diameter},
            {"height_m", height},
            {"main_bar", whole(*segments.front(), column_stack_keys::main_bar)},
            {"spiral_pitch_mm", whole(*segments.front(), column_stack_keys::pitch)}};
  }
  return {{"diameter_m", real(p, round_column_keys::diameter.key)},
          {"height_m", real(p, round_column_keys::height.key)},
          {"main_bar", whole(p, round_column_keys::main_bar.key)},
          {"spiral_pitch_mm", whole(p, round_column_keys::pitch.key)}};
}

Json slab_details(const Json& p) {
  double length = real(p, slab_keys::length.key);
  double width = real(p, slab_keys::width.key);
  double sketched_area = real(p, slab_keys::sketch_net_area.key);
  // A non-zero net area from the sketch takes precedence, since a sketched outline need not be a
  // rectangle. Without it the area is length times width, so 6 x 4 m gives 24. The perimeter has
  // no such substitute and stays 0 when none is stored.
  return {{"length_m", length},
          {"width_m", width},
          {"thickness_m", real(p, slab_keys::thick.key)},
          {"on_ground", value_bool(p, slab_keys::on_ground.key, false)},
          {"area_m2", sketched_area != 0.0 ? sketched_area : length * width},
          {"perimeter_m", real(p, slab_keys::sketch_perimeter.key)},
          {"geometry_source", text_or(value_text(p, slab_keys::geometry_source.key, ""), "manual")}};
}

Json stairs_details(const CalculationResult& item) {
  const Json& p = item.source_data;
  const Json* profile_value = payload_value(p, stairs_keys::profile_data.key);
  // One branch is a temporary, so the whole expression yields a temporary copy whose life the
  // reference extends to the end of the function. An absent profile becomes an empty map, and the
  // reads below then give their fallbacks.
  const Json& profile = (profile_value && profile_value->is_object()) ? *profile_value : Json::object();
  double total_run = real(profile, stairs_profile_keys::total_run.key);
  // The profile's total run takes precedence over the span field. A run of 0 means the profile has
  // none.
  double span = total_run != 0.0 ? total_run : real(p, stairs_keys::span.key);
  const Json* step_count = find_key(profile, stairs_profile_keys::total_step_count.key);
  long long steps = whole(p, stairs_keys::steps.key);
  if (step_count && !step_count->is_null()) {
    // The smallest long long serves as a marker for "could not be read". A plain 0 would not do,
    // because a profile may really store 0, which then replaces the step count from the payload.
    constexpr long long kUnread = std::numeric_limits<long long>::min();
    long long read = _to_int(step_count, kUnread);
    if (read != kUnread) steps = read;
  }
  std::string model = trim(value_text(profile, stairs_profile_keys::stair_type.key, ""));
  // The profile's stair type comes first and the payload's model is used only when it is blank.
  // Letter case does not matter, since the result is shown in capitals.
  if (model.empty()) model = trim(value_text(p, stairs_keys::model.key, ""));
  return {{"span_m", span},
          {"width_m", real(p, stairs_keys::width.key)},
          {"steps", steps},
          {"model", ascii_upper(model)},
          // The concrete of the flights' waist slabs and of the steps on them.
          {"waist_m3", item.volume_flight1 + item.volume_flight2},
          {"steps_m3", item.volume_steps}};
}

Json tiebeam_details(const CalculationResult& item) {
  const Json& p = item.source_data;
  double length = real(p, tie_beam_keys::length.key);
  const Json* summary_value = payload_value(p, tie_beam_keys::sketch_summary.key);
  const Json& summary = (summary_value && summary_value->is_object()) ? *summary_value : Json::object();
  double total = real(summary, "totalLength");
  // Uses the sketched total if there is one, otherwise the stored length, and turns it into an
  // average per segment: 12 m over 3 segments gives 4 m. The check for a positive count also
  // prevents a division by zero.
  double span = total > 0.0 ? total : length;
  long long segment_count = whole(summary, "segmentCount");
  if (segment_count > 0) span /= static_cast<double>(segment_count);
  long long support_count = whole(p, tie_beam_keys::support_count.key, 2);
  // A span row replaces both the length and the average with its own span's length, and a single
  // span has two supports whatever the payload says.
  if (is_span_row(item)) {
    length = span = span_length(item, tie_beam_keys::sketch_segments.key.data(),
                                tie_beam_keys::sketch_workspace_segments.key.data(), length);
    support_count = 2;
  }
  // Size text and piece count come from the same stirrup lines, but lines without a positive width
  // and height are left out of the sizes and still counted in the pieces.
  std::vector<StirrupEntry> lines = _iter_stirrup_segment_entries(item);
  long long stirrups = 0;
  for (const StirrupEntry& line : lines) stirrups += line.count;
  return {{"length_m", length},
          {"span_m", span},
          {"width_m", real(p, tie_beam_keys::width.key)},
          {"height_m", real(p, tie_beam_keys::height.key)},
          {"support_count", support_count},
          {"stirrup_size_mm", tiebeam_stirrup_sizes(lines)},
          {"stirrup_count_pcs", stirrups}};
}

}  // namespace

// ---- converters ------------------------------------------------------------------

namespace structure_summary {

// Null and empty strings are settled here; all other values go to _safe_float together with the
// fallback.
double _to_float(const Json* value, double fallback) {
  if (!value || value->is_null()) return fallback;
  if (value->is_string() && value->get_ref<const std::string&>().empty()) return fallback;
  return _safe_float(*value, fallback);
}

// Reads a whole number from loosely typed JSON. true gives 1, and a fractional number is cut
// toward zero, so -3.7 gives -3. Text must consist of digits with an optional sign, and other
// text, lists and maps give the fallback.
long long _to_int(const Json* value, long long fallback) {
  if (!value || value->is_null()) return fallback;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_integer()) return value->get<long long>();
  if (value->is_number_float()) {
    double number = value->get<double>();
    // Converting NaN, infinity or a number outside the range of long long is undefined behaviour
    // in C++. The limit lies a little below the type's maximum of about 9.22e18.
    if (!std::isfinite(number) || std::fabs(number) > 9.0e18) return fallback;
    return static_cast<long long>(std::trunc(number));
  }
  if (value->is_string()) {
    std::string text = trim(value->get_ref<const std::string&>());
    size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    // The start test rejects both empty text and a lone sign. At most 18 characters always fit in
    // a long long, so together with the digit loop this keeps std::stoll from throwing.
    if (start >= text.size() || text.size() > 18) return fallback;
    for (size_t i = start; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return fallback;
    }
    return std::stoll(text);
  }
  return fallback;
}

// "-" counts as blank because it is the placeholder used here for an empty mark, floor or grid.
bool _is_blank_text(const Json* value) {
  if (!value || value->is_null()) return true;
  std::string text = trim(to_text(*value, ""));
  return text.empty() || text == "-";
}

}  // namespace structure_summary

// ---- sections ----------------------------------------------------------------------

std::string_view structure_summary_title(std::string_view key) {
  // Returns an empty title for an unknown key, unlike StructureSummarySections::at, which throws.
  for (const auto& [section_key, title] : STRUCTURE_SUMMARY_TITLES) {
    if (section_key == key) return title;
  }
  return "";
}

// Null means there is no such section. The pointer leads into sections, so it should not be kept
// while sections are being added.
const StructureSummarySection* StructureSummarySections::find(std::string_view key) const {
  for (const StructureSummarySection& section : sections) {
    if (section.key == key) return &section;
  }
  return nullptr;
}

StructureSummarySection* StructureSummarySections::find(std::string_view key) {
  for (StructureSummarySection& section : sections) {
    if (section.key == key) return &section;
  }
  return nullptr;
}

// For callers that require the section to exist; a missing key is an error here, not a null
// result.
const StructureSummarySection& StructureSummarySections::at(std::string_view key) const {
  if (const StructureSummarySection* section = find(key)) return *section;
  throw NotFoundError("Bagian summary tidak ditemukan: " + std::string(key));
}

// ---- steps -------------------------------------------------------------------------

std::string _normalize_structure_element_key(const CalculationResult& item) {
  // An explicit element key wins. The type text is consulted only when that key is blank.
  std::string key = ascii_lower(trim(item.element_key));
  if (!key.empty()) return key;
  std::string type = ascii_lower(trim(item.type));
  auto has = [&type](std::string_view part) { return type.find(part) != std::string::npos; };
  // Some tests look for a part of the text and others need the exact type, and the exact ones keep
  // similar names apart: "tie beam" does not equal "beam", and "retaining wall" does not equal
  // "wall" and so reaches its own test.
  if (has("tie beam") || has("sloof")) return "tiebeam";
  if (type == "beam") return "beam";
  if (type == "column") return "column";
  if (has("kolom bulat")) return "roundcolumn";
  if (has("slab")) return "slab";
  if (type == "wall") return "wall";
  if (has("stair")) return "stairs";
  if (has("retaining wall")) return "retwall";
  if (type == "footing") return "footing";
  // An unrecognised type is returned in lower case. build_structure_summary_sections skips it if
  // no section has that key.
  return type;
}

std::vector<CalculationResult> _summary_structure_items(const std::vector<CalculationResult>& items) {
  std::vector<CalculationResult> out;
  out.reserve(items.size());
  for (const CalculationResult& item : items) {
    std::string key = _normalize_structure_element_key(item);
    // Only unsplit beams and tie beams go on to be split. Other elements and existing span rows
    // are copied as they are, and the order of the items is kept.
    if ((key != "beam" && key != "tiebeam") || is_span_row(item)) {
      out.push_back(item);
      continue;
    }
    std::vector<CalculationResult> spans = export_utils::_expand_beam_like_export_items(item);
    if (spans.size() > 1) {
      for (CalculationResult& span : spans) out.push_back(std::move(span));
    } else {
      out.push_back(item);  // a sketched beam of one span keeps its own mark
    }
  }
  return out;
}

Json _detail_summary_for_structure_item(const CalculationResult& item) {
  std::string key = _normalize_structure_element_key(item);
  const Json& p = item.source_data;
  // Keys in the result carry their unit, such as _m or _mm, so code that shows them can rely on
  // the name. An element type without a branch gets an empty map, not null.
  if (key == "beam") return beam_details(item);
  if (key == "column") return column_details(p);
  if (key == "roundcolumn") return round_column_details(p);
  if (key == "slab") return slab_details(p);
  if (key == "wall") {
    return {{"length_m", real(p, wall_keys::length.key)}, {"height_m", real(p, wall_keys::height.key)},
            {"thickness_m", real(p, wall_keys::thick.key)}};
  }
  if (key == "stairs") return stairs_details(item);
  if (key == "retwall") {
    return {{"length_m", real(p, retaining_wall_keys::length.key)},
            {"height_m", real(p, retaining_wall_keys::height.key)},
            {"base_width_m", real(p, retaining_wall_keys::base_width.key)},
            {"stem_thickness_m", _to_float(stem_thickness(p))}};
  }
  if (key == "footing") {
    return {{"length_m", real(p, footing_keys::length.key)}, {"width_m", real(p, footing_keys::width.key)},
            {"thickness_m", real(p, footing_keys::thick.key)}};
  }
  if (key == "tiebeam") return tiebeam_details(item);
  return Json::object();
}

WarningState _structure_warning_for_item(const CalculationResult& item) {
  std::string key = _normalize_structure_element_key(item);
  Messages m;
  m.text(item.mark, "Mark");
  m.text(item.floor, "Floor");
  // The grid is expected only for these five types. Slabs, walls, retaining walls and footings get
  // no caution for an empty one.
  if (key == "beam" || key == "column" || key == "stairs" || key == "tiebeam" || key == "roundcolumn") {
    m.text(item.grid, "Grid");
  }
  if (item.qty <= 0) m.critical.push_back("Quantity <= 0");
  check_by_key(key, item.source_data, m);

  if (!m.critical.empty()) {
    // Critical messages go first and cautions follow, so an incomplete item still shows
    // everything, for example "Tinggi kolom <= 0; Floor kosong".
    std::vector<std::string> all = m.critical;
    all.insert(all.end(), m.caution.begin(), m.caution.end());
    return {std::string(STATUS_INCOMPLETE), join(all, "; ")};
  }
  if (!m.caution.empty()) return {std::string(STATUS_CHECK), join(m.caution, "; ")};
  return {};
}

StructureMarkIndex _build_structure_mark_index(const std::vector<CalculationResult>& items) {
  StructureMarkIndex index;
  for (const CalculationResult& item : items) {
    // Items are indexed by mark and, when the mark is empty, by code. One with neither cannot be
    // named as a host and is left out.
    std::string mark = trim(item.mark);
    if (mark.empty()) mark = trim(item.code);
    std::string lowered = ascii_lower(mark);
    if (lowered.empty()) continue;
    // The first level is the element type, so a beam and a slab may share a mark. Within one type
    // a later item with the same mark replaces the earlier one, and its floor is the one compared.
    index[_normalize_structure_element_key(item)][lowered] =
        StructureMarkEntry{mark, text_or(item.floor, "-")};
  }
  return index;
}

WarningState _structure_connection_warning_for_item(const CalculationResult& item,
                                                    const StructureMarkIndex& mark_index) {
  // The values follow the field order of ConnectionContext. The item's code, not its mark, is what
  // the self-reference test compares with.
  ConnectionContext context{mark_index, text_or(item.floor, "-"), trim(item.code), {}};
  std::string key = _normalize_structure_element_key(item);
  // Only beams, slabs and walls name hosts, so other elements return the default state. Host
  // problems give STATUS_CHECK at most; they do not make an item incomplete.
  if (key == "beam") {
    beam_connections(item.source_data, context);
  } else if (key == "slab") {
    slab_connections(item.source_data, context);
  } else if (key == "wall") {
    wall_connections(item.source_data, context);
  }
  if (context.messages.empty()) return {};
  return {std::string(STATUS_CHECK), join(context.messages, "; ")};
}

// Keeps the worst status but the warnings of all states in the order given: incomplete with "a"
// and check with "b" give incomplete with "a; b".
WarningState _merge_warning_states(const std::vector<WarningState>& states) {
  WarningState merged;
  int rank = 0;
  std::vector<std::string> warnings;
  for (const WarningState& state : states) {
    std::string status = ascii_upper(trim(state.status));
    if (status.empty()) status = std::string(STATUS_OK);
    int state_rank = status_rank(status);
    // Strictly greater, so the first of several equal ranks stays. If none ranks above 0, the
    // default status of WarningState remains.
    if (state_rank > rank) {
      rank = state_rank;
      merged.status = status;
    }
    if (!trim(state.warning).empty()) warnings.push_back(state.warning);
  }
  merged.warning = join(warnings, "; ");
  return merged;
}

std::vector<std::string> _parse_host_mark_list(const Json& value) {
  std::string text = value.is_null() ? "" : to_text(value, "");
  // Semicolons and line breaks are turned into commas, so one split handles them all. "K1; K2", a
  // line break and "K3," give K1, K2 and K3; the empty pieces are dropped below.
  text = replace_all(replace_all(replace_all(std::move(text), ";", ","), "\r", ","), "\n", ",");
  std::vector<std::string> marks;
  // Repeats and letter case are kept on purpose of the callers' checks, which report repeated
  // hosts themselves.
  for (const std::string& part : split(text, ',')) {
    std::string mark = trim(part);
    if (!mark.empty()) marks.push_back(std::move(mark));
  }
  return marks;
}

StructureSummarySections build_structure_summary_sections(const std::vector<CalculationResult>& items,
                                                          const std::optional<LossFactors>& loss,
                                                          const std::optional<ReuseFactors>& reuse) {
  StructureSummarySections result;
  // All sections are created before the first item is placed, in the order of the titles. A type
  // without items still gets an empty section, and the pointers from find stay valid during the
  // loop below.
  for (const auto& [key, title] : STRUCTURE_SUMMARY_TITLES) {
    StructureSummarySection section;
    section.key = std::string(key);
    section.title = std::string(title);
    result.sections.push_back(std::move(section));
  }

  const std::vector<CalculationResult> split_items = _summary_structure_items(items);
  // Built from the unsplit items, so hosts are found by the marks the items themselves carry and
  // not by those of their spans.
  const StructureMarkIndex mark_index = _build_structure_mark_index(items);

  for (const CalculationResult& item : split_items) {
    std::string key = _normalize_structure_element_key(item);
    StructureSummarySection* section = result.find(key);
    if (!section) continue;

    // Aggregating a list of one item gives that row's own totals, under the same loss and reuse
    // factors as the other rows.
    AggregatedTotals totals = aggregate_project_data({item}, loss, reuse);
    double rebar_nett = 0.0;
    double rebar_with_loss = 0.0;
    // The weights come per bar diameter, while the row shows a single figure, so the diameters are
    // summed.
    for (const auto& [dia, entry] : totals.steel_by_dia) {
      rebar_nett += entry.total_weight;
      rebar_with_loss += entry.total_weight_with_loss;
    }
    // The completeness state is passed first, so its messages come before those about hosts.
    WarningState state = _merge_warning_states(
        {_structure_warning_for_item(item), _structure_connection_warning_for_item(item, mark_index)});

    StructureSummaryRow row;
    row.element_key = key;
    row.title = section->title;
    // The mark is preferred, then the code, then "-", so the column is never empty.
    row.mark = text_or(item.mark, text_or(item.code, "-"));
    row.floor = text_or(item.floor, "-");
    row.grid = text_or(item.grid, "-");
    row.qty = item.qty;
    row.concrete_nett_m3 = totals.volume_nett;
    row.concrete_with_loss_m3 = totals.volume_with_loss;
    row.formwork_nett_m2 = totals.formwork_nett;
    row.formwork_with_loss_m2 = totals.formwork_with_loss;
    row.rebar_nett_kg = rebar_nett;
    row.rebar_with_loss_kg = rebar_with_loss;
    row.status = state.status;
    row.warning = state.warning;
    row.details = _detail_summary_for_structure_item(item);
    // Anything other than a map is replaced by an empty one, so readers of the row can look up
    // keys without checking the type.
    row.source_data = item.source_data.is_object() ? item.source_data : Json::object();
    row.source_item_id = item.source_item_id;

    // Counts rows, not original items: a beam split into three spans adds 3.
    section->total_items += 1;
    section->total_concrete_nett_m3 += row.concrete_nett_m3;
    section->total_concrete_with_loss_m3 += row.concrete_with_loss_m3;
    section->total_formwork_nett_m2 += row.formwork_nett_m2;
    section->total_formwork_with_loss_m2 += row.formwork_with_loss_m2;
    section->total_rebar_nett_kg += row.rebar_nett_kg;
    section->total_rebar_with_loss_kg += row.rebar_with_loss_kg;
    // Must come last, because the move leaves row without its contents and the totals above still
    // read from it.
    section->rows.push_back(std::move(row));
  }
  return result;
}

}  // namespace kalvoro::engine
