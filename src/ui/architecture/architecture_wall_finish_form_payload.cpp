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
#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/architecture/architecture_wall_finish_form.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

using namespace architecture_ui;
namespace segment = geometry::segment;

namespace {

constexpr int kPdfWorkspaceWidth = 1280;
constexpr int kPdfWorkspaceHeight = 820;
constexpr const char* kNoSketchText = "Belum ada gambar sketch wall finish yang bisa diexport.";

QString fixed(double value, int decimals) { return to_qstring(format_fixed(value, decimals)); }

QString text_of(const Json& payload, std::string_view key) {
  return to_qstring(to_text(segment::_row_value(payload, key))).trimmed();
}

// The text under the first key that holds one, else under the second, else the fallback.
QString text_or(const Json& payload, std::string_view key, std::string_view alternate, const QString& fallback) {
  QString text = text_of(payload, key);
  if (text.isEmpty()) text = text_of(payload, alternate);
  return text.isEmpty() ? fallback : text;
}

void choose(QComboBox* box, const QString& value) {
  if (!value.isEmpty()) _set_combo_to_data(box, value);
}

bool is_manual(const Json& payload, std::string_view key) { return text_of(payload, key).toLower() == "manual"; }

}  // namespace

// ---- sketch road -------------------------------------------------------------------------------

architecture::WallFinishSketchSummary HybridWallFinishForm::_sketch_summary() const {
  return architecture::wall_finish_sketch_summary(Json::object(), {&_sketch_segments, &_sketch_voids, nullptr});
}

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
  connect(dialog.data(), &FloorFinishSketchDialog::applied, this,
          [this](const Json& payload) { run_user_action(this, [&] { _apply_sketch_payload(payload); }); });
  exec_dialog(*dialog);
  delete dialog.data();
}

void HybridWallFinishForm::_apply_sketch_payload(const Json& payload) {
  if (!payload.is_object()) return;
  _sketch_segments = stored_map_rows(payload, "segments");
  _sketch_voids = stored_map_rows(payload, "voids");
  _selected_sketch_segment_index =
      static_cast<int>(segment::_safe_index(segment::_row_value(payload, "selected_segment_index"), -1));
  _selected_sketch_void_index =
      static_cast<int>(segment::_safe_index(segment::_row_value(payload, "selected_void_index"), -1));
  _edit.sketch_applied();
  _update_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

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
  if (wfOutputLabels.size() < 6 || _loading) return;
  const QString mark = wfMark->text().trimmed();
  const QString floor = wfFloor->text().trimmed();
  wfOutputLabels[0]->setText(mark.isEmpty() ? QString("-") : mark);
  wfOutputLabels[1]->setText(floor.isEmpty() ? QString("-") : floor);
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
  const architecture::WallFinishSketchSummary summary = _sketch_summary();
  const QString plaster_mode = wfPlasterMode->currentData().toString();
  const QString mix = wfPlasterMixRatio->currentData().toString();
  const double thickness_cm = wfPlasterThicknessCm->value();
  const QString product_key = _plaster_product_key();
  const QString product_label = wfPlasterInstantProduct->currentText().trimmed();
  const double plaster_coverage = wfPlasterCoveragePerBag->value();
  const double reference_mm =
      architecture::plaster_instant_product_defaults(to_utf8(product_key)).reference_thickness_mm;
  const QVariantMap acian = _selected_combo_row(wfAcianProduct);
  const QVariantMap finish = _selected_combo_row(wfFinishProduct);
  const auto text = [](const QVariantMap& row, const char* key) { return to_utf8(row.value(key).toString()); };
  const std::string group = to_utf8(wfFinishGroup->currentData().toString());

  Json data = Json::object();
  data["wfMark"] = to_utf8(wfMark->text().trimmed());
  data["wfFloor"] = to_utf8(wfFloor->text().trimmed());
  data["wfZone"] = "";
  data["wfQty"] = 1;
  data["wfGeometrySource"] = "interactive_sketch";
  data["wfHostMark"] = "";
  data["wfApplySide"] = "sketch";
  data["wfManualArea"] = 0.0;
  data["wfType"] = to_utf8(wfType->currentData().toString());
  data["wfWaste"] = wfWaste->value();
  data["wfPlasterMode"] = to_utf8(plaster_mode);
  data["wfPlasterMixRatio"] = to_utf8(mix);
  data["wfPlasterThicknessCm"] = thickness_cm;
  data["wfPlasterThicknessMode"] = wfPlasterThicknessManualCheck->isChecked() ? "manual" : "default";
  data["wfPlasterInstantProduct"] = to_utf8(product_key);
  data["wfPlasterInstantLabel"] = to_utf8(product_label);
  data["wfPlasterCoveragePerBag"] = plaster_coverage;
  data["wfPlasterCoverageMode"] = wfPlasterCoverageManualCheck->isChecked() ? "manual" : "default";
  data["wfPlasterReferenceThicknessMm"] = reference_mm;
  data["wfAcianMode"] = to_utf8(wfAcianMode->currentData().toString());
  data["wfAcianProduct"] = text(acian, "product_name");
  data["wfAcianBrand"] = text(acian, "brand");
  data["wfAcianCoveragePerBag"] = wfAcianCoveragePerBag->value();
  data["wfAcianCoverageMode"] = wfAcianCoverageManualCheck->isChecked() ? "manual" : "default";
  data["wfFinishMode"] = to_utf8(wfFinishMode->currentData().toString());
  data["wfFinishGroup"] = group;
  data["wfFinishProduct"] = text(finish, "product_name");
  data["wfFinishBrand"] = text(finish, "brand");
  data["wfFinishCoveragePerBag"] = wfFinishCoveragePerBag->value();
  data["wfFinishCoverageMode"] = wfFinishCoverageManualCheck->isChecked() ? "manual" : "default";
  data["wfSketchSegments"] = segment::_copy_rows(_sketch_segments);
  data["wfSketchVoids"] = segment::_copy_rows(_sketch_voids);
  data["wfSketchGrossAreaM2"] = summary.gross_area_m2;
  data["wfSketchVoidAreaM2"] = summary.void_area_m2;
  data["wfSketchNetAreaBaseM2"] = summary.net_area_base_m2;
  data["wfSketchPerimeterM"] = summary.perimeter_m;
  data["wfSketchBoundaryClosed"] = summary.boundary_closed;
  // The host-linked form's keys, from this form's plaster and finish layer.
  data["wfThicknessMm"] = thickness_cm * 10.0;
  data["wfMaterialMode"] = to_utf8(plaster_mode);
  data["wfMixRatio"] = to_utf8(mix);
  data["wfInstantProduct"] = to_utf8(product_key);
  data["wfInstantProductLabel"] = to_utf8(product_label);
  data["wfInstantCoveragePerBag"] = plaster_coverage;
  data["wfInstantReferenceThicknessMm"] = reference_mm;
  data["wfProductGroup"] = group;
  data["wfMaterialProduct"] = text(finish, "product_name");
  data["wfMaterialBrand"] = text(finish, "brand");
  data["wfMaterialCoverage"] = text(finish, "coverage");
  data["wfMaterialThickness"] = text(finish, "thickness");
  return data;
}

Json HybridWallFinishForm::get_data() {
  Json data = _build_payload();
  if (_edit.editing()) {
    data["_edit_item_id"] = *_edit._editing_item_id;
    // The edit is handed over with this payload.
    _edit._editing_dirty = false;
  }
  return data;
}

bool HybridWallFinishForm::validate() {
  const architecture::WallFinishSketchSummary summary = _sketch_summary();
  WallFinishCheckValues values;
  values.finish_type = wfType->currentData().toString();
  values.segment_count = static_cast<long long>(_sketch_segments.size());
  values.boundary_closed = summary.boundary_closed;
  values.net_area_m2 = summary.net_area_base_m2;
  values.plaster_mode = wfPlasterMode->currentData().toString();
  values.plaster_thickness_cm = wfPlasterThicknessCm->value();
  values.plaster_coverage_per_bag = wfPlasterCoveragePerBag->value();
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

void HybridWallFinishForm::load_saved_item_for_edit(long long item_id, const Json& stored) {
  const Json data = stored.is_object() ? stored : Json::object();
  _edit.enter_edit(item_id, text_of(data, "wfMark"));
  {
    // One refresh at the end, not one per field.
    _loading = true;
    const auto done = std::unique_ptr<bool, void (*)(bool*)>(&_loading, [](bool* flag) { *flag = false; });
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

    wfMark->setText(text_of(data, "wfMark"));
    wfFloor->setText(text_of(data, "wfFloor"));
    {
      const QSignalBlocker type_blocker(wfType);
      choose(wfType, text_of(data, "wfType"));
    }
    // A type that names a word group sets layer and group; stored ones win. An older
    // host-linked payload stores neither, and its finish type still asks for its layer.
    const std::optional<QString> type_group = wall_finish_type_material_group(wfType->currentData().toString());
    if (const auto waste = stored_finish_number(data, "wfWaste"); waste && *waste != 0.0) wfWaste->setValue(*waste);
    choose(wfPlasterMode, text_or(data, "wfPlasterMode", "wfMaterialMode", "none"));
    choose(wfPlasterMixRatio, text_or(data, "wfPlasterMixRatio", "wfMixRatio", "1:4"));
    std::optional<double> thickness = stored_finish_number(data, "wfPlasterThicknessCm");
    if (!thickness || *thickness == 0.0) {
      thickness = _parse_numeric_text(json_to_variant(segment::_row_value(data, "wfThicknessMm")), 25.0) / 10.0;
    }
    wfPlasterThicknessCm->setValue(*thickness);
    // An older payload keeps its own thickness: without a stored mode, one that is not the
    // default is the user's, so it loads under "Manual" instead of being replaced.
    const QString thickness_mode = text_of(data, "wfPlasterThicknessMode").toLower();
    wfPlasterThicknessManualCheck->setChecked(
        thickness_mode == "manual" ||
        (thickness_mode.isEmpty() && std::abs(wfPlasterThicknessCm->value() - DEFAULT_PLASTER_THICKNESS_CM) > 1e-9));
    choose(wfPlasterInstantProduct, text_or(data, "wfPlasterInstantProduct", "wfInstantProduct", "custom"));
    std::optional<double> plaster_coverage = stored_finish_number(data, "wfPlasterCoveragePerBag");
    if (!plaster_coverage) plaster_coverage = stored_finish_number(data, "wfInstantCoveragePerBag");
    if (plaster_coverage && *plaster_coverage != 0.0) wfPlasterCoveragePerBag->setValue(*plaster_coverage);
    wfPlasterCoverageManualCheck->setChecked(is_manual(data, "wfPlasterCoverageMode"));

    choose(wfAcianMode, text_or(data, "wfAcianMode", "wfAcianMode", "none"));
    _refill_product_lists();
    _select_material_product(wfAcianProduct, text_of(data, "wfAcianProduct"), text_of(data, "wfAcianBrand"));
    if (const auto coverage = stored_finish_number(data, "wfAcianCoveragePerBag"); coverage && *coverage != 0.0) {
      wfAcianCoveragePerBag->setValue(*coverage);
    }
    wfAcianCoverageManualCheck->setChecked(is_manual(data, "wfAcianCoverageMode"));

    choose(wfFinishMode, text_or(data, "wfFinishMode", "wfFinishMode", type_group ? "enabled" : "none"));
    choose(wfFinishGroup, text_or(data, "wfFinishGroup", "wfProductGroup", type_group.value_or("ht_adhesive")));
    _refill_product_lists();
    _select_material_product(wfFinishProduct, text_or(data, "wfFinishProduct", "wfMaterialProduct", ""),
                             text_or(data, "wfFinishBrand", "wfMaterialBrand", ""));
    std::optional<double> finish_coverage = stored_finish_number(data, "wfFinishCoveragePerBag");
    if (!data.contains("wfFinishCoveragePerBag")) {
      const double first = _parse_numeric_text(json_to_variant(segment::_row_value(data, "wfMaterialCoverage")), 0.0);
      if (first != 0.0) finish_coverage = first;
    }
    if (finish_coverage && *finish_coverage != 0.0) wfFinishCoveragePerBag->setValue(*finish_coverage);
    wfFinishCoverageManualCheck->setChecked(is_manual(data, "wfFinishCoverageMode"));

    _sketch_segments = stored_map_rows(data, "wfSketchSegments");
    _sketch_voids = stored_map_rows(data, "wfSketchVoids");
    _selected_sketch_segment_index = -1;
    _selected_sketch_void_index = -1;
  }
  _refresh_plaster_mode_ui();
  _refresh_acian_mode_ui();
  _refresh_finish_mode_ui();
  _update_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

// ---- edit mode and drafts ----------------------------------------------------------------------

void HybridWallFinishForm::clear_edit_mode() { _cancel_edit_mode(); }

void HybridWallFinishForm::_cancel_edit_mode() {
  _edit.leave_edit();
  _refresh_edit_ui();
}

void HybridWallFinishForm::_refresh_edit_ui() {
  const bool editing = _edit.editing();
  if (btn_add) btn_add->setText(editing ? "UPDATE WALL_FINISH KE PROYEK" : "TAMBAH WALL_FINISH KE PROYEK");
  if (wfSketchActionStack) wfSketchActionStack->setCurrentIndex(editing ? 1 : 0);
  const QString label = _edit._editing_item_mark.isEmpty() ? QString("-") : _edit._editing_item_mark;
  wfEditStatusLabel->setText(!editing ? QString()
                             : _edit._editing_dirty ? QString("Perubahan %1 siap diupdate.").arg(label)
                                                    : QString("Mode edit: %1").arg(label));
  wfEditStatusLabel->setVisible(editing);
}

Json HybridWallFinishForm::export_draft_data() { return _build_payload(); }

void HybridWallFinishForm::restore_draft_data(const Json& data) { restore_draft_through_item_reader(*this, data); }

// ---- sketch PDF --------------------------------------------------------------------------------

bool HybridWallFinishForm::supports_sketch_pdf_export() { return !_sketch_segments.empty(); }

DrawingNoteRows HybridWallFinishForm::_sketch_info_rows() const {
  const architecture::WallFinishSketchSummary summary = _sketch_summary();
  QString mark = wfMark->text().trimmed();
  if (mark.isEmpty()) mark = _edit._editing_item_mark.trimmed();
  if (mark.isEmpty()) mark = "WF";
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
  if (!supports_sketch_pdf_export()) throw InvalidInputError(kNoSketchText);
  auto* workspace = FloorFinishSketchDialog::create<WallFinishSketchDialog>(_sketch_workspace_options());
  const auto release = std::unique_ptr<WallFinishSketchDialog, void (*)(WallFinishSketchDialog*)>(
      workspace, [](WallFinishSketchDialog* dialog) { dialog->deleteLater(); });
  workspace->resize(kPdfWorkspaceWidth, kPdfWorkspaceHeight);
  if (QLayout* layout = workspace->layout()) layout->activate();
  workspace->_refresh_view();
  return export_architecture_sketch_pdf(workspace->canvas_widget(), file_path, "Wall Finish Sketch",
                                        _sketch_info_rows());
}

}  // namespace kalvoro::ui
