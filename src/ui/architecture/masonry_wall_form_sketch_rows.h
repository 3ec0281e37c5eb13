#pragma once
// The masonry wall form's sketch rules without widgets: the sketch it holds, the mark
// context that tells which family unstamped segments join, the sketch summary and its
// text, the payload and the checks. The form reads its holder widgets into
// MasonryFormValues and asks these.
#include <QString>
#include <QVariantMap>

#include <optional>
#include <set>
#include <vector>

#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/json.h"
#include "core/geometry/sketch_rows.h"
#include "ui/architecture/masonry_wall_form_rows.h"

namespace kalvoro::ui {

// The sketch the form keeps: copies of the workspace's rows and the selection.
struct MasonrySketchHold {
  Json _sketch_segments = Json::array();
  Json _sketch_openings = Json::array();
  Json _sketch_practical_columns = Json::array();
  Json _sketch_practical_beams = Json::array();
  Json _sketch_main_columns = Json::array();
  Json _sketch_finish_assignments = Json::array();
  // The family of rows that carry none.
  QString _sketch_segment_prefix;
  int _selected_sketch_segment_index = -1;
  std::set<int> _selected_sketch_segment_indices;
  Json _practical_column_defaults = masonry_practical_member_defaults(3.0);
  Json _practical_beam_defaults = masonry_practical_member_defaults(1.0);
  Json _main_column_defaults =
      Json{{geometry::rows::marker_keys::width_mm.key, 300}, {geometry::rows::marker_keys::depth_mm.key, 600}};

  // The defaults of new practical columns and beams, of the given length.
  static Json masonry_practical_member_defaults(double length_m);
};

// The engine's record of a sketch summary; the form fills it by its own rules.
using architecture::MasonrySketchSummary;

// Over every held segment, whatever its family; a row without a height counts with the
// wall height (metres).
MasonrySketchSummary masonry_sketch_summary(const MasonrySketchHold& sketch, double wall_height_m);
// "Sketch kosong." without segments, else "MW 2 seg | L 6500 mm | Gross 19.50 m2 | ...".
QString masonry_sketch_summary_text(const MasonrySketchSummary& summary);

// Keeps the mark context in step with the current mark: rows drawn under the old context
// are stamped with it before the context moves. In edit mode rows are always stamped.
void masonry_sync_mark_context(MasonrySketchHold& sketch, const QString& current_mark, bool editing);

// The holder widgets' values, in the units the boxes show (millimetres, per cent, m2/sak).
struct MasonryFormValues {
  QString mark;
  QString floor;
  QString type_name;  // the combo's data
  QString core_material;
  double module_width_mm = 600.0;
  double module_height_mm = 200.0;
  double mortar_coeff = 0.0;
  bool coverage_manual = false;
  double coverage_per_bag = 0.0;
  QString geometry_source = "interactive_sketch";
  double height_mm = 3000.0;
  double thickness_mm = 100.0;
  double layer_factor = 1.0;
  double waste = 5.0;
  bool plaster_enabled = true;
  QString plaster_side = "both";
  QString plaster_mode = "conventional_plaster";
  double plaster_thickness_mm = 15.0;
  QString plaster_mix_ratio = "1:4";
  QString plaster_instant_product = "custom";
  QString plaster_instant_product_label;
  double plaster_coverage_per_bag = 2.0;
  bool acian_enabled = false;
  QString acian_side = "both";
  QString acian_height_mode = "full_wall";
  double acian_custom_height_mm = 3000.0;
  double acian_coverage_per_bag = 20.0;
  bool ceramic_enabled = false;
  QString ceramic_side = "side_a";
  QString ceramic_height_mode = "custom_height";
  double ceramic_custom_height_mm = 1800.0;
  QString template_mark;
  QString template_label;
  QString wall_finish_material;
  QString wall_finish_size_label;
  double wall_finish_waste = 5.0;
  double wall_finish_coverage_per_bag = 4.0;
  WorkspaceMaterialRows workspace_material_rows;
  QString finish_scope = "all_segments";
  QVariantMap adhesive_row;  // the chosen product's library row; empty for the placeholder
};

// The reference thickness of an instant plaster product (the "custom" product's for a key
// the library lacks).
double masonry_plaster_reference_thickness_mm(const QString& product_key);

// The masonry payload in its order: the fields the form binds, as collected from them, and
// the keys the form computes (trimmed texts, the normalised wall type, the wall-finish
// twins, the material rows, the adhesive product, the sketch, its summary and the member
// defaults); _edit_item_id only when given.
Json build_masonry_payload(architecture::MasonryWallPayload bound_fields, const MasonryFormValues& values,
                           const MasonrySketchHold& sketch, const MasonrySketchSummary& summary,
                           std::optional<long long> edit_item_id = std::nullopt);

// The first failed check's message, in the order the form checks them; nothing when all
// pass. The finish targets are the current mark's segments the finish scope resolves to.
std::optional<QString> masonry_validation_error(const MasonryFormValues& values, const MasonrySketchHold& sketch,
                                                const std::vector<int>& finish_targets, const QString& current_mark);

}  // namespace kalvoro::ui
