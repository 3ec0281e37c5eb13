// The paint and opening forms: plain field forms whose stored items the architecture
// engine computes, so their keys, order and kinds are what stored projects rely on.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/architecture/opening_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/common/text.h"
#include "ui/architecture/architecture_form_widgets.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/architecture/architecture_payload_fields.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/form_values.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

using namespace architecture_ui;

namespace {

// Text and data are the same string here, so currentData() and currentText() agree. Lists that
// store a key different from their label use _data_combo instead.
QComboBox* text_combo(const QStringList& entries) {
  auto* combo = new QComboBox;
  for (const QString& entry : entries) combo->addItem(entry, entry);
  return combo;
}

// Caption and field pairs, two to a row: columns 0 and 1, then 2 and 3.
QGridLayout* pair_grid(QGroupBox* group, const std::vector<std::pair<QString, QWidget*>>& pairs) {
  // Passing the group to the constructor installs the grid as that group's layout, so a group can
  // go through this function only once.
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  for (size_t i = 0; i < pairs.size(); ++i) {
    // Pair 5, for example, lands in row 5 / 2 = 2 with its caption in column 2 and its field in
    // column 3. An odd count leaves the right half of the last row free: the seventh paint source
    // pair, Waste, stands alone in row 3.
    const int row = static_cast<int>(i / 2);
    const int column = static_cast<int>(i % 2) * 2;
    grid->addWidget(_field_label(pairs[i].first), row, column);
    grid->addWidget(pairs[i].second, row, column + 1);
  }
  return grid;
}

}  // namespace

// ---- paint -------------------------------------------------------------------------------------

PaintForm::PaintForm(QWidget* parent) : BaseForm("paint", "Input Data Paint", parent) {}

// Builds the two groups, then registers the widgets under their paint keys so that get_data can
// collect them.
void PaintForm::build_form(QVBoxLayout* layout) {
  QGroupBox* general = create_group_box("Data Umum");
  general->setProperty(SECTION_SPAN_PROPERTY, 1);
  paintMark = new QLineEdit;
  paintFloor = new QLineEdit;
  paintZone = new QLineEdit;
  paintQty = _whole_box(1, 9999, {}, 1);
  pair_grid(general, {{"Mark/Group:", paintMark}, {"Floor:", paintFloor}, {"Zone / Room:", paintZone},
                      {"Quantity:", paintQty}});

  QGroupBox* source = create_group_box("Paint Source");
  source->setProperty(SECTION_SPAN_PROPERTY, 1);
  // The data keys, not the labels, identify the host. "Masonry Wall & Wall Finish" is stored as
  // masonry_wall, so a label can be reworded without touching stored items, but a key cannot.
  paintHostSource = _data_combo(
      {{"Wall Finish", "wall_finish"}, {"Masonry Wall & Wall Finish", "masonry_wall"}, {"Ceiling", "ceiling"}});
  _configure_medium_combo(paintHostSource, 220);
  paintHostMark = new QLineEdit;
  paintType = text_combo({"Interior Emulsion", "Exterior Weatherproof", "Primer Coat", "Top Coat"});
  _configure_medium_combo(paintType, 200);
  paintCoverage = _real_box(2, 0.1, 50.0, " m2/L", 10.0);
  paintCoats = _whole_box(1, 10, {}, 2);
  // Zero means that no manual area is given. A new form therefore fails validate until the user
  // enters a host mark or an area above 0.
  paintManualArea = _real_box(2, 0.0, 99999.0, " m2", 0.0);
  paintWaste = _real_box(1, 0.0, 50.0, " %", 10.0);
  pair_grid(source, {{"Host Source:", paintHostSource},
                     {"Host Mark:", paintHostMark},
                     {"Paint Type:", paintType},
                     {"Coverage:", paintCoverage},
                     {"Coats:", paintCoats},
                     {"Manual Area:", paintManualArea},
                     {"Waste:", paintWaste}});

  layout->addWidget(general);
  layout->addWidget(source);
  namespace keys = architecture::paint_keys;
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, paintMark},
      {keys::floor, paintFloor},
      {keys::zone, paintZone},
      {keys::qty, paintQty},
      {keys::host_source, paintHostSource},
      {keys::host_mark, paintHostMark},
      {keys::type, paintType},
      {keys::coverage, paintCoverage},
      {keys::coats, paintCoats},
      {keys::manual_area, paintManualArea},
      {keys::waste, paintWaste}};
  // Object name and registration use the same key text, as in the other forms of this family.
  for (const auto& [key, widget] : fields) {
    widget->setObjectName(to_qstring(key.key));
    register_field(key, widget);
  }
}

// collect_fields runs first; the trimming and the paint type then replace what it put into the
// payload. Moving the type line above it would let the collected value win.
Json PaintForm::get_data() {
  architecture::PaintPayload payload;
  collect_fields(payload);
  trim_text_values({&payload.mark, &payload.floor, &payload.zone, &payload.host_mark});
  keep_text_values({&payload.host_source});
  // The paint type is stored as it is shown.
  payload.type.set(to_utf8(paintType->currentText()));
  return payload.to_json();
}

// The rule itself lives in paint_validation_problem, which needs no widgets. It trims the mark, so
// a host mark made only of spaces counts as missing.
bool PaintForm::validate() {
  const std::optional<QString> problem = paint_validation_problem(paintHostMark->text(), paintManualArea->value());
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

// ---- opening -----------------------------------------------------------------------------------

OpeningForm::OpeningForm(QWidget* parent) : BaseForm("opening", "Input Data Opening", parent) {}

// Lays out a first row with general data beside the explanatory text, and the specification below
// it, then registers the fields. The notes row and the first row are built by hand because
// pair_grid handles only simple caption and field pairs.
void OpeningForm::build_form(QVBoxLayout* layout) {
  QGroupBox* general = create_group_box("Data Umum");
  general->setMaximumHeight(84);
  opMark = new QLineEdit;
  opFloor = new QLineEdit;
  pair_grid(general, {{"Opening Mark:", opMark}, {"Floor:", opFloor}});

  QGroupBox* register_box = create_group_box("Opening Register");
  register_box->setMaximumHeight(98);
  auto* register_layout = new QVBoxLayout(register_box);
  register_layout->setContentsMargins(10, 2, 10, 4);
  register_layout->setSpacing(2);
  auto* lead = new QLabel("Opening utama sebaiknya dibaca dari marker OP pada Sketch Workspace.");
  lead->setWordWrap(true);
  lead->setStyleSheet("font-size: 11px; color: #425d80; font-weight: 600;");
  auto* hint = new QLabel("Tab ini dipakai untuk opening manual tambahan atau exception deduction lintas host.");
  hint->setWordWrap(true);
  hint->setStyleSheet("font-size: 11px; color: #546f92;");
  register_layout->addWidget(lead);
  register_layout->addWidget(hint);
  // A minimum width of 0 lets both boxes shrink below the width their contents ask for, and the
  // fixed vertical policy stops them from taking spare height. Together with the equal stretch
  // factors below, they share the row evenly.
  for (QGroupBox* box : {general, register_box}) {
    box->setMinimumWidth(0);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  // The form's layout receives this wrapper and not the two boxes, so the span property has to sit
  // on the wrapper.
  auto* first_row = new QWidget;
  first_row->setProperty(SECTION_SPAN_PROPERTY, 1);
  auto* first_layout = new QHBoxLayout(first_row);
  first_layout->setContentsMargins(0, 0, 0, 0);
  first_layout->setSpacing(12);
  first_layout->addWidget(general, 1);
  first_layout->addWidget(register_box, 1);

  QGroupBox* spec = create_group_box("Specification");
  spec->setProperty(SECTION_SPAN_PROPERTY, 2);
  opType = text_combo({"Door", "Window", "Vent", "Shaft", "Niche", "Custom"});
  // As in the paint form, the stored value is the key behind the label. These are the categories
  // an opening can be deducted from, with custom for other hosts.
  opHostCategory = _data_combo({{"Masonry Wall & Wall Finish", "masonry_wall"},
                               {"Wall Finish", "wall_finish"},
                               {"Paint", "paint"},
                               {"Custom", "custom"}});
  _configure_medium_combo(opHostCategory, 220);
  opHostMark = new QLineEdit;
  opQty = _whole_box(1, 9999, {}, 1);
  // The starting size, 0.9 m by 2.1 m with a sill of 0, suits Door, the first entry of the type
  // list. Choosing another type does not change these numbers.
  opWidth = _real_box(2, 0.05, 20.0, " m", 0.9);
  opHeight = _real_box(2, 0.05, 20.0, " m", 2.1);
  opSillHeight = _real_box(2, 0.0, 10.0, " m", 0.0);
  opDeductWall = new QCheckBox("Deduct Wall");
  opDeductFinish = new QCheckBox("Deduct Finish");
  opDeductPaint = new QCheckBox("Deduct Paint");
  // The three check boxes share one container so that they fill a single field cell of pair_grid.
  // The container is only layout: each check box is registered under its own key further down.
  auto* rules = new QWidget;
  auto* rules_layout = new QHBoxLayout(rules);
  rules_layout->setContentsMargins(0, 0, 0, 0);
  rules_layout->setSpacing(12);
  for (QCheckBox* check : {opDeductWall, opDeductFinish, opDeductPaint}) {
    // A new opening starts with all three deductions on, and the user unticks the ones that should
    // not apply.
    check->setChecked(true);
    check->setStyleSheet("QCheckBox { font-weight: 600; color: #1f3558; }");
    rules_layout->addWidget(check);
  }
  rules_layout->addStretch(1);
  opNotes = new QLineEdit;
  opNotes->setPlaceholderText("Catatan tambahan jika opening ini adalah exception manual.");
  // Eight pairs fill rows 0 to 3, which is why the notes can be added by hand in row 4.
  QGridLayout* grid = pair_grid(spec, {{"Opening Type:", opType},
                                       {"Host Category:", opHostCategory},
                                       {"Host Mark:", opHostMark},
                                       {"Quantity:", opQty},
                                       {"Width:", opWidth},
                                       {"Height:", opHeight},
                                       {"Sill Height:", opSillHeight},
                                       {"Deduction Rules:", rules}});
  // The row number is fixed. A ninth or tenth pair above would land in row 4 as well and overlap
  // the notes, so this number must grow with the list.
  grid->addWidget(_field_label("Notes:"), 4, 0);
  grid->addWidget(opNotes, 4, 1, 1, 3);

  layout->addWidget(first_row);
  layout->addWidget(spec);
  namespace keys = architecture::opening_keys;
  // The explanatory labels and the container for the check boxes have no entry, since they carry
  // no data of their own.
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, opMark},
      {keys::floor, opFloor},
      {keys::type, opType},
      {keys::host_category, opHostCategory},
      {keys::host_mark, opHostMark},
      {keys::qty, opQty},
      {keys::width, opWidth},
      {keys::height, opHeight},
      {keys::sill_height, opSillHeight},
      {keys::deduct_wall, opDeductWall},
      {keys::deduct_finish, opDeductFinish},
      {keys::deduct_paint, opDeductPaint},
      {keys::notes, opNotes}};
  for (const auto& [key, widget] : fields) {
    widget->setObjectName(to_qstring(key.key));
    register_field(key, widget);
  }
}

// The fixed width must be set after the base call, or the frame's single column width would
// replace it.
void OpeningForm::initialise() {
  BaseForm::initialise();
  // The notes span three grid columns; the frame gives every line edit one column's width.
  opNotes->setFixedWidth(420);
}

// Follows the same order as the paint form: collect, trim, then overwrite. The opening type and
// the empty zone are set last so that they decide what is stored.
Json OpeningForm::get_data() {
  architecture::OpeningPayload payload;
  collect_fields(payload);
  trim_text_values({&payload.mark, &payload.floor, &payload.host_mark, &payload.notes});
  keep_text_values({&payload.host_category});
  // The opening type is stored as it is shown; the form has no zone.
  payload.type.set(to_utf8(opType->currentText()));
  payload.zone.set("");
  return payload.to_json();
}

// The size is judged before the host mark, so an opening lacking both is first reported for its
// size. The mark is passed untrimmed because the helper trims it.
bool OpeningForm::validate() {
  const std::optional<QString> problem =
      opening_validation_problem(opWidth->value(), opHeight->value(), opHostMark->text());
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

}  // namespace kalvoro::ui
