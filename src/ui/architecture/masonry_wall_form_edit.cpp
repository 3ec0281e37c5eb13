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
#include "core/architecture/masonry_wall_payload.h"
#include "core/geometry/sketch_rows.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/architecture/masonry_wall_form_fields.h"

namespace kalvoro::ui {

using namespace architecture_ui;
using namespace masonry_fields;

namespace mk = geometry::rows::marker_keys;

namespace {

// Fixed heights of the sketch group in pixels. Edit mode adds 40 for the commit and cancel buttons
// and the status label, which _refresh_edit_ui shows and hides together with the height change.
constexpr int kSketchGroupHeight = 114;
constexpr int kSketchGroupEditHeight = 154;

// One entry of a member's defaults: the stored key, else the held entry, else the fixed
// default when that leaves nothing, an empty text or 0.
Json member_number(const engine::KeyValue& key, const Json& held, std::string_view entry, double fixed, bool whole) {
  // A missing or blank stored key falls through to the held entry, but a stored 0 counts as given
  // and stops there. With a stored width of 0 and a held 120, the result is therefore the fixed
  // 100, not 120.
  const Json& stored = key.stored();
  const Json& source = given(stored) ? stored : segment::_row_value(held, entry);
  double value = segment::_safe_float(source, 0.0);
  // Truncation has to come before the zero test: a whole entry of 0.6 becomes 0 and so takes the
  // fixed default. The finite test must in turn precede the integer cast, since casting NaN or
  // infinity is undefined in C++.
  if (whole) value = std::trunc(value);
  if (value == 0.0 || !std::isfinite(value)) value = fixed;
  if (whole) return static_cast<long long>(value);
  return value;
}

// Builds the defaults of one practical member kind. The key table holds pointers to members of the
// payload, so columns and beams share this code and differ in the table passed in.
Json member_defaults(const architecture::MasonryWallPayload& stored, const architecture::PracticalMemberDefaultKeys& keys,
                     const Json& held) {
  // Starting from a copy of the held object keeps entries that are not rewritten below. The
  // fallbacks are read from held itself, not from the copy being changed.
  Json defaults = held.is_object() ? held : Json::object();
  // Length is the one number here that keeps its fraction, and its last fallback comes from the
  // key table instead of a literal.
  defaults[mk::length_m.key] =
      member_number(stored.*keys.length, held, mk::length_m.key, keys.fallback_length_m, false);
  defaults[mk::width_mm.key] = member_number(stored.*keys.width, held, mk::width_mm.key, 100, true);
  defaults[mk::depth_mm.key] = member_number(stored.*keys.depth, held, mk::depth_mm.key, 150, true);
  const Json& concrete = (stored.*keys.concrete).stored();
  const Json& held_concrete = segment::_row_value(held, mk::concrete.key);
  // Text counterpart of member_number: the stored grade, then the held one, then K225. Blank text
  // counts as missing at both steps.
  defaults[mk::concrete.key] = given(concrete) ? concrete : given(held_concrete) ? held_concrete : Json("K225");
  defaults[mk::main_bar_count.key] = member_number(stored.*keys.main_bar_count, held, mk::main_bar_count.key, 4, true);
  defaults[mk::main_dia_mm.key] = member_number(stored.*keys.main_dia, held, mk::main_dia_mm.key, 8, true);
  defaults[mk::stirrup_dia_mm.key] = member_number(stored.*keys.stirrup_dia, held, mk::stirrup_dia_mm.key, 6, true);
  defaults[mk::stirrup_spacing_mm.key] =
      member_number(stored.*keys.stirrup_spacing, held, mk::stirrup_spacing_mm.key, 200, true);
  // Tested for null instead of for a usable value, so that a stored false still overrides a held
  // true.
  const Json& wiremesh = (stored.*keys.wiremesh).stored();
  defaults[mk::wiremesh.key] =
      !wiremesh.is_null() ? to_bool(wiremesh, false) : to_bool(segment::_row_value(held, mk::wiremesh.key), false);
  return defaults;
}

// A box read from metres: a missing key keeps it; anything else present (also null or
// unreadable) counts as metres, 0 giving the minimum.
void load_length(QDoubleSpinBox* box, const engine::KeyValue& key, long long minimum_mm) {
  if (!key.present()) return;
  box->setValue(static_cast<double>(segment::_mm_value_from_m(key.stored(), minimum_mm)));
}

}  // namespace

// ---- the edit protocol -------------------------------------------------------------------------

bool MasonryWallForm::has_pending_edit_changes() const { return has_pending_changes(); }

// Edit mode is entered before the load because the reader ends by refreshing the edit controls
// from that state. Data that is not an object is read as an empty one, leaving the reader to its
// fallbacks.
void MasonryWallForm::load_saved_item_for_edit(long long item_id, const Json& data) {
  enter_edit(item_id, trimmed(segment::_row_value(data, architecture::masonry_keys::mark.key)));
  _load_stored_payload(data.is_object() ? data : Json::object());
}

void MasonryWallForm::clear_edit_mode() { _cancel_edit_mode(); }

void MasonryWallForm::_cancel_edit_mode() {
  // Leaving edit mode comes first, since _refresh_edit_ui reads editing(). The sketch rows and the
  // holder values are not reset here; the segment prefix goes back to the form's current mark.
  leave_edit();
  _sketch_segment_prefix = _current_sketch_mark();
  _refresh_edit_ui();
}

void MasonryWallForm::_refresh_edit_ui() {
  const bool is_editing = editing();
  mwSketchGroup->setFixedHeight(is_editing ? kSketchGroupEditHeight : kSketchGroupHeight);
  // The add button may be null, unlike the form's own widgets, which are used here without a check
  // and so must be built before this runs.
  if (btn_add) btn_add->setText(add_button_text());
  mwSketchCommitBtn->setVisible(is_editing);
  mwSketchCancelEditBtn->setVisible(is_editing);
  mwEditStatusLabel->setText(status_text());
  mwEditStatusLabel->setVisible(is_editing);
}

// ---- drafts ------------------------------------------------------------------------------------

Json MasonryWallForm::export_draft_data() {
  Json data = get_data();
  // Dropping the item id keeps the draft from being tied to the stored item that was open when it
  // was exported.
  data.erase("_edit_item_id");
  return data;
}

void MasonryWallForm::restore_draft_data(const Json& data) { restore_draft_through_item_reader(*this, data); }

// ---- the stored-item reader --------------------------------------------------------------------

void MasonryWallForm::_load_stored_payload(const Json& data) {
  using architecture::WallFinishSetting;
  namespace keys = architecture::masonry_keys;
  const architecture::MasonryWallPayload stored = architecture::MasonryWallPayload::from_json(data);
  // Mark and floor are written unconditionally, where set_text would keep the previous item's text
  // for a blank value.
  mwMark->setText(to_qstring(to_text(stored.mark.stored())));
  mwFloor->setText(to_qstring(to_text(stored.floor.stored())));
  _set_combo_to_data(mwTypeName, to_qstring(architecture::normalize_masonry_wall_type_name(stored.type_name.stored())));
  // Must run before the stored dimensions, adhesive and coverage are written, so that the
  // payload's values win over the defaults of the wall type.
  _apply_type_defaults();
  set_text(mwCoreMaterial, stored.core_material.stored());
  load_length(mwModuleWidth, stored.module_width, 50);
  load_length(mwModuleHeight, stored.module_height, 50);
  // A stored 0 is the item's own coefficient.
  if (given(stored.mortar_coeff.stored())) {
    _legacy_mortar_coeff = segment::_safe_float(stored.mortar_coeff.stored(), _legacy_mortar_coeff);
  }
  // Checked by presence of either key. When both are missing, the adhesive choice is left as it
  // stands.
  if (stored.adhesive_product.present() || stored.adhesive_brand.present()) {
    _select_material_product(mwAdhesiveProduct, trimmed(stored.adhesive_product.stored()),
                             trimmed(stored.adhesive_brand.stored()));
    _update_material_info();
  }
  const QString coverage_mode = trimmed(stored.coverage_mode.stored()).toLower();
  const Json& coverage = stored.coverage_per_bag.stored();
  // An explicit mode decides alone; without one, a given coverage value implies manual. A coverage
  // of 40 with no mode ticks the box, while the same 40 with any other mode text unticks it.
  mwCoverageManualCheck->setChecked(coverage_mode == "manual" || (coverage_mode.isEmpty() && given(coverage)));
  if (given(coverage)) {
    set_number(mwCoveragePerBag, coverage);
    _refresh_coverage_mode_ui();
  }
  // Unlike the height and thickness below, the length is written even when its key is missing, so
  // the previous item's length does not carry over.
  mwLength->setValue(static_cast<double>(segment::_mm_value_from_m(stored.length.stored(), 0)));
  load_length(mwHeight, stored.height, 100);
  load_length(mwThickness, stored.thickness, 50);
  set_number(mwWaste, stored.waste.stored());
  set_flag(mwPlasterEnabled, stored.plaster_enabled.stored());
  set_choice(mwPlasterApplySide, stored.plaster_apply_side.stored());
  set_choice(mwPlasterMode, stored.plaster_mode.stored());
  set_number(mwPlasterThicknessMm, stored.plaster_thickness_mm.stored());
  set_choice(mwPlasterMixRatio, stored.plaster_mix_ratio.stored());
  set_choice(mwPlasterInstantProduct, stored.plaster_instant_product.stored());
  set_number(mwPlasterCoveragePerBag, stored.plaster_coverage_per_bag.stored());
  set_flag(mwAcianEnabled, stored.acian_enabled.stored());
  set_choice(mwAcianApplySide, stored.acian_apply_side.stored());
  set_choice(mwAcianHeightMode, stored.acian_height_mode.stored());
  load_length(mwAcianCustomHeightM, stored.acian_custom_height, 0);
  set_number(mwAcianCoveragePerBag, stored.acian_coverage_per_bag.stored());
  // The explicit reference return type matters: a deduced one would return a copy, and the
  // reference to the material value taken further down could then outlive it.
  const auto finish = [&stored](WallFinishSetting setting) -> const engine::KeyValue& {
    return stored.finish_as_stored(setting);
  };
  set_flag(mwCeramicEnabled, finish(WallFinishSetting::enabled).stored());
  set_choice(mwCeramicApplySide, finish(WallFinishSetting::apply_side).stored());
  set_choice(mwCeramicHeightMode, finish(WallFinishSetting::height_mode).stored());
  load_length(mwCeramicCustomHeightM, finish(WallFinishSetting::custom_height), 0);
  {
    // The stored finish values win over the template they were taken from.
    const QSignalBlocker blocker(mwWallFinishTemplate);
    set_choice(mwWallFinishTemplate, stored.wall_finish_template_mark.stored());
  }
  if (const Json& material = finish(WallFinishSetting::material).stored(); given(material)) {
    _set_wall_finish_material_text(trimmed(material));
  }
  set_text(mwCeramicSizeLabel, finish(WallFinishSetting::size_label).stored());
  set_number(mwCeramicWaste, finish(WallFinishSetting::waste).stored());
  set_number(mwCeramicCoveragePerBag, finish(WallFinishSetting::coverage).stored());
  set_choice(mwFinishScope, stored.finish_scope.stored());

  // The sketch.
  QString context = trimmed(stored.sketch_segment_prefix.stored());
  // The prefix is the first non-blank of the stored prefix, the stored mark, the form's mark and
  // "MW". A blank prefix with the mark "MW-03" gives "MW-03". It must be settled before the
  // segments are read, as the base mark backfill takes it as input.
  if (context.isEmpty()) context = trimmed(stored.mark.stored());
  if (context.isEmpty()) context = _current_sketch_mark();
  if (context.isEmpty()) context = "MW";
  _sketch_segment_prefix = context;
  _sketch_segments = segment::_backfill_segment_base_marks(_object_rows_of(data, keys::sketch_segments.key), to_utf8(context));
  _sketch_openings = _object_rows_of(data, keys::sketch_openings.key);
  _sketch_practical_columns = _object_rows_of(data, keys::sketch_practical_columns.key);
  _sketch_practical_beams = _object_rows_of(data, keys::sketch_practical_beams.key);
  _sketch_main_columns = _object_rows_of(data, keys::sketch_main_columns.key);
  _sketch_finish_assignments = _object_rows_of(data, keys::sketch_finish_assignments.key);

  // The stored rows go in first, then rows inferred from the finish assignments and a seed row are
  // merged into them. This has to follow the loading of the assignments and the finish holders,
  // because both helpers are called without arguments and work from the form's state.
  set_workspace_material_database_rows(stored.workspace_material_rows.stored());
  WorkspaceMaterialRows inferred = _workspace_material_database_rows_from_assignments();
  if (auto seed = _workspace_material_database_seed_row()) inferred.push_back(*seed);
  if (!inferred.empty()) _merge_workspace_material_database_rows(inferred);

  // The sketch's own selection keys, else the finish scope's.
  const auto either = [](const engine::KeyValue& first, const engine::KeyValue& second) -> const Json& {
    // Chosen by presence, not by value: a sketch key that is present but null still hides the
    // finish scope's key.
    return first.present() ? first.stored() : second.stored();
  };
  const long long count = static_cast<long long>(_sketch_segments.size());
  _selected_sketch_segment_index = static_cast<int>(segment::_safe_index(
      either(stored.sketch_selected_segment_index, stored.finish_selected_segment_index), -1));
  // The primary index joins the listed ones when it lies within the segments just loaded. With
  // three segments, the list 0, 2 and primary 1 give 0, 1, 2; a primary of 5 would be left out.
  _selected_sketch_segment_indices =
      held_selection(either(stored.sketch_selected_segment_indices, stored.finish_selected_segment_indexes),
                     _selected_sketch_segment_index, count);

  _practical_column_defaults =
      member_defaults(stored, architecture::PRACTICAL_COLUMN_DEFAULT_KEYS, _practical_column_defaults);
  _practical_beam_defaults = member_defaults(stored, architecture::PRACTICAL_BEAM_DEFAULT_KEYS, _practical_beam_defaults);
  // Main columns take just width and depth from the payload, ending at 300 and 600 when nothing
  // usable is stored or held. Their other held entries stay.
  Json main = _main_column_defaults.is_object() ? _main_column_defaults : Json::object();
  main[mk::width_mm.key] = member_number(stored.main_column_width, _main_column_defaults, mk::width_mm.key, 300, true);
  main[mk::depth_mm.key] = member_number(stored.main_column_depth, _main_column_defaults, mk::depth_mm.key, 600, true);
  _main_column_defaults = main;

  // The refreshes come last because they present the state assembled above; run earlier, they
  // would show a mix of the previous item and this one.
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
  // Resets data without refreshing any widget, so the caller must do that, as _clear_sketch does.
  // Member defaults and workspace material rows are kept.
  _sketch_segments = Json::array();
  _sketch_openings = Json::array();
  _sketch_practical_columns = Json::array();
  _sketch_practical_beams = Json::array();
  _sketch_main_columns = Json::array();
  _sketch_finish_assignments = Json::array();
  // -1 stands for no primary segment; held_selection ignores it in the same way.
  _selected_sketch_segment_index = -1;
  _selected_sketch_segment_indices.clear();
  QString context = segment_prefix.trimmed();
  if (context.isEmpty()) context = _current_sketch_mark();
  _sketch_segment_prefix = context.isEmpty() ? QString("MW") : context;
}

void MasonryWallForm::_clear_sketch() {
  _clear_sketch_state();
  _update_sketch_visuals();
  // With the segments emptied, supports_sketch_pdf_export now returns false, so the toolbar has to
  // be brought up to date too.
  _refresh_sketch_pdf_toolbar_state(this);
}

}  // namespace kalvoro::ui
