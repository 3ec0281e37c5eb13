// The sketch-based wall finish form's sketch road, payload, checks, the reader of stored
// and older host-linked payloads, edit mode, drafts and the sketch drawing PDF.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <cmath>
#include <memory>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/wall_finish_payload.h"
#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_payload_fields.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/architecture/architecture_wall_finish_form.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

using namespace architecture_ui;
namespace segment = geometry::segment;

namespace {

// The size given to the undisplayed sketch dialog before it is laid out for the PDF, so the
// drawing does not depend on the size the user gave the dialog on screen.
constexpr int kPdfWorkspaceWidth = 1280;
constexpr int kPdfWorkspaceHeight = 820;
// Shown as a message box by export_sketch_pdf and carried as the exception text by
// export_sketch_pdf_to_path.
constexpr const char* kNoSketchText = "Belum ada gambar sketch wall finish yang bisa diexport.";

QString fixed(double value, int decimals) { return to_qstring(format_fixed(value, decimals)); }

// Values of other kinds are turned into text first, and the result is trimmed, so a key holding
// only spaces counts as empty for the callers below.
QString text_of(const Json& payload, std::string_view key) {
  return to_qstring(to_text(segment::_row_value(payload, key))).trimmed();
}

// The text under the first key that holds one, else under the second, else the fallback.
QString text_or(const Json& payload, std::string_view key, std::string_view alternate, const QString& fallback) {
  // Passing the same key twice means there is no older key to look under, only the fallback, as
  // the loader does for the acian mode.
  QString text = text_of(payload, key);
  if (text.isEmpty()) text = text_of(payload, alternate);
  return text.isEmpty() ? fallback : text;
}

// An empty value leaves the box on its present entry, so a stored payload without a type keeps the
// type the form already shows.
void choose(QComboBox* box, const QString& value) {
  if (!value.isEmpty()) _set_combo_to_data(box, value);
}

// Reads back the mode words that _build_payload writes. Case is ignored, and an absent key or
// other text means the default mode.
bool is_manual(const Json& payload, std::string_view key) { return text_of(payload, key).toLower() == "manual"; }

}  // namespace

// ---- sketch road -------------------------------------------------------------------------------

architecture::WallFinishSketchSummary HybridWallFinishForm::_sketch_summary() const {
  // The engine gets the addresses of the live rows and an empty object in place of a payload.
  // Nothing is kept between calls, so the labels, payload, checks and PDF notes each work from the
  // sketch as it stands at that moment.
  return architecture::wall_finish_sketch_summary(Json::object(), {&_sketch_segments, &_sketch_voids, nullptr});
}

// Both the interactive dialog and the PDF export start from these options. The dialog works on the
// rows handed over here, and the form's own rows change through _apply_sketch_payload when the
// user applies, not while drawing.
WallFinishSketchOptions HybridWallFinishForm::_sketch_workspace_options() {
  WallFinishSketchOptions options;
  options.segments = segment::_copy_rows(_sketch_segments);
  options.voids = segment::_copy_rows(_sketch_voids);
  options.selected_segment_index = _selected_sketch_segment_index;
  options.selected_void_index = _selected_sketch_void_index;
  options.parent = this;
  return options;
}

void HybridWallFinishForm::_open_sketch_workspace() {
  // The dialog is the form's child: should the form go while it runs, it goes with it.
  const QPointer<WallFinishSketchDialog> dialog =
      FloorFinishSketchDialog::create<WallFinishSketchDialog>(_sketch_workspace_options());
  // The sketch comes back through this signal alone; what exec_dialog returns is not looked at, so
  // closing without applying leaves the form as it was. The guard keeps an exception in the
  // handler from travelling through Qt's signal delivery.
  connect(dialog.data(), &FloorFinishSketchDialog::applied, this,
          [this](const Json& payload) { run_user_action(this, [&] { _apply_sketch_payload(payload); }); });
  exec_dialog(*dialog);
  // The pointer has turned null if the dialog went with its parent during the modal loop, and
  // deleting null does nothing. No member of the form is touched after exec_dialog, because the
  // form itself may be gone by then.
  delete dialog.data();
}

// Replaces the whole sketch with the applied one and then redraws everything that depends on it. A
// payload that is not an object is ignored, so the old sketch and the edit state stay untouched.
void HybridWallFinishForm::_apply_sketch_payload(const Json& payload) {
  if (!payload.is_object()) return;
  _sketch_segments = stored_map_rows(payload, "segments");
  _sketch_voids = stored_map_rows(payload, "voids");
  // The fallback of -1 is the form's mark for no selection, the same value _clear_sketch and the
  // loader set.
  _selected_sketch_segment_index =
      static_cast<int>(segment::_safe_index(segment::_row_value(payload, "selected_segment_index"), -1));
  _selected_sketch_void_index =
      static_cast<int>(segment::_safe_index(segment::_row_value(payload, "selected_void_index"), -1));
  // The edit state has to hear of the new sketch before _refresh_edit_ui, which picks the status
  // text from that state.
  _edit.sketch_applied();
  _update_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

// Ends with the same steps as applying a sketch, so emptying counts as a change to an item being
// edited. With no segments left, _update_visuals shows zeros and supports_sketch_pdf_export turns
// false.
void HybridWallFinishForm::_clear_sketch() {
  _sketch_segments = Json::array();
  _sketch_voids = Json::array();
  _selected_sketch_segment_index = -1;
  _selected_sketch_void_index = -1;
  _edit.sketch_applied();
  _update_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

void HybridWallFinishForm::_update_visuals() {
  // Slots 0 to 5 hold mark, floor, gross, void, net and perimeter in that order, so fewer than six
  // labels means the form is not built far enough to write to. While a stored item loads the call
  // does nothing, which is why the loader calls it again after its flag has dropped.
  if (wfOutputLabels.size() < 6 || _loading) return;
  const QString mark = wfMark->text().trimmed();
  const QString floor = wfFloor->text().trimmed();
  wfOutputLabels[0]->setText(mark.isEmpty() ? QString("-") : mark);
  wfOutputLabels[1]->setText(floor.isEmpty() ? QString("-") : floor);
  // Mark and floor are already written at this point; an empty sketch resets just the summary and
  // the four figures. Voids alone do not count as a sketch.
  if (_sketch_segments.empty()) {
    wfSketchSummaryLabel->setText("Sketch kosong.");
    for (int i = 2; i < 6; ++i) wfOutputLabels[i]->setText("0.00");
    return;
  }
  // The engine computes nothing for wall finish items: the figures are the sketch's own.
  const architecture::WallFinishSketchSummary summary = _sketch_summary();
  wfSketchSummaryLabel->setText(QString("Boundary: %1 edge | Void: %2 | Closed: %3")
                                    .arg(summary.panel_count)
                                    .arg(summary.void_count)
                                    .arg(summary.boundary_closed ? "Ya" : "Belum"));
  wfOutputLabels[2]->setText(fixed(summary.gross_area_m2, 2));
  wfOutputLabels[3]->setText(fixed(summary.void_area_m2, 2));
  wfOutputLabels[4]->setText(fixed(summary.net_area_base_m2, 2));
  wfOutputLabels[5]->setText(fixed(summary.perimeter_m, 2));
}

// ---- payload and checks ------------------------------------------------------------------------

Json HybridWallFinishForm::_build_payload() const {
  // Everything that is not a plain field is gathered first. The payload is then filled in three
  // passes: the bound fields, the values fixed by this kind of form or taken from the sketch, and
  // last the older keys copied from the new ones.
  const architecture::WallFinishSketchSummary summary = _sketch_summary();
  const QString product_key = _plaster_product_key();
  // Comes from the chosen product's defaults and not from a widget, and is written under both the
  // plaster key and the older instant key, so the two cannot differ.
  const double reference_mm =
      architecture::plaster_instant_product_defaults(to_utf8(product_key)).reference_thickness_mm;
  const QVariantMap acian = _selected_combo_row(wfAcianProduct);
  const QVariantMap finish = _selected_combo_row(wfFinishProduct);
  // A column missing from the row gives an empty text, since a QVariantMap answers an unknown key
  // with an invalid variant.
  const auto text = [](const QVariantMap& row, const char* key) { return to_utf8(row.value(key).toString()); };
  const auto mode_of = [](const QCheckBox* manual) { return manual->isChecked() ? "manual" : "default"; };

  architecture::WallFinishPayload payload;
  // Must run before the settings below. They overwrite some keys, and the older keys at the end
  // are copied from what this call and those settings have stored.
  collect_fields(payload);
  trim_text_values({&payload.mark, &payload.floor});
  keep_text_values({&payload.type, &payload.plaster_mode, &payload.plaster_mix_ratio, &payload.acian_mode,
                    &payload.finish_mode, &payload.finish_group});
  // A drawn face: no host, no manual area.
  payload.zone.set("");
  // A drawn face is one item however many edges or voids it has; the PDF notes print the same fact
  // as "1 area".
  payload.qty.set(1);
  payload.geometry_source.set("interactive_sketch");
  payload.host_mark.set("");
  payload.apply_side.set("sketch");
  payload.manual_area.set(0.0);
  payload.plaster_thickness_mode.set(mode_of(wfPlasterThicknessManualCheck));
  payload.plaster_instant_product.set(to_utf8(product_key));
  payload.plaster_instant_label.set(to_utf8(wfPlasterInstantProduct->currentText().trimmed()));
  payload.plaster_coverage_mode.set(mode_of(wfPlasterCoverageManualCheck));
  payload.plaster_reference_thickness.set(reference_mm);
  // The product lists' data are their whole rows; the payload keeps the rows' texts.
  payload.acian_product.set(text(acian, "product_name"));
  payload.acian_brand.set(text(acian, "brand"));
  payload.acian_coverage_mode.set(mode_of(wfAcianCoverageManualCheck));
  payload.finish_product.set(text(finish, "product_name"));
  payload.finish_brand.set(text(finish, "brand"));
  payload.finish_coverage_mode.set(mode_of(wfFinishCoverageManualCheck));
  // The rows are what the loader restores. The areas and perimeter saved next to them are not read
  // back by this form, which works them out again from the rows, so the two must be written from
  // the same sketch.
  payload.sketch_segments.set(segment::_copy_rows(_sketch_segments));
  payload.sketch_voids.set(segment::_copy_rows(_sketch_voids));
  payload.sketch_gross_area.set(summary.gross_area_m2);
  payload.sketch_void_area.set(summary.void_area_m2);
  payload.sketch_net_area_base.set(summary.net_area_base_m2);
  payload.sketch_perimeter.set(summary.perimeter_m);
  payload.sketch_boundary_closed.set(summary.boundary_closed);
  // The host-linked form's keys, from this form's plaster and finish layer.
  payload.thickness.set(wfPlasterThicknessCm->value() * 10.0);
  // Each older key takes the value already stored under its newer name instead of reading the
  // widget again, so a reader of either set sees the same layer.
  payload.material_mode.set(payload.plaster_mode.stored());
  payload.mix_ratio.set(payload.plaster_mix_ratio.stored());
  payload.instant_product.set(payload.plaster_instant_product.stored());
  payload.instant_product_label.set(payload.plaster_instant_label.stored());
  payload.instant_coverage_per_bag.set(payload.plaster_coverage_per_bag.stored());
  payload.instant_reference_thickness.set(reference_mm);
  payload.product_group.set(payload.finish_group.stored());
  payload.material_product.set(payload.finish_product.stored());
  payload.material_brand.set(payload.finish_brand.stored());
  // Coverage and thickness are the product row's own texts here. A coverage typed by hand is not
  // copied to this older key.
  payload.material_coverage.set(text(finish, "coverage"));
  payload.material_thickness.set(text(finish, "thickness"));
  return payload.to_json();
}

// The payload as handed over for saving: unlike a draft it names the edited item and ends the
// pending state. Calling it merely to look at the data would therefore drop the mark for unsaved
// changes.
Json HybridWallFinishForm::get_data() {
  Json data = _build_payload();
  if (_edit.editing()) {
    // The id may be dereferenced because editing() has just been checked. A new item has no such
    // key.
    data["_edit_item_id"] = *_edit._editing_item_id;
    // The edit is handed over with this payload.
    _edit._editing_dirty = false;
  }
  return data;
}

// Gathers the widget values and sketch figures and leaves the rules to
// wall_finish_validation_problem. No problem text means the form may be saved; otherwise the text
// is shown and false returned, so the caller need not report anything itself.
bool HybridWallFinishForm::validate() {
  const architecture::WallFinishSketchSummary summary = _sketch_summary();
  WallFinishCheckValues values;
  values.finish_type = wfType->currentData().toString();
  // Counts the raw rows, while the closed flag and net area come from the summary worked out from
  // them.
  values.segment_count = static_cast<long long>(_sketch_segments.size());
  values.boundary_closed = summary.boundary_closed;
  values.net_area_m2 = summary.net_area_base_m2;
  values.plaster_mode = wfPlasterMode->currentData().toString();
  values.plaster_thickness_cm = wfPlasterThicknessCm->value();
  values.plaster_coverage_per_bag = wfPlasterCoveragePerBag->value();
  // A layer counts as switched on only when the box's data is exactly "enabled"; the PDF notes use
  // the same test.
  values.acian_enabled = wfAcianMode->currentData().toString() == "enabled";
  values.acian_coverage_per_bag = wfAcianCoveragePerBag->value();
  values.finish_enabled = wfFinishMode->currentData().toString() == "enabled";
  values.finish_coverage_per_bag = wfFinishCoveragePerBag->value();
  const std::optional<QString> problem = wall_finish_validation_problem(values);
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

// ---- loading -----------------------------------------------------------------------------------

bool HybridWallFinishForm::has_pending_edit_changes() const { return _edit.has_pending_changes(); }

// Fills the form from a stored item in three stages: enter edit mode, set each widget with signals
// held back, then refresh once. Newer keys are read first and the host-linked form's keys serve as
// fallback. The order inside matters, since product lists must be filled before a product can be
// selected in them.
void HybridWallFinishForm::load_saved_item_for_edit(long long item_id, const Json& stored) {
  namespace keys = architecture::wall_finish_keys;
  // Anything but an object loads as an empty payload, so the fallbacks below apply instead of a
  // failure.
  const Json data = stored.is_object() ? stored : Json::object();
  _edit.enter_edit(item_id, text_of(data, keys::mark.key));
  {
    // One refresh at the end, not one per field.
    _loading = true;
    // Drops the loading flag when the block ends, also when a reader throws. Without it
    // _update_visuals would go on returning early and the figures would stay frozen.
    const auto done = std::unique_ptr<bool, void (*)(bool*)>(&_loading, [](bool* flag) { *flag = false; });
    // Blocked because handlers answering a changed mode, product or manual box could overwrite
    // values that this block has set or is about to set. The blockers lift at the end of the
    // block, before the refreshes.
    const QSignalBlocker plaster_mode(wfPlasterMode);
    const QSignalBlocker plaster_product(wfPlasterInstantProduct);
    const QSignalBlocker plaster_thickness_manual(wfPlasterThicknessManualCheck);
    const QSignalBlocker plaster_coverage_manual(wfPlasterCoverageManualCheck);
    const QSignalBlocker acian_mode(wfAcianMode);
    const QSignalBlocker acian_product(wfAcianProduct);
    const QSignalBlocker acian_manual(wfAcianCoverageManualCheck);
    const QSignalBlocker finish_mode(wfFinishMode);
    const QSignalBlocker finish_group(wfFinishGroup);
    const QSignalBlocker finish_product(wfFinishProduct);
    const QSignalBlocker finish_manual(wfFinishCoverageManualCheck);

    wfMark->setText(text_of(data, keys::mark.key));
    wfFloor->setText(text_of(data, keys::floor.key));
    {
      const QSignalBlocker type_blocker(wfType);
      choose(wfType, text_of(data, keys::type.key));
    }
    // A type that names a word group sets layer and group; stored ones win. An older
    // host-linked payload stores neither, and its finish type still asks for its layer.
    const std::optional<QString> type_group = wall_finish_type_material_group(wfType->currentData().toString());
    // An absent or zero waste leaves the number already in the box.
    if (const auto waste = stored_finish_number(data, keys::waste.key); waste && *waste != 0.0) {
      wfWaste->setValue(*waste);
    }
    // For example, a payload with just the older material_mode takes its mode from there, and one
    // with neither key gets "none".
    choose(wfPlasterMode, text_or(data, keys::plaster_mode.key, keys::material_mode.key, "none"));
    choose(wfPlasterMixRatio, text_or(data, keys::plaster_mix_ratio.key, keys::mix_ratio.key, "1:4"));
    // The newer key is in centimetres and the older one in millimetres. An older 30 becomes 30 /
    // 10 = 3.0 cm, and a text that cannot be read falls back to 25 mm, which gives 2.5 cm.
    std::optional<double> thickness = stored_finish_number(data, keys::plaster_thickness.key);
    if (!thickness || *thickness == 0.0) {
      thickness = _parse_numeric_text(json_to_variant(segment::_row_value(data, keys::thickness.key)), 25.0) / 10.0;
    }
    wfPlasterThicknessCm->setValue(*thickness);
    // An older payload keeps its own thickness: without a stored mode, one that is not the
    // default is the user's, so it loads under "Manual" instead of being replaced.
    const QString thickness_mode = text_of(data, keys::plaster_thickness_mode.key).toLower();
    // Compares the value the spin box holds, not the stored number, since setValue rounds to the
    // box's decimals and keeps within its range. The small tolerance absorbs floating-point noise.
    wfPlasterThicknessManualCheck->setChecked(
        thickness_mode == "manual" ||
        (thickness_mode.isEmpty() && std::abs(wfPlasterThicknessCm->value() - DEFAULT_PLASTER_THICKNESS_CM) > 1e-9));
    choose(wfPlasterInstantProduct,
           text_or(data, keys::plaster_instant_product.key, keys::instant_product.key, "custom"));
    // The older key is asked only when the newer one gives no number. A newer value of zero is not
    // replaced by the older one; it just leaves the box as it is.
    std::optional<double> plaster_coverage = stored_finish_number(data, keys::plaster_coverage_per_bag.key);
    if (!plaster_coverage) plaster_coverage = stored_finish_number(data, keys::instant_coverage_per_bag.key);
    if (plaster_coverage && *plaster_coverage != 0.0) wfPlasterCoveragePerBag->setValue(*plaster_coverage);
    wfPlasterCoverageManualCheck->setChecked(is_manual(data, keys::plaster_coverage_mode.key));

    choose(wfAcianMode, text_or(data, keys::acian_mode.key, keys::acian_mode.key, "none"));
    // The lists must hold their rows before the stored product can be found in them by name and
    // brand.
    _refill_product_lists();
    _select_material_product(wfAcianProduct, text_of(data, keys::acian_product.key),
                             text_of(data, keys::acian_brand.key));
    if (const auto coverage = stored_finish_number(data, keys::acian_coverage_per_bag.key);
        coverage && *coverage != 0.0) {
      wfAcianCoveragePerBag->setValue(*coverage);
    }
    wfAcianCoverageManualCheck->setChecked(is_manual(data, keys::acian_coverage_mode.key));

    // Without a stored mode, a type that names a material group switches the layer on, and any
    // other type leaves it off. The group below falls back in the same way.
    choose(wfFinishMode,
           text_or(data, keys::finish_mode.key, keys::finish_mode.key, type_group ? "enabled" : "none"));
    choose(wfFinishGroup,
           text_or(data, keys::finish_group.key, keys::product_group.key, type_group.value_or("ht_adhesive")));
    // Filled a second time because the finish group was chosen with its signals blocked, so
    // nothing else has brought the product list in line with it.
    _refill_product_lists();
    _select_material_product(wfFinishProduct, text_or(data, keys::finish_product.key, keys::material_product.key, ""),
                             text_or(data, keys::finish_brand.key, keys::material_brand.key, ""));
    std::optional<double> finish_coverage = stored_finish_number(data, keys::finish_coverage_per_bag.key);
    // The older material_coverage text is read only when the newer key is absent altogether, not
    // when it is present but empty. A text that gives no number parses as 0 and is dropped, so the
    // spin box keeps its value.
    if (!data.contains(keys::finish_coverage_per_bag.key)) {
      const double first =
          _parse_numeric_text(json_to_variant(segment::_row_value(data, keys::material_coverage.key)), 0.0);
      if (first != 0.0) finish_coverage = first;
    }
    if (finish_coverage && *finish_coverage != 0.0) wfFinishCoveragePerBag->setValue(*finish_coverage);
    wfFinishCoverageManualCheck->setChecked(is_manual(data, keys::finish_coverage_mode.key));

    _sketch_segments = stored_map_rows(data, keys::sketch_segments.key);
    _sketch_voids = stored_map_rows(data, keys::sketch_voids.key);
    // A selection belongs to the sketch shown before; its index could point at the wrong row or
    // past the end of the new ones.
    _selected_sketch_segment_index = -1;
    _selected_sketch_void_index = -1;
  }
  // Loading is over and signals flow again, so these calls do in one go what the blocked handlers
  // would have done field by field, from the values now in the widgets.
  _refresh_plaster_mode_ui();
  _refresh_acian_mode_ui();
  _refresh_finish_mode_ui();
  _update_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

// ---- edit mode and drafts ----------------------------------------------------------------------

void HybridWallFinishForm::clear_edit_mode() { _cancel_edit_mode(); }

// Ends the link to the stored item but leaves fields and sketch as they are, so what is on screen
// can still be added as a new item.
void HybridWallFinishForm::_cancel_edit_mode() {
  _edit.leave_edit();
  _refresh_edit_ui();
}

void HybridWallFinishForm::_refresh_edit_ui() {
  const bool editing = _edit.editing();
  // The button and the action stack may not exist yet when this runs, hence the checks. The status
  // label is used without one and must have been built before.
  if (btn_add) btn_add->setText(editing ? "UPDATE WALL_FINISH KE PROYEK" : "TAMBAH WALL_FINISH KE PROYEK");
  if (wfSketchActionStack) wfSketchActionStack->setCurrentIndex(editing ? 1 : 0);
  const QString label = _edit._editing_item_mark.isEmpty() ? QString("-") : _edit._editing_item_mark;
  // Three states: no text outside edit mode, a notice that changes are ready while the edit is
  // dirty, and otherwise the plain edit mode with the item's mark.
  wfEditStatusLabel->setText(!editing ? QString()
                             : _edit._editing_dirty ? QString("Perubahan %1 siap diupdate.").arg(label)
                                                    : QString("Mode edit: %1").arg(label));
  wfEditStatusLabel->setVisible(editing);
}

// Uses _build_payload and not get_data, so saving a draft neither clears the pending edit nor
// writes the item id into the draft.
Json HybridWallFinishForm::export_draft_data() { return _build_payload(); }

void HybridWallFinishForm::restore_draft_data(const Json& data) { restore_draft_through_item_reader(*this, data); }

// ---- sketch PDF --------------------------------------------------------------------------------

bool HybridWallFinishForm::supports_sketch_pdf_export() { return !_sketch_segments.empty(); }

DrawingNoteRows HybridWallFinishForm::_sketch_info_rows() const {
  const architecture::WallFinishSketchSummary summary = _sketch_summary();
  // The mark typed in the form wins, then the mark the edited item had when it was loaded, and
  // last a fixed one, so the notes have a heading even for an unnamed sketch.
  QString mark = wfMark->text().trimmed();
  if (mark.isEmpty()) mark = _edit._editing_item_mark.trimmed();
  if (mark.isEmpty()) mark = "WF";
  // The test is on the entry's data and the print on its text: an entry without data is not a real
  // type, and its caption must not appear in the drawing.
  QString finish_type = wfType->currentData().toString().trimmed().isEmpty() ? QString()
                                                                              : wfType->currentText().trimmed();
  if (finish_type.isEmpty()) finish_type = "Wall Finish";
  const QString floor = wfFloor->text().trimmed();
  DrawingNoteRows details{
      {"Floor", floor.isEmpty() ? QString("-") : floor},
      {"Finish Type", finish_type},
      {"Area", QString("Gross %1 m2 | Void %2 m2 | Net %3 m2")
                   .arg(fixed(summary.gross_area_m2, 2), fixed(summary.void_area_m2, 2),
                        fixed(summary.net_area_base_m2, 2))},
      {"Perimeter", fixed(summary.perimeter_m, 2) + " m"},
  };
  // The engine computes no bags for wall finish items and the form none of its own, so the
  // layer rows print what the form holds instead of a bag count that would read as zero.
  const QString plaster_mode = wfPlasterMode->currentData().toString();
  // Each plaster kind adds only the parts that apply to it: the mix ratio for conventional
  // plaster, product and coverage for instant plaster. Without plaster the row is left out.
  if (plaster_mode != "none") {
    QStringList parts{wfPlasterMode->currentText(), fixed(wfPlasterThicknessCm->value(), 1) + " cm"};
    if (plaster_mode == "conventional_plaster") parts << wfPlasterMixRatio->currentData().toString();
    if (plaster_mode == "instant_plaster") {
      parts << wfPlasterInstantProduct->currentText().trimmed()
            << fixed(wfPlasterCoveragePerBag->value(), 2) + " m2/sak";
    }
    details.emplace_back("Plaster", parts.join(" | "));
  }
  if (wfAcianMode->currentData().toString() == "enabled") {
    QStringList parts;
    if (const QString name = _selected_combo_row(wfAcianProduct).value("product_name").toString().trimmed();
        !name.isEmpty()) {
      parts << name;
    }
    parts << fixed(wfAcianCoveragePerBag->value(), 2) + " m2/sak";
    details.emplace_back("Acian", parts.join(" | "));
  }
  if (wfFinishMode->currentData().toString() == "enabled") {
    // The group's caption always leads the row; the product name follows only when one is
    // selected, so no empty part appears between the separators.
    QStringList parts{wfFinishGroup->currentText()};
    if (const QString name = _selected_combo_row(wfFinishProduct).value("product_name").toString().trimmed();
        !name.isEmpty()) {
      parts << name;
    }
    parts << fixed(wfFinishCoveragePerBag->value(), 2) + " m2/sak";
    details.emplace_back("Finish Layer", parts.join(" | "));
  }
  return compose_architecture_drawing_note_rows(mark, finish_type, "1 area", fixed(summary.net_area_base_m2, 2) + " m2",
                                                details);
}

// The interactive way to the PDF. An empty result means nothing was written, either for want of a
// sketch or because the path prompt was given up; a failure while writing leaves as an exception
// for the caller to report.
std::optional<QString> HybridWallFinishForm::export_sketch_pdf(QWidget* parent) {
  if (!supports_sketch_pdf_export()) {
    themed_information(this, "Export Sketch PDF", kNoSketchText);
    return std::nullopt;
  }
  QString mark = wfMark->text().trimmed();
  if (mark.isEmpty()) mark = _edit._editing_item_mark.trimmed();
  if (mark.isEmpty()) mark = "WallFinish";
  const std::optional<QString> path = _prompt_sketch_pdf_path(parent ? parent : this, mark, "WallFinish");
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

QString HybridWallFinishForm::export_sketch_pdf_to_path(const QString& file_path) {
  // Throws instead of showing a box, so this entry can also serve callers that bring their own
  // path and report errors themselves.
  if (!supports_sketch_pdf_export()) throw InvalidInputError(kNoSketchText);
  // A dialog that is not shown on screen, built from the form's current rows, so the PDF has the
  // sketch as last applied.
  auto* workspace = FloorFinishSketchDialog::create<WallFinishSketchDialog>(_sketch_workspace_options());
  // Releases the dialog also when the export throws. Deletion waits for the event loop, so events
  // still queued for the dialog do not meet a dead object.
  const auto release = std::unique_ptr<WallFinishSketchDialog, void (*)(WallFinishSketchDialog*)>(
      workspace, [](WallFinishSketchDialog* dialog) { dialog->deleteLater(); });
  workspace->resize(kPdfWorkspaceWidth, kPdfWorkspaceHeight);
  // Qt lays out a widget when it is shown, which does not happen here, so the layout is run by
  // hand after the resize. The view is refreshed after that, since the canvas has its final size
  // only then.
  if (QLayout* layout = workspace->layout()) layout->activate();
  workspace->_refresh_view();
  return export_architecture_sketch_pdf(workspace->canvas_widget(), file_path, "Wall Finish Sketch",
                                        _sketch_info_rows());
}

}  // namespace kalvoro::ui
