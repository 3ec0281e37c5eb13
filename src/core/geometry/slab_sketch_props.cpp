/*
 * Turns a stored slab property map into the values a panel shows, and builds a complete map back
 * from those values. Reading goes through helpers for wholes, texts and lengths, which look a key
 * up by its descriptor; the numeric ones also take their fallback from it. Writing sets all the
 * keys anew and applies no fallbacks or minimums, so an edited value is stored as the caller left
 * it, apart from trimming and the change of unit.
 */
#include "core/geometry/slab_sketch_props.h"

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/boundary_slab.h"

namespace kalvoro::geometry::boundary {
namespace {

namespace keys = slab_props_keys;

// A whole value of the key, or its default when it is absent, unreadable or 0.
long long whole_or(const Json& props, const KeyDescriptor& key) {
  const auto fallback = static_cast<long long>(key.number_default);
  const Json* value = find_key(props, key.key);
  if (!value) return fallback;
  const long long whole = to_int(*value, 0);
  // Only 0 is replaced here, so a negative number passes through and the caller has to bound it if
  // that matters.
  return whole == 0 ? fallback : whole;
}

std::string text_of(const Json& props, const KeyDescriptor& key) {
  const Json* value = find_key(props, key.key);
  return value ? to_text(*value) : std::string();
}

// The value in metres as shown millimetres: its default when absent, unreadable or not
// above 0, and never below the key's least.
double shown_mm(const Json& props, const KeyDescriptor& key) {
  const double metres = _safe_float(find_key(props, key.key), 0.0);
  // With the thickness key, a stored 0.05 m becomes 50 mm and is raised to 70, while a stored 0
  // takes the default 0.12 m and shows 120.
  return std::max(key.range.min * 1000.0, _m_to_mm_value(metres > 0.0 ? metres : key.number_default));
}

}  // namespace

SlabPanelValues _slab_panel_values(const Json& props) {
  SlabPanelValues values;
  values.mark = text_of(props, keys::mark);
  values.floor = text_of(props, keys::floor);
  // Lifts a negative quantity such as -2 to 1, since whole_or lets it through.
  values.qty = std::max<long long>(1, whole_or(props, keys::qty));
  // Trimmed before the test, so a grade of spaces alone also takes the default.
  const std::string concrete = trim(text_of(props, keys::concrete));
  values.concrete = concrete.empty() ? std::string(keys::concrete.text_default) : concrete;
  values.thick_mm = shown_mm(props, keys::thick);
  const Json* on_ground = find_key(props, keys::on_ground.key);
  values.on_ground = on_ground ? to_bool(*on_ground, false) : false;
  values.b0_mm = shown_mm(props, keys::b0_thick);
  for (std::size_t i = 0; i < values.diameters.size(); ++i) {
    values.diameters[i] = whole_or(props, *keys::diameters[i]);
    values.spacings[i] = whole_or(props, *keys::spacings[i]);
  }
  return values;
}

Json _slab_props_from_panel(const SlabPanelValues& values) {
  Json props = Json::object();
  const auto set = [&props](const KeyDescriptor& key, Json value) { props[std::string(key.key)] = std::move(value); };
  set(keys::mark, trim(values.mark));
  set(keys::floor, trim(values.floor));
  set(keys::qty, values.qty);
  set(keys::concrete, values.concrete);
  set(keys::thick, _mm_to_m_value(values.thick_mm));
  set(keys::on_ground, values.on_ground);
  set(keys::b0_thick, _mm_to_m_value(values.b0_mm));
  // Writes each diameter directly before its own spacing, as stored_order lists them; two separate
  // loops would change that sequence.
  for (std::size_t i = 0; i < values.diameters.size(); ++i) {
    set(*keys::diameters[i], values.diameters[i]);
    set(*keys::spacings[i], values.spacings[i]);
  }
  return props;
}

}  // namespace kalvoro::geometry::boundary
