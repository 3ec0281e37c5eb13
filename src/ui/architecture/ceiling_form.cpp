// Construction of the ceiling form, its system defaults, the sketch road, the payload and
// the checks.
#include "ui/architecture/ceiling_form.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include "core/architecture/calculation_road.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_section_helpers.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/ceiling_sketch_dialog.h"

namespace kalvoro::ui {

using namespace architecture_ui;

namespace segment = geometry::segment;

namespace {

// Builds the ceiling input form, keeps the drawn boundary and voids as JSON rows, and turns both
// into the payload that is committed, drafted or previewed. Build_form creates and registers the
// widgets, then connects their signals, then fills in the values that depend on the chosen system.
// From there field changes arrive through signals, while the geometry arrives through the modal
// sketch dialog, which works on copies and hands rows back when applied. Payload, validation and
// preview all read the same form values, sketch rows and freshly computed summary, so they
// describe the same state.
constexpr int kInfoGroupMaximumHeight = 84;
// The same height is defined again in ceiling_form_edit.cpp, where _refresh_edit_ui puts it back
// when editing ends. Change both together, or the group changes size after the first refresh.
constexpr int kSketchGroupMaximumHeight = 126;
constexpr int kSketchActionStackHeight = 36;
// The perimeter profile names are longer than the framework's standard input.
constexpr int kPerimeterProfileWidth = 250;

namespace keys = architecture::ceiling_keys;

// A box over the key's range, in the key's unit.
QDoubleSpinBox* number_box(const engine::KeyDescriptor& key, int decimals, const QString& suffix, double value) {
  // The limits come from the key descriptor, so the box and the key share one range and a new
  // limit is set in one place.
  return _decimal_box(decimals, key.range.min, key.range.max, suffix, value);
}

// A box of a length in metres that the user types in millimetres.
QDoubleSpinBox* millimetre_box(const engine::KeyDescriptor& key, double value_mm) {
  // The key's range is in metres and is scaled by 1000 here, while value_mm is already in
  // millimetres. A maximum of 6 m gives a box limit of 6000, and a start value of 3000.0 means 3
  // m.
  return _decimal_box(0, key.range.min * 1000.0, key.range.max * 1000.0, " mm", value_mm);
}

// A whole-millimetre box over the key's range.
QSpinBox* whole_box(const engine::KeyDescriptor& key) {
  auto* box = new QSpinBox;
  // These ranges are taken as millimetres without scaling, unlike in millimetre_box. The casts
  // drop any fraction of a limit. No start value is set, so the box holds 0 or the nearest limit
  // until _apply_system_defaults fills it.
  box->setRange(static_cast<int>(key.range.min), static_cast<int>(key.range.max));
  box->setSuffix(" mm");
  configure_spinbox_interaction(box);
  return box;
}

// Each entry pairs the visible text with the data that the rest of the form reads. An empty list
// is allowed and gives a combo without a current entry, as the profile combos have until the
// system defaults are applied.
QComboBox* combo_of(const std::vector<std::pair<QString, QVariant>>& entries, int width) {
  auto* combo = new QComboBox;
  for (const auto& [text, data] : entries) combo->addItem(text, data);
  _configure_wide_combo(combo, width);
  return combo;
}

}  // namespace

// The widget pointers are still null after construction. They are set in build_form, so methods
// that touch widgets must wait for it.
CeilingForm::CeilingForm(QWidget* parent) : BaseForm("ceiling", "Input Data Ceiling", parent) {}

void CeilingForm::build_form(QVBoxLayout* layout) {
  ceilInfoGroup = create_group_box("Data Umum");
  ceilInfoGroup->setObjectName("ceilInfoGroup");
  ceilInfoGroup->setProperty(SECTION_SPAN_PROPERTY, 1);
  ceilInfoGroup->setMaximumHeight(kInfoGroupMaximumHeight);
  ceilMark = new QLineEdit;
  ceilFloor = new QLineEdit;
  auto* info_grid = new QGridLayout(ceilInfoGroup);
  info_grid->addWidget(_field_label("Mark/Group:"), 0, 0);
  info_grid->addWidget(ceilMark, 0, 1);
  info_grid->addWidget(_field_label("Floor:"), 0, 2);
  info_grid->addWidget(ceilFloor, 0, 3);

  // The helper creates the whole sketch section. The form keeps the pointers because
  // _connect_fields wires the buttons, and _refresh_edit_ui later switches the action stack and
  // the status label.
  SketchWorkspaceSection section = create_architecture_sketch_workspace_section(
      this, std::nullopt, kSketchGroupMaximumHeight, "stacked", QMargins(8, 6, 8, 8), 6, kSketchActionStackHeight);
  ceilSketchGroup = section.group;
  ceilSketchGroup->setObjectName("ceilSketchGroup");
  ceilSketchOpenBtn = section.open_button;
  ceilSketchClearBtn = section.clear_button;
  ceilSketchActionStack = section.action_stack;
  ceilSketchEditBtn = section.edit_button;
  ceilSketchCommitBtn = section.commit_button;
  ceilSketchCancelEditBtn = section.cancel_button;
  ceilSketchSummaryLabel = section.summary_label;
  ceilEditStatusLabel = section.edit_status_label;

  _build_specification_section();

  layout->addWidget(ceilInfoGroup);
  layout->addWidget(ceilSketchGroup);
  layout->addWidget(ceilSpecGroup);

  // Ties each payload key to its widget. A new input needs a row here as well as a place in the
  // grid, or it is shown but neither named nor registered.
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, ceilMark},
      {keys::floor, ceilFloor},
      {keys::system_type, ceilSystemType},
      {keys::type, ceilType},
      {keys::board_type, ceilBoardType},
      {CEILING_BOARD_SIZE_FIELD, ceilBoardSize},
      {keys::board_thickness, ceilBoardThicknessMm},
      {keys::drop, ceilDrop},
      {keys::main_profile, ceilMainProfile},
      {keys::secondary_profile, ceilSecondaryProfile},
      {keys::perimeter_profile, ceilPerimeterProfile},
      {keys::profile_length, ceilProfileLengthM},
      {keys::main_spacing, ceilMainSpacingMm},
      {keys::secondary_spacing, ceilSecondarySpacingMm},
      {keys::hanger_spacing, ceilHangerSpacingMm},
      {keys::first_hanger_offset, ceilFirstHangerOffsetMm},
      {keys::screw_board_factor, ceilScrewBoardFactor},
      {keys::screw_frame_factor, ceilScrewFrameFactor},
      {keys::joint_tape_factor, ceilJointTapeFactor},
      {keys::joint_compound_factor, ceilJointCompoundFactor},
      {keys::waste, ceilWaste},
  };
  // The widget's object name is the payload key itself, so renaming a key also renames the widget
  // for any lookup by object name.
  for (const auto& [key, widget] : fields) {
    widget->setObjectName(to_qstring(key.key));
    register_field(key, widget);
  }

  // Signals are connected only after all widgets exist and hold their first entries, so filling
  // the combos above triggers no handler. The defaults follow because the profile combos are still
  // empty and the spacing boxes have no chosen value yet.
  _connect_fields();
  _apply_system_defaults();
  _update_visuals();
  _refresh_edit_ui();
}

void CeilingForm::initialise() {
  BaseForm::initialise();
  // Must come after the base step, since the line edit exists only once build_form has run.
  ceilPerimeterProfile->setFixedWidth(kPerimeterProfileWidth);
}

void CeilingForm::_build_specification_section() {
  ceilSpecGroup = create_group_box("Specification");
  ceilSpecGroup->setObjectName("ceilSpecGroup");
  ceilSpecGroup->setProperty(SECTION_SPAN_PROPERTY, 2);

  std::vector<std::pair<QString, QVariant>> systems;
  // The label is shown and the key is kept as item data. _apply_system_defaults looks up the
  // system by this key, so the label can change without affecting the lookup.
  for (const auto& [label, key] : ceiling_system_options()) systems.emplace_back(label, key);
  ceilSystemType = combo_of(systems, 250);
  ceilType = combo_of({{"Gypsum Board Ceiling", "Gypsum Board Ceiling"}}, 220);
  ceilBoardType = combo_of({{"Gypsum Board", "Gypsum Board"}}, 180);
  std::vector<std::pair<QString, QVariant>> sizes;
  for (const CeilingBoardSize& size : _board_size_options()) {
    // The data is a two-element list in metres, width first. _board_size_value and the stored-item
    // reader both rely on that order and on the length of two.
    sizes.emplace_back(size.label, QVariantList{size.width_m, size.length_m});
  }
  ceilBoardSize = combo_of(sizes, 180);
  // The thickness is stored as a double next to its text, so the defaults and the edit loader
  // compare numbers and do not parse "9 mm".
  ceilBoardThicknessMm = combo_of({{"9 mm", 9.0}, {"12 mm", 12.0}}, 92);
  ceilDrop = millimetre_box(keys::drop, 100.0);
  // Both profile combos start empty. _apply_system_defaults gives each one a single entry that
  // suits the system and the board thickness.
  ceilMainProfile = combo_of({}, 280);
  ceilSecondaryProfile = combo_of({}, 280);
  ceilPerimeterProfile = new QLineEdit;
  // The box holds millimetres although its name ends in M. Here 3000.0 stands for 3 m, and code
  // that sets it must pass millimetres.
  ceilProfileLengthM = millimetre_box(keys::profile_length, 3000.0);
  ceilMainSpacingMm = whole_box(keys::main_spacing);
  ceilSecondarySpacingMm = whole_box(keys::secondary_spacing);
  ceilHangerSpacingMm = whole_box(keys::hanger_spacing);
  ceilFirstHangerOffsetMm = whole_box(keys::first_hanger_offset);
  ceilScrewBoardFactor = number_box(keys::screw_board_factor, 1, " pcs/m2", 20.0);
  ceilScrewFrameFactor = number_box(keys::screw_frame_factor, 1, " pcs/m2", 12.0);
  ceilJointTapeFactor = number_box(keys::joint_tape_factor, 2, " m/m2", 1.0);
  ceilJointCompoundFactor = number_box(keys::joint_compound_factor, 2, " kg/m2", 0.35);
  ceilWaste = number_box(keys::waste, 1, " %", 5.0);

  const std::vector<std::pair<QString, QWidget*>> rows{
      {"System Type:", ceilSystemType},
      {"Ceiling Type:", ceilType},
      {"Board Type:", ceilBoardType},
      {"Board Size:", ceilBoardSize},
      {"Board Thickness:", ceilBoardThicknessMm},
      {"Drop Height:", ceilDrop},
      {"Main Profile:", ceilMainProfile},
      {"Secondary Profile:", ceilSecondaryProfile},
      {"Perimeter Profile:", ceilPerimeterProfile},
      {"Profile Length:", ceilProfileLengthM},
      {"Main Spacing:", ceilMainSpacingMm},
      {"Secondary Spacing:", ceilSecondarySpacingMm},
      {"Hanger Spacing:", ceilHangerSpacingMm},
      {"First Offset:", ceilFirstHangerOffsetMm},
      {"Screw Gypsum:", ceilScrewBoardFactor},
      {"Screw Frame:", ceilScrewFrameFactor},
      {"Joint Tape:", ceilJointTapeFactor},
      {"Joint Compound:", ceilJointCompoundFactor},
      {"Waste:", ceilWaste},
  };
  auto* grid = new QGridLayout(ceilSpecGroup);
  // Two fields share a grid row, each taking a label column and an input column. Index 5 gives row
  // 2 and column 2, so its label is in column 2 and its input in column 3.
  for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
    const int row = index / 2;
    const int column = (index % 2) * 2;
    grid->addWidget(_field_label(rows[index].first), row, column);
    grid->addWidget(rows[index].second, row, column + 1);
  }
}

void CeilingForm::_connect_fields() {
  // The frame values depend on the system and on the board thickness, so changing either one
  // applies the defaults again and replaces profiles and spacings the user has typed.
  // _apply_system_defaults changes neither of these two combos, so it cannot trigger itself.
  for (QComboBox* combo : {ceilSystemType, ceilBoardThicknessMm}) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { _apply_system_defaults(); });
  }
  for (QComboBox* combo : {ceilType, ceilBoardType, ceilBoardSize, ceilMainProfile, ceilSecondaryProfile}) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { _update_visuals(); });
  }
  for (QLineEdit* edit : {ceilMark, ceilFloor, ceilPerimeterProfile}) {
    connect(edit, &QLineEdit::textChanged, this, [this] { _update_visuals(); });
  }
  for (QDoubleSpinBox* box : {ceilDrop, ceilWaste, ceilProfileLengthM, ceilScrewBoardFactor, ceilScrewFrameFactor,
                              ceilJointTapeFactor, ceilJointCompoundFactor}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { _update_visuals(); });
  }
  for (QSpinBox* box : {ceilMainSpacingMm, ceilSecondarySpacingMm, ceilHangerSpacingMm, ceilFirstHangerOffsetMm}) {
    connect(box, &QSpinBox::valueChanged, this, [this] { _update_visuals(); });
  }
  connect(ceilSketchOpenBtn, &QPushButton::clicked, this,
          [this] { run_user_action(this, [this] { _open_sketch_workspace(); }); });
  connect(ceilSketchClearBtn, &QPushButton::clicked, this, [this] {
    // Both lists must be empty for the sketch to count as empty. Voids left without a boundary are
    // still something the user would lose.
    const bool empty = _sketch_segments.empty() && _sketch_voids.empty();
    if (_confirm_sketch_reset(this, empty, ceilSketchClearBtn->text(), "boundary dan void sketch ceiling"))
      _clear_sketch();
  });
  connect(ceilSketchEditBtn, &QPushButton::clicked, this, [this] { emit edit_saved_sketch_requested(); });
  // The button in the sketch section goes through the same on_add_clicked as the form's own add
  // button, so there is a single commit path.
  connect(ceilSketchCommitBtn, &QPushButton::clicked, this, [this] { on_add_clicked(); });
  connect(ceilSketchCancelEditBtn, &QPushButton::clicked, this, [this] { _cancel_edit_mode(); });
}

// ---- system defaults ---------------------------------------------------------------------------

void CeilingForm::_apply_system_defaults() {
  // The key is trimmed and lowered before the lookup. A combo without usable data falls back to
  // the conventional hollow system, so the lookup never gets an empty key.
  QString key = ceilSystemType->currentData().toString().trimmed().toLower();
  if (key.isEmpty()) key = "conventional_hollow_system";
  bool readable = false;
  double thickness = ceilBoardThicknessMm->currentData().toDouble(&readable);
  // Unreadable data and 0 both count as no thickness and become 9 mm.
  if (!readable || thickness == 0.0) thickness = 9.0;
  const CeilingSystemFields fields = ceiling_system_fields(key, thickness);
  for (auto [combo, text] : {std::pair{ceilMainProfile, fields.main_profile},
                             std::pair{ceilSecondaryProfile, fields.secondary_profile}}) {
    // Without the blocker, clear and addItem would each fire currentIndexChanged and refresh the
    // form while the combo is half filled. The blocker ends with each loop pass, so the signals
    // work again afterwards.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(text, text);
  }
  // These setters overwrite whatever the fields held. A caller that has its own values, such as
  // the stored-item loader, must therefore write them after this call. Drop height, waste and the
  // material factors do not depend on the system and are left alone.
  ceilPerimeterProfile->setText(fields.perimeter_profile);
  ceilProfileLengthM->setValue(fields.profile_length_mm);
  ceilMainSpacingMm->setValue(fields.main_spacing_mm);
  ceilSecondarySpacingMm->setValue(fields.secondary_spacing_mm);
  ceilHangerSpacingMm->setValue(fields.hanger_spacing_mm);
  ceilFirstHangerOffsetMm->setValue(fields.first_hanger_offset_mm);
  // The setters above signal only when a value really changes, and the combos were blocked, so the
  // refresh is requested explicitly.
  _update_visuals();
}

// ---- summary, values, payload ------------------------------------------------------------------

architecture::BoundarySketchSummary CeilingForm::_compute_sketch_summary() const {
  // Computed from the current rows on every call and not cached, so it cannot lag behind the
  // sketch.
  return ceiling_sketch_summary(_sketch_segments, _sketch_voids);
}

void CeilingForm::_update_visuals() {
  // The label is null until build_form has created the sketch section, so an early call does
  // nothing.
  if (!ceilSketchSummaryLabel) return;
  const bool has_edges = _sketch_segments.is_array() && !_sketch_segments.empty();
  ceilSketchSummaryLabel->setText(ceiling_sketch_summary_text(_compute_sketch_summary(), has_edges));
}

std::pair<double, double> CeilingForm::_board_size_value() const {
  const QVariantList pair = ceilBoardSize->currentData().toList();
  if (pair.size() == 2) {
    bool width_read = false;
    bool length_read = false;
    const double width = pair[0].toDouble(&width_read);
    const double length = pair[1].toDouble(&length_read);
    // Both numbers must be readable. Otherwise the whole pair is replaced, so a width from the
    // list is never combined with a default length.
    if (width_read && length_read) return {width, length};
  }
  return {1.2, 2.4};
}

CeilingFormValues CeilingForm::_form_values() const {
  CeilingFormValues values;
  collect_fields(values.fields);
  values.system_label = ceilSystemType->currentText();
  // Assigns both halves of the returned pair at once, in the order width, length.
  std::tie(values.board_width_m, values.board_length_m) = _board_size_value();
  return values;
}

Json CeilingForm::_build_payload(bool include_edit_id) const {
  // The id is passed on only when the caller asks for it and an item is being edited. In other
  // cases the builder receives nullopt.
  return build_ceiling_payload(_form_values(), _sketch_segments, _sketch_voids, _compute_sketch_summary(),
                               include_edit_id ? _editing_item_id : std::nullopt);
}

Json CeilingForm::get_data() { return _build_payload(true); }

Json CeilingForm::export_draft_data() {
  Json data = _build_payload(false);
  // A draft must not carry the id of the item being edited, since it is restored outside edit
  // mode. The erase enforces this whatever the payload builder writes.
  data.erase("_edit_item_id");
  return data;
}

bool CeilingForm::validate() {
  // Checks the same values, rows and summary that _build_payload uses. A single problem is
  // reported at a time, and the form is left unchanged.
  const std::optional<QString> problem =
      ceiling_validation_error(_form_values(), _sketch_segments, _sketch_voids, _compute_sketch_summary());
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

Json CeilingForm::_preview_result() const {
  try {
    // The engine takes a list of items, so the unsaved form is wrapped as a list of one with a
    // placeholder id of 0. The edit id is left out because nothing is being saved.
    const Json items =
        Json::array({Json{{"id", 0}, {"element_type", "ceiling"}, {"data", _build_payload(false)}}});
    const architecture::ArchitectureCalculation calculation = architecture::calculate_architecture_items(items);
    if (calculation.results.empty() || !calculation.results.front().data().is_object()) return Json::object();
    return calculation.results.front().data();
  } catch (const std::exception&) {
    // An unfinished form may make the calculation throw. The preview then counts as missing, and
    // callers must cope with an empty object.
    return Json::object();
  }
}

// ---- the sketch road ---------------------------------------------------------------------------

CeilingSketchOptions CeilingForm::_sketch_options() {
  CeilingSketchOptions options;
  // The dialog gets copies of the rows, so closing it without applying leaves the form's sketch as
  // it was.
  options.segments = segment::_copy_rows(_sketch_segments);
  options.voids = segment::_copy_rows(_sketch_voids);
  options.selected_segment_index = _selected_sketch_segment_index;
  options.selected_void_index = _selected_sketch_void_index;
  options.parent = this;
  return options;
}

void CeilingForm::_open_sketch_workspace() {
  auto* dialog = FloorFinishSketchDialog::create<CeilingSketchDialog>(_sketch_options());
  // Connected before exec_dialog, because the signal arrives while the modal loop is running. A
  // connection made later would miss it.
  connect(dialog, &CeilingSketchDialog::applied, this,
          [this](const Json& payload) { run_user_action(this, [&] { _apply_sketch_payload(payload); }); });
  exec_dialog(*dialog);
  dialog->deleteLater();
}

void CeilingForm::_apply_sketch_payload(const Json& payload) {
  // Rows and selection are replaced together, since the indexes refer to positions in the new
  // rows. An unreadable index becomes -1, meaning no selection. The refresh calls come last
  // because they read these fields.
  _sketch_segments = segment::_copy_rows(segment::_row_value(payload, "segments"));
  _sketch_voids = segment::_copy_rows(segment::_row_value(payload, "voids"));
  _selected_sketch_segment_index = static_cast<int>(segment::_safe_index(segment::_row_value(payload, "selected_segment_index"), -1));
  _selected_sketch_void_index = static_cast<int>(segment::_safe_index(segment::_row_value(payload, "selected_void_index"), -1));
  sketch_applied();
  _update_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

void CeilingForm::_clear_sketch() {
  // Resets to empty arrays and not to null, and drops the selection because its rows are gone. The
  // steps after this match those of _apply_sketch_payload, so the summary, edit controls and
  // toolbar follow.
  _sketch_segments = Json::array();
  _sketch_voids = Json::array();
  _selected_sketch_segment_index = -1;
  _selected_sketch_void_index = -1;
  sketch_applied();
  _update_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

// At least one boundary row is required; voids alone do not enable the export. Both export methods
// in ceiling_form_edit.cpp rely on this test.
bool CeilingForm::supports_sketch_pdf_export() { return _sketch_segments.is_array() && !_sketch_segments.empty(); }

}  // namespace kalvoro::ui
