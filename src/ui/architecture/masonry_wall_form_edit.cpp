// The masonry wall form's edit mode, the reader of a stored payload, its drafts and the
// reset of its sketch.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>
#include <exception>
#include <limits>

#include "core/architecture/architecture_libraries.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/architecture/masonry_wall_form_fields.h"

namespace kalvoro::ui {

using namespace architecture_ui;
using namespace masonry_fields;

namespace {

constexpr int kSketchGroupHeight = 114;
constexpr int kSketchGroupEditHeight = 154;

// One entry of a member's defaults: the stored key, else the held entry, else the fixed
// default when that leaves nothing, an empty text or 0.
Json member_number(const Json& data, std::string_view key, const Json& held, std::string_view entry, double fixed,
                   bool whole) {
  const Json& stored = segment::_row_value(data, key);
  const Json& source = given(stored) ? stored : segment::_row_value(held, entry);
  double value = segment::_safe_float(source, 0.0);
  if (whole) value = std::trunc(value);
  if (value == 0.0 || !std::isfinite(value)) value = fixed;
  if (whole) return static_cast<long long>(value);
  return value;
}

Json member_defaults(const Json& data, const std::string& lead, const Json& held, double length) {
  const std::string infix = lead == "mwPractical" ? "Column" : "";
  Json defaults = held.is_object() ? held : Json::object();
  defaults["length_m"] = member_number(data, lead + "LengthM", held, "length_m", length, false);
  defaults["width_mm"] = member_number(data, lead + infix + "WidthMm", held, "width_mm", 100, true);
  defaults["depth_mm"] = member_number(data, lead + infix + "DepthMm", held, "depth_mm", 150, true);
  const Json& concrete = segment::_row_value(data, lead + "Concrete");
  const Json& held_concrete = segment::_row_value(held, "concrete");
  defaults["concrete"] = given(concrete) ? concrete : given(held_concrete) ? held_concrete : Json("K225");
  defaults["main_bar_count"] = member_number(data, lead + "MainBarCount", held, "main_bar_count", 4, true);
  defaults["main_dia_mm"] = member_number(data, lead + "MainDiaMm", held, "main_dia_mm", 8, true);
  defaults["stirrup_dia_mm"] = member_number(data, lead + "StirrupDiaMm", held, "stirrup_dia_mm", 6, true);
  defaults["stirrup_spacing_mm"] = member_number(data, lead + "StirrupSpacingMm", held, "stirrup_spacing_mm", 200, true);
  const Json& wiremesh = segment::_row_value(data, lead + "Wiremesh");
  defaults["wiremesh"] = !wiremesh.is_null() ? to_bool(wiremesh, false) : to_bool(segment::_row_value(held, "wiremesh"), false);
  return defaults;
}

// A box read from metres: a missing key keeps it; anything else present (also null or
// unreadable) counts as metres, 0 giving the minimum.
void load_length(QDoubleSpinBox* box, const Json& data, std::string_view key, long long minimum_mm) {
  if (!data.contains(std::string(key))) return;
  box->setValue(static_cast<double>(segment::_mm_value_from_m(data[std::string(key)], minimum_mm)));
}

}  // namespace

// ---- the edit protocol -------------------------------------------------------------------------

bool MasonryWallForm::has_pending_edit_changes() const { return has_pending_changes(); }

void MasonryWallForm::load_saved_item_for_edit(long long item_id, const Json& data) {
  enter_edit(item_id, trimmed(segment::_row_value(data, "mwMark")));
  _load_stored_payload(data.is_object() ? data : Json::object());
}

void MasonryWallForm::clear_edit_mode() { _cancel_edit_mode(); }

void MasonryWallForm::_cancel_edit_mode() {
  leave_edit();
  _sketch_segment_prefix = _current_sketch_mark();
  _refresh_edit_ui();
}

void MasonryWallForm::_refresh_edit_ui() {
  const bool is_editing = editing();
  mwSketchGroup->setFixedHeight(is_editing ? kSketchGroupEditHeight : kSketchGroupHeight);
  if (btn_add) btn_add->setText(add_button_text());
  mwSketchCommitBtn->setVisible(is_editing);
  mwSketchCancelEditBtn->setVisible(is_editing);
  mwEditStatusLabel->setText(status_text());
  mwEditStatusLabel->setVisible(is_editing);
}

// ---- drafts ------------------------------------------------------------------------------------

Json MasonryWallForm::export_draft_data() {
  Json data = get_data();
  data.erase("_edit_item_id");
  return data;
}

void MasonryWallForm::restore_draft_data(const Json& data) { restore_draft_through_item_reader(*this, data); }

// ---- the stored-item reader --------------------------------------------------------------------

void MasonryWallForm::_load_stored_payload(const Json& data) {
  const auto value = [&data](std::string_view key) -> const Json& { return segment::_row_value(data, key); };
  mwMark->setText(to_qstring(to_text(value("mwMark"))));
  mwFloor->setText(to_qstring(to_text(value("mwFloor"))));
  _set_combo_to_data(mwTypeName, to_qstring(architecture::normalize_masonry_wall_type_name(value("mwTypeName"))));
  _apply_type_defaults();
  set_text(mwCoreMaterial, value("mwCoreMaterial"));
  load_length(mwModuleWidth, data, "mwModuleWidth", 50);
  load_length(mwModuleHeight, data, "mwModuleHeight", 50);
  // A stored 0 is the item's own coefficient.
  if (given(value("mwMortarCoeff"))) _legacy_mortar_coeff = segment::_safe_float(value("mwMortarCoeff"), _legacy_mortar_coeff);
  if (data.contains("mwAdhesiveProduct") || data.contains("mwAdhesiveBrand")) {
    _select_material_product(mwAdhesiveProduct, trimmed(value("mwAdhesiveProduct")), trimmed(value("mwAdhesiveBrand")));
    _update_material_info();
  }
  const QString coverage_mode = trimmed(value("mwCoverageMode")).toLower();
  mwCoverageManualCheck->setChecked(coverage_mode == "manual" ||
                                    (coverage_mode.isEmpty() && given(value("mwCoveragePerBag"))));
  if (given(value("mwCoveragePerBag"))) {
    set_number(mwCoveragePerBag, value("mwCoveragePerBag"));
    _refresh_coverage_mode_ui();
  }
  mwLength->setValue(static_cast<double>(segment::_mm_value_from_m(value("mwLength"), 0)));
  load_length(mwHeight, data, "mwHeight", 100);
  load_length(mwThickness, data, "mwThickness", 50);
  set_number(mwWaste, value("mwWaste"));
  set_flag(mwPlasterEnabled, value("mwPlasterEnabled"));
  set_choice(mwPlasterApplySide, value("mwPlasterApplySide"));
  set_choice(mwPlasterMode, value("mwPlasterMode"));
  set_number(mwPlasterThicknessMm, value("mwPlasterThicknessMm"));
  set_choice(mwPlasterMixRatio, value("mwPlasterMixRatio"));
  set_choice(mwPlasterInstantProduct, value("mwPlasterInstantProduct"));
  set_number(mwPlasterCoveragePerBag, value("mwPlasterCoveragePerBag"));
  set_flag(mwAcianEnabled, value("mwAcianEnabled"));
  set_choice(mwAcianApplySide, value("mwAcianApplySide"));
  set_choice(mwAcianHeightMode, value("mwAcianHeightMode"));
  load_length(mwAcianCustomHeightM, data, "mwAcianCustomHeightM", 0);
  set_number(mwAcianCoveragePerBag, value("mwAcianCoveragePerBag"));
  set_flag(mwCeramicEnabled, first_present(data, "mwWallFinishEnabled", "mwCeramicEnabled"));
  set_choice(mwCeramicApplySide, first_present(data, "mwWallFinishApplySide", "mwCeramicApplySide"));
  set_choice(mwCeramicHeightMode, first_present(data, "mwWallFinishHeightMode", "mwCeramicHeightMode"));
  if (data.contains("mwWallFinishCustomHeightM")) {
    load_length(mwCeramicCustomHeightM, data, "mwWallFinishCustomHeightM", 0);
  } else {
    load_length(mwCeramicCustomHeightM, data, "mwCeramicCustomHeightM", 0);
  }
  {
    // The stored finish values win over the template they were taken from.
    const QSignalBlocker blocker(mwWallFinishTemplate);
    set_choice(mwWallFinishTemplate, value("mwWallFinishTemplateMark"));
  }
  if (const Json& material = first_present(data, "mwWallFinishMaterial", "mwCeramicMaterial"); given(material)) {
    _set_wall_finish_material_text(trimmed(material));
  }
  set_text(mwCeramicSizeLabel, first_present(data, "mwWallFinishSizeLabel", "mwCeramicSizeLabel"));
  set_number(mwCeramicWaste, first_present(data, "mwWallFinishWaste", "mwCeramicWaste"));
  set_number(mwCeramicCoveragePerBag, first_present(data, "mwWallFinishCoveragePerBag", "mwCeramicCoveragePerBag"));
  set_choice(mwFinishScope, value("mwFinishScope"));

  // The sketch.
  QString context = trimmed(value("mwSketchSegmentPrefix"));
  if (context.isEmpty()) context = trimmed(value("mwMark"));
  if (context.isEmpty()) context = _current_sketch_mark();
  if (context.isEmpty()) context = "MW";
  _sketch_segment_prefix = context;
  _sketch_segments = segment::_backfill_segment_base_marks(_object_rows_of(data, "mwSketchSegments"), to_utf8(context));
  _sketch_openings = _object_rows_of(data, "mwSketchOpenings");
  _sketch_practical_columns = _object_rows_of(data, "mwSketchPracticalColumns");
  _sketch_practical_beams = _object_rows_of(data, "mwSketchPracticalBeams");
  _sketch_main_columns = _object_rows_of(data, "mwSketchMainColumns");
  _sketch_finish_assignments = _object_rows_of(data, "mwSketchFinishAssignments");

  set_workspace_material_database_rows(value("mwWorkspaceMaterialDatabaseRows"));
  WorkspaceMaterialRows inferred = _workspace_material_database_rows_from_assignments();
  if (auto seed = _workspace_material_database_seed_row()) inferred.push_back(*seed);
  if (!inferred.empty()) _merge_workspace_material_database_rows(inferred);

  const long long count = static_cast<long long>(_sketch_segments.size());
  _selected_sketch_segment_index = static_cast<int>(segment::_safe_index(
      first_present(data, "mwSketchSelectedSegmentIndex", "mwFinishSelectedSegmentIndex"), -1));
  _selected_sketch_segment_indices =
      held_selection(first_present(data, "mwSketchSelectedSegmentIndices", "mwFinishSelectedSegmentIndexes"),
                     _selected_sketch_segment_index, count);

  _practical_column_defaults = member_defaults(data, "mwPractical", _practical_column_defaults, 3.0);
  _practical_beam_defaults = member_defaults(data, "mwPracticalBeam", _practical_beam_defaults, 1.0);
  Json main = _main_column_defaults.is_object() ? _main_column_defaults : Json::object();
  main["width_mm"] = member_number(data, "mwMainColumnWidthMm", _main_column_defaults, "width_mm", 300, true);
  main["depth_mm"] = member_number(data, "mwMainColumnDepthMm", _main_column_defaults, "depth_mm", 600, true);
  _main_column_defaults = main;

  _update_material_info();
  _update_masonry_plaster_basis_label();
  _refresh_masonry_finish_ui();
  _update_sketch_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

bool MasonryWallForm::supports_sketch_pdf_export() { return _sketch_segments.is_array() && !_sketch_segments.empty(); }

// ---- reset -------------------------------------------------------------------------------------

void MasonryWallForm::_clear_sketch_state(const QString& segment_prefix) {
  _sketch_segments = Json::array();
  _sketch_openings = Json::array();
  _sketch_practical_columns = Json::array();
  _sketch_practical_beams = Json::array();
  _sketch_main_columns = Json::array();
  _sketch_finish_assignments = Json::array();
  _selected_sketch_segment_index = -1;
  _selected_sketch_segment_indices.clear();
  QString context = segment_prefix.trimmed();
  if (context.isEmpty()) context = _current_sketch_mark();
  _sketch_segment_prefix = context.isEmpty() ? QString("MW") : context;
}

void MasonryWallForm::_clear_sketch() {
  _clear_sketch_state();
  _update_sketch_visuals();
  _refresh_sketch_pdf_toolbar_state(this);
}

}  // namespace kalvoro::ui
