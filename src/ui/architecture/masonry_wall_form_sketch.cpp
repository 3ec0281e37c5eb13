// The masonry wall form's sketch road: the mark context, the workspace it opens with the
// form's state, the payload it takes back, the summary lines, the engine preview, the
// ElementPayload and the checks.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <exception>
#include <limits>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/calculation_road.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/architecture/masonry_wall_form_fields.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {

using namespace architecture_ui;
using namespace masonry_fields;

namespace segment = geometry::segment;

namespace {

Json copied_rows(const Json& payload, std::string_view key) { return segment::_copy_rows(segment::_row_value(payload, key)); }

// Entries that are not objects are dropped, and anything but a list gives an empty list, so the
// stored result can always be walked as rows.
Json object_rows(const Json& rows) {
  Json result = Json::array();
  if (!rows.is_array()) return result;
  for (const Json& row : rows) {
    if (row.is_object()) result.push_back(row);
  }
  return result;
}

Json product_rows_json(const std::vector<MaterialLibraryRecord>& rows) {
  Json list = Json::array();
  for (const MaterialLibraryRecord& row : rows) list.push_back(row.to_json());
  return list;
}

}  // namespace

// ---- mark context ------------------------------------------------------------------------------

QString MasonryWallForm::_current_sketch_mark() const {
  // A null mwMark reads as blank, so the mark under edit, or else "MW", takes over. The result is
  // therefore never empty, which the callers below rely on.
  return _masonry_current_mark(mwMark ? mwMark->text() : QString(), _editing_item_mark);
}

// Brings the held segments and _sketch_segment_prefix in line with the mark now in force;
// afterwards the prefix equals _current_sketch_mark(). The workspace options, get_data and
// validate each call this before they read the sketch.
void MasonryWallForm::_sync_sketch_mark_context() {
  masonry_sync_mark_context(*this, _current_sketch_mark(), editing());
}

// The context moves before the refresh, so that the finish part of the form is brought up to date
// for the new mark and not for the old one.
void MasonryWallForm::_handle_mark_context_change() {
  _sync_sketch_mark_context();
  _refresh_masonry_finish_ui();
}

// ---- the workspace -----------------------------------------------------------------------------

MasonrySketchOptions MasonryWallForm::_sketch_workspace_options() {
  // Comes before anything is copied, because it may replace _sketch_segments and changes the
  // prefix. Copying first could pair the rows of one mark state with the prefix of another.
  _sync_sketch_mark_context();
  const QVariantMap product = _selected_combo_row(mwAdhesiveProduct);
  const auto product_text = [&product](const char* key) { return to_utf8(product.value(key).toString()); };
  const MasonryFormValues values = _form_values();

  MasonrySketchOptions options;
  options.segments = _sketch_segments;
  options.openings = _sketch_openings;
  options.practical_columns = _sketch_practical_columns;
  options.practical_beams = _sketch_practical_beams;
  options.main_columns = _sketch_main_columns;
  options.segment_prefix = to_utf8(_sketch_segment_prefix);
  // Mark and prefix go out as the same text: after the sync the prefix is the current mark, so
  // neither can be empty here.
  options.mark = to_utf8(_sketch_segment_prefix);
  options.floor = to_utf8(mwFloor->text().trimmed());
  options.selected_segment_index = _selected_sketch_segment_index;
  // The list is passed in sorted order, which no longer tells which segment was the primary one;
  // that is why the primary index travels in its own field above.
  for (const int index : _selected_sketch_segment_indices_sorted()) options.selected_segment_indices.push_back(index);
  options.practical_defaults = _practical_column_defaults;
  options.practical_beam_defaults = _practical_beam_defaults;
  options.main_column_defaults = _main_column_defaults;
  // Three separate payload objects are filled from here on, for the wall, the plaster and the
  // finish. Each gets only its own group of fields, and the references merely shorten the writes.
  architecture::MasonryWallPayload& spec = options.spec_data;
  spec.type_name.set(to_utf8(values.type_name));
  spec.core_material.set(to_utf8(values.core_material.trimmed()));
  // The box holds millimetres and this field metres: 100 in the box goes out as 0.1. The plaster
  // thicknesses below stay in millimetres, as their names say.
  spec.thickness.set(metres(mwThickness));
  spec.waste.set(values.waste);
  spec.coverage_mode.set(values.coverage_manual ? "manual" : "system_default");
  spec.coverage_per_bag.set(values.coverage_per_bag);
  spec.adhesive_product.set(product_text("product_name"));
  spec.adhesive_brand.set(product_text("brand"));
  spec.adhesive_coverage.set(product_text("coverage"));
  spec.adhesive_thickness.set(product_text("thickness"));
  architecture::MasonryWallPayload& plaster = options.plaster_defaults;
  plaster.plaster_enabled.set(values.plaster_enabled);
  plaster.plaster_apply_side.set(to_utf8(values.plaster_side));
  plaster.plaster_mode.set(to_utf8(values.plaster_mode));
  plaster.plaster_thickness_mm.set(values.plaster_thickness_mm);
  plaster.plaster_mix_ratio.set(to_utf8(values.plaster_mix_ratio));
  plaster.plaster_instant_product.set(to_utf8(values.plaster_instant_product));
  plaster.plaster_instant_product_label.set(to_utf8(values.plaster_instant_product_label.trimmed()));
  plaster.plaster_coverage_per_bag.set(values.plaster_coverage_per_bag);
  // Looked up from the product key rather than read from a box, so it follows the chosen product.
  // build_masonry_payload derives it by the same function.
  plaster.plaster_reference_thickness_mm.set(masonry_plaster_reference_thickness_mm(values.plaster_instant_product));
  architecture::MasonryWallPayload& finish = options.finish_editor_defaults;
  finish.acian_enabled.set(values.acian_enabled);
  finish.acian_apply_side.set(to_utf8(values.acian_side));
  finish.acian_height_mode.set(to_utf8(values.acian_height_mode));
  // Despite the M that ends its name, the box holds millimetres, as _form_values shows, so it
  // needs the conversion. The same goes for the ceramic height below.
  finish.acian_custom_height.set(metres(mwAcianCustomHeightM));
  finish.acian_coverage_per_bag.set(values.acian_coverage_per_bag);
  finish.ceramic_enabled.set(values.ceramic_enabled);
  finish.ceramic_apply_side.set(to_utf8(values.ceramic_side));
  finish.ceramic_height_mode.set(to_utf8(values.ceramic_height_mode));
  finish.ceramic_custom_height.set(metres(mwCeramicCustomHeightM));
  finish.wall_finish_template_mark.set(to_utf8(values.template_mark));
  finish.wall_finish_material.set(to_utf8(values.wall_finish_material));
  finish.wall_finish_size_label.set(to_utf8(values.wall_finish_size_label));
  finish.wall_finish_waste.set(values.wall_finish_waste);
  finish.wall_finish_coverage_per_bag.set(values.wall_finish_coverage_per_bag);
  options.finish_assignments = segment::_copy_rows(_sketch_finish_assignments);
  options.material_rows = product_rows_json(_material_rows);
  options.wall_finish_template_rows = _wall_finish_template_rows;
  // The workspace is offered the effective rows, whereas _form_values hands
  // _workspace_material_db_rows to the payload. The two lists serve different ends and should not
  // be swapped.
  options.wall_finish_material_rows = _workspace_material_rows_json(_effective_wall_finish_material_rows());
  options.default_wall_height_m = metres(mwHeight);
  options.wall_thickness_m = metres(mwThickness);
  options.parent = this;
  return options;
}

void MasonryWallForm::_open_sketch_workspace() {
  MasonrySketchDialog* dialog = MasonrySketchDialog::create(_sketch_workspace_options());
  // Connected before the dialog runs, since applied may arrive while it is still open. This signal
  // is the only way back: nothing is read from the dialog after it closes, so closing it without
  // applied brings no sketch changes into the form.
  connect(dialog, &MasonrySketchDialog::applied, this,
          [this](const Json& payload) { run_user_action(this, [&] { _apply_sketch_payload(payload); }); });
  exec_dialog(*dialog);
  // Deletion is left to the event loop, so calls still unwinding from the dialog do not meet a
  // destroyed object.
  dialog->deleteLater();
}

void MasonryWallForm::_apply_sketch_payload(const Json& payload) {
  // Order carries meaning throughout this method: mark and floor, the type with its defaults, the
  // single boxes, the sketch rows, the material rows, the context and selection, and the refreshes
  // last. A payload that is not an object changes nothing.
  if (!payload.is_object()) return;
  QString incoming_mark = trimmed(segment::_row_value(payload, "mark"));
  if (incoming_mark.isEmpty()) incoming_mark = trimmed(segment::_row_value(payload, "segment_prefix"));
  const QString incoming_floor = trimmed(segment::_row_value(payload, "floor"));
  if (!incoming_mark.isEmpty()) mwMark->setText(incoming_mark);
  // Unlike the mark, which a blank value leaves alone, the floor is cleared when its key is
  // present with empty text. Without the key the box keeps its floor.
  if (!incoming_floor.isEmpty() || payload.contains("floor")) mwFloor->setText(incoming_floor);

  using architecture::WallFinishSetting;
  const architecture::MasonryWallPayload fields = architecture::MasonryWallPayload::from_json(payload);
  // A given type brings its defaults with it, and they are applied before the boxes below are
  // filled. The values carried by the payload therefore win; applied later, the defaults could run
  // over them.
  if (const Json& type = fields.type_name.stored(); given(type)) {
    _set_combo_to_data(mwTypeName, to_qstring(architecture::normalize_masonry_wall_type_name(type)));
    _apply_type_defaults();
  }

  set_text(mwCoreMaterial, fields.core_material.stored());
  set_length(mwThickness, fields.thickness.stored(), 50);
  set_number(mwWaste, fields.waste.stored());
  // A given text other than "manual", compared trimmed and in any case, switches manual coverage
  // off. Without the field the check box stays as it is.
  if (given(fields.coverage_mode.stored())) {
    mwCoverageManualCheck->setChecked(trimmed(fields.coverage_mode.stored()).toLower() == "manual");
  }
  set_number(mwCoveragePerBag, fields.coverage_per_bag.stored());
  const QString product = trimmed(fields.adhesive_product.stored());
  const QString brand = trimmed(fields.adhesive_brand.stored());
  // Either name is enough to look for a product. When both are empty the present choice stays, so
  // a payload without an adhesive does not reset it.
  if (!product.isEmpty() || !brand.isEmpty()) {
    _select_material_product(mwAdhesiveProduct, product, brand);
    _update_material_info();
  }
  set_flag(mwPlasterEnabled, fields.plaster_enabled.stored());
  set_choice(mwPlasterApplySide, fields.plaster_apply_side.stored());
  set_choice(mwPlasterMode, fields.plaster_mode.stored());
  set_choice(mwPlasterMixRatio, fields.plaster_mix_ratio.stored());
  set_choice(mwPlasterInstantProduct, fields.plaster_instant_product.stored());
  set_number(mwPlasterThicknessMm, fields.plaster_thickness_mm.stored());
  set_number(mwPlasterCoveragePerBag, fields.plaster_coverage_per_bag.stored());
  set_flag(mwAcianEnabled, fields.acian_enabled.stored());
  set_choice(mwAcianApplySide, fields.acian_apply_side.stored());
  set_choice(mwAcianHeightMode, fields.acian_height_mode.stored());
  set_length(mwAcianCustomHeightM, fields.acian_custom_height.stored(), 0);
  set_number(mwAcianCoveragePerBag, fields.acian_coverage_per_bag.stored());
  // The wall finish has twin sets of fields in the payload. Reading its settings through this one
  // accessor keeps the choice between the twins out of the lines below.
  const auto finish = [&fields](WallFinishSetting setting) -> const Json& {
    return fields.finish_as_written(setting).stored();
  };
  set_flag(mwCeramicEnabled, finish(WallFinishSetting::enabled));
  set_choice(mwCeramicApplySide, finish(WallFinishSetting::apply_side));
  set_choice(mwCeramicHeightMode, finish(WallFinishSetting::height_mode));
  set_length(mwCeramicCustomHeightM, finish(WallFinishSetting::custom_height), 0);
  {
    // The workspace hands back the template's mark together with the values the user
    // kept or changed after choosing it: the template does not run over them again.
    const QSignalBlocker blocker(mwWallFinishTemplate);
    set_choice(mwWallFinishTemplate, fields.wall_finish_template_mark.stored());
  }
  // The material has its own setter, the counterpart of _wall_finish_material_text(), through
  // which _form_values reads it back.
  if (const Json& material = finish(WallFinishSetting::material); given(material)) {
    _set_wall_finish_material_text(trimmed(material));
  }
  set_text(mwCeramicSizeLabel, finish(WallFinishSetting::size_label));
  set_number(mwCeramicWaste, finish(WallFinishSetting::waste));
  set_number(mwCeramicCoveragePerBag, finish(WallFinishSetting::coverage));

  // The sketch rows, under the workspace's own keys.
  const auto value = [&payload](std::string_view key) -> const Json& { return segment::_row_value(payload, key); };
  // The stamp prefers the segment prefix, while the mark box above prefers the mark. With prefix
  // "MW1" and mark "MW2" the box shows MW2 but the backfill gets "MW1", so the segments are not
  // claimed for the new mark.
  QString stamp = trimmed(value("segment_prefix"));
  if (stamp.isEmpty()) stamp = incoming_mark;
  if (stamp.isEmpty()) stamp = _current_sketch_mark();
  if (stamp.isEmpty()) stamp = "MW";
  // The row lists replace those the form held and are not merged with them. Indexes into the old
  // segments lose their meaning here, which is why the selection is set anew further down.
  _sketch_segments = segment::_backfill_segment_base_marks(copied_rows(payload, "segments"), to_utf8(stamp));
  _sketch_openings = copied_rows(payload, "openings");
  _sketch_practical_columns = copied_rows(payload, "practical_columns");
  _sketch_practical_beams = copied_rows(payload, "practical_beams");
  _sketch_main_columns = copied_rows(payload, "main_columns");
  const Json& assignments = value("finish_assignments");
  // Being a list decides, not having entries: an empty list under the workspace's key clears the
  // assignments. The payload's own field is read only when that key holds no list.
  _sketch_finish_assignments =
      object_rows(assignments.is_array() ? assignments : fields.sketch_finish_assignments.stored());

  // The item's material rows.
  const Json& given_rows = payload.contains("workspace_material_db_rows") ? payload["workspace_material_db_rows"]
                                                                         : fields.workspace_material_rows.stored();
  // An empty list leaves the item's rows as they are. Because the presence of the workspace key
  // alone picks the source, an empty list there does not fall back to the stored field either.
  if (given_rows.is_array() && !given_rows.empty()) set_workspace_material_database_rows(given_rows);
  // Runs after the assignments, the finish boxes and the given rows are in place, so that the
  // inferred rows and the seed row are drawn from the new state and are merged on top of the given
  // rows.
  WorkspaceMaterialRows inferred = _workspace_material_database_rows_from_assignments();
  if (auto seed = _workspace_material_database_seed_row()) inferred.push_back(*seed);
  if (!inferred.empty()) _merge_workspace_material_database_rows(inferred);

  // The mark context and the selection.
  QString context = trimmed(value("segment_prefix"));
  if (context.isEmpty()) context = _current_sketch_mark();
  // Set directly and not through the sync, as the segments have just been stamped. If the mark box
  // differs, say prefix "MW1" and mark "MW2", the next sync hands "MW1" to the backfill once more
  // and then moves the context to "MW2".
  _sketch_segment_prefix = context.isEmpty() ? QString("MW") : context;
  // Must be taken after the segments were replaced, since the selection below is held against the
  // new count.
  const long long count = static_cast<long long>(_sketch_segments.size());
  _selected_sketch_segment_index = static_cast<int>(segment::_safe_index(value("selected_segment_index"), -1));
  _selected_sketch_segment_indices =
      held_selection(value("selected_segment_indices"), _selected_sketch_segment_index, count);

  for (auto [key, held] : {std::pair{"practical_defaults", &_practical_column_defaults},
                           std::pair{"practical_beam_defaults", &_practical_beam_defaults},
                           std::pair{"main_column_defaults", &_main_column_defaults}}) {
    const Json& defaults = value(key);
    // Only a non-empty object replaces the held defaults, so a payload that leaves them out, or
    // sends {}, keeps those already set in the form.
    if (defaults.is_object() && !defaults.empty()) *held = defaults;
  }
  // Called only once the rows, context, selection and defaults are all in place, so whatever it
  // reaches sees the finished state. The refreshes after it read that state as well and would show
  // old values if moved up.
  sketch_applied();

  _refresh_coverage_mode_ui();
  _update_material_info();
  _update_masonry_plaster_basis_label();
  _refresh_masonry_finish_ui();
  _update_sketch_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

// ---- summary and preview -----------------------------------------------------------------------

MasonrySketchSummary MasonryWallForm::_compute_sketch_summary() const {
  // Worked out afresh from the held rows on each call, so there is no stored summary to keep up to
  // date. The wall height stands in for segments without a height of their own.
  return masonry_sketch_summary(*this, metres(mwHeight));
}

void MasonryWallForm::_update_sketch_visuals() {
  const MasonrySketchSummary summary = _compute_sketch_summary();
  const QString text = masonry_sketch_summary_text(summary);
  mwSketchSummaryLabel->setText(text);
  mwWorkspaceSummaryLabel->setText(text);
  // The box shows whole millimetres: 12.3456 m becomes 12346. The payload takes its length from
  // the summary instead, so this rounding does not reach the saved item.
  mwLength->setValue(summary.segment_count == 0 ? 0.0 : round_half_even(summary.total_length_m * 1000.0, 0));
  _update_masonry_finish_state_labels();
  _refresh_material_usage_table();
}

std::optional<architecture::ArchitectureItemResult> MasonryWallForm::_preview_masonry_result() {
  // Goes through get_data, so the preview is calculated from the same payload that would be saved.
  // That call also syncs the mark context, which is why a preview can change the held segments and
  // the method is not const.
  Json payload = get_data();
  // The id of the item under edit is no part of the wall, so it is taken out before the engine
  // gets the data.
  payload.erase("_edit_item_id");
  try {
    const Json items = Json::array({Json{{"element_type", "masonry_wall"}, {"data", payload}}});
    architecture::ArchitectureCalculation calculation = architecture::calculate_architecture_items(items);
    // One item goes in, so the front result belongs to this wall. An empty list must be caught
    // first, as front() on it would be undefined.
    if (calculation.results.empty()) return std::nullopt;
    return std::move(calculation.results.front());
  } catch (const std::exception&) {
    // A calculation that throws counts as no preview, so half-filled input does not stop the form.
    // get_data stands outside the try, and its exceptions still reach the caller.
    return std::nullopt;
  }
}

// ---- payload and checks ------------------------------------------------------------------------

MasonryFormValues MasonryWallForm::_form_values() const {
  // A snapshot of the widgets for code that must not touch them. Lengths stay in the boxes'
  // millimetres, and choices are read from currentData, the key the rules compare, with
  // currentText used only for labels. A combo box without a current item gives an empty string.
  MasonryFormValues v;
  v.mark = mwMark->text().trimmed();
  v.floor = mwFloor->text().trimmed();
  v.type_name = mwTypeName->currentData().toString();
  v.core_material = mwCoreMaterial->text().trimmed();
  v.module_width_mm = mwModuleWidth->value();
  v.module_height_mm = mwModuleHeight->value();
  // No box shows this value; it is held by the form and passed on unchanged.
  v.mortar_coeff = _legacy_mortar_coeff;
  v.coverage_manual = mwCoverageManualCheck->isChecked();
  v.coverage_per_bag = mwCoveragePerBag->value();
  v.geometry_source = mwGeometrySource->currentData().toString();
  v.height_mm = mwHeight->value();
  v.thickness_mm = mwThickness->value();
  // A factor that is held but not applied stays out of the payload: with 2.0 held and the flag
  // off, 1.0 is written.
  v.layer_factor = _layer_factor_applied ? _current_layer_factor : 1.0;
  v.waste = mwWaste->value();
  v.plaster_enabled = mwPlasterEnabled->isChecked();
  v.plaster_side = mwPlasterApplySide->currentData().toString();
  v.plaster_mode = mwPlasterMode->currentData().toString();
  v.plaster_thickness_mm = mwPlasterThicknessMm->value();
  v.plaster_mix_ratio = mwPlasterMixRatio->currentData().toString();
  v.plaster_instant_product = mwPlasterInstantProduct->currentData().toString();
  v.plaster_instant_product_label = mwPlasterInstantProduct->currentText().trimmed();
  v.plaster_coverage_per_bag = mwPlasterCoveragePerBag->value();
  v.acian_enabled = mwAcianEnabled->isChecked();
  v.acian_side = mwAcianApplySide->currentData().toString();
  v.acian_height_mode = mwAcianHeightMode->currentData().toString();
  v.acian_custom_height_mm = mwAcianCustomHeightM->value();
  v.acian_coverage_per_bag = mwAcianCoveragePerBag->value();
  v.ceramic_enabled = mwCeramicEnabled->isChecked();
  v.ceramic_side = mwCeramicApplySide->currentData().toString();
  v.ceramic_height_mode = mwCeramicHeightMode->currentData().toString();
  v.ceramic_custom_height_mm = mwCeramicCustomHeightM->value();
  v.template_mark = mwWallFinishTemplate->currentData().toString().trimmed();
  v.template_label = mwWallFinishTemplate->currentText().trimmed();
  v.wall_finish_material = _wall_finish_material_text();
  v.wall_finish_size_label = mwCeramicSizeLabel->text().trimmed();
  v.wall_finish_waste = mwCeramicWaste->value();
  v.wall_finish_coverage_per_bag = mwCeramicCoveragePerBag->value();
  v.workspace_material_rows = _workspace_material_db_rows;
  v.finish_scope = mwFinishScope->currentData().toString();
  v.adhesive_row = _selected_combo_row(mwAdhesiveProduct);
  return v;
}

Json MasonryWallForm::get_data() {
  // Must precede both the snapshot and the summary, because build_masonry_payload copies the
  // segments and the prefix that this call may change.
  _sync_sketch_mark_context();
  architecture::MasonryWallPayload fields;
  // Fills the payload from the form's fields first; build_masonry_payload then writes over some of
  // them and reads others, such as the ceramic waste, back out. Leaving this out would give the
  // wall finish twins nothing to copy.
  collect_fields(fields);
  return build_masonry_payload(std::move(fields), _form_values(), *this, _compute_sketch_summary(), _editing_item_id);
}

bool MasonryWallForm::validate() {
  _sync_sketch_mark_context();
  // Only the first problem is reported, so the user may meet the next one on the following try.
  // The sync above makes the targets and the segment labels belong to the mark now in the box.
  const std::optional<QString> problem =
      masonry_validation_error(_form_values(), *this, _resolved_finish_target_indexes(), _current_sketch_mark());
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

}  // namespace kalvoro::ui
