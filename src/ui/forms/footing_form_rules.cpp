/*
 * Holds the footing form's rules as functions over JSON and plain numbers, with no widgets.
 * kept_sketch brings an incoming sketch into the fixed shape of empty_sketch, and
 * sketched_payloads turns each of its footing rows into a complete payload, taking gaps from the
 * manual payload and then from fixed fallbacks. Those payloads feed the checks, the strip texts
 * and the grouping by mark. Payload sizes are in metres; the manual check and the manual summary
 * take millimetres.
 */
#include "ui/forms/footing_form_rules.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/sketch_rows.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui::footing_form {

namespace gk = geometry::rows::grid_sketch_keys;

namespace {

namespace row_keys = geometry::grid_sketch::footing_row_keys;

namespace keys = engine::footing_keys;
namespace summary_keys = geometry::grid_sketch::footing_summary_keys;

// Relative tolerance under which a size range collapses to one size.
constexpr double kSameSizeTolerance = 1e-9;

// Two positions, 0 and 6, give a grid of one bay. It stands in wherever a sketch brings no usable
// positions.
Json default_axes() { return Json::array({0.0, 6.0}); }

// Keeps the numeric entries in their order and drops the rest, so a list of 0, null and 4 becomes
// 0 and 4. A missing, empty or wholly unusable list becomes the default axes.
Json real_positions(const Json* values) {
  Json positions = Json::array();
  if (values && values->is_array()) {
    for (const Json& value : *values) {
      if (const auto number = to_optional_double(value)) positions.push_back(*number);
    }
  }
  return positions.empty() ? default_axes() : positions;
}

Json map_or_empty(const Json* value) { return value && value->is_object() ? *value : Json::object(); }

// A null pointer, a JSON null and whitespace-only text are blank. Zero is not, so callers that
// treat zero as missing test for it themselves.
bool blank(const Json* value) {
  if (!value || value->is_null()) return true;
  if (value->is_string()) return trim(value->get_ref<const std::string&>()).empty();
  return false;
}

// A whole number of 0 or more, else nothing.
std::optional<long long> axis_index(const Json* value) {
  // This test also covers the null pointer, so it must come before the dereference.
  if (blank(value)) return std::nullopt;
  const auto number = to_optional_double(*value);
  // Negative and fractional numbers are refused: 3.0 gives 3, while -1 and 2.5 give nothing.
  if (!number || *number < 0.0 || *number != std::trunc(*number)) return std::nullopt;
  return static_cast<long long>(*number);
}

// The row's value, else the manual one, where empty texts and zeros count as missing.
Json chained(const Json& row, const Json& manual, const engine::KeyDescriptor& key) {
  for (const Json* source : {&row, &manual}) {
    const Json* value = find_key(*source, key.key);
    if (blank(value)) continue;
    // A zero is passed over: with 0 in the row and 16 in the manual payload, the result is 16.
    if (value->is_number() && value->get<double>() == 0.0) continue;
    return *value;
  }
  return nullptr;
}

// A size from the row when it holds a number other than 0, else from the manual payload.
double chained_real(const Json& row, const Json& manual, const engine::KeyDescriptor& key) {
  for (const Json* source : {&row, &manual}) {
    const Json* value = find_key(*source, key.key);
    if (blank(value)) continue;
    // A text that is no number is passed over here, so the manual size is used, whereas chained
    // would return that text as it stands.
    if (const auto number = to_optional_double(*value); number && *number != 0.0) return *number;
  }
  return 0.0;
}

// Cuts the chosen value to a whole number, 150.8 to 150. The fallback applies when both sources
// are missing, and also when the chosen value is text that is no number.
long long chained_whole(const Json& row, const Json& manual, const engine::KeyDescriptor& key, long long fallback) {
  const Json value = chained(row, manual, key);
  const auto number = to_optional_double(value);
  return number ? static_cast<long long>(std::trunc(*number)) : fallback;
}

// The fallback is reached only when neither the row nor the manual payload holds a usable value.
Json chained_text(const Json& row, const Json& manual, const engine::KeyDescriptor& key, const char* fallback) {
  const Json value = chained(row, manual, key);
  const std::string text = trim(to_text(value));
  return text.empty() ? Json(fallback) : Json(text);
}

// Pads to at least two digits: 7 becomes 07, while 123 stays 123.
QString two_digits(long long number) { return QString("%1").arg(number, 2, 10, QChar('0')); }

// nearbyint follows the current rounding mode, by default to the nearest whole number with halves
// going to the even one, so 2500.5 reads 2500.
QString whole_mm(double mm) { return to_qstring(format_fixed(std::nearbyint(mm), 0)); }

// The tolerance scales with the larger size: for 2.5 it is 2.5e-9, so rounding noise does not turn
// one size into a range.
bool same(double low, double high) {
  return std::fabs(high - low) <= kSameSizeTolerance * std::max({std::fabs(low), std::fabs(high), 1e-300});
}

}  // namespace

// Defines which keys a kept sketch has. Other code looks them up without testing for them, so a
// new key needs its default here.
Json empty_sketch() {
  return Json{{gk::axis_segments.key, Json::array()}, {gk::x_axes.key, default_axes()},
              {gk::y_axes.key, default_axes()},       {gk::footings.key, Json::array()},
              {gk::selected_footing_index.key, -1},   {gk::template_props.key, Json::object()},
              {gk::summary.key, Json::object()}};
}

// Starts from the empty shape and copies over the known keys only, so unknown keys are dropped and
// missing ones keep a default. A payload that is no object gives the empty sketch.
Json kept_sketch(const Json& payload) {
  Json sketch = empty_sketch();
  if (!payload.is_object()) return sketch;
  sketch[gk::axis_segments.key] =
      geometry::grid_sketch::_copy_rows(payload.value(gk::axis_segments.key, Json::array()));
  sketch[gk::x_axes.key] = real_positions(find_key(payload, gk::x_axes.key));
  sketch[gk::y_axes.key] = real_positions(find_key(payload, gk::y_axes.key));
  sketch[gk::footings.key] = geometry::grid_sketch::_copy_rows(payload.value(gk::footings.key, Json::array()));
  const Json* selected = find_key(payload, gk::selected_footing_index.key);
  // A blank or unreadable selection becomes -1. An index of 0 is a real selection and is kept.
  const auto index = blank(selected) ? std::nullopt : to_optional_double(*selected);
  sketch[gk::selected_footing_index.key] = index ? static_cast<long long>(std::trunc(*index)) : -1;
  sketch[gk::template_props.key] = map_or_empty(find_key(payload, gk::template_props.key));
  sketch[gk::summary.key] = map_or_empty(find_key(payload, gk::summary.key));
  return sketch;
}

// Segments, footings or a summary each suffice. Axis positions do not count, because even an empty
// sketch has the default ones.
bool sketch_has_content(const Json& sketch) {
  const Json* segments = find_key(sketch, gk::axis_segments.key);
  const Json* footings = find_key(sketch, gk::footings.key);
  const Json* summary = find_key(sketch, gk::summary.key);
  return (segments && segments->is_array() && !segments->empty()) ||
         (footings && footings->is_array() && !footings->empty()) ||
         (summary && summary->is_object() && !summary->empty());
}

int exportable_footing_count(const Json& sketch) {
  const long long counted =
      value_int(map_or_empty(find_key(sketch, gk::summary.key)), summary_keys::footing_count.key, 0);
  // The cap keeps the cast to int in range: a count of 5000000000 becomes 1000000000. A count of
  // zero or less falls through to the number of rows.
  if (counted > 0) return static_cast<int>(std::min<long long>(counted, 1000000000));
  const Json* footings = find_key(sketch, gk::footings.key);
  return footings && footings->is_array() ? static_cast<int>(footings->size()) : 0;
}

QString grid_text(const Json& row, int position, const Json& x_axes) {
  // The footing's own axis positions, when the sketch gave them, name its grid whatever
  // order the axes were drawn in.
  const auto x_index = axis_index(find_key(row, row_keys::x_index.key));
  const auto y_index = axis_index(find_key(row, row_keys::y_index.key));
  // Indices count from 0 and labels from 1, so 1 and 2 give AS2/AS3. Both must be usable; one
  // alone leads to the node axes below.
  if (x_index && y_index) return QString("AS%1/AS%2").arg(*x_index + 1).arg(*y_index + 1);
  std::vector<long long> axes;
  if (const Json* node_axes = find_key(row, row_keys::node_axes.key); node_axes && node_axes->is_array()) {
    for (const Json& value : *node_axes) {
      if (const auto index = axis_index(&value)) axes.push_back(*index);
    }
  }
  const long long x_count = x_axes.is_array() ? static_cast<long long>(x_axes.size()) : 0;
  if (axes.size() >= 2 && x_count > 0) {
    // The second node axis is numbered on after the x axes, so their count is subtracted: with 3 x
    // axes, the pair 1 and 4 gives AS2/AS2. The maximum keeps the label at 1 or more.
    return QString("AS%1/AS%2").arg(axes[0] + 1).arg(std::max<long long>(0, axes[1] - x_count) + 1);
  }
  // With no usable axes the footing is named by its place in the list, such as N07 for the
  // seventh.
  return "N" + two_digits(position);
}

// Gives exactly one payload per row, in row order. A row that is no object still yields one,
// filled from the manual payload, so positions and the stored count stay in step with the sketch.
std::vector<Json> sketched_payloads(const Json& sketch, const Json& manual) {
  std::vector<Json> payloads;
  const Json* rows = find_key(sketch, gk::footings.key);
  if (!rows || !rows->is_array()) return payloads;
  const Json x_axes = sketch.value(gk::x_axes.key, Json::array());
  const long long count = static_cast<long long>(rows->size());
  payloads.reserve(rows->size());
  int position = 0;
  for (const Json& row : *rows) {
    ++position;
    static const Json no_row = Json::object();
    const Json& source = row.is_object() ? row : no_row;
    const std::string mark = trim(value_text(source, "mark"));
    // The diameters and then the spacings, as sketched footings have always been stored.
    Json payload = Json::object();
    const auto put = [&](const engine::KeyDescriptor& key, Json value) {
      payload[std::string(key.key)] = std::move(value);
    };
    // An unmarked footing is named after its row, so the third becomes F-03.
    put(keys::mark, mark.empty() ? to_utf8("F-" + two_digits(position)) : mark);
    put(keys::floor, chained_text(source, manual, keys::floor, "-"));
    put(keys::grid, to_utf8(grid_text(source, position, x_axes)));
    // The quantity is fixed at 1 because each row stands for one footing; the manual quantity is
    // not used.
    put(keys::qty, 1);
    put(keys::concrete, chained_text(source, manual, keys::concrete, "K250"));
    for (const engine::KeyDescriptor* key : {&keys::length, &keys::width, &keys::thick}) {
      // Sizes have no fixed fallback. One missing from both sources stays 0, and sketched_problem
      // then reports it.
      put(*key, chained_real(source, manual, *key));
    }
    for (const engine::KeyDescriptor* key : DIAMETER_KEYS) put(*key, chained_whole(source, manual, *key, 16));
    for (const engine::KeyDescriptor* key : SPACING_KEYS) put(*key, chained_whole(source, manual, *key, 150));
    put(keys::b0_thick, chained_real(source, manual, keys::b0_thick));
    put(keys::form_type, chained_text(source, manual, keys::form_type, "plywood"));
    put(keys::b0_type, chained_text(source, manual, keys::b0_type, "screed_b0"));
    put(keys::geometry_source, "interactive_sketch");
    // Missing or negative node indices are stored as 0.
    put(keys::node_x_index, std::max<long long>(0, to_int(source.value(row_keys::x_index.key, Json()), 0)));
    put(keys::node_y_index, std::max<long long>(0, to_int(source.value(row_keys::y_index.key, Json()), 0)));
    put(keys::sketch_footing_count, count);
    payloads.push_back(std::move(payload));
  }
  return payloads;
}

std::optional<QString> sketched_problem(const std::vector<Json>& payloads) {
  for (const Json& payload : payloads) {
    const double thick = value_double(payload, keys::thick.key);
    // The negated comparison refuses NaN as well as zero and negative sizes, which a plain "<= 0"
    // test would not.
    if (!(value_double(payload, keys::length.key) > 0.0) || !(value_double(payload, keys::width.key) > 0.0)) {
      return QString("Dimensi footing sketch harus lebih besar dari 0.");
    }
    if (!(thick > 0.0)) return QString("Tebal footing sketch harus > 0.");
    // Equal thicknesses are refused too: a B0 of 0.3 under a footing of 0.3 is a problem.
    if (value_double(payload, keys::b0_thick.key) >= thick) {
      return QString("Tebal B0 footing harus lebih kecil dari tebal footing.");
    }
  }
  return std::nullopt;
}

// Reports the first problem only. The thickness is checked before the B0 comparison, so that
// comparison runs against a positive number.
std::optional<QString> manual_problem(double length_mm, double width_mm, double thick_mm, double b0_mm) {
  if (!(length_mm > 0.0)) return QString("Panjang footing harus > 0!");
  if (!(width_mm > 0.0)) return QString("Lebar footing harus > 0!");
  if (!(thick_mm > 0.0)) return QString("Tebal footing harus > 0!");
  if (b0_mm >= thick_mm) return QString("Tebal B0 footing harus lebih kecil dari tebal footing.");
  return std::nullopt;
}

std::optional<QString> grid_summary_text(const Json& sketch) {
  const Json summary = map_or_empty(find_key(sketch, gk::summary.key));
  const Json* footings = find_key(sketch, gk::footings.key);
  // Both the summary and at least one footing are needed; otherwise the caller moves on to the
  // manual or the empty text.
  if (summary.empty() || !footings || !footings->is_array() || footings->empty()) return std::nullopt;
  const auto count = [&](const KeyDescriptor& key) { return QString::number(value_int(summary, key.key, 0)); };
  return QString("Grid footing: As X %1 | As Y %2 | Node: %3 | Footing: %4\n")
             .arg(count(summary_keys::x_axis_count), count(summary_keys::y_axis_count),
                  count(summary_keys::node_count), count(summary_keys::footing_count)) +
         QString("Bentang: %1 x %2 mm | Area total footing: %3 m2")
             .arg(whole_mm(geometry::grid_sketch::axis_span_m(sketch.value(gk::x_axes.key, Json())) * 1000.0),
                  whole_mm(geometry::grid_sketch::axis_span_m(sketch.value(gk::y_axes.key, Json())) * 1000.0),
                  fixed_decimals_text(value_double(summary, summary_keys::gross_footing_area_m2.key), 2));
}

QString manual_summary_text(double length_mm, double width_mm, double thick_mm) {
  return QString("Manual footing: %1 x %2 x %3 mm").arg(whole_mm(length_mm), whole_mm(width_mm), whole_mm(thick_mm));
}

// Collects all three ranges before writing, because all_same must be final first. If a single
// dimension varies, all three are written as ranges: lengths of 2.0 and 2.5 also make a constant
// 0.3 thickness read 0.30-0.30.
QString size_range_text(const std::vector<Json>& payloads) {
  if (payloads.empty()) return {};
  QStringList parts;
  bool all_same = true;
  std::vector<std::pair<double, double>> ranges;
  for (const engine::KeyDescriptor* key : {&keys::length, &keys::width, &keys::thick}) {
    double low = value_double(payloads.front(), key->key);
    double high = low;
    for (const Json& payload : payloads) {
      const double value = value_double(payload, key->key);
      low = std::min(low, value);
      high = std::max(high, value);
    }
    all_same = all_same && same(low, high);
    ranges.emplace_back(low, high);
  }
  for (const auto& [low, high] : ranges) parts << (all_same ? fixed_decimals_text(low, 2) : fixed_decimals_text(low, 2) + "-" + fixed_decimals_text(high, 2));
  return parts.join(" x ");
}

StripTexts sketched_strip_texts(const std::vector<Json>& payloads, const Json& summary) {
  StripTexts texts;
  QStringList marks;
  QStringList floors;
  for (const Json& payload : payloads) {
    const QString mark = to_qstring(trim(value_text(payload, keys::mark.key)));
    if (!mark.isEmpty()) marks << mark;
    QString floor = to_qstring(trim(value_text(payload, keys::floor.key)));
    if (floor.isEmpty()) floor = "-";
    // Collects distinct floors only, so several footings on one floor give that floor's name and
    // differing ones give "Mixed".
    if (!floors.contains(floor)) floors << floor;
  }
  // Several marks are shortened to the first and last in row order, such as F-01..F-05, without
  // sorting them.
  texts.mark = marks.isEmpty() ? QString() : marks.size() == 1 ? marks.front() : marks.front() + ".." + marks.back();
  texts.floor = floors.size() == 1 ? floors.front() : QString("Mixed");
  texts.grid = summary.is_object() && !summary.empty()
                   ? QString("AsX %1 / AsY %2")
                         .arg(value_int(summary, summary_keys::x_axis_count.key, 0))
                         .arg(value_int(summary, summary_keys::y_axis_count.key, 0))
                   : QString("-");
  texts.footings = QString::number(payloads.size());
  texts.size = size_range_text(payloads);
  return texts;
}

StripTexts manual_strip_texts(const Json& manual) {
  StripTexts texts;
  const QString mark = to_qstring(trim(value_text(manual, keys::mark.key)));
  const QString floor = to_qstring(trim(value_text(manual, keys::floor.key)));
  texts.mark = mark.isEmpty() ? QString("-") : mark;
  texts.floor = floor.isEmpty() ? QString("-") : floor;
  texts.grid = "-";
  const long long qty = value_int(manual, keys::qty.key, 0);
  // A quantity of 0, which also stands for a missing one, is shown as 1.
  texts.footings = QString::number(qty == 0 ? 1 : qty);
  texts.size = QString("%1 x %2 x %3")
                   .arg(whole_mm(value_double(manual, keys::length.key) * 1000.0),
                        whole_mm(value_double(manual, keys::width.key) * 1000.0),
                        whole_mm(value_double(manual, keys::thick.key) * 1000.0));
  return texts;
}

// Cuts at the last dash, so F-01 gives F and PC-A-02 gives PC-A. A mark without a dash is its own
// base, and one whose only dash comes first gives an empty base.
QString base_mark(const QString& mark) {
  const QString trimmed = mark.trimmed();
  const int dash = static_cast<int>(trimmed.lastIndexOf('-'));
  return dash < 0 ? trimmed : trimmed.left(dash).trimmed();
}

// The map returns the groups sorted by base mark, with row order kept inside each group. Payloads
// with an empty base are left out, so the group sizes may add up to less than the input.
std::vector<std::pair<QString, std::vector<Json>>> group_by_base_mark(const std::vector<Json>& payloads) {
  std::map<QString, std::vector<Json>> groups;
  for (const Json& payload : payloads) {
    const QString base = base_mark(to_qstring(value_text(payload, keys::mark.key)));
    if (!base.isEmpty()) groups[base].push_back(payload);
  }
  return {groups.begin(), groups.end()};
}

}  // namespace kalvoro::ui::footing_form
