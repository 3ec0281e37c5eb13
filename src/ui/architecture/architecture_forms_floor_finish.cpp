// The floor finish form: its sections, the product and screed rules, the sketch road
// through the floor finish workspace, edit mode, drafts and the sketch drawing PDF.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <memory>

#include "core/architecture/floor_finish_payload.h"
#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_form_widgets.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/architecture/architecture_payload_fields.h"
#include "ui/architecture/architecture_section_helpers.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

using namespace architecture_ui;
namespace segment = geometry::segment;

namespace {

// The sketch group has a fixed height, so _refresh_edit_ui must switch between these two values.
// The extra 40 pixels make room for the status line and the commit and cancel buttons, which are
// visible in edit mode alone.
constexpr int kSketchGroupHeight = 114;
constexpr int kSketchGroupEditHeight = 154;
// The size given to the off-screen workspace before its canvas is drawn into the PDF, so the page
// does not depend on how large a user last made the dialog.
constexpr int kPdfWorkspaceWidth = 1280;
constexpr int kPdfWorkspaceHeight = 820;
// One text for two outcomes: export_sketch_pdf shows it in a message box,
// export_sketch_pdf_to_path throws it as an error.
constexpr const char* kNoSketchText = "Belum ada gambar sketch floor finish yang bisa diexport.";

QString fixed(double value, int decimals) { return to_qstring(format_fixed(value, decimals)); }

// The form's fields that stand for no payload key: the two "Manual" boxes (the payload
// keeps their modes) and the product information.
constexpr engine::KeyDescriptor kCoverageManualField{.key = "ffCoverageManualCheck", .type = engine::KeyType::flag};
constexpr engine::KeyDescriptor kScreedManualField{.key = "ffScreedManualCheck", .type = engine::KeyType::flag};
constexpr engine::KeyDescriptor kMaterialInfoField{.key = "ffMaterialInfo", .type = engine::KeyType::text};

// These two strings go into the payload as the coverage and screed modes. load_saved_item_for_edit
// compares the stored mode with "manual", so a changed spelling here would make saved manual
// values load as automatic ones.
const char* mode_of(const QCheckBox* manual) { return manual->isChecked() ? "manual" : "system_default"; }

QString text_of(const Json& payload, std::string_view key) {
  return to_qstring(to_text(segment::_row_value(payload, key))).trimmed();
}

// Puts a box and its "Manual" tick into one grid cell, with the stretch at the end keeping both to
// the left. The holder starts without a parent; adding it to the specification grid hands it to
// the group box.
QWidget* with_manual(QWidget* field, QCheckBox* manual) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(field);
  row->addWidget(manual);
  row->addStretch(1);
  return holder;
}

}  // namespace

FloorFinishForm::FloorFinishForm(QWidget* parent) : BaseForm("floor_finish", "Input Data Floor Finish", parent) {}

// ---- construction ------------------------------------------------------------------------------

void FloorFinishForm::build_form(QVBoxLayout* layout) {
  // "Data Umum"
  QGroupBox* info = create_group_box("Data Umum");
  info->setProperty(SECTION_SPAN_PROPERTY, 1);
  info->setMaximumHeight(84);
  ffMark = new QLineEdit;
  ffFloor = new QLineEdit;
  _add_general_fields(info, ffMark, ffFloor);

  // "Sketch Workspace"
  SketchWorkspaceSection sketch = create_architecture_sketch_workspace_section(this, kSketchGroupHeight);
  ffSketchGroup = sketch.group;
  ffSketchOpenBtn = sketch.open_button;
  ffSketchClearBtn = sketch.clear_button;
  ffSketchEditBtn = sketch.edit_button;
  ffSketchCommitBtn = sketch.commit_button;
  ffSketchCancelEditBtn = sketch.cancel_button;
  ffSketchSummaryLabel = sketch.summary_label;
  ffEditStatusLabel = sketch.edit_status_label;

  // "Specification"
  QGroupBox* spec = create_group_box("Specification");
  spec->setProperty(SECTION_SPAN_PROPERTY, 2);
  ffType = new QComboBox;
  // The type list starts with the placeholder alone, and set_finish_type_options fills it later.
  // Readers of the choice go by the item's datum, not its caption, so the placeholder does not
  // count as a type.
  _set_master_type_combo_options(ffType, {}, TYPE_PLACEHOLDER);
  _configure_wide_combo(ffType, 280);
  ffWaste = _real_box(1, 0.0, 50.0, " %", 7.0);
  ffMaterialProduct = new QComboBox;
  _set_material_product_combo_options(ffMaterialProduct, {}, PRODUCT_PLACEHOLDER);
  _configure_wide_combo(ffMaterialProduct, 300);
  ffCoveragePerBag = _real_box(2, 0.0, 100.0, " m2/sak", 0.0);
  ffCoverageManualCheck = new QCheckBox("Manual");
  ffScreedMixRatio = new QComboBox;
  // The caption is spaced and the datum is not: "1:4" is shown as "1 : 4" while "1:4" stays the
  // datum. The quantities and the lookup on loading use the datum, so the caption can change
  // without touching saved items.
  for (const char* ratio : {"1:3", "1:4", "1:5", "1:6"}) {
    ffScreedMixRatio->addItem(QString(ratio).replace(":", " : "), QString(ratio));
  }
  ffScreedThicknessCm = _real_box(1, 0.0, 30.0, " cm", DEFAULT_SCREED_THICKNESS_CM);
  ffScreedManualCheck = new QCheckBox("Manual");
  ffMaterialInfo = new QLabel(NO_PRODUCT_INFO);
  ffMaterialInfo->setWordWrap(true);
  auto* spec_grid = new QGridLayout(spec);
  spec_grid->addWidget(_field_label("Finish Type:"), 0, 0);
  spec_grid->addWidget(ffType, 0, 1);
  spec_grid->addWidget(_field_label("Waste:"), 0, 2);
  spec_grid->addWidget(ffWaste, 0, 3);
  spec_grid->addWidget(_field_label("Adhesive Product:"), 1, 0);
  spec_grid->addWidget(ffMaterialProduct, 1, 1, 1, 3);
  spec_grid->addWidget(_field_label("Coverage / sak:"), 2, 0);
  spec_grid->addWidget(with_manual(ffCoveragePerBag, ffCoverageManualCheck), 2, 1);
  spec_grid->addWidget(_field_label("Mix Screed:"), 2, 2);
  spec_grid->addWidget(ffScreedMixRatio, 2, 3);
  spec_grid->addWidget(_field_label("Screed Thickness:"), 3, 0);
  spec_grid->addWidget(with_manual(ffScreedThicknessCm, ffScreedManualCheck), 3, 1);
  spec_grid->addWidget(ffMaterialInfo, 3, 2, 1, 2);

  // The order of these captions is a contract with _update_sketch_visuals, which writes the labels
  // by index: 0 is the mark, 1 the floor, 2 the net area, and so on to 6 for the cement bags.
  // Insert or move a caption and the indexes there must follow.
  auto [output, labels] = create_architecture_output_geometry_group(
      this, {"MARK/GROUP", "FLOOR", "NETT AREA (m2)", "SKIRTING (m)", "ADHESIVE (sak)", "PASIR (m3)", "SEMEN (sak)"});
  ffOutputLabels = labels;

  layout->addWidget(info);
  layout->addWidget(ffSketchGroup);
  layout->addWidget(spec);
  layout->addWidget(output);

  namespace keys = architecture::floor_finish_keys;
  // Each pair holds a reference to its descriptor, not a copy. The descriptors have static
  // lifetime, so they stay valid after build_form returns. A descriptor declared as an ordinary
  // local here would not.
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, ffMark},
      {keys::floor, ffFloor},
      {keys::type, ffType},
      {keys::waste, ffWaste},
      {keys::material_product, ffMaterialProduct},
      {keys::coverage_per_bag, ffCoveragePerBag},
      {kCoverageManualField, ffCoverageManualCheck},
      {keys::screed_mix_ratio, ffScreedMixRatio},
      {keys::screed_thickness, ffScreedThicknessCm},
      {kScreedManualField, ffScreedManualCheck},
      {kMaterialInfoField, ffMaterialInfo},
  };
  for (const auto& [key, widget] : fields) {
    // The object name and the registered key come from the same descriptor, so a widget found by
    // name and a value found by key cannot drift apart.
    widget->setObjectName(to_qstring(key.key));
    register_field(key, widget);
  }

  // The lambda takes no arguments, which lets one slot serve text, number and index signals alike,
  // since Qt drops the surplus arguments. The connections come after the boxes got their starting
  // values, so building the form does not set off a chain of refreshes.
  const auto refresh = [this] { _update_sketch_visuals(); };
  connect(ffMark, &QLineEdit::textChanged, this, refresh);
  connect(ffFloor, &QLineEdit::textChanged, this, refresh);
  connect(ffWaste, &QDoubleSpinBox::valueChanged, this, refresh);
  connect(ffCoveragePerBag, &QDoubleSpinBox::valueChanged, this, refresh);
  connect(ffScreedThicknessCm, &QDoubleSpinBox::valueChanged, this, refresh);
  connect(ffScreedMixRatio, &QComboBox::currentIndexChanged, this, refresh);
  // A product change does more than a refresh: it goes through _update_material_info, which may
  // write the coverage box before the output row is computed again.
  connect(ffMaterialProduct, &QComboBox::currentIndexChanged, this, [this] { _update_material_info(); });
  connect(ffCoverageManualCheck, &QCheckBox::toggled, this, [this] { _refresh_coverage_mode_ui(); });
  connect(ffScreedManualCheck, &QCheckBox::toggled, this, [this] { _refresh_screed_mode_ui(); });
  connect(ffSketchOpenBtn, &QPushButton::clicked, this,
          [this] { run_user_action(this, [this] { _open_sketch_workspace(); }); });
  connect(ffSketchClearBtn, &QPushButton::clicked, this, [this] { _clear_sketch(); });
  // The form only announces the wish here. Neither the sketch nor the edit state changes in this
  // handler; that is left to whoever receives the signal.
  connect(ffSketchEditBtn, &QPushButton::clicked, this, [this] { emit edit_saved_sketch_requested(); });
  // Committing an edit takes the same path as adding an item. The two cases are told apart by the
  // item id that get_data puts into the payload while an edit is open.
  connect(ffSketchCommitBtn, &QPushButton::clicked, this, [this] {
    run_user_action(this, [this] { on_add_clicked(); }, "Error", "Failed to add item: ");
  });
  connect(ffSketchCancelEditBtn, &QPushButton::clicked, this, [this] { _cancel_edit_mode(); });

  // The starting values were set before the slots were connected, so the dependent state is
  // brought up by hand: product text and coverage, enabled boxes, output row, and last the edit
  // controls, which start hidden.
  _update_material_info();
  _refresh_coverage_mode_ui();
  _refresh_screed_mode_ui();
  _update_sketch_visuals();
  _refresh_edit_ui();
}

// ---- master data -------------------------------------------------------------------------------

void FloorFinishForm::set_finish_type_options(const QStringList& type_names) {
  // No signal blocker is needed as in set_material_product_rows, because build_form connects
  // nothing to the type list and no figure in the output row depends on it.
  _set_master_type_combo_options(ffType, type_names, TYPE_PLACEHOLDER);
}

void FloorFinishForm::set_material_product_rows(const std::vector<MaterialLibraryRecord>& rows) {
  _material_rows = rows;
  {
    // Clearing and refilling the list moves its current index. Blocking the signal keeps
    // _update_material_info from running on a half-filled list; it runs once below, when the rows
    // are complete.
    const QSignalBlocker blocker(ffMaterialProduct);
    _set_material_product_combo_options(ffMaterialProduct, _material_rows, PRODUCT_PLACEHOLDER);
  }
  _update_material_info();
}

// ---- product, coverage and screed --------------------------------------------------------------

double FloorFinishForm::_default_coverage_per_bag() const {
  // The list's datum is the whole product row, and the placeholder yields an empty one. No product
  // therefore means 0 coverage, as does a coverage text that cannot be read, and a negative number
  // is raised to 0.
  const QVariantMap row = _selected_combo_row(ffMaterialProduct);
  if (row.isEmpty()) return 0.0;
  return std::max(0.0, _parse_numeric_text(row.value("coverage"), 0.0));
}

void FloorFinishForm::_update_material_info() {
  ffMaterialInfo->setText(material_product_info_text(_selected_combo_row(ffMaterialProduct), NO_PRODUCT_INFO));
  // With "Manual" unticked the coverage follows the product. With it ticked the typed value
  // survives a change of product, and only the information text changes.
  if (!ffCoverageManualCheck->isChecked()) ffCoveragePerBag->setValue(_default_coverage_per_bag());
  // Needed although setValue already triggers a refresh, because the box signals only a real
  // change: going from one product to another with the same coverage would stay silent.
  _update_sketch_visuals();
}

void FloorFinishForm::_refresh_coverage_mode_ui() {
  const bool manual = ffCoverageManualCheck->isChecked();
  ffCoveragePerBag->setEnabled(manual);
  // Unticking "Manual" discards the typed value. With a product of 4.5 m2 per sak and 5.0 typed,
  // the box goes back to 4.5; ticking it again starts from 4.5, not from 5.0.
  if (!manual) ffCoveragePerBag->setValue(_default_coverage_per_bag());
  _update_sketch_visuals();
}

// Works like the coverage switch, but the automatic value is a fixed default rather than something
// read from the product, so changing the product leaves the screed thickness alone.
void FloorFinishForm::_refresh_screed_mode_ui() {
  const bool manual = ffScreedManualCheck->isChecked();
  ffScreedThicknessCm->setEnabled(manual);
  if (!manual) ffScreedThicknessCm->setValue(DEFAULT_SCREED_THICKNESS_CM);
  _update_sketch_visuals();
}

// ---- sketch summary, quantities, output row ----------------------------------------------------

architecture::BoundarySketchSummary FloorFinishForm::_sketch_summary() const {
  // The summary reads its rows as JSON through pointers, so the index list is turned into a JSON
  // array first. That array is a local and has to live until the call returns, which it does as a
  // named variable.
  Json no_skirting = Json::array();
  for (const int index : _sketch_no_skirting_segments) no_skirting.push_back(index);
  return architecture::floor_finish_sketch_summary(Json::object(),
                                                   {&_sketch_segments, &_sketch_voids, &no_skirting});
}

// Nothing is cached: each call measures the sketch again and reads the boxes as they stand. The
// output row, the payload and the PDF notes all come through here, so they agree as long as no box
// changes between them.
FloorFinishQuantities FloorFinishForm::_quantities() const {
  return floor_finish_quantities(_sketch_summary().net_area_base_m2, ffWaste->value(), ffCoveragePerBag->value(),
                                 ffScreedThicknessCm->value(), ffScreedMixRatio->currentData().toString());
}

void FloorFinishForm::_update_sketch_visuals() {
  // Indexes 0 to 6 are written below, so a shorter list would be read past its end.
  if (ffOutputLabels.size() < 7) return;
  const QString mark = ffMark->text().trimmed();
  const QString floor = ffFloor->text().trimmed();
  ffOutputLabels[0]->setText(mark.isEmpty() ? QString("-") : mark);
  ffOutputLabels[1]->setText(floor.isEmpty() ? QString("-") : floor);
  if (_sketch_segments.empty()) {
    ffSketchSummaryLabel->setText("Sketch kosong.");
    // The zeros carry the same decimals as the computed figures below, three for the sand and two
    // for the rest. Entry 3, "0.000", lands on label 5, the sand. Change the precision in both
    // places.
    const char* zeros[] = {"0.00", "0.00", "0.00", "0.000", "0.00"};
    for (int i = 0; i < 5; ++i) ffOutputLabels[i + 2]->setText(zeros[i]);
    return;
  }
  // A closed boundary of four edges with one void reads "Boundary: 4 edge | Void: 1 | Closed: Ya".
  // The figures are shown for an open boundary as well; the text tells the user about it.
  const architecture::BoundarySketchSummary summary = _sketch_summary();
  ffSketchSummaryLabel->setText(QString("Boundary: %1 edge | Void: %2 | Closed: %3")
                                    .arg(summary.segment_count)
                                    .arg(summary.void_count)
                                    .arg(summary.boundary_closed ? "Ya" : "Belum"));
  const FloorFinishQuantities quantities = _quantities();
  ffOutputLabels[2]->setText(fixed(summary.net_area_base_m2, 2));
  ffOutputLabels[3]->setText(fixed(summary.skirting_m, 2));
  ffOutputLabels[4]->setText(fixed(quantities.adhesive_bags, 2));
  ffOutputLabels[5]->setText(fixed(quantities.screed.sand_m3, 3));
  ffOutputLabels[6]->setText(fixed(quantities.screed.cement_bags, 2));
}

// ---- the sketch road ---------------------------------------------------------------------------

FloorFinishSketchOptions FloorFinishForm::_sketch_workspace_options() {
  FloorFinishSketchOptions options;
  options.segments = segment::_copy_rows(_sketch_segments);
  options.voids = segment::_copy_rows(_sketch_voids);
  options.no_skirting_segments = _sketch_no_skirting_segments;
  options.selected_segment_index = _selected_sketch_segment_index;
  options.selected_void_index = _selected_sketch_void_index;
  options.parent = this;
  return options;
}

void FloorFinishForm::_open_sketch_workspace() {
  // The dialog is the form's child: should the form go while it runs, it goes with it.
  const QPointer<FloorFinishSketchDialog> dialog = FloorFinishSketchDialog::create(_sketch_workspace_options());
  // Connected before the dialog runs, since its changes reach the form through this signal.
  // Closing the dialog without applying leaves the form's sketch as it was.
  connect(dialog.data(), &FloorFinishSketchDialog::applied, this,
          [this](const Json& payload) { run_user_action(this, [&] { _apply_sketch_payload(payload); }); });
  exec_dialog(*dialog);
  // If the form took the dialog down with it, the QPointer is null by now and deleting null does
  // nothing. A plain pointer would be deleted twice.
  delete dialog.data();
}

void FloorFinishForm::_apply_sketch_payload(const Json& payload) {
  // Anything but an object is ignored as a whole, so a bad payload cannot leave half of the sketch
  // replaced. An object replaces all five sketch members together, which matters because the
  // skirting and selection entries are indexes into the rows.
  if (!payload.is_object()) return;
  _sketch_segments = stored_map_rows(payload, "segments");
  _sketch_voids = stored_map_rows(payload, "voids");
  _sketch_no_skirting_segments = stored_index_list(segment::_row_value(payload, "no_skirting_segments"));
  _selected_sketch_segment_index =
      static_cast<int>(segment::_safe_index(segment::_row_value(payload, "selected_segment_index"), -1));
  _selected_sketch_void_index =
      static_cast<int>(segment::_safe_index(segment::_row_value(payload, "selected_void_index"), -1));
  // Tells the edit state about the new sketch before _refresh_edit_ui, which takes its status text
  // from that state; the other way round the label would show the old status.
  _edit.sketch_applied();
  _update_sketch_visuals();
  _refresh_edit_ui();
  // PDF export is offered when there are segments, so each place that replaces the segments has to
  // refresh the toolbar too.
  _refresh_sketch_pdf_toolbar_state(this);
}

// Empties the sketch and the indexes that point into it, leaving the boxes and an open edit as
// they are. For the edit state a cleared sketch counts as a change, just like an applied one.
void FloorFinishForm::_clear_sketch() {
  _sketch_segments = Json::array();
  _sketch_voids = Json::array();
  _sketch_no_skirting_segments.clear();
  _selected_sketch_segment_index = -1;
  _selected_sketch_void_index = -1;
  _edit.sketch_applied();
  _update_sketch_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

// ---- payload and checks ------------------------------------------------------------------------

Json FloorFinishForm::get_data() {
  const architecture::BoundarySketchSummary summary = _sketch_summary();
  const FloorFinishQuantities quantities = _quantities();
  const QVariantMap product = _selected_combo_row(ffMaterialProduct);
  const auto product_text = [&product](const char* key) { return to_utf8(product.value(key).toString()); };
  Json no_skirting = Json::array();
  for (const int index : _sketch_no_skirting_segments) no_skirting.push_back(index);

  architecture::FloorFinishPayload payload;
  // Has to come before the set calls below, which replace some of what it collects. The product
  // box, for one, holds a whole row as its datum, and the product name is put in its place further
  // down.
  collect_fields(payload);
  trim_text_values({&payload.mark, &payload.floor});
  keep_text_values({&payload.type, &payload.screed_mix_ratio});
  // The form has no zone or quantity box, so both get fixed values: one item stands for one floor
  // area, which matches the "1 area" on the PDF page.
  payload.zone.set("");
  payload.qty.set(1);
  payload.geometry_source.set("interactive_sketch");
  // Length and width are the extents of the sketch's bounding box, not typed sizes. For an
  // L-shaped floor their product is larger than the area, so area figures must come from the
  // sketch fields.
  payload.length.set(summary.bounding_length_m);
  payload.width.set(summary.bounding_width_m);
  payload.skirting_length.set(summary.skirting_m);
  payload.coverage_mode.set(mode_of(ffCoverageManualCheck));
  // The product list's datum is its whole row; the payload keeps the row's texts.
  payload.material_product.set(product_text("product_name"));
  payload.material_brand.set(product_text("brand"));
  payload.material_coverage.set(product_text("coverage"));
  payload.material_thickness.set(product_text("thickness"));
  payload.screed_thickness_mode.set(mode_of(ffScreedManualCheck));
  payload.sketch_segments.set(segment::_copy_rows(_sketch_segments));
  payload.sketch_voids.set(segment::_copy_rows(_sketch_voids));
  payload.sketch_no_skirting_segments.set(no_skirting);
  payload.sketch_gross_area.set(summary.gross_area_m2);
  payload.sketch_void_area.set(summary.void_area_m2);
  payload.sketch_net_area_base.set(summary.net_area_base_m2);
  payload.sketch_perimeter.set(summary.perimeter_m);
  payload.sketch_skirting.set(summary.skirting_m);
  payload.sketch_boundary_closed.set(summary.boundary_closed);
  // Repeats the coverage collected above, so it depends on collect_fields having run. The
  // remaining computed figures come from the same quantities the output row shows.
  payload.computed_coverage_per_bag.set(payload.coverage_per_bag.stored());
  payload.computed_adhesive_bags.set(quantities.adhesive_bags);
  payload.computed_screed_volume.set(quantities.screed.wet_volume_m3);
  payload.computed_screed_sand.set(quantities.screed.sand_m3);
  payload.computed_screed_cement_kg.set(quantities.screed.cement_kg);
  payload.computed_screed_cement_bags.set(quantities.screed.cement_bags);
  Json data = payload.to_json();
  // The id is present only while an edit is open, and it is what marks the payload as an update of
  // that item instead of a new one.
  if (_edit.editing()) data["_edit_item_id"] = *_edit._editing_item_id;
  return data;
}

bool FloorFinishForm::validate() {
  // Checks the type by its datum, so the placeholder counts as no choice, and measures the sketch
  // afresh. The check hands back at most one problem, and a warning box shows it.
  const std::optional<QString> problem = floor_finish_validation_problem(ffType->currentData().toString(), _sketch_summary());
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

// ---- edit mode and drafts ----------------------------------------------------------------------

bool FloorFinishForm::has_pending_edit_changes() const { return _edit.has_pending_changes(); }

void FloorFinishForm::load_saved_item_for_edit(long long item_id, const Json& stored) {
  namespace keys = architecture::floor_finish_keys;
  // A stored value that is not an object becomes an empty one, so the reads below meet missing
  // keys instead of a wrong JSON type.
  const Json data = stored.is_object() ? stored : Json::object();
  _edit.enter_edit(item_id, text_of(data, keys::mark.key));
  ffMark->setText(text_of(data, keys::mark.key));
  ffFloor->setText(text_of(data, keys::floor.key));
  _set_combo_to_data(ffType, text_of(data, keys::type.key));
  if (const auto waste = stored_finish_number(data, keys::waste.key); waste && *waste != 0.0) {
    ffWaste->setValue(*waste);
  }
  // The product goes in before the coverage, because a change of product can write that product's
  // coverage into the box and would otherwise replace the stored figure.
  _select_material_product(ffMaterialProduct, text_of(data, keys::material_product.key),
                           text_of(data, keys::material_brand.key));

  const QString coverage_mode = text_of(data, keys::coverage_mode.key).toLower();
  const std::optional<double> coverage = stored_finish_number(data, keys::coverage_per_bag.key);
  {
    // The toggled signal would run _refresh_coverage_mode_ui before the stored coverage is in its
    // box. It is held back here and the refresh is made below, once the values are set.
    const QSignalBlocker blocker(ffCoverageManualCheck);
    // A stored mode decides when there is one. Without a mode, a stored coverage counts as manual:
    // an item holding 3.5 and no mode gets the tick and keeps 3.5, while one marked
    // "system_default" goes back to the product's figure.
    ffCoverageManualCheck->setChecked(coverage_mode == "manual" || (coverage_mode.isEmpty() && coverage));
  }
  if (coverage && *coverage != 0.0) ffCoveragePerBag->setValue(*coverage);
  {
    const QSignalBlocker blocker(ffScreedManualCheck);
    // Here the mode alone decides; a stored thickness without it does not set the tick.
    ffScreedManualCheck->setChecked(text_of(data, keys::screed_thickness_mode.key).toLower() == "manual");
  }
  if (const auto thickness = stored_finish_number(data, keys::screed_thickness.key); thickness && *thickness != 0.0) {
    ffScreedThicknessCm->setValue(*thickness);
  }
  if (const int mix = ffScreedMixRatio->findData(text_of(data, keys::screed_mix_ratio.key)); mix >= 0) {
    ffScreedMixRatio->setCurrentIndex(mix);
  }
  // These two calls settle the boxes according to the ticks: a manual value stays and is enabled,
  // an automatic one is replaced by its default and locked. They must follow the setValue calls
  // above.
  _refresh_coverage_mode_ui();
  _refresh_screed_mode_ui();

  _sketch_segments = stored_map_rows(data, keys::sketch_segments.key);
  // An item stored without sketch rows gets its outline from its length and width, so 4.0 and 3.0
  // are handed on as the sides of a rectangle. An item with rows of its own keeps them, and the
  // two sizes are not read.
  if (_sketch_segments.empty()) {
    _sketch_segments = floor_finish_rectangle_segments(segment::_row_float(data, keys::length.key, 0.0),
                                                       segment::_row_float(data, keys::width.key, 0.0));
  }
  _sketch_voids = stored_map_rows(data, keys::sketch_voids.key);
  _sketch_no_skirting_segments = stored_index_list(segment::_row_value(data, keys::sketch_no_skirting_segments.key));
  // get_data writes no selection into the payload, and an index left from the previous sketch
  // could point at the wrong row, so both start from -1, meaning none.
  _selected_sketch_segment_index = -1;
  _selected_sketch_void_index = -1;

  _update_material_info();
  _update_sketch_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

void FloorFinishForm::clear_edit_mode() { _cancel_edit_mode(); }

void FloorFinishForm::_cancel_edit_mode() {
  // Leaves the edit but keeps the boxes and the sketch, so the loaded values can still be added as
  // a new item.
  _edit.leave_edit();
  _refresh_edit_ui();
}

void FloorFinishForm::_refresh_edit_ui() {
  const bool editing = _edit.editing();
  ffSketchGroup->setFixedHeight(editing ? kSketchGroupEditHeight : kSketchGroupHeight);
  // The add button belongs to the base form and is skipped while it is null; the widgets below are
  // made by build_form before it calls this method.
  if (btn_add) btn_add->setText(editing ? "UPDATE FLOOR_FINISH KE PROYEK" : "TAMBAH FLOOR_FINISH KE PROYEK");
  ffEditStatusLabel->setText(_edit.status_text());
  ffEditStatusLabel->setVisible(editing);
  ffSketchCommitBtn->setVisible(editing);
  ffSketchCancelEditBtn->setVisible(editing);
}

Json FloorFinishForm::export_draft_data() {
  Json data = get_data();
  // A draft is not tied to a saved item. With the id left in, a draft taken during an edit would
  // carry a reference to that item.
  data.erase("_edit_item_id");
  return data;
}

void FloorFinishForm::restore_draft_data(const Json& data) { restore_draft_through_item_reader(*this, data); }

// ---- sketch PDF --------------------------------------------------------------------------------

bool FloorFinishForm::supports_sketch_pdf_export() { return !_sketch_segments.empty(); }

DrawingNoteRows FloorFinishForm::_sketch_info_rows() const {
  // The engine computes nothing for floor finish items: the page prints the form's own
  // figures, the ones its output row shows.
  const architecture::BoundarySketchSummary summary = _sketch_summary();
  const FloorFinishQuantities quantities = _quantities();
  QString mark = ffMark->text().trimmed();
  // An empty mark box falls back to the mark the edited item was loaded with, and then to "FF", so
  // the page has a heading even for an unsaved sketch.
  if (mark.isEmpty()) mark = _edit._editing_item_mark.trimmed();
  if (mark.isEmpty()) mark = "FF";
  QString finish_type = ffType->currentText().trimmed();
  // The placeholder has a caption but no datum, and its caption would otherwise be printed as a
  // finish type. It is cleared here and ends up as "Floor Finish" below.
  if (ffType->currentData().toString().trimmed().isEmpty()) finish_type.clear();
  if (finish_type.isEmpty()) finish_type = ffType->currentData().toString().trimmed();
  if (finish_type.isEmpty()) finish_type = "Floor Finish";
  const QString floor = ffFloor->text().trimmed();
  QString mix = ffScreedMixRatio->currentData().toString().trimmed();
  if (mix.isEmpty()) mix = "-";
  const DrawingNoteRows details{
      {"Floor", floor.isEmpty() ? QString("-") : floor},
      {"Finish Type", finish_type},
      {"Area", QString("Gross %1 m2 | Void %2 m2 | Net %3 m2")
                   .arg(fixed(summary.gross_area_m2, 2), fixed(summary.void_area_m2, 2),
                        fixed(summary.net_area_base_m2, 2))},
      {"Skirting", fixed(summary.skirting_m, 2) + " m"},
      {"Adhesive", fixed(quantities.adhesive_bags, 2) + " sak"},
      {"Screed", fixed(ffScreedThicknessCm->value(), 1) + " cm | " + mix},
      {"Screed Material", QString("Semen %1 sak | Pasir %2 m3")
                              .arg(fixed(quantities.screed.cement_bags, 2), fixed(quantities.screed.sand_m3, 3))},
  };
  return compose_architecture_drawing_note_rows(mark, finish_type, "1 area", fixed(summary.net_area_base_m2, 2) + " m2",
                                                details);
}

std::optional<QString> FloorFinishForm::export_sketch_pdf(QWidget* parent) {
  if (!supports_sketch_pdf_export()) {
    themed_information(this, "Export Sketch PDF", kNoSketchText);
    // An empty result covers both ways of not exporting, no sketch and a path prompt that was
    // cancelled. Failures of the export itself do not come back this way.
    return std::nullopt;
  }
  QString mark = ffMark->text().trimmed();
  if (mark.isEmpty()) mark = _edit._editing_item_mark.trimmed();
  if (mark.isEmpty()) mark = "FloorFinish";
  const std::optional<QString> path = _prompt_sketch_pdf_path(parent ? parent : this, mark, "FloorFinish");
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

QString FloorFinishForm::export_sketch_pdf_to_path(const QString& file_path) {
  // Tested again because this method can be called with a path directly, without the prompt. There
  // is no user to inform in that case, so it throws.
  if (!supports_sketch_pdf_export()) throw InvalidInputError(kNoSketchText);
  FloorFinishSketchDialog* workspace = FloorFinishSketchDialog::create(_sketch_workspace_options());
  // The workspace is released on each way out, also when the export throws. deleteLater leaves the
  // destruction to the event loop, so events still queued for the dialog do not meet a deleted
  // object.
  const auto release = std::unique_ptr<FloorFinishSketchDialog, void (*)(FloorFinishSketchDialog*)>(
      workspace, [](FloorFinishSketchDialog* dialog) { dialog->deleteLater(); });
  // The dialog is not shown here, so Qt would not lay it out by itself. The size is set first,
  // activating the layout passes it on to the canvas, and the view is refreshed last, for the
  // final canvas size.
  workspace->resize(kPdfWorkspaceWidth, kPdfWorkspaceHeight);
  if (QLayout* layout = workspace->layout()) layout->activate();
  workspace->_refresh_view();
  return export_architecture_sketch_pdf(workspace->canvas_widget(), file_path, "Floor Finish Sketch",
                                        _sketch_info_rows());
}

}  // namespace kalvoro::ui
