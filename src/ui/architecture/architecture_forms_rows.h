#pragma once
// The widget-free rules of the architecture finish, paint and opening forms: quantities,
// checks in the order the user meets them, the finish-type word groups and sides, the
// product information line and the rectangle an older floor finish item stands for.
#include <QString>
#include <QVariantMap>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/boundary_summaries.h"
#include "core/common/json.h"
#include "core/store/store_records.h"

namespace kalvoro::ui {

// A stored number as the finish forms read it: nothing when absent, null or blank text;
// the number of a number or of a text that reads as one. Anything else throws
// InvalidInputError naming the key.
std::optional<double> stored_finish_number(const Json& payload, std::string_view key);

// The map rows of the payload's list under the key, copied.
Json stored_map_rows(const Json& payload, std::string_view key);

// The entries that read as whole numbers of 0 or more.
std::vector<int> stored_index_list(const Json& value);

// What a floor finish orders: the adhesive on the area with waste, the screed on the net
// area.
struct FloorFinishQuantities {
  double order_area_m2 = 0.0;
  double adhesive_bags = 0.0;  // 0 without a coverage
  architecture::ScreedBreakdown screed;
};

// Waste in per cent, coverage in m2 per bag, thickness in cm, mix "1:4" and the like
// (blank reads as "1:4").
FloorFinishQuantities floor_finish_quantities(double net_area_m2, double waste_percent, double coverage_per_bag,
                                              double screed_thickness_cm, const QString& mix_ratio);

// The first message the floor finish form refuses with, or nothing.
std::optional<QString> floor_finish_validation_problem(const QString& finish_type,
                                                       const architecture::BoundarySketchSummary& summary);

// The four edges (right, up, left, down from the origin) of a length x width rectangle,
// with their coordinates; empty unless both are above 0.
Json floor_finish_rectangle_segments(double length_m, double width_m);

// The finish layer's material group a type name asks for ("ht_adhesive",
// "granite_adhesive", "stone_adhesive"); nothing when no word group matches.
std::optional<QString> wall_finish_type_material_group(const QString& type_name);

// The values the sketch-based wall finish form checks.
struct WallFinishCheckValues {
  QString finish_type;
  long long segment_count = 0;
  bool boundary_closed = false;
  double net_area_m2 = 0.0;
  QString plaster_mode;  // "none", "conventional_plaster", "instant_plaster"
  double plaster_thickness_cm = 0.0;
  double plaster_coverage_per_bag = 0.0;
  bool acian_enabled = false;
  double acian_coverage_per_bag = 0.0;
  bool finish_enabled = false;
  double finish_coverage_per_bag = 0.0;
};

std::optional<QString> wall_finish_validation_problem(const WallFinishCheckValues& values);

// A paint item needs a host mark or a manual area above 0.
std::optional<QString> paint_validation_problem(const QString& host_mark, double manual_area_m2);
// An opening needs a size and a host mark, checked in that order.
std::optional<QString> opening_validation_problem(double width_m, double height_m, const QString& host_mark);

// The information line of a chosen material product: its package, "Coverage: ..." and
// "Ketebalan referensi: ..." where present, joined with " | "; "Produk terpilih." with none
// of them; the prompt without a product.
QString material_product_info_text(const QVariantMap& row, const QString& prompt);

// The wall finish types by trimmed name, in first-seen order; a later row with the same name
// replaces the earlier row's values; rows without a name are dropped.
std::vector<std::pair<QString, WallFinishTypeRecord>> wall_finish_type_rows_by_name(
    const std::vector<WallFinishTypeRecord>& rows);

// The side a type's apply_default names ("side_a", "side_b", "both"); nothing for any
// other text.
std::optional<QString> wall_finish_apply_side(const QString& apply_default);

struct HostLinkedWallFinishCheckValues {
  QString finish_type;
  QString host_mark;
  double manual_area_m2 = 0.0;
  QString material_mode;  // "none", "conventional_plaster", "instant_plaster"
  double thickness_mm = 0.0;
  double instant_coverage_per_bag = 0.0;
};

std::optional<QString> host_linked_wall_finish_validation_problem(const HostLinkedWallFinishCheckValues& values);

}  // namespace kalvoro::ui
