#include "core/geometry/slab_sketch_props.h"

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/boundary_slab.h"

namespace kalvoro::geometry::boundary {
namespace {

// A whole value of the key, or the fallback when it is absent, unreadable or 0.
long long whole_or(const Json& props, std::string_view key, long long fallback) {
  const Json* value = find_key(props, key);
  if (!value) return fallback;
  const long long whole = to_int(*value, 0);
  return whole == 0 ? fallback : whole;
}

std::string text_of(const Json& props, std::string_view key) {
  const Json* value = find_key(props, key);
  return value ? to_text(*value) : std::string();
}

}  // namespace

SlabPanelValues _slab_panel_values(const Json& props) {
  SlabPanelValues values;
  values.mark = text_of(props, "slabMark");
  values.floor = text_of(props, "slabFloor");
  values.qty = std::max<long long>(1, whole_or(props, "slabQty", 1));
  const std::string concrete = trim(text_of(props, "slabConcrete"));
  values.concrete = concrete.empty() ? "K250" : concrete;
  const double thick = _safe_float(props.value("slabThick", Json()), 0.0);
  values.thick_mm = std::max(70.0, _m_to_mm_value(thick > 0.0 ? thick : 0.12));
  const Json* on_ground = find_key(props, "slabOnGround");
  values.on_ground = on_ground ? to_bool(*on_ground, false) : false;
  const double b0 = _safe_float(props.value("slabB0Thick", Json()), 0.0);
  values.b0_mm = std::max(50.0, _m_to_mm_value(b0 > 0.0 ? b0 : 0.1));
  values.diameters = {whole_or(props, "slab_d_atas_x", 10), whole_or(props, "slab_d_bawah_x", 13),
                      whole_or(props, "slab_d_atas_y", 10), whole_or(props, "slab_d_bawah_y", 13)};
  values.spacings = {whole_or(props, "slab_s_atas_x", 150), whole_or(props, "slab_s_bawah_x", 150),
                     whole_or(props, "slab_s_atas_y", 150), whole_or(props, "slab_s_bawah_y", 150)};
  return values;
}

Json _slab_props_from_panel(const SlabPanelValues& values) {
  Json props = Json::object();
  props["slabMark"] = trim(values.mark);
  props["slabFloor"] = trim(values.floor);
  props["slabQty"] = values.qty;
  props["slabConcrete"] = values.concrete;
  props["slabThick"] = _mm_to_m_value(values.thick_mm);
  props["slabOnGround"] = values.on_ground;
  props["slabB0Thick"] = _mm_to_m_value(values.b0_mm);
  props["slab_d_atas_x"] = values.diameters[0];
  props["slab_s_atas_x"] = values.spacings[0];
  props["slab_d_bawah_x"] = values.diameters[1];
  props["slab_s_bawah_x"] = values.spacings[1];
  props["slab_d_atas_y"] = values.diameters[2];
  props["slab_s_atas_y"] = values.spacings[2];
  props["slab_d_bawah_y"] = values.diameters[3];
  props["slab_s_bawah_y"] = values.spacings[3];
  return props;
}

}  // namespace kalvoro::geometry::boundary
