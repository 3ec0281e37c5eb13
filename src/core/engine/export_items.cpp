/*
 * Splits the result of a beam or tie beam into one result per sketched span, while other items
 * pass through unchanged. _expand_items_for_export hands each item to
 * _expand_beam_like_export_items, which gets the spans from _segment_defs_for_export, shares out
 * bars with split_steel and stirrups with segment_stirrups, and computes concrete and formwork
 * from the span's own length. The produced items carry a marker in source_data that makes
 * _segment_defs_for_export return no spans, so a second expansion leaves them whole. The remaining
 * functions supply tolerant texts, number formats and type labels for the same items.
 */
#include "core/engine/export_items.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/beam_payload.h"
#include "core/engine/beam_spans.h"
#include "core/geometry/beam_sketch_keys.h"
#include "core/geometry/beam_sketch_rows.h"

namespace kalvoro::export_utils {

namespace {

// Payload keys of one beam-like family.
struct BeamLikeKeys {
  const char* summary;
  const char* mark;
  const char* width;
  const char* height;
  const char* slab_thick;  // nullptr: not read
  const char* b0_thick;
};

// The segment and support rows are read by beam_sketch_spans.
namespace beam_keys = engine::beam_keys;
namespace tie_beam_keys = engine::tie_beam_keys;
// Only the character pointers are kept, so their length is found again from the terminating zero;
// the keys in the tables must therefore be zero-terminated text.
constexpr BeamLikeKeys kBeamKeys{beam_keys::sketch_summary.key.data(), beam_keys::mark.key.data(),
                                 beam_keys::width.key.data(),          beam_keys::height.key.data(),
                                 beam_keys::slab_thick.key.data(),     beam_keys::b0_thick.key.data()};
constexpr BeamLikeKeys kTieKeys{tie_beam_keys::sketch_summary.key.data(), tie_beam_keys::mark.key.data(),
                                tie_beam_keys::width.key.data(),          tie_beam_keys::height.key.data(),
                                nullptr,                                  tie_beam_keys::b0_thick.key.data()};

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string lower_type(const CalculationResult& item) { return ascii_lower(_item_type_text(item)); }

// The returned address also tells the two families apart: _segment_defs_for_export compares it
// with &kTieKeys. Other item types give nullptr and are not split.
const BeamLikeKeys* keys_for(const CalculationResult& item) {
  if (_is_tiebeam_item(item)) return &kTieKeys;
  if (_is_beam_item(item)) return &kBeamKeys;
  return nullptr;
}

bool is_segment_item(const CalculationResult& item) {
  return value_bool(item.source_data, "_export_segment_item", false);
}

bool is_nonempty_map(const Json& value) { return value.is_object() && !value.empty(); }

// The span's stirrup entries: the support zone share first, then the midspan share.
std::vector<StirrupEntry> segment_stirrups(const CalculationResult& item, size_t segment,
                                           size_t count) {
  std::vector<StirrupEntry> entries;
  if (!item.stirrup) return entries;
  const std::optional<engine::StirrupZone>& support = item.stirrup->support;
  const std::optional<engine::StirrupZone>& midspan = item.stirrup->midspan;
  const bool first = segment == 0;
  const bool last = segment + 1 == count;

  // A result detailed span by span holds each span's count.
  auto span_count = [&](const engine::StirrupZone& zone) -> std::optional<long long> {
    // The list is used only when it has exactly one entry per span, since otherwise its index
    // would not match the segment; the callers then fall back to the zone's totals.
    if (zone.span_counts.size() != count) return std::nullopt;
    return std::max(0LL, static_cast<long long>(zone.span_counts[segment]));
  };
  auto at_least_zero = [](int value) { return std::max(0LL, static_cast<long long>(value)); };
  if (support) {
    long long support_count = 0;
    if (auto own = span_count(*support)) {
      support_count = *own;
    } else if (count == 1) {
      // With one span there is nothing to share, so the zone's total is the span's count.
      support_count = at_least_zero(support->count);
    } else {
      long long left = at_least_zero(support->count_left);
      long long right = at_least_zero(support->count_right);
      long long internal_each = at_least_zero(support->count_internal_each);
      // An odd count puts the extra stirrup in the left half. With 8 at either end and 5 at each
      // internal support, the halves are 3 and 2, and three spans get 8 + 3 = 11, 2 + 3 = 5 and 2
      // + 8 = 10, together the 26 of the member.
      long long left_half = (internal_each + 1) / 2;
      long long right_half = std::max(0LL, internal_each - left_half);
      // Each internal support gives its left half to the span before it and its right
      // half to the span after it; the end supports belong to the end spans.
      support_count = (first ? left : right_half) + (last ? right : left_half);
    }
    if (auto entry = _build_segment_stirrup_entry(item, _stirrup_zone_label(item, "support"), "support",
                                                  support->dia, support_count, support->space, support->length)) {
      entries.push_back(*entry);
    }
  }
  if (midspan) {
    long long each_span = midspan->count_each_span;
    const std::optional<long long> own = span_count(*midspan);
    // The span's own count wins, then the stored count per span, then an even share of the total
    // rounded half to even: 10 over 4 spans is 2.5 and gives 2.
    long long midspan_count =
        own ? *own
        : each_span > 0 ? each_span
                      : static_cast<long long>(round_half_even(static_cast<double>(midspan->count) / count, 0));
    if (auto entry = _build_segment_stirrup_entry(item, _stirrup_zone_label(item, "midspan"), "midspan",
                                                  midspan->dia, midspan_count, midspan->space, midspan->length)) {
      entries.push_back(*entry);
    }
  }
  return entries;
}

void add_part(engine::SteelList& target, const SteelItem& line, long long qty, double len_net,
              double hook, double lap) {
  // A share without bars or without length comes back as nullptr and adds no line, so split_steel
  // can pass zero shares without checking them.
  if (SteelItemPtr part = _copy_segment_steel_item(line, qty, len_net, hook, lap)) {
    target.push_back(std::move(part));
  }
}

// Every bar line's share per span, by its role.
std::vector<engine::SteelList> split_steel(const CalculationResult& item,
                                           const std::vector<SegmentDefinition>& defs) {
  const size_t n = defs.size();
  // The branches below are tried in order: a line that names its own span, a one-span member,
  // sharing by role, and last a line that runs through the whole member. The list of spans must
  // not be empty, because front() and back() are used; _expand_beam_like_export_items returns
  // before the call when it is.
  std::vector<engine::SteelList> per_segment(n);
  for (const SteelItemPtr& pointer : engine::unique_steel_items(item)) {
    const SteelItem& line = *pointer;
    const long long q = std::max(0, line.qty);
    const double net = std::max(0.0, line.len_net);
    const double hook = std::max(0.0, line.hook);
    const double lap = std::max(0.0, line.lap);
    const std::string_view role = _beam_like_steel_role(line);

    const bool end_support = role == kRoleTopSupportEnd || role == kRoleBotSupportEnd;
    const bool internal_support = role == kRoleTopSupportInternal || role == kRoleBotSupportInternal;
    const bool mid_extra = role == kRoleTopMidExtra || role == kRoleBotMidExtra;
    // A line of a member detailed span by span names its span: an end-support or midspan
    // line lies in it whole, an internal-support line reaches a quarter of each neighbour
    // into the span on either side.
    const bool own_span = line.span >= 0 && static_cast<size_t>(line.span) < n &&
                          (end_support || mid_extra || (internal_support && static_cast<size_t>(line.span) + 1 < n));

    if (own_span && internal_support) {
      const size_t k = static_cast<size_t>(line.span);
      const double left = defs[k].clear_length;
      const double both = left + defs[k + 1].clear_length;
      // The net length is cut in proportion to the two clear lengths: for spans of 4 m and 6 m, a
      // 2.5 m bar puts 2.5 * 4 / 10 = 1.0 m in the left span and 1.5 m in the right. Both parts
      // keep the full bar count because they are pieces of the same bars, and taking the second by
      // subtraction keeps their sum equal to the net length. Two spans of zero length get half
      // each.
      const double left_net = both > 0.0 ? net * left / both : net / 2.0;
      add_part(per_segment[k], line, q, left_net, 0.0, lap / 2.0);
      add_part(per_segment[k + 1], line, q, net - left_net, 0.0, lap / 2.0);
    } else if (own_span) {
      add_part(per_segment[static_cast<size_t>(line.span)], line, q, net, hook, lap);
    } else if (n == 1 && (end_support || internal_support)) {
      // Both ends of the member lie in this span, so the line stays whole. An internal-support
      // line also needs this branch: the sharing below would count n - 1 = 0 supports, produce no
      // shares and lose the line.
      add_part(per_segment[0], line, q, net, hook, lap);
    } else if (end_support) {
      // The bars are divided between the two outer supports, the first span taking the odd one: 5
      // bars become 3 and 2. The lengths are not cut.
      auto shares = _distribute_integer(q, 2);
      add_part(per_segment.front(), line, shares[0], net, hook, lap);
      add_part(per_segment.back(), line, shares[1], net, hook, lap);
    } else if (internal_support) {
      // There are n - 1 internal supports, and support k lies between spans k and k + 1. Its bars
      // appear in both spans at half length, which keeps their total length: 7 bars in a
      // three-span member give the supports 4 and 3, so the spans list 4, then 4 and 3, then 3
      // half bars.
      auto shares = _distribute_integer(q, static_cast<long long>(n) - 1);
      for (size_t k = 0; k < shares.size(); ++k) {
        add_part(per_segment[k], line, shares[k], net / 2.0, 0.0, lap / 2.0);
        add_part(per_segment[k + 1], line, shares[k], net / 2.0, 0.0, lap / 2.0);
      }
    } else if (mid_extra) {
      // An extra midspan bar lies within one span, so whole bars are shared and their net length
      // is kept: 7 bars over three spans give 3, 2 and 2.
      auto shares = _distribute_integer(q, static_cast<long long>(n));
      for (size_t i = 0; i < n; ++i) add_part(per_segment[i], line, shares[i], net, 0.0, lap);
    } else {
      // Continuous and unrecognised lines run through every span; the hooks sit at the
      // member's two outer ends.
      for (size_t i = 0; i < n; ++i) {
        // The same bars cross every span, so the count is repeated and the length is cut instead.
        // The ratios add up to 1 when the total axis length is positive, which keeps the sum of
        // the pieces equal to the original net length and lap.
        double ratio = defs[i].axis_ratio;
        double segment_hook = n == 1 ? hook : ((i == 0 || i + 1 == n) ? hook / 2.0 : 0.0);
        add_part(per_segment[i], line, q, net * ratio, segment_hook, lap * ratio);
      }
    }
  }
  return per_segment;
}

}  // namespace

// ---- tolerant readers and formats ------------------------------------------------

std::string _safe_text(const Json* value, std::string_view fallback) {
  // A null pointer, a stored null and a text that is blank after trimming all give the fallback,
  // which is returned as passed.
  if (!value || value->is_null()) return std::string(fallback);
  std::string text = trim(to_text(*value, ""));
  return text.empty() ? std::string(fallback) : text;
}

std::string _safe_text(const Json& value, std::string_view fallback) {
  return _safe_text(&value, fallback);
}

std::string _safe_text(const std::string& value, std::string_view fallback) {
  std::string text = trim(value);
  return text.empty() ? std::string(fallback) : text;
}

std::string _safe_text(const char* value, std::string_view fallback) {
  return value ? _safe_text(std::string(value), fallback) : std::string(fallback);
}

std::string _fmt(double value, int digits) { return format_fixed(value, std::max(0, digits)); }

std::string _fmt(const Json& value, int digits) { return _fmt(_safe_float(value, 0.0), digits); }

std::string _excel_number_format(double digits) {
  // The finite check has to come first, because converting NaN or infinity to an integer is
  // undefined. Fractions are cut off, so 2.9 gives "0.00"; negative digits give "0", and at most
  // 30 places are written.
  long long places = std::isfinite(digits) ? std::max(0LL, static_cast<long long>(std::trunc(digits))) : 0;
  if (places == 0) return "0";
  return "0." + std::string(static_cast<size_t>(std::min(places, 30LL)), '0');
}

// ---- item types ----------------------------------------------------------------------

std::string _item_type_text(const CalculationResult& item) { return trim(item.type); }

bool _is_tiebeam_item(const CalculationResult& item) {
  std::string type = lower_type(item);
  return contains(type, "tie beam") || contains(type, "tiebeam") || contains(type, "sloof");
}

// A text such as "Tie Beam" also contains "beam", so it must be ruled out here to keep the two
// families apart.
bool _is_beam_item(const CalculationResult& item) {
  return contains(lower_type(item), "beam") && !_is_tiebeam_item(item);
}

std::string _display_item_type(const CalculationResult& item) {
  if (_is_tiebeam_item(item)) return "Tie Beam / Sloof";
  std::string type = _item_type_text(item);
  if (contains(ascii_lower(type), "column") && ascii_lower(trim(item.item_shape)) == "custom") {
    std::string name = trim(item.custom_profile_name);
    return name.empty() ? type + " | Custom" : type + " | Custom: " + name;
  }
  return type.empty() ? "-" : type;
}

// ---- stirrups ----------------------------------------------------------------------

std::string _stirrup_zone_label(const CalculationResult& item, std::string_view zone) {
  // Any zone other than "support", compared without regard to ASCII case, gets the midspan label.
  bool support = ascii_lower(zone) == "support";
  if (_is_tiebeam_item(item)) return support ? "BEGEL TUMPUAN" : "BEGEL LAPANGAN";
  return support ? "STIRRUP SUPPORT" : "STIRRUP MIDSPAN";
}

std::vector<StirrupEntry> _iter_stirrup_segments(const CalculationResult& item) {
  return engine::stirrup_entries(item, [&](const char* zone) { return _stirrup_zone_label(item, zone); });
}

// One stirrup entry running between two different named levels is enough to make the item a stack.
// Outer blanks and ASCII case are ignored, so an entry from "L1" to "l1" does not count.
bool _is_stack_column_item(const CalculationResult* item) {
  if (!item || !contains(ascii_lower(item->type), "column")) return false;
  for (const StirrupEntry& entry : _iter_stirrup_segments(*item)) {
    std::string from = ascii_lower(trim(entry.from_level));
    std::string to = ascii_lower(trim(entry.to_level));
    if (!from.empty() && !to.empty() && from != to) return true;
  }
  return false;
}

// Builds a text such as "L1-L3 400 x 400 | L3-L4 300 x 300" from the stirrup entries, with sizes
// converted from metres to whole millimetres. "VAR" stands for an item with no usable entry.
std::string _stack_column_dimension_text(const CalculationResult& item) {
  struct Group {
    std::string from, to;
    long long width, height;
  };
  std::vector<Group> groups;
  std::set<std::pair<std::string, std::string>> seen;
  for (const StirrupEntry& entry : _iter_stirrup_segments(item)) {
    std::string from = trim(entry.from_level);
    std::string to = trim(entry.to_level);
    auto width = checked_count(round_half_even(entry.width * 1000.0, 0));
    auto height = checked_count(round_half_even(entry.height * 1000.0, 0));
    // Several entries can name the same pair of levels, and the first usable one decides. A pair
    // is added to seen only after these checks, so an entry without dimensions does not block a
    // later one that has them.
    if (seen.count({from, to}) || from.empty() || to.empty() || width <= 0 || height <= 0) continue;
    seen.insert({from, to});
    // Only the last group can grow, so the entries must come in level order to merge. L1-L2 and
    // L2-L3 at the same size become L1-L3; a change of size or a gap between levels starts a new
    // group.
    if (!groups.empty() && groups.back().width == width && groups.back().height == height &&
        iequals_ascii(groups.back().to, from)) {
      groups.back().to = to;
    } else {
      groups.push_back({from, to, width, height});
    }
  }
  if (groups.empty()) return "VAR";
  std::vector<std::string> parts;
  for (const Group& group : groups) {
    parts.push_back(group.from + "-" + group.to + " " + std::to_string(group.width) + " x " +
                    std::to_string(group.height));
  }
  return join(parts, " | ");
}

// ---- per-segment expansion ---------------------------------------------------------

std::string _segment_export_code(std::string_view base_mark, int index) {
  // The index counts from 0 and the code from 1: "B1" with index 0 gives "B1-1", and a blank mark
  // gives "SEG-1".
  std::string base = trim(base_mark);
  if (base.empty()) base = "SEG";
  return base + "-" + std::to_string(index + 1);
}

std::string_view _beam_like_steel_role(const SteelItem& line) {
  static constexpr std::pair<std::string_view, std::string_view> kRoles[] = {
      {"atas kontinu", kRoleTopContinuous},
      {"bawah kontinu", kRoleBotContinuous},
      {"atas tumpuan ujung", kRoleTopSupportEnd},
      {"bawah tumpuan ujung", kRoleBotSupportEnd},
      {"atas tumpuan tengah", kRoleTopSupportInternal},
      {"bawah tumpuan tengah", kRoleBotSupportInternal},
      {"atas lapangan tambahan", kRoleTopMidExtra},
      {"bawah lapangan tambahan", kRoleBotMidExtra},
  };
  // The role is recognised from words inside the line's type text, so rewording those types
  // changes how split_steel shares the bars. Text that matches nothing becomes kRoleOther and is
  // spread over the spans like a continuous bar.
  std::string type = ascii_lower(line.type);
  for (const auto& [words, role] : kRoles) {
    if (contains(type, words)) return role;
  }
  return kRoleOther;
}

SteelItemPtr _copy_segment_steel_item(const SteelItem& line, long long qty, double len_net,
                                      double hook, double lap) {
  qty = std::max(0LL, qty);
  len_net = std::max(0.0, len_net);
  hook = std::max(0.0, hook);
  lap = std::max(0.0, lap);
  double total = len_net + hook + lap;
  // Callers rely on nullptr here to leave out an empty share.
  if (qty == 0 || total <= 0.0) return nullptr;
  SteelItem copy = line;
  // The cap keeps the count within the range of int before the cast.
  copy.qty = static_cast<int>(std::min<long long>(qty, 2'000'000'000LL));
  copy.len_net = len_net;
  copy.hook = hook;
  copy.lap = lap;
  // The total must be rebuilt from the parts, since the copied value still belongs to the uncut
  // line. The bar and splice fields below are reset for the same reason, and the hook detail
  // survives only on a piece that has a hook.
  copy.len = total;
  copy.num_bars = 1;
  copy.splice_count = 0;
  copy.needs_splicing = false;
  copy.is_hook_mode = hook > 0.0;
  copy.hook_detail = hook > 0.0 ? line.hook_detail : "-";
  return engine::make_steel_item(std::move(copy));
}

std::optional<StirrupEntry> _build_segment_stirrup_entry(const CalculationResult& item,
                                                         std::string_view label,
                                                         std::string_view zone, long long dia,
                                                         long long count, double space,
                                                         double length) {
  count = std::max(0LL, count);
  dia = std::max(0LL, dia);
  length = std::max(0.0, length);
  // A zone without stirrups, diameter or length yields no entry, so segment_stirrups adds no empty
  // row for it.
  if (count == 0 || dia == 0 || !(length > 0.0)) return std::nullopt;
  StirrupEntry entry;
  entry.type = std::string(label);
  entry.zone = std::string(zone);
  entry.dia = static_cast<int>(std::min<long long>(dia, 1'000'000));
  entry.count = static_cast<int>(std::min<long long>(count, 2'000'000'000LL));
  entry.space = space;
  entry.length = length;
  // The section and cover are the same for all spans, so they come from the item as a whole;
  // without stirrup data they keep their defaults.
  if (item.stirrup) {
    entry.width = item.stirrup->width;
    entry.height = item.stirrup->height;
    entry.cover = item.stirrup->cover;
  }
  return entry;
}

std::vector<long long> _distribute_integer(long long total, long long parts) {
  total = std::max(0LL, total);
  parts = std::max(0LL, parts);
  std::vector<long long> shares;
  if (parts == 0) return shares;
  // The shares differ by at most one and add up to the total, with the remainder going to the
  // first parts: 11 over 4 gives 3, 3, 3 and 2. Zero parts give an empty list, so a caller that
  // indexes the result must ask for at least one.
  shares.assign(static_cast<size_t>(parts), total / parts);
  for (long long i = 0; i < total % parts; ++i) shares[static_cast<size_t>(i)] += 1;
  return shares;
}

double _support_face_size_m(const NodePropertyMap& node_props, const std::string& node_key,
                            const Json& segment_row, const std::vector<std::string>& further_keys) {
  const Json* support = nullptr;
  auto lookup = [&](const std::string& key) {
    auto it = node_props.find(key);
    if (it != node_props.end() && is_nonempty_map(it->second)) support = &it->second;
  };
  // The node's own key comes first, and the further keys are tried in order until one is found. A
  // node stored as an empty object or as something other than an object counts as missing, so the
  // search goes on; if it finds none, the face size is 0.
  lookup(node_key);
  for (size_t i = 0; !support && i < further_keys.size(); ++i) lookup(further_keys[i]);
  return support ? beam_sketch::_support_face_along_segment_m(*support, segment_row) : 0.0;
}

double _beam_segment_clear_length_m(const Json& segment_row, const NodePropertyMap& node_props) {
  // The sketch shows the same clear length; only its fallback for a bare node differs.
  return beam_sketch::_segment_clear_length_m(segment_row, node_props);
}

std::vector<SegmentDefinition> _segment_defs_for_export(const CalculationResult& item) {
  std::vector<SegmentDefinition> defs;
  if (is_segment_item(item)) return defs;
  const BeamLikeKeys* keys = keys_for(item);
  if (!keys) return defs;
  // The base of the span codes is the first non-blank text among the payload's mark, the beam mark
  // in the sketch summary, the result's mark and its code. If all are blank, _segment_export_code
  // uses "SEG".
  std::string base_mark = _safe_text(find_key(item.source_data, keys->mark), "");
  if (base_mark.empty()) {
    const Json* summary = find_key(item.source_data, keys->summary);
    if (summary) base_mark = _safe_text(find_key(*summary, beam_sketch::beam_summary_keys::beam_mark.key), "");
  }
  if (base_mark.empty()) base_mark = trim(item.mark);
  if (base_mark.empty()) base_mark = trim(item.code);

  const bool tie_beam = keys == &kTieKeys;
  int index = 0;
  double total_axis = 0.0;
  // Entries that are not rows are skipped and not numbered, so codes run without gaps.
  for (engine::SketchSpan& span : engine::beam_sketch_spans(item.source_data, tie_beam)) {
    int position = index++;
    SegmentDefinition def;
    def.index = position;
    def.code = _segment_export_code(base_mark, position);
    def.axis_length = span.axis_length;
    def.clear_length = span.clear_length;
    def.row = std::move(span.row);
    total_axis += def.axis_length;
    defs.push_back(std::move(def));
  }
  for (SegmentDefinition& def : defs) {
    // The ratio needs the complete total, hence the second pass: axis lengths of 4 m and 6 m give
    // 0.4 and 0.6. A zero total gives 0 for every span instead of a division by zero.
    def.axis_ratio = total_axis > 0.0 ? def.axis_length / total_axis : 0.0;
  }
  return defs;
}

std::vector<CalculationResult> _expand_beam_like_export_items(const CalculationResult& item) {
  std::vector<SegmentDefinition> defs = _segment_defs_for_export(item);
  // Other element types, spans that were split before and beams without sketched spans come back
  // as a single unchanged item.
  if (defs.empty()) return {item};

  // Anything that is neither a beam nor a tie beam has already returned, so the second choice can
  // only be a beam.
  const BeamLikeKeys& keys = _is_tiebeam_item(item) ? kTieKeys : kBeamKeys;
  const bool tie_beam = &keys == &kTieKeys;
  const Json& payload = item.source_data;
  double stirrup_width = item.stirrup ? item.stirrup->width : 0.0;
  double stirrup_height = item.stirrup ? item.stirrup->height : 0.0;
  // The payload's section takes precedence, with the size stored for the stirrups as the fallback.
  double width = _safe_float(find_key(payload, keys.width), stirrup_width);
  double height = _safe_float(find_key(payload, keys.height), stirrup_height);
  double slab_thick = keys.slab_thick ? _safe_float(find_key(payload, keys.slab_thick)) : 0.0;
  double b0_thick = _safe_float(find_key(payload, keys.b0_thick));
  // The sides of a beam are formed only below the slab: a height of 0.5 m under a 0.12 m slab
  // leaves 0.38 m. A slab thicker than the beam gives 0, not a negative area.
  double formwork_height = std::max(0.0, height - slab_thick);
  const double members = std::max(0, item.qty);

  // This mark is stored with every span and comes from the result alone, so it can differ from the
  // base of the span codes, which prefers the payload's mark.
  std::string base_mark = trim(item.mark);
  if (base_mark.empty()) base_mark = trim(item.code);

  std::vector<engine::SteelList> steel = split_steel(item, defs);
  std::vector<CalculationResult> out;
  out.reserve(defs.size());
  for (size_t i = 0; i < defs.size(); ++i) {
    const SegmentDefinition& def = defs[i];
    CalculationResult segment = item;
    segment.code = def.code;
    segment.mark = def.code;
    // The bar and stirrup shares already cover all members of the result, so the span's
    // concrete, formwork and B0 do too: a tie beam drawn once with quantity 3 stands for
    // three members in every row, not for the bars of three and the concrete of one.
    segment.qty = item.qty;
    segment.grid = _safe_text(item.grid);
    if (tie_beam) {
      // A tie beam is measured along its axis and formed on its two full-height sides, without a
      // bottom. A 4 m span of 0.2 x 0.4 m gives 0.32 m³ of concrete and 3.2 m² of formwork per
      // member.
      segment.volume = def.axis_length * width * height * members;
      segment.formwork = 2.0 * def.axis_length * height * members;
      segment.b0_volume = def.axis_length * width * b0_thick * members;
    } else {
      // A beam is measured over its clear length, and its formwork is two sides and the bottom: 4
      // m clear, 0.3 m wide and 0.38 m of side height give 3.04 + 1.2 = 4.24 m² per member. A beam
      // on the ground has no formwork and gets a B0 volume instead, taken along the axis.
      segment.volume = def.clear_length * width * height * members;
      segment.formwork = item.on_ground ? 0.0
                                        : (2.0 * def.clear_length * formwork_height +
                                           def.clear_length * width) * members;
      segment.b0_volume = item.on_ground ? def.axis_length * width * b0_thick * members : 0.0;
    }
    segment.steel = std::move(steel[i]);
    // The span's bars are now all in steel. The other lists, the stirrup and the spiral were
    // copied from the whole member and must be emptied, or every span would carry the full
    // member's steel again.
    segment.steel_layer1.clear();
    segment.steel_layer2.clear();
    segment.heel_steel.clear();
    segment.heel_layer2.clear();
    segment.stirrup.reset();
    // The shares are read from the untouched item, so resetting the copy's stirrup first does no
    // harm.
    segment.stirrup_segments = segment_stirrups(item, i, defs.size());
    segment.spiral.reset();
    // A payload that is not an object is replaced by an empty one, so that the keys below can be
    // set.
    segment.source_data = payload.is_object() ? payload : Json::object();
    segment.source_data["_export_segment_item"] = true;
    segment.source_data["_export_segment_code"] = def.code;
    segment.source_data["_export_segment_index"] = def.index;
    segment.source_data["_export_base_mark"] = base_mark;
    out.push_back(std::move(segment));
  }
  return out;
}

std::vector<CalculationResult> _expand_items_for_export(const std::vector<CalculationResult>& items) {
  std::vector<CalculationResult> out;
  out.reserve(items.size());
  for (const CalculationResult& item : items) {
    // Each item yields at least one result, and its spans take its place in the list, so the order
    // of the items is kept.
    for (CalculationResult& part : _expand_beam_like_export_items(item)) out.push_back(std::move(part));
  }
  return out;
}

}  // namespace kalvoro::export_utils
