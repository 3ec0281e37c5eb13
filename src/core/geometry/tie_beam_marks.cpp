/*
 * Settles the properties of beam marks and works out the marks, codes and supports of span rows.
 * Loosely filled Json records pass through small readers that tell a missing value from a zero
 * one, and then through limits. _normalize_tie_detail_defaults yields fallbacks of the kind
 * _normalize_mark_props takes from its context, and both walk kBarKeys, whose index is also the
 * index into tie_bars. Codes, index lookups and moves resolve a row's mark through
 * _segment_mark_text, so unmarked rows count for the current mark. The text functions turn numbers
 * into short labels.
 */
#include "core/geometry/tie_beam_marks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::beam_sketch {
namespace seg = geometry::rows::segment_keys;
namespace row_keys = beam_row_keys;
namespace {

namespace segment = kalvoro::geometry::segment;

// Selects how a bar value is read: a Count accepts 0 as an answer, a Dia treats 0 as not given,
// and a Spacing does the same and is then raised to kMinimumSpacingMm.
enum class KeyKind { Count, Dia, Spacing };

struct BarKey {
  const char* key;
  KeyKind kind;
  long long fallback;  // the argument default and the value for zero or missing
};

// Keeps the bare pointer of the descriptor's key, so the key has to be zero-terminated and outlive
// the table; later readers take it as a C string.
constexpr BarKey bar(const KeyDescriptor& descriptor, KeyKind kind) {
  return {descriptor.key.data(), kind, static_cast<long long>(descriptor.number_default)};
}

// In the order of tie_bar_zone_keys(), which is the tie-bar table's.
namespace tie_keys = tie_bar_keys;
constexpr BarKey kBarKeys[] = {
    bar(tie_keys::support_top_bar, KeyKind::Count),   bar(tie_keys::support_top_dia, KeyKind::Dia),
    bar(tie_keys::support_bot_bar, KeyKind::Count),   bar(tie_keys::support_bot_dia, KeyKind::Dia),
    bar(tie_keys::support_stirrup_dia, KeyKind::Dia), bar(tie_keys::support_stirrup_space, KeyKind::Spacing),
    bar(tie_keys::mid_top_bar, KeyKind::Count),       bar(tie_keys::mid_top_dia, KeyKind::Dia),
    bar(tie_keys::mid_bot_bar, KeyKind::Count),       bar(tie_keys::mid_bot_dia, KeyKind::Dia),
    bar(tie_keys::mid_stirrup_dia, KeyKind::Dia),     bar(tie_keys::mid_stirrup_space, KeyKind::Spacing),
};
// TieDetailDefaults::tie_bars holds the bars in this order and takes its defaults from the table.
constexpr bool bars_in_table_order() {
  // One index addresses kBarKeys, BY_ZONE and tie_bars alike. If two entries changed places in
  // only one of them, a diameter could land in a count without any error at run time, so the order
  // is checked while compiling.
  if (std::size(kBarKeys) != tie_keys::BY_ZONE.size()) return false;
  for (std::size_t i = 0; i < tie_keys::BY_ZONE.size(); ++i) {
    if (std::string_view(kBarKeys[i].key) != tie_keys::BY_ZONE[i]->key) return false;
  }
  return true;
}
static_assert(bars_in_table_order());

namespace header_keys = beam_header_keys;
namespace summary_keys = beam_summary_keys;

constexpr long long kMinimumSpacingMm = 50;

const Json& value_of(const Json& record, std::string_view key) { return segment::_row_value(record, key); }

// Passing an empty optional as the fallback keeps an unreadable number apart from a real 0, which
// the Count rule in _normalize_mark_props relies on.
std::optional<double> real_of(const Json& record, std::string_view key) {
  return segment::_safe_float(value_of(record, key), std::optional<double>());
}

// A real that is there and not 0.
std::optional<double> nonzero_real(const Json& record, std::string_view key) {
  const std::optional<double> value = real_of(record, key);
  if (!value || *value == 0.0) return std::nullopt;
  return value;
}

long long whole(double value) { return static_cast<long long>(std::trunc(value)); }

std::string text_of(const Json& record, std::string_view key) {
  const Json& value = value_of(record, key);
  return value.is_string() ? trim(value.get<std::string>()) : std::string();
}

std::string text_or(const Json& record, std::string_view key, std::string_view fallback) {
  std::string text = text_of(record, key);
  return text.empty() ? std::string(fallback) : text;
}

// Halves go to the even neighbour: 0.0625 m is 62.5 mm and becomes 62. The value has to be finite
// for the cast, which is why _properties_mm_text and the cutting text test std::isfinite first.
long long mm_of(double value_m) { return static_cast<long long>(round_half_even(value_m * 1000.0, 0)); }

std::string mm_text(double value_m) { return std::to_string(mm_of(value_m)); }

}  // namespace

const std::vector<std::string>& tie_bar_zone_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const BarKey& key : kBarKeys) out.emplace_back(key.key);
    return out;
  }();
  return keys;
}

Json TieDetailDefaults::to_json() const {
  Json out = Json::object();
  out[header_keys::tie_b0_thick_m.key] = tie_b0_thick_m;
  out[header_keys::tie_form_type.key] = tie_form_type;
  out[header_keys::tie_b0_type.key] = tie_b0_type;
  for (std::size_t i = 0; i < tie_bars.size(); ++i) out[kBarKeys[i].key] = tie_bars[i];
  return out;
}

TieDetailDefaults _normalize_tie_detail_defaults(const Json& arguments) {
  TieDetailDefaults out;
  const std::optional<double> b0 = nonzero_real(arguments, header_keys::tie_b0_thick_m.key);
  // The default comes in before the limit: 0 or nothing gives 0.05, while 0.004 and negative
  // values are non-zero and end at 0.01.
  out.tie_b0_thick_m = std::max(0.01, b0.value_or(0.05));
  out.tie_form_type = text_or(arguments, header_keys::tie_form_type.key, "batako");
  out.tie_b0_type = text_or(arguments, header_keys::tie_b0_type.key, "screed_b0");
  for (std::size_t i = 0; i < std::size(kBarKeys); ++i) {
    const BarKey& key = kBarKeys[i];
    switch (key.kind) {
      case KeyKind::Count:
        out.tie_bars[i] = std::max(0LL, whole(real_of(arguments, key.key).value_or(0.0)));
        break;
      case KeyKind::Dia: {
        const std::optional<double> value = nonzero_real(arguments, key.key);
        out.tie_bars[i] = value ? whole(*value) : key.fallback;
        break;
      }
      case KeyKind::Spacing: {
        const std::optional<double> value = nonzero_real(arguments, key.key);
        out.tie_bars[i] = std::max(kMinimumSpacingMm, value ? whole(*value) : key.fallback);
        break;
      }
    }
  }
  return out;
}

// Builds a new record from the known keys, so other keys of the input are dropped. Numbers with a
// limit go from the record to the context and are limited last, so a context number below its
// limit is raised as well.
Json _normalize_mark_props(const Json& record, const MarkPropsContext& context) {
  const TieDetailDefaults& defaults = context.detail_defaults;
  Json out = Json::object();
  out[header_keys::beam_floor.key] = text_or(record, header_keys::beam_floor.key, trim(context.floor));
  out[header_keys::beam_grid.key] = text_or(record, header_keys::beam_grid.key, trim(context.grid));
  std::string concrete = text_of(record, header_keys::beam_concrete.key);
  if (concrete.empty()) concrete = text_of(record, "tie_concrete");
  if (concrete.empty()) concrete = trim(context.concrete);
  out[header_keys::beam_concrete.key] = concrete.empty() ? std::string("K250") : concrete;
  out[header_keys::beam_width_m.key] =
      std::max(0.1, nonzero_real(record, header_keys::beam_width_m.key).value_or(context.width_m));
  out[header_keys::beam_height_m.key] =
      std::max(0.1, nonzero_real(record, header_keys::beam_height_m.key).value_or(context.height_m));
  const std::optional<double> qty = nonzero_real(record, header_keys::beam_qty.key);
  // The fraction is cut before the limit: 2.7 becomes 2, and 0.4 becomes 0 and is then raised to
  // 1.
  out[header_keys::beam_qty.key] = std::max(1LL, qty ? whole(*qty) : context.qty);
  const std::optional<double> b0 = nonzero_real(record, header_keys::tie_b0_thick_m.key);
  out[header_keys::tie_b0_thick_m.key] = std::max(0.01, b0 ? *b0 : defaults.tie_b0_thick_m);
  const std::pair<const KeyDescriptor*, const std::string*> types[] = {
      {&header_keys::tie_form_type, &defaults.tie_form_type}, {&header_keys::tie_b0_type, &defaults.tie_b0_type}};
  // TieDetailDefaults is a plain struct that a caller can fill without the normaliser, so its
  // texts may be blank. The descriptor's default is then the last resort.
  for (const auto& [key, fallback] : types) {
    std::string text = text_or(record, key->key, trim(*fallback));
    if (text.empty()) text = std::string(key->text_default);
    out[key->key] = text;
  }
  for (std::size_t i = 0; i < std::size(kBarKeys); ++i) {
    const BarKey& key = kBarKeys[i];
    const long long fallback = defaults.tie_bars[i];
    switch (key.kind) {
      case KeyKind::Count: {
        // A count the user set to 0 is a real answer: only an absent or unreadable one falls back.
        const std::optional<double> value = real_of(record, key.key);
        out[key.key] = std::max(0LL, value ? whole(*value) : fallback);
        break;
      }
      case KeyKind::Dia: {
        const std::optional<double> value = nonzero_real(record, key.key);
        out[key.key] = value ? whole(*value) : fallback;
        break;
      }
      case KeyKind::Spacing: {
        const std::optional<double> value = nonzero_real(record, key.key);
        out[key.key] = std::max(kMinimumSpacingMm, value ? whole(*value) : fallback);
        break;
      }
    }
  }
  return out;
}

std::string _segment_mark_text(const Json& row, std::string_view current_mark) {
  std::string mark = text_of(row, row_keys::beam_mark.key);
  return mark.empty() ? std::string(current_mark) : mark;
}

// Counts by walking the rows from the start, so calling it for a whole list takes quadratic time;
// _segment_codes does that in one pass. With marks A, B, A and index 2, n reaches 2 and the code
// is A-2. A given row whose mark no counted row carries leaves n at 0, which is raised to 1.
std::string _segment_code(const Json& rows, long long index, std::string_view current_mark, const Json& row) {
  const bool valid = rows.is_array() && index >= 0 && index < static_cast<long long>(rows.size());
  const Json empty = Json::object();
  const Json& source = row.is_object() && !row.empty() ? row : valid ? rows[static_cast<size_t>(index)] : empty;
  const std::string mark = _segment_mark_text(source, current_mark);
  long long n = 0;
  if (valid)
    for (long long i = 0; i <= index; ++i)
      if (_segment_mark_text(rows[static_cast<size_t>(i)], current_mark) == mark) ++n;
  return mark + "-" + std::to_string(std::max(1LL, n));
}

std::vector<std::string> _segment_codes(const Json& rows, std::string_view current_mark) {
  std::vector<std::string> codes;
  if (!rows.is_array()) return codes;
  // A mark's counter starts at 0 when first looked up. With A as the current mark, rows marked A,
  // blank, B give A-1, A-2, B-1.
  std::map<std::string, long long> counts;
  for (const Json& row : rows) {
    const std::string mark = _segment_mark_text(row, current_mark);
    codes.push_back(mark + "-" + std::to_string(++counts[mark]));
  }
  return codes;
}

std::vector<int> _segment_indexes_for_mark(const Json& rows, std::string_view mark, std::string_view current_mark) {
  std::vector<int> out;
  const std::string wanted = trim(mark);
  // Without this test an empty mark would match unmarked rows whenever the current mark is empty
  // as well.
  if (wanted.empty() || !rows.is_array()) return out;
  for (size_t i = 0; i < rows.size(); ++i)
    if (_segment_mark_text(rows[i], current_mark) == wanted) out.push_back(static_cast<int>(i));
  return out;
}

// Writing the mark fixes the row to it: an unmarked row follows whatever current mark is passed
// in, a stamped one no longer does. Call it before the current mark changes if the rows are to
// stay where they are. Entries that are not maps are left alone.
bool _ensure_segment_marks(Json& rows, std::string_view current_mark) {
  if (!rows.is_array()) return false;
  bool changed = false;
  for (Json& row : rows) {
    if (!row.is_object() || !text_of(row, row_keys::beam_mark.key).empty()) continue;
    row[row_keys::beam_mark.key] = std::string(current_mark);
    changed = true;
  }
  return changed;
}

// Walks the kept spans in row order and lays them end to end on one running distance; spans left
// out add nothing to it. With lengths 4, 3 and 5 and indexes 0 and 2, span 0 runs from 0 to 4 and
// span 2 from 4 to 9. Nodes with the same key become one entry.
std::vector<SupportOrderEntry> _support_order_for_segment_indexes(const Json& rows, const std::vector<int>& indexes,
                                                                  const SpanInnerNodes& inner_nodes) {
  std::vector<SupportOrderEntry> entries;
  if (indexes.empty() || !rows.is_array()) return entries;
  const std::set<int> kept(indexes.begin(), indexes.end());
  std::map<std::string, size_t> position;  // node key -> entry
  double distance = 0.0;
  auto meet = [&](int index, const std::string& key, double x, double y, const char* kind, double at) {
    namespace node_keys = support_node_keys;
    Json node{{node_keys::node_key.key, key}, {node_keys::x.key, x}, {node_keys::y.key, y},
              {node_keys::kind.key, kind}};
    const auto found = position.find(key);
    if (found == position.end()) {
      position.emplace(key, entries.size());
      entries.push_back({index, std::move(node), at});
    } else if (at < entries[found->second].distance_m) {
      // Endpoints alone are met at distances that do not decrease, so it takes inner nodes, met
      // after their span's end, to get here. The entry keeps its first-met slot.
      entries[found->second] = {index, std::move(node), at};
    }
  };
  auto meet_point = [&](int index, double x, double y, double at) { meet(index, _node_key(x, y), x, y, "endpoint", at); };
  for (size_t i = 0; i < rows.size(); ++i) {
    const int index = static_cast<int>(i);
    if (!kept.count(index)) continue;
    const Json& row = rows[i];
    // A negative length counts as 0, which keeps the running distance from going backwards.
    const double length = std::max(0.0, segment::_row_float(row, seg::length_m.key));
    meet_point(index, segment::_row_float(row, seg::start_x.key), segment::_row_float(row, seg::start_y.key), distance);
    meet_point(index, segment::_row_float(row, seg::end_x.key), segment::_row_float(row, seg::end_y.key),
               distance + length);
    // An empty std::function tests false, and calling it would throw. For a span from 6 to 10 m, a
    // node at ratio 0.25 stands at 7 m although the end at 10 m was met before it; the sort below
    // restores the order.
    if (inner_nodes) {
      for (const SpanInnerNode& node : inner_nodes(index))
        meet(index, node.node_key, node.x, node.y, node.kind.c_str(), distance + length * node.ratio);
    }
    distance += length;
  }
  // Entries stand in first-met order, so a stable sort keeps it among equal distances.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SupportOrderEntry& a, const SupportOrderEntry& b) { return a.distance_m < b.distance_m; });
  return entries;
}

int _segment_support_count(const Json& rows, long long index) {
  if (!rows.is_array() || index < 0 || index >= static_cast<long long>(rows.size())) return 0;
  const Json& row = rows[static_cast<size_t>(index)];
  const std::string start =
      _node_key(segment::_row_float(row, seg::start_x.key), segment::_row_float(row, seg::start_y.key));
  const std::string end = _node_key(segment::_row_float(row, seg::end_x.key), segment::_row_float(row, seg::end_y.key));
  return start == end ? 1 : 2;
}

// Taking the row out before the search keeps it from being found as its own neighbour and makes
// insert_at an index into the shortened list. With marks A, B, A and row 0 moved to B, the rest is
// B, A; the last B is at 0, so the row goes in at 1. An index out of range gives the rows back
// with index -1.
MarkReassignment _reassign_row_to_mark(const Json& rows, int index, std::string_view target_mark,
                                       std::string_view current_mark) {
  MarkReassignment out{segment::_copy_rows(rows), -1};
  if (index < 0 || index >= static_cast<int>(out.rows.size())) return out;
  Json moved = out.rows[static_cast<size_t>(index)];
  out.rows.erase(out.rows.begin() + index);
  const std::string target(target_mark);
  if (!moved.is_object()) moved = Json::object();
  moved[row_keys::beam_mark.key] = target;
  int insert_at = static_cast<int>(out.rows.size());
  for (int i = static_cast<int>(out.rows.size()) - 1; i >= 0; --i)
    if (_segment_mark_text(out.rows[static_cast<size_t>(i)], current_mark) == target) {
      insert_at = i + 1;
      break;
    }
  out.rows.insert(out.rows.begin() + insert_at, std::move(moved));
  out.index = insert_at;
  return out;
}

// For equal diameters both counts are shown even if one is 0: no top bars and 4 bottom bars of 13
// give "D13 0/4". With different diameters an empty side becomes a dash: 2 of 13 on top and 0 of
// 16 below give "Atas D13 2 | Bawah -".
std::string _segment_properties_bar_zone_text(long long top_count, long long top_dia, long long bottom_count,
                                              long long bottom_dia) {
  top_count = std::max(0LL, top_count);
  bottom_count = std::max(0LL, bottom_count);
  if (top_count == 0 && bottom_count == 0) return "-";
  if (top_dia > 0 && top_dia == bottom_dia)
    return "D" + std::to_string(top_dia) + " " + std::to_string(top_count) + "/" + std::to_string(bottom_count);
  const std::string top =
      top_count > 0 && top_dia > 0 ? "Atas D" + std::to_string(top_dia) + " " + std::to_string(top_count) : "Atas -";
  const std::string bottom = bottom_count > 0 && bottom_dia > 0
                                 ? "Bawah D" + std::to_string(bottom_dia) + " " + std::to_string(bottom_count)
                                 : "Bawah -";
  return top + " | " + bottom;
}

std::string _segment_properties_stirrup_text(long long dia, long long spacing) {
  if (dia <= 0 || spacing <= 0) return "-";
  return "D" + std::to_string(dia) + "-" + std::to_string(spacing);
}

std::string _segment_properties_stirrup_size_text(long long support_dia, long long midspan_dia) {
  if (support_dia > 0 && support_dia == midspan_dia) return "D" + std::to_string(support_dia);
  std::vector<std::string> parts;
  if (support_dia > 0) parts.push_back("Sup D" + std::to_string(support_dia));
  if (midspan_dia > 0) parts.push_back("Lap D" + std::to_string(midspan_dia));
  return parts.empty() ? "-" : join(parts, " / ");
}

// Zones are compared after rounding, so 1.2001 and 1.2004 m both become 1200 and share one number.
// Non-finite lengths turn into 0 before mm_of, since casting them to an integer is undefined.
std::string _segment_properties_stirrup_cutting_text(double support_length_m, double midspan_length_m) {
  const long long support = std::isfinite(support_length_m) ? mm_of(support_length_m) : 0;
  const long long midspan = std::isfinite(midspan_length_m) ? mm_of(midspan_length_m) : 0;
  if (support > 0 && support == midspan) return std::to_string(support);
  std::vector<std::string> parts;
  if (support > 0) parts.push_back("Sup " + std::to_string(support));
  if (midspan > 0) parts.push_back("Lap " + std::to_string(midspan));
  return parts.empty() ? "-" : join(parts, " / ");
}

std::string _properties_decimal_text(double value, int decimals) {
  return format_fixed(std::isfinite(value) ? value : 0.0, decimals);
}

std::string _properties_mm_text(double value_m) {
  return (std::isfinite(value_m) ? mm_text(value_m) : std::string("0")) + " mm";
}

std::string _workspace_input_summary_text(const Json& payload, std::string_view current_mark) {
  const Json& summary = value_of(payload, beam_payload_keys::summary.key);
  // Only null moves on to the payload's own key. A 0 or an empty text in the summary is taken as
  // it is, so a summary width of 0 drops the size part even when the payload has a width.
  auto value = [&](std::string_view key, std::string_view alternate) -> const Json& {
    const Json& own = value_of(summary, key);
    return own.is_null() ? value_of(payload, alternate) : own;
  };
  auto real = [&](std::string_view key, std::string_view alternate) {
    return std::max(0.0, segment::_safe_float(value(key, alternate), 0.0));
  };
  auto text = [&](std::string_view key, std::string_view alternate) {
    const Json& found = value(key, alternate);
    return found.is_string() ? trim(found.get<std::string>()) : std::string();
  };
  std::string mark = text(summary_keys::beam_mark.key, header_keys::beam_mark.key);
  if (mark.empty()) mark = trim(current_mark);
  std::vector<std::string> parts{"Input terakhir: " + mark};
  const double width = real(summary_keys::beam_width_m.key, header_keys::beam_width_m.key);
  const double height = real(summary_keys::beam_height_m.key, header_keys::beam_height_m.key);
  if (width > 0 && height > 0) parts.push_back(mm_text(width) + "x" + mm_text(height));
  // The length is shown without a test, so a payload without one reads "L 0 mm"; the other
  // measures are left out when they are 0.
  parts.push_back("L " + mm_text(real(summary_keys::total_length.key, summary_keys::total_length.key)) + " mm");
  if (std::string grade = text(summary_keys::beam_concrete.key, header_keys::beam_concrete.key); !grade.empty()) {
    parts.push_back(grade);
  }
  if (const double supports = real(summary_keys::support_count.key, summary_keys::support_count.key); supports > 0)
    parts.push_back("Support " + std::to_string(static_cast<long long>(supports)));
  if (const double b0 = real(summary_keys::tie_b0_thick_m.key, header_keys::tie_b0_thick_m.key); b0 > 0) {
    parts.push_back("B0 " + mm_text(b0) + " mm");
  }
  if (std::string form = text(summary_keys::tie_form_type.key, header_keys::tie_form_type.key); !form.empty()) {
    // Each word gets a capital and small letters after it, so "cast_IN_place" becomes "Cast In
    // Place". The cast to unsigned char is needed because toupper and tolower are undefined for
    // negative char values.
    form = replace_all(form, "_", " ");
    bool start = true;
    for (char& c : form) {
      if (c == ' ') {
        start = true;
      } else if (start) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = false;
      } else {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
    }
    parts.push_back(form);
  }
  return join(parts, " | ");
}

}  // namespace kalvoro::beam_sketch
