/*
 * Holds the widget-free rules behind the architecture forms: reading values back from stored JSON,
 * working out floor finish quantities, matching finish types to materials and checking input
 * before it is saved. The readers differ in strictness: a single number that cannot be read raises
 * an error, while unusable entries in a list are dropped. The validation functions return the
 * first problem as a message for the user, or nullopt when the input passes, and leave showing it
 * to the form. No function here changes shared state, so they can be called in any order.
 */
#include "ui/architecture/architecture_forms_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::ui {

std::optional<double> stored_finish_number(const Json& payload, std::string_view key) {
  if (!payload.is_object() || !payload.contains(std::string(key))) return std::nullopt;
  // Reading a missing key through a const Json is not allowed, so the contains check above must
  // stay ahead of this line.
  const Json& value = payload[std::string(key)];
  if (value.is_null()) return std::nullopt;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const QString text = to_qstring(value.get<std::string>()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number)) return number;
  }
  throw InvalidInputError(to_utf8(QString("Nilai %1 bukan angka: %2")
                              .arg(to_qstring(key), to_qstring(value.is_string() ? value.get<std::string>() : value.dump()))));
}

// Returns copies of the object rows in their stored order, and an empty array when the value is
// not a list. Skipped entries close up: in [row, 3, row] the last row moves from index 2 to index
// 1.
Json stored_map_rows(const Json& payload, std::string_view key) {
  Json rows = Json::array();
  const Json& source = geometry::segment::_row_value(payload, key);
  if (!source.is_array()) return rows;
  for (const Json& row : source) {
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

std::vector<int> stored_index_list(const Json& value) {
  std::vector<int> indexes;
  if (!value.is_array()) return indexes;
  for (const Json& entry : value) {
    // The -1 fallback marks an entry that is not a usable index, so the range test below drops it
    // together with real negatives. The upper limit is tested before the cast, so 3000000000 is
    // left out instead of wrapping. Order and duplicates are kept.
    const long long index = geometry::segment::_safe_index(entry, -1);
    if (index >= 0 && index <= std::numeric_limits<int>::max()) indexes.push_back(static_cast<int>(index));
  }
  return indexes;
}

FloorFinishQuantities floor_finish_quantities(double net_area_m2, double waste_percent, double coverage_per_bag,
                                              double screed_thickness_cm, const QString& mix_ratio) {
  FloorFinishQuantities quantities;
  quantities.order_area_m2 = net_area_m2 * (1.0 + waste_percent / 100.0);
  // A coverage of 0 or less means no bags, which also avoids dividing by zero.
  quantities.adhesive_bags = coverage_per_bag > 0.0 ? quantities.order_area_m2 / coverage_per_bag : 0.0;
  const QString mix = mix_ratio.trimmed().isEmpty() ? QString("1:4") : mix_ratio.trimmed();
  quantities.screed = architecture::floor_screed_breakdown(net_area_m2, screed_thickness_cm, to_utf8(mix));
  return quantities;
}

// The order picks the most useful message: an empty sketch is reported as empty, not as an open
// boundary, and the area is judged only once the boundary is closed.
std::optional<QString> floor_finish_validation_problem(const QString& finish_type,
                                                       const architecture::BoundarySketchSummary& summary) {
  if (finish_type.trimmed().isEmpty()) {
    return QString("Floor Finish Type belum tersedia. Isi dulu di Architecture Master Data.");
  }
  if (summary.segment_count <= 0) return QString("Sketch floor finish masih kosong. Tambah boundary terlebih dahulu.");
  if (!summary.boundary_closed) return QString("Boundary floor finish harus tertutup sebelum disimpan.");
  if (summary.net_area_base_m2 <= 0.0) return QString("Luas netto floor finish harus > 0.");
  return std::nullopt;
}

Json floor_finish_rectangle_segments(double length_m, double width_m) {
  // Written as a negated comparison so that NaN is rejected too, which a test for <= 0 would let
  // through.
  if (!(length_m > 0.0) || !(width_m > 0.0)) return Json::array();
  return architecture::_normalize_floor_finish_sketch_segments(
      geometry::boundary::rectangle_edge_rows(length_m, width_m));
}

// Looks for each word anywhere in the lowercased name, and the first group with a match wins.
// "Granite Tile" gives ht_adhesive, because "tile" is in the first group, so reordering the groups
// changes results. Without a match the answer is nullopt.
std::optional<QString> wall_finish_type_material_group(const QString& type_name) {
  struct WordGroup {
    std::initializer_list<const char*> words;
    const char* group;
  };
  static const WordGroup groups[] = {
      {{"keramik", "tile", "ht", "homogeneous", "porcelain"}, "ht_adhesive"},
      {{"granit", "granite"}, "granite_adhesive"},
      {{"marmer", "marble", "stone", "batu alam"}, "stone_adhesive"},
  };
  const QString name = type_name.trimmed().toLower();
  if (name.isEmpty()) return std::nullopt;
  for (const WordGroup& entry : groups) {
    for (const char* word : entry.words) {
      if (name.contains(QString::fromUtf8(word))) return QString(entry.group);
    }
  }
  return std::nullopt;
}

// The plaster, acian and finish values are checked only when their mode or switch is active, so a
// zero left in an unused field does not block saving.
std::optional<QString> wall_finish_validation_problem(const WallFinishCheckValues& values) {
  if (values.finish_type.trimmed().isEmpty()) {
    return QString("Wall Finish Type belum tersedia. Isi dulu di Architecture Master Data.");
  }
  if (values.segment_count <= 0) return QString("Sketch wall finish masih kosong. Tambah boundary terlebih dahulu.");
  if (!values.boundary_closed) return QString("Boundary wall finish harus tertutup sebelum disimpan.");
  if (values.net_area_m2 <= 0.0) return QString("Luas netto wall finish harus > 0.");
  if (values.plaster_mode == "conventional_plaster" && values.plaster_thickness_cm <= 0.0) {
    return QString("Thickness plaster harus > 0 cm.");
  }
  if (values.plaster_mode == "instant_plaster" && values.plaster_coverage_per_bag <= 0.0) {
    return QString("Coverage plaster mortar harus > 0 m2/sak.");
  }
  if (values.acian_enabled && values.acian_coverage_per_bag <= 0.0) return QString("Coverage acian harus > 0 m2/sak.");
  if (values.finish_enabled && values.finish_coverage_per_bag <= 0.0) {
    return QString("Coverage perekat finish harus > 0 m2/sak.");
  }
  return std::nullopt;
}

// Either a host mark or a manual area is enough; only the lack of both is a problem.
std::optional<QString> paint_validation_problem(const QString& host_mark, double manual_area_m2) {
  if (host_mark.trimmed().isEmpty() && manual_area_m2 <= 0.0) return QString("Isi host mark atau manual area untuk paint.");
  return std::nullopt;
}

std::optional<QString> opening_validation_problem(double width_m, double height_m, const QString& host_mark) {
  if (width_m <= 0.0 || height_m <= 0.0) return QString("Width dan height opening harus > 0.");
  if (host_mark.trimmed().isEmpty()) return QString("Host mark opening wajib diisi.");
  return std::nullopt;
}

// An empty row means no product is chosen and returns the prompt. Otherwise the filled parts are
// joined, for example "25 kg | Coverage: 5 m2", and a row with none of them gets a plain note that
// a product is selected.
QString material_product_info_text(const QVariantMap& row, const QString& prompt) {
  if (row.isEmpty()) return prompt;
  QStringList parts;
  const QString package = row.value("package").toString().trimmed();
  const QString coverage = row.value("coverage").toString().trimmed();
  const QString thickness = row.value("thickness").toString().trimmed();
  if (!package.isEmpty()) parts << package;
  if (!coverage.isEmpty()) parts << QString("Coverage: %1").arg(coverage);
  if (!thickness.isEmpty()) parts << QString("Ketebalan referensi: %1").arg(thickness);
  return parts.isEmpty() ? QString("Produk terpilih.") : parts.join(" | ");
}

// A later row with the same trimmed name replaces the earlier one but keeps its place: A, B, A
// gives the second A, then B. Names are compared with case, and rows without a name are skipped.
std::vector<std::pair<QString, WallFinishTypeRecord>> wall_finish_type_rows_by_name(
    const std::vector<WallFinishTypeRecord>& rows) {
  std::vector<std::pair<QString, WallFinishTypeRecord>> by_name;
  for (const WallFinishTypeRecord& row : rows) {
    const QString name = to_qstring(row.type_name).trimmed();
    if (name.isEmpty()) continue;
    const auto same = std::find_if(by_name.begin(), by_name.end(), [&name](const auto& entry) { return entry.first == name; });
    if (same != by_name.end()) {
      same->second = row;
    } else {
      by_name.emplace_back(name, row);
    }
  }
  return by_name;
}

// Accepts both shown texts and stored keys, ignoring case and outer spaces. Unknown or empty text
// gives nullopt, which leaves the choice to the caller.
std::optional<QString> wall_finish_apply_side(const QString& apply_default) {
  const QString text = apply_default.trimmed().toLower();
  if (text == "side a" || text == "side_a") return QString("side_a");
  if (text == "side b" || text == "side_b") return QString("side_b");
  if (text == "both sides" || text == "both" || text == "2 sisi") return QString("both");
  return std::nullopt;
}

// Unlike the sketch-based check, this one accepts a host mark or a manual area in place of a
// boundary, and its plaster thickness is in millimetres, not centimetres. Instant plaster needs
// both a thickness and a coverage above 0.
std::optional<QString> host_linked_wall_finish_validation_problem(const HostLinkedWallFinishCheckValues& values) {
  if (values.finish_type.trimmed().isEmpty()) {
    return QString("Wall Finish Type belum tersedia. Isi dulu di Architecture Master Data.");
  }
  if (values.host_mark.trimmed().isEmpty() && values.manual_area_m2 <= 0.0) {
    return QString("Isi host wall mark atau manual area untuk wall finish.");
  }
  if (values.material_mode == "conventional_plaster" && values.thickness_mm <= 0.0) {
    return QString("Thickness plaster harus > 0 mm untuk adukan semen-pasir.");
  }
  if (values.material_mode == "instant_plaster" && values.thickness_mm <= 0.0) {
    return QString("Thickness plaster harus > 0 mm untuk mortar instant.");
  }
  if (values.material_mode == "instant_plaster" && values.instant_coverage_per_bag <= 0.0) {
    return QString("Coverage area per sak mortar instant harus > 0.");
  }
  return std::nullopt;
}

}  // namespace kalvoro::ui
