// Construction of the sketch-based wall finish form, its two layout functions, the
// finish-type defaults and the three layer states with their default coverages.
#include "ui/architecture/architecture_wall_finish_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/architecture/wall_finish_payload.h"
#include "core/architecture/architecture_libraries.h"
#include "core/common/text.h"
#include "ui/architecture/architecture_form_widgets.h"
#include "ui/architecture/architecture_section_helpers.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"

namespace kalvoro::ui {

using namespace architecture_ui;

namespace {

// The selectors name QGroupBox, so labels, combos and number boxes inside a subgroup keep their
// own looks. The title sits in the box's margin, and margin-top is what leaves room for it above
// the border.
constexpr const char* kSubgroupStyle =
    "QGroupBox { font-weight: 700; color: #1f3558; border: 1px solid #d6dfeb; border-radius: 12px;"
    " margin-top: 10px; padding-top: 10px; background: #fbfdff; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 12px; padding: 0 4px;"
    " color: #1f3558; }";

// The second half of an entry becomes the item data. The layer states compare that data, not the
// visible text, so a label can be reworded freely while a data string has to change together with
// its comparisons.
QComboBox* choice_box(const std::vector<std::pair<QString, QVariant>>& entries, int width) {
  QComboBox* combo = _data_combo(entries);
  _configure_medium_combo(combo, width);
  return combo;
}

// Passing the box to the layout's constructor installs the layout there, and addWidget then makes
// the box the parent of the rows. The closing stretch takes up the free height, so the remaining
// rows stay at the top when a layer state hides some of them.
QVBoxLayout* column_of(QGroupBox* box, std::initializer_list<QWidget*> rows) {
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  for (QWidget* row : rows) column->addWidget(row);
  column->addStretch(1);
  return column;
}

// Picks the catalogue rows whose material group is among the given ones, in catalogue order and as
// copies. Both sides are trimmed and lowercased, so a row stored as " Acian " matches "acian".
std::vector<MaterialLibraryRecord> rows_of_groups(const std::vector<MaterialLibraryRecord>& rows,
                                                  const QStringList& groups) {
  QStringList wanted;
  for (const QString& group : groups) {
    // Blank group names are dropped before matching. Without this, an empty finish group would
    // select the rows that have no material group; now it selects none and the combo is left with
    // its placeholder.
    if (!group.trimmed().isEmpty()) wanted << group.trimmed().toLower();
  }
  std::vector<MaterialLibraryRecord> chosen;
  for (const MaterialLibraryRecord& row : rows) {
    if (wanted.contains(to_qstring(row.material_group).trimmed().toLower())) chosen.push_back(row);
  }
  return chosen;
}

// Reads the coverage from the row map carried by the current item. The placeholder carries no row
// and gives 0.0, a text such as "20 m2/sak" gives 20.0, and a negative number is raised to 0.0.
double default_coverage_of(const QComboBox* box) {
  const QVariantMap row = _selected_combo_row(box);
  if (row.isEmpty()) return 0.0;
  return std::max(0.0, _parse_numeric_text(row.value("coverage"), 0.0));
}

}  // namespace

QGroupBox* _create_spec_subgroup(const QString& title) {
  auto* box = new QGroupBox(title);
  box->setStyleSheet(kSubgroupStyle);
  return box;
}

// The holder has no parent until a layout takes it in. Keeping a label and its inputs in one
// widget lets the layer states hide the whole row with a single setVisible call.
QWidget* _row_holder(std::initializer_list<QWidget*> widgets) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  for (QWidget* widget : widgets) row->addWidget(widget);
  row->addStretch(1);
  return holder;
}

// The widget pointers stay null until build_form has run. A virtual call made inside the BaseForm
// constructor would not reach this class's build_form, so the build has to be started after
// construction.
HybridWallFinishForm::HybridWallFinishForm(QWidget* parent)
    : BaseForm("wall_finish", "Input Data Wall Finish", parent) {}

// The order matters: create all widgets, lay them out, register them as fields, connect the
// signals, then run the state functions once. Those functions touch widgets from several sections,
// so a signal connected earlier could reach one that is still null.
void HybridWallFinishForm::build_form(QVBoxLayout* layout) {
  // "Data Umum"
  QGroupBox* info = create_group_box("Data Umum");
  info->setProperty(SECTION_SPAN_PROPERTY, 1);
  info->setMaximumHeight(84);
  wfMark = new QLineEdit;
  wfFloor = new QLineEdit;
  _add_general_fields(info, wfMark, wfFloor);

  // "Sketch Workspace"
  SketchWorkspaceSection sketch = create_architecture_sketch_workspace_section(
      this, std::nullopt, 118, "stacked", QMargins(8, 4, 8, 6), 6, 32);
  wfSketchGroup = sketch.group;
  wfSketchOpenBtn = sketch.open_button;
  wfSketchClearBtn = sketch.clear_button;
  wfSketchEditBtn = sketch.edit_button;
  wfSketchCommitBtn = sketch.commit_button;
  wfSketchCancelEditBtn = sketch.cancel_button;
  wfSketchActionStack = sketch.action_stack;
  wfSketchSummaryLabel = sketch.summary_label;
  wfEditStatusLabel = sketch.edit_status_label;

  // "Specification": Plaster, Acian, Finish Layer.
  const std::vector<std::pair<QString, QVariant>> ratios{
      {"1 : 3", "1:3"}, {"1 : 4", "1:4"}, {"1 : 5", "1:5"}, {"1 : 6", "1:6"}};
  // These data strings are the ones _refresh_plaster_mode_ui tests. Data that is neither of the
  // two plaster modes, "none" included, counts as no plaster.
  wfPlasterMode = choice_box(
      {{"Tidak dipakai", "none"}, {"Adukan biasa", "conventional_plaster"}, {"Semen mortar", "instant_plaster"}}, 180);
  wfPlasterMixRatio = choice_box(ratios, 118);
  wfPlasterThicknessCm = _real_box(1, 0.0, 30.0, " cm", DEFAULT_PLASTER_THICKNESS_CM);
  wfPlasterThicknessManualCheck = new QCheckBox("Manual");
  wfPlasterInstantProduct = new QComboBox;
  for (const auto& [key, product] : architecture::plaster_instant_product_library()) {
    wfPlasterInstantProduct->addItem(to_qstring(product.label), to_qstring(key));
  }
  _configure_medium_combo(wfPlasterInstantProduct, 220);
  // findData gives -1 when the library has no "custom" entry, and max turns that into 0, so the
  // first product is chosen instead of leaving the combo without a selection. _plaster_product_key
  // falls back to the same key.
  wfPlasterInstantProduct->setCurrentIndex(std::max(0, wfPlasterInstantProduct->findData("custom")));
  wfPlasterCoveragePerBag = _real_box(2, 0.0, 100.0, " m2/sak", 0.0);
  wfPlasterCoverageManualCheck = new QCheckBox("Manual");

  wfAcianMode = choice_box({{"Tidak dipakai", "none"}, {"Dipakai", "enabled"}}, 150);
  wfAcianProduct = new QComboBox;
  // No catalogue rows exist yet at build time, so the list starts with its placeholder.
  // set_material_product_rows supplies the real products later.
  _set_material_product_combo_options(wfAcianProduct, {}, ACIAN_PLACEHOLDER);
  _configure_medium_combo(wfAcianProduct, 220);
  wfAcianCoveragePerBag = _real_box(2, 0.0, 100.0, " m2/sak", 0.0);
  wfAcianCoverageManualCheck = new QCheckBox("Manual");

  wfType = new QComboBox;
  _set_master_type_combo_options(wfType, {}, TYPE_PLACEHOLDER);
  _configure_medium_combo(wfType, 220);
  wfFinishMode = choice_box({{"Tidak dipakai", "none"}, {"Dipakai", "enabled"}}, 150);
  wfWaste = _real_box(1, 0.0, 50.0, " %", 7.0);
  // The data strings double as catalogue group names: _refill_product_lists passes the current one
  // to rows_of_groups. A new entry here finds products only if catalogue rows carry the same
  // material group, apart from case and outer spaces.
  wfFinishGroup = choice_box(
      {{"Perekat HT", "ht_adhesive"}, {"Perekat Granit", "granite_adhesive"}, {"Perekat Batu Alam", "stone_adhesive"}},
      150);
  wfFinishProduct = new QComboBox;
  _set_material_product_combo_options(wfFinishProduct, {}, FINISH_PLACEHOLDER);
  _configure_wide_combo(wfFinishProduct, 320);
  wfFinishCoveragePerBag = _real_box(2, 0.0, 100.0, " m2/sak", 0.0);
  wfFinishCoverageManualCheck = new QCheckBox("Manual");

  QGroupBox* plaster = _create_spec_subgroup("Plaster");
  // The rows that come and go are kept in members for the refresh functions. The Mode rows are
  // built inline further down because they stay visible, otherwise a layer that was switched off
  // could not be switched on again.
  wfPlasterMixRow = _row_holder({_field_label("Mix Ratio:"), wfPlasterMixRatio});
  wfPlasterThicknessRow =
      _row_holder({_field_label("Thickness:"), wfPlasterThicknessCm, wfPlasterThicknessManualCheck});
  wfPlasterProductRow = _row_holder({_field_label("Mortar Product:"), wfPlasterInstantProduct});
  wfPlasterCoverageRow =
      _row_holder({_field_label("Coverage / sak:"), wfPlasterCoveragePerBag, wfPlasterCoverageManualCheck});
  column_of(plaster, {_row_holder({_field_label("Mode:"), wfPlasterMode}), wfPlasterMixRow, wfPlasterThicknessRow,
                      wfPlasterProductRow, wfPlasterCoverageRow});

  QGroupBox* acian = _create_spec_subgroup("Acian");
  wfAcianProductRow = _row_holder({_field_label("Product:"), wfAcianProduct});
  wfAcianCoverageRow =
      _row_holder({_field_label("Coverage / sak:"), wfAcianCoveragePerBag, wfAcianCoverageManualCheck});
  column_of(acian, {_row_holder({_field_label("Mode:"), wfAcianMode}), wfAcianProductRow, wfAcianCoverageRow});

  QGroupBox* finish = _create_spec_subgroup("Finish Layer");
  wfFinishWasteRow =
      _row_holder({_field_label("Waste:"), wfWaste, _field_label("Material Group:"), wfFinishGroup});
  wfFinishProductRow = _row_holder({_field_label("Material Product:"), wfFinishProduct});
  wfFinishCoverageRow =
      _row_holder({_field_label("Coverage / sak:"), wfFinishCoveragePerBag, wfFinishCoverageManualCheck});
  column_of(finish, {_row_holder({_field_label("Finish Type:"), wfType, _field_label("Layer:"), wfFinishMode}),
                     wfFinishWasteRow, wfFinishProductRow, wfFinishCoverageRow});

  QGroupBox* spec = create_group_box("Specification");
  spec->setProperty(SECTION_SPAN_PROPERTY, 2);
  auto* spec_grid = new QGridLayout(spec);
  spec_grid->addWidget(plaster, 0, 0);
  spec_grid->addWidget(acian, 0, 1);
  // The finish layer takes the second grid row across both columns, below plaster and acian, as
  // its rows hold the widest inputs.
  spec_grid->addWidget(finish, 1, 0, 1, 2);

  // The returned labels follow the order of these captions. Code that fills wfOutputLabels by
  // position depends on it, so a caption added or moved here shifts the positions.
  auto [output, labels] = create_architecture_output_geometry_group(
      this, {"MARK/GROUP", "FLOOR", "GROSS AREA (m2)", "VOID AREA (m2)", "NETT AREA (m2)", "PERIMETER (m)"});
  wfOutputLabels = labels;

  layout->addWidget(info);
  layout->addWidget(wfSketchGroup);
  layout->addWidget(spec);
  layout->addWidget(output);

  namespace keys = architecture::wall_finish_keys;
  // The "Manual" boxes stand for no key of their own: the payload keeps their modes.
  static constexpr engine::KeyDescriptor plaster_thickness_manual{.key = "wfPlasterThicknessManualCheck",
                                                                  .type = engine::KeyType::flag};
  static constexpr engine::KeyDescriptor plaster_coverage_manual{.key = "wfPlasterCoverageManualCheck",
                                                                 .type = engine::KeyType::flag};
  static constexpr engine::KeyDescriptor acian_coverage_manual{.key = "wfAcianCoverageManualCheck",
                                                               .type = engine::KeyType::flag};
  static constexpr engine::KeyDescriptor finish_coverage_manual{.key = "wfFinishCoverageManualCheck",
                                                                .type = engine::KeyType::flag};
  // The pairs hold references to the descriptors, not copies. The four for the Manual boxes are
  // static, so they outlive this function and a reference to them stays valid afterwards.
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, wfMark},
      {keys::floor, wfFloor},
      {keys::plaster_mode, wfPlasterMode},
      {keys::plaster_mix_ratio, wfPlasterMixRatio},
      {keys::plaster_thickness, wfPlasterThicknessCm},
      {plaster_thickness_manual, wfPlasterThicknessManualCheck},
      {keys::plaster_instant_product, wfPlasterInstantProduct},
      {keys::plaster_coverage_per_bag, wfPlasterCoveragePerBag},
      {plaster_coverage_manual, wfPlasterCoverageManualCheck},
      {keys::acian_mode, wfAcianMode},
      {keys::acian_product, wfAcianProduct},
      {keys::acian_coverage_per_bag, wfAcianCoveragePerBag},
      {acian_coverage_manual, wfAcianCoverageManualCheck},
      {keys::type, wfType},
      {keys::finish_mode, wfFinishMode},
      {keys::waste, wfWaste},
      {keys::finish_group, wfFinishGroup},
      {keys::finish_product, wfFinishProduct},
      {keys::finish_coverage_per_bag, wfFinishCoveragePerBag},
      {finish_coverage_manual, wfFinishCoverageManualCheck},
  };
  // The object name and the registered key come from the same descriptor, so the two cannot drift
  // apart. An input missing from the table above gets neither.
  for (const auto& [key, widget] : fields) {
    widget->setObjectName(to_qstring(key.key));
    register_field(key, widget);
  }

  const auto visuals = [this] { _update_visuals(); };
  connect(wfMark, &QLineEdit::textChanged, this, visuals);
  connect(wfFloor, &QLineEdit::textChanged, this, visuals);
  // These boxes also change from code, when a refresh function writes a default. setValue signals
  // only a real change, so writing 2.5 over 2.5 does not get here, which is why the refresh
  // functions also call _update_visuals themselves.
  for (QDoubleSpinBox* box : {wfWaste, wfPlasterThicknessCm, wfPlasterCoveragePerBag, wfAcianCoveragePerBag,
                              wfFinishCoveragePerBag}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, visuals);
  }
  connect(wfPlasterMixRatio, &QComboBox::currentIndexChanged, this, visuals);
  // Mode, product and both Manual boxes share one handler, because each of them can change which
  // inputs are open or which default applies. The handler recomputes the whole layer from the
  // current widget values and needs no record of what changed.
  const auto plaster_state = [this] { _refresh_plaster_mode_ui(); };
  connect(wfPlasterMode, &QComboBox::currentIndexChanged, this, plaster_state);
  connect(wfPlasterInstantProduct, &QComboBox::currentIndexChanged, this, plaster_state);
  connect(wfPlasterThicknessManualCheck, &QCheckBox::toggled, this, plaster_state);
  connect(wfPlasterCoverageManualCheck, &QCheckBox::toggled, this, plaster_state);
  const auto acian_state = [this] { _refresh_acian_mode_ui(); };
  connect(wfAcianMode, &QComboBox::currentIndexChanged, this, acian_state);
  connect(wfAcianProduct, &QComboBox::currentIndexChanged, this, acian_state);
  connect(wfAcianCoverageManualCheck, &QCheckBox::toggled, this, acian_state);
  const auto finish_state = [this] { _refresh_finish_mode_ui(); };
  connect(wfFinishMode, &QComboBox::currentIndexChanged, this, finish_state);
  connect(wfFinishGroup, &QComboBox::currentIndexChanged, this, finish_state);
  connect(wfFinishProduct, &QComboBox::currentIndexChanged, this, finish_state);
  connect(wfFinishCoverageManualCheck, &QCheckBox::toggled, this, finish_state);
  // Choosing a type goes through the defaults first, which may change the layer mode and material
  // group, and ends in the same finish refresh as the other finish inputs.
  connect(wfType, &QComboBox::currentIndexChanged, this, [this] { _apply_finish_type_defaults(); });
  connect(wfSketchOpenBtn, &QPushButton::clicked, this,
          [this] { run_user_action(this, [this] { _open_sketch_workspace(); }); });
  connect(wfSketchClearBtn, &QPushButton::clicked, this, [this] { _clear_sketch(); });
  connect(wfSketchEditBtn, &QPushButton::clicked, this, [this] { emit edit_saved_sketch_requested(); });
  connect(wfSketchCommitBtn, &QPushButton::clicked, this, [this] {
    run_user_action(this, [this] { on_add_clicked(); }, "Error", "Failed to add item: ");
  });
  connect(wfSketchCancelEditBtn, &QPushButton::clicked, this, [this] { _cancel_edit_mode(); });

  // Nothing has fired the handlers for the initial selections, so the states are brought in line
  // by hand: rows shown or hidden, inputs opened or locked, and default values written.
  _refresh_plaster_mode_ui();
  _refresh_acian_mode_ui();
  _refresh_finish_mode_ui();
  _update_visuals();
  _refresh_edit_ui();
}

// ---- master data -------------------------------------------------------------------------------

void HybridWallFinishForm::set_finish_type_options(const QStringList& type_names) {
  // With the signal blocked, refilling the list does not run _apply_finish_type_defaults. A caller
  // that wants the defaults for the resulting selection has to ask for them, as
  // set_finish_type_rows does.
  const QSignalBlocker blocker(wfType);
  _set_master_type_combo_options(wfType, type_names, TYPE_PLACEHOLDER);
}

void HybridWallFinishForm::set_finish_type_rows(const std::vector<WallFinishTypeRecord>& rows) {
  // The combo names are taken from the stored name list rather than from the incoming rows, so
  // what is offered and what can be looked up by name stay the same.
  _finish_type_rows_by_name = wall_finish_type_rows_by_name(rows);
  QStringList names;
  for (const auto& entry : _finish_type_rows_by_name) names << entry.first;
  set_finish_type_options(names);
  _apply_finish_type_defaults();
}

// The rows are stored first because the refill reads them from the member. The refill must come
// before the acian refresh, which reads the coverage of the selected product but does not rebuild
// the list; the finish refresh rebuilds it itself.
void HybridWallFinishForm::set_material_product_rows(const std::vector<MaterialLibraryRecord>& rows) {
  _material_rows = rows;
  _refill_product_lists();
  _refresh_acian_mode_ui();
  _refresh_finish_mode_ui();
}

// The acian list has two fixed groups, while the finish list follows the group combo. For
// "ht_adhesive" it offers the rows of that group alone.
void HybridWallFinishForm::_refill_product_lists() {
  const QSignalBlocker acian_blocker(wfAcianProduct);
  // The finish product's change handler leads back to this function through
  // _refresh_finish_mode_ui. Blocking the signal keeps a refill from starting another one.
  const QSignalBlocker finish_blocker(wfFinishProduct);
  _set_material_product_combo_options(wfAcianProduct, rows_of_groups(_material_rows, {"acian", "skimcoat"}),
                                      ACIAN_PLACEHOLDER);
  _set_material_product_combo_options(
      wfFinishProduct, rows_of_groups(_material_rows, {wfFinishGroup->currentData().toString()}), FINISH_PLACEHOLDER);
}

// ---- finish type and layer states ---------------------------------------------------------------

void HybridWallFinishForm::_apply_finish_type_defaults() {
  // A type that maps to a material group switches the finish layer on and selects that group. A
  // type without one leaves both choices as they are, and just the refresh below runs.
  if (const std::optional<QString> group = wall_finish_type_material_group(wfType->currentData().toString())) {
    // Both combos are silenced so that the refresh runs once, after mode and group agree.
    // Otherwise it would also run in between, with the new mode and the old group.
    const QSignalBlocker mode_blocker(wfFinishMode);
    const QSignalBlocker group_blocker(wfFinishGroup);
    wfFinishMode->setCurrentIndex(std::max(0, wfFinishMode->findData("enabled")));
    wfFinishGroup->setCurrentIndex(std::max(0, wfFinishGroup->findData(*group)));
  }
  _refresh_finish_mode_ui();
}

// With no current item the data is an invalid variant, which turns into an empty string and then
// into "custom", so the library lookup gets a non-empty key.
QString HybridWallFinishForm::_plaster_product_key() const {
  const QString key = wfPlasterInstantProduct->currentData().toString().trimmed().toLower();
  return key.isEmpty() ? QString("custom") : key;
}

double HybridWallFinishForm::_plaster_default_coverage() const {
  return std::max(0.0, architecture::plaster_instant_product_defaults(to_utf8(_plaster_product_key())).coverage_per_bag);
}

// Site-mixed plaster shows mix ratio and thickness; a ready-mixed mortar shows thickness, product
// and coverage. With no plaster all four rows are hidden, but their values are left alone.
void HybridWallFinishForm::_refresh_plaster_mode_ui() {
  const QString mode = wfPlasterMode->currentData().toString();
  const bool conventional = mode == "conventional_plaster";
  const bool instant = mode == "instant_plaster";
  const bool used = conventional || instant;
  wfPlasterMixRow->setVisible(conventional);
  wfPlasterThicknessRow->setVisible(used);
  wfPlasterProductRow->setVisible(instant);
  wfPlasterCoverageRow->setVisible(instant);
  wfPlasterMixRatio->setEnabled(conventional);
  wfPlasterThicknessManualCheck->setEnabled(used);
  wfPlasterThicknessCm->setEnabled(used && wfPlasterThicknessManualCheck->isChecked());
  wfPlasterInstantProduct->setEnabled(instant);
  wfPlasterCoverageManualCheck->setEnabled(instant);
  wfPlasterCoveragePerBag->setEnabled(instant && wfPlasterCoverageManualCheck->isChecked());
  // An unticked Manual box means the default rules: with 3.0 cm entered by hand, unticking it puts
  // 2.5 back. While it is ticked, a change of mode or product leaves the entered value alone.
  if (used && !wfPlasterThicknessManualCheck->isChecked()) wfPlasterThicknessCm->setValue(DEFAULT_PLASTER_THICKNESS_CM);
  if (instant && !wfPlasterCoverageManualCheck->isChecked()) wfPlasterCoveragePerBag->setValue(_plaster_default_coverage());
  // Needed even when neither setValue call changed anything, for example on a switch from
  // conventional plaster to none, where no number box signals.
  _update_visuals();
}

void HybridWallFinishForm::_refresh_acian_mode_ui() {
  const bool enabled = wfAcianMode->currentData().toString() == "enabled";
  wfAcianProductRow->setVisible(enabled);
  wfAcianCoverageRow->setVisible(enabled);
  wfAcianProduct->setEnabled(enabled);
  wfAcianCoverageManualCheck->setEnabled(enabled);
  wfAcianCoveragePerBag->setEnabled(enabled && wfAcianCoverageManualCheck->isChecked());
  // The coverage follows the selected product until Manual is ticked. While the placeholder is
  // selected it becomes 0.0.
  if (enabled && !wfAcianCoverageManualCheck->isChecked()) wfAcianCoveragePerBag->setValue(default_coverage_of(wfAcianProduct));
  _update_visuals();
}

void HybridWallFinishForm::_refresh_finish_mode_ui() {
  // Comes first because the group may just have changed. The product list has to match the new
  // group before the default coverage is read from the selected product, or the number would
  // belong to a product of the old group.
  _refill_product_lists();
  const bool enabled = wfFinishMode->currentData().toString() == "enabled";
  wfFinishWasteRow->setVisible(enabled);
  wfFinishProductRow->setVisible(enabled);
  wfFinishCoverageRow->setVisible(enabled);
  wfFinishGroup->setEnabled(enabled);
  wfFinishProduct->setEnabled(enabled);
  wfWaste->setEnabled(enabled);
  wfFinishCoverageManualCheck->setEnabled(enabled);
  wfFinishCoveragePerBag->setEnabled(enabled && wfFinishCoverageManualCheck->isChecked());
  // When the layer is off the last coverage stays in the box. Switching the layer on again without
  // Manual replaces it with the coverage of the product selected at that moment.
  if (enabled && !wfFinishCoverageManualCheck->isChecked()) {
    wfFinishCoveragePerBag->setValue(default_coverage_of(wfFinishProduct));
  }
  _update_visuals();
}

}  // namespace kalvoro::ui
