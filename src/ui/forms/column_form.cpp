// ColumnForm: construction, defaults and the shape switch.
#include "ui/forms/column_form.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/engine/column_payload.h"
#include "core/engine/constants.h"
#include "core/engine/round_column_payload.h"
#include "core/geometry/column_stack_rows.h"
#include "core/geometry/column_values.h"
#include "ui/forms/column_stack_table.h"
#include "ui/forms/round_column_form.h"
#include "ui/forms/sketch_form_sections.h"
#include "ui/sketches/column_sketch_dialog.h"
#include "ui/sketches/round_column_sketch_dialog.h"

namespace kalvoro::ui {
namespace stack_keys = column_stack_keys;

namespace column_keys = engine::column_keys;
namespace round_column_keys = engine::round_column_keys;

namespace {

constexpr const char* kScheduleStyle =
    "QTableWidget { background: white; border: 1px solid #c7d2e4; border-radius: 12px; gridline-color: #dbe4f0; "
    "alternate-background-color: #f7fbff; color: #1f3558; font-size: 12px; }"
    "QHeaderView::section { background: #294f87; color: white; font-weight: bold; font-size: 12px; "
    "padding: 6px 8px; border: none; border-right: 1px solid #d6deeb; border-bottom: 1px solid #d6deeb; }";

// Shown in colStackInfoLabel. _sync_column_shape_visibility picks between this text and the round
// one at each run, so a wording change here needs its counterpart in kRoundInfo.
constexpr const char* kRectangularInfo =
    "Data umum kolom mengikuti Sketch Workspace dan tabel atas. Double click row pada tabel ini untuk membuka editor "
    "detail pembesian / vertical stack di window terpisah. Perubahan schedule dan sketch wajib sinkron dua arah.";
constexpr const char* kRoundInfo =
    "Data kolom bulat mengikuti Sketch Workspace dan tabel atas. Double click row pada tabel ini untuk membuka editor "
    "detail pembesian / vertical stack kolom bulat di window terpisah. Perubahan schedule dan sketch wajib sinkron "
    "dua arah.";

// The parent owns the label, so a caller only has to place it in a layout.
QLabel* field_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet("font-weight: 600; color: #1f3558;");
  return label;
}

}  // namespace

namespace {

// The column sketches themselves, built from the form's request, the form as launcher.
QDialog* make_column_sketch_dialog(ColumnForm& form, const ColumnSketchRequest& request) {
  ColumnSketchOptions options;
  // No drawn axes: the sketch lays its grid out from the axis positions.
  if (request.axis_segments.is_array() && !request.axis_segments.empty()) options.axis_segments = request.axis_segments;
  // Both shapes get the same options; the request's round flag decides only which dialog class is
  // created from them.
  options.x_axes = request.x_axes;
  options.y_axes = request.y_axes;
  options.columns = request.columns;
  options.selected_column_id = request.selected_column_id;
  options.template_props = request.template_props;
  options.launcher_form = &form;
  options.parent = request.parent;
  if (request.round) return RoundColumnSketchDialog::create(options);
  return ColumnSketchDialog::create(options);
}

}  // namespace

// Hands out a reference to one static factory shared by every ColumnForm in the process. Assigning
// through it replaces how the sketch dialog is made for all of them; until then it is
// make_column_sketch_dialog, set on the first call.
ColumnForm::SketchDialogFactory& ColumnForm::sketch_dialog_factory() {
  static SketchDialogFactory factory = make_column_sketch_dialog;
  return factory;
}

// Only the column tables are filled here; the widgets wait for build_form. The order of the pairs
// is the left-to-right order of the schedule's columns. MARK, FLOOR and GRID must stay the first
// three in both lists, because _configure_column_schedule_header gives columns 0 to 2 their fixed
// width by index alone.
ColumnForm::ColumnForm(QWidget* parent)
    : BaseForm("column", "Input Data Kolom (Column)", parent, false),
      _stack_columns(column_stack::_stack_columns()),
      _schedule_columns({{"MARK", std::string(column_keys::mark.key)},
                         {"FLOOR", std::string(column_keys::floor.key)},
                         {"GRID", std::string(column_keys::grid.key)},
                         {"TYPE", std::string(column_keys::template_name.key)},
                         {"FROM", std::string(stack_keys::from_level)},
                         {"TO", std::string(stack_keys::to_level)},
                         {"H TOTAL (mm)", "total_height"},
                         {"b (mm)", std::string(stack_keys::width)},
                         {"h (mm)", std::string(stack_keys::depth)}}),
      _round_stack_columns(column_stack::_round_stack_columns()),
      _round_schedule_columns({{"MARK", std::string(round_column_keys::mark.key)},
                               {"FLOOR", std::string(round_column_keys::floor.key)},
                               {"GRID", std::string(round_column_keys::grid.key)},
                               {"FROM", std::string(stack_keys::from_level)},
                               {"TO", std::string(stack_keys::to_level)},
                               {"H TOTAL (mm)", "total_height"},
                               {"DIA (mm)", std::string(stack_keys::diameter)},
                               {"MAIN", std::string(stack_keys::main_bar)},
                               {"MAIN DIA", std::string(stack_keys::main_dia)},
                               {"SPIRAL", std::string(stack_keys::spiral_dia)},
                               {"PITCH", std::string(stack_keys::pitch)}}) {}

// Creates the widgets in the order they depend on each other: the shape combo before the schedule
// header, which asks it for the shape; the tables and fields before their connections; the
// embedded round form before the shape switch is connected. Initial values are set before
// connecting, so filling the fields runs none of the sync handlers.
void ColumnForm::build_form(QVBoxLayout* layout) {
  const QString text_style = create_input_style(false);
  const QString number_style = create_input_style(true);
  // Each shape keeps a sketch payload and an active column id of its own, so switching the shape
  // does not overwrite what the other one holds.
  _column_sketch_payload = column_form::empty_sketch_state();
  _round_column_sketch_payload = column_form::empty_sketch_state();
  _column_sync_guard = false;
  _active_column_id.clear();
  _active_round_column_id.clear();

  // The active column's general fields: kept, never shown.
  colInfoGroup = create_group_box("Data Umum", "blue");
  // The group joins no layout, so the form is made its parent: it is destroyed with the form and
  // cannot turn into a window of its own. Its inputs still hold values and send signals while
  // hidden.
  colInfoGroup->setParent(this);
  auto* info = new QGridLayout(colInfoGroup);
  info->setSpacing(12);
  colMark = new QLineEdit(colInfoGroup);
  colMark->setPlaceholderText("C-01");
  colFloor = new QLineEdit(colInfoGroup);
  colFloor->setPlaceholderText("Lantai 1");
  colGrid = new QLineEdit(colInfoGroup);
  colGrid->setPlaceholderText("A-1");
  colQty = new QSpinBox(colInfoGroup);
  colQty->setRange(1, 9999);
  colQty->setValue(1);
  colQty->setAlignment(Qt::AlignCenter);
  colQty->setMaximumWidth(80);
  colConcrete = new QComboBox(colInfoGroup);
  // Ten grades, K175 to K400. The item data equals the shown text, so a grade can be looked up
  // with findData.
  for (int grade = 175; grade <= 400; grade += 25) colConcrete->addItem(QString("K%1").arg(grade), QString("K%1").arg(grade));
  // K250 is at index 3 (175, 200, 225, 250). If the loop above no longer produced it, findData
  // would give -1 and the combo would start with nothing selected.
  colConcrete->setCurrentIndex(colConcrete->findData("K250"));
  colConcrete->setMaximumWidth(120);
  colEmbedDepth = new QDoubleSpinBox(colInfoGroup);
  colEmbedDepth->setRange(0, 10000);
  colEmbedDepth->setDecimals(0);
  colEmbedDepth->setSingleStep(10);
  colEmbedDepth->setValue(0);
  colEmbedDepth->setSuffix(" mm");
  colEmbedDepth->setAlignment(Qt::AlignCenter);
  colEmbedDepth->setMaximumWidth(120);
  // The casts give the braced list a single element type; the pointers have different classes and
  // the list could not be deduced without them.
  for (QWidget* edit : {static_cast<QWidget*>(colMark), static_cast<QWidget*>(colFloor),
                        static_cast<QWidget*>(colGrid), static_cast<QWidget*>(colConcrete)}) {
    edit->setStyleSheet(text_style);
  }
  colQty->setStyleSheet(number_style);
  colEmbedDepth->setStyleSheet(number_style);
  const std::pair<const char*, QWidget*> info_fields[] = {
      {"Mark/Group:", colMark},   {"Floor:", colFloor},          {"Grid/Axis:", colGrid},
      {"Quantity:", colQty},      {"Mutu Beton:", colConcrete},  {"Tanam ke Pilecap (mm):", colEmbedDepth}};
  // Two label and input pairs per grid row: i = 3 (Quantity) goes to row 1, label in column 2 and
  // input in column 3. The bound 6 must follow the size of info_fields.
  for (int i = 0; i < 6; ++i) {
    info->addWidget(field_label(info_fields[i].first, colInfoGroup), i / 2, (i % 2) * 2);
    info->addWidget(info_fields[i].second, i / 2, (i % 2) * 2 + 1);
  }
  // Columns 1 and 3 hold the inputs, so they take the spare width and the labels keep theirs.
  info->setColumnStretch(1, 1);
  info->setColumnStretch(3, 1);
  colInfoGroup->hide();
  namespace keys = engine::column_keys;
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, colMark}, {keys::floor, colFloor},       {keys::grid, colGrid},
      {keys::qty, colQty},   {keys::concrete, colConcrete}, {keys::embed_depth, colEmbedDepth},
  };
  // Each hidden input is registered under the engine's column key rather than its member name. The
  // pairs hold references to the descriptors, not copies.
  for (const auto& [key, widget] : fields) register_field(key, widget);

  // Shape.
  columnShapeType = new QComboBox;
  // The data strings "rectangular" and "round" are what _is_round_column_shape and
  // set_column_shape compare with. The shown texts may be reworded, the data may not without
  // changing those two.
  columnShapeType->addItem("Persegi / Persegi Panjang", "rectangular");
  columnShapeType->addItem("Bulat", "round");
  columnShapeType->setStyleSheet(text_style);
  // 205 px, or wider where the font needs it for "Persegi / Persegi Panjang" to show whole.
  QFont shape_font = columnShapeType->font();
  // Measured in bold, the wider case. With a text 170 px wide the result is 170 + 52 = 222; with
  // 150 px the sum is 202 and the floor of 205 applies.
  shape_font.setBold(true);
  const int shape_width =
      std::max(205, QFontMetrics(shape_font).horizontalAdvance("Persegi / Persegi Panjang") + 52);
  columnShapeType->setProperty(COMPACT_WIDTH_PROPERTY, shape_width);
  columnShapeType->setFixedWidth(shape_width);
  // The popup list has a width of its own; without this minimum it could cut off the entry that
  // the closed combo shows whole.
  columnShapeType->view()->setMinimumWidth(shape_width);
  columnShapeLabel = new QLabel("Jenis Kolom:");
  columnShapeLabel->setStyleSheet("font-weight: bold; color: #1f3558;");

  // Sketch box: the shared "Sketch Workspace" group, the shape choice beside its buttons.
  const SketchWorkspaceGroup workspace =
      build_sketch_workspace_group(*this, {"Buka / Edit Sketch Workspace", "Reset Sketch", "Sketch kolom kosong.", {}});
  colSketchGroup = workspace.group;
  // A second pointer to the same widget, not another group: hiding or restyling through one name
  // affects the other.
  columnShapeGroup = colSketchGroup;
  colSketchOpenBtn = workspace.open_button;
  colSketchResetBtn = workspace.reset_button;
  colSketchSummaryLabel = workspace.summary;
  workspace.hint->hide();
  // Takes the first horizontal layout found under the group as the button row. With the reset
  // button at index 1, after_buttons is 2: the gap goes to index 2, the label to 3 and the combo
  // to 4. The gap takes up an index too, which is why the label starts at after_buttons + 1.
  // Inserting also gives the label and combo their parent, as both were created without one.
  if (auto* buttons = colSketchGroup->findChild<QHBoxLayout*>()) {
    const int after_buttons = buttons->indexOf(colSketchResetBtn) + 1;
    buttons->insertSpacing(after_buttons, 10);
    buttons->insertWidget(after_buttons + 1, columnShapeLabel, 0, Qt::AlignVCenter);
    buttons->insertWidget(after_buttons + 2, columnShapeType, 0, Qt::AlignVCenter);
  }
  layout->addWidget(colSketchGroup);

  // Schedule box.
  colStackGroup = create_group_box("Pembesian / Vertical Stack Column", "blue");
  colStackGroup->setProperty(SECTION_SPAN_PROPERTY, 1);
  // Only the horizontal policy changes; the vertical one is read back and passed on as it was.
  colStackGroup->setSizePolicy(QSizePolicy::Expanding, colStackGroup->sizePolicy().verticalPolicy());
  auto* stack_layout = new QVBoxLayout(colStackGroup);
  stack_layout->setSpacing(10);
  colScheduleTable = new QTableWidget(0, static_cast<int>(_schedule_columns.size()));
  colScheduleTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  colScheduleTable->setSelectionMode(QAbstractItemView::SingleSelection);
  // Double click is left out of the edit triggers because itemDoubleClicked opens the stack
  // editor. Adding it here would also open a cell editor on the same click. Cells are edited by
  // clicking a selected one or by the edit key.
  colScheduleTable->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  colScheduleTable->verticalHeader()->setVisible(true);
  colScheduleTable->setAlternatingRowColors(true);
  colScheduleTable->setMinimumHeight(255);
  // The shape combo already exists and stands at its first item, so the rectangular headers are
  // set here.
  _configure_column_schedule_header();
  colScheduleTable->setStyleSheet(kScheduleStyle);
  stack_layout->addWidget(colScheduleTable);
  colPendingLabel = new QLabel;
  colPendingLabel->setWordWrap(true);
  colPendingLabel->setStyleSheet(
      "font-size: 13px; font-weight: 700; color: #8a4b00; background: #fff1cc; border: 1px solid #f0c36d; "
      "border-radius: 8px; padding: 6px 10px;");
  colPendingLabel->hide();
  stack_layout->addWidget(colPendingLabel);
  colStackInfoLabel = new QLabel(kRectangularInfo);
  colStackInfoLabel->setWordWrap(true);
  colStackInfoLabel->setStyleSheet("font-size: 13px; font-weight: 600; color: #1f3558;");
  stack_layout->addWidget(colStackInfoLabel);

  // The active column's own stack table and its side panel: kept, never shown.
  colStackEditorHost = new QWidget(this);
  auto* host_layout = new QHBoxLayout(colStackEditorHost);
  host_layout->setSpacing(10);
  // Although hidden, this table is the source _collect_stack_segments reads, and with it the
  // preview, summary and warnings. It has to exist and be filled even when nobody sees it.
  colStackTable = _create_stack_segments_table(stack_headers(_stack_columns), 220, colStackEditorHost);
  colStackTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  const StackAuxPanel panel = _create_stack_aux_panel(190, 300, std::nullopt, colStackEditorHost);
  colStackPreview = panel.preview;
  colStackSummary = panel.summary;
  colStackWarnings = panel.warnings;
  host_layout->addWidget(colStackTable, 3);
  host_layout->addWidget(panel.panel, 2);
  colStackEditorHost->hide();
  layout->addWidget(colStackGroup);

  connect(colStackTable, &QTableWidget::itemChanged, this, [this] { _handle_stack_table_item_changed(); });
  connect(colScheduleTable, &QTableWidget::itemSelectionChanged, this,
          [this] { _handle_schedule_selection_changed(); });
  connect(colScheduleTable, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { _handle_schedule_item_changed(item); });
  connect(colScheduleTable, &QTableWidget::itemDoubleClicked, this,
          [this](QTableWidgetItem* item) { _open_stack_editor_from_item(item); });
  connect(colSketchOpenBtn, &QPushButton::clicked, this, [this] { _open_column_sketch_dialog(); });
  connect(colSketchResetBtn, &QPushButton::clicked, this, [this] { _reset_column_sketch_payload(); });
  // These six connections share one handler. The signals also fire when code sets a new value, not
  // only when the user types, so loading a column into the fields runs the handler unless signals
  // are blocked or the handler holds back.
  connect(colMark, &QLineEdit::textChanged, this, [this] { _sync_active_column_form_fields(); });
  connect(colFloor, &QLineEdit::textChanged, this, [this] { _sync_active_column_form_fields(); });
  connect(colGrid, &QLineEdit::textChanged, this, [this] { _sync_active_column_form_fields(); });
  connect(colQty, &QSpinBox::valueChanged, this, [this] { _sync_active_column_form_fields(); });
  connect(colEmbedDepth, &QDoubleSpinBox::valueChanged, this, [this] { _sync_active_column_form_fields(); });
  connect(colConcrete, &QComboBox::currentIndexChanged, this, [this] { _sync_active_column_form_fields(); });

  if (_form_scroll_area) _form_scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _section_grid_columns = 1;
  _refresh_stack_review_views();
  _update_column_sketch_summary();

  // The embedded round form: its widgets are this form's round fields.
  // Built in the section grid, where it is placed: a built form moved there resolves its styles again.
  _round_column_form = BaseForm::create<RoundColumnForm>(layout->parentWidget(), true);
  // Registers the round form's own widgets under their existing names, so this form reads and
  // writes them directly and no second set of values has to be kept in step.
  for (const QString& name : _round_column_form->field_names()) register_field(name, _round_column_form->field(name));
  layout->addWidget(_round_column_form);
  _round_column_form->hide();

  // Connected only now that the round form exists. The explicit call that follows is needed
  // because the combo's index has not changed since, so no signal would bring the first view in
  // line with it.
  connect(columnShapeType, &QComboBox::currentIndexChanged, this, [this] { _sync_column_shape_visibility(); });
  _sync_column_shape_visibility();
}

// Fits the schedule's columns to the chosen shape: nine for rectangular, eleven for round. It
// leaves the rows alone, so a shape switch must reload them afterwards, as
// _sync_column_shape_visibility does.
void ColumnForm::_configure_column_schedule_header() {
  if (!colScheduleTable) return;
  const auto& columns = _is_round_column_shape() ? _round_schedule_columns : _schedule_columns;
  {
    // Silences the table's own signals so that resizing does not run the selection and item
    // handlers halfway. The model is a separate object and still updates the view. The inner block
    // ends the silence before the header is styled.
    const QSignalBlocker blocker(colScheduleTable);
    colScheduleTable->setColumnCount(static_cast<int>(columns.size()));
    colScheduleTable->setHorizontalHeaderLabels(stack_headers(columns));
  }
  QHeaderView* header = colScheduleTable->horizontalHeader();
  // Long headers wrap where eleven round columns leave them too narrow.
  header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
  // Room for two lines of text and 16 px more: a font height of 18 gives 2 * 18 + 16 = 52.
  header->setMinimumHeight(2 * header->fontMetrics().height() + 16);
  for (int column = 0; column < colScheduleTable->columnCount(); ++column) {
    // The three fixed columns take 450 px together; the remaining six (rectangular) or eight
    // (round) share what is left. This runs after setColumnCount because a resize mode can be set
    // only on a section that exists, and it covers every column as a switch may have added some.
    if (column < 3) {
      header->setSectionResizeMode(column, QHeaderView::Fixed);
      colScheduleTable->setColumnWidth(column, 150);
    } else {
      header->setSectionResizeMode(column, QHeaderView::Stretch);
    }
  }
}

// Resets both shapes, not only the visible one. The base defaults come first because the seed row
// further down reads the floor field they may have changed.
void ColumnForm::apply_defaults() {
  BaseForm::apply_defaults();
  _section_grid_columns = 1;
  // Reloads the schedule even when the shape stays the same, and does so while the old payloads
  // are still held. The payloads are therefore cleared after it and the schedule is emptied again
  // below.
  set_column_shape("rectangular");
  _column_sketch_payload = column_form::empty_sketch_state();
  _round_column_sketch_payload = column_form::empty_sketch_state();
  _column_sketch_from_project = false;
  _round_column_sketch_from_project = false;
  _active_column_id.clear();
  _active_round_column_id.clear();
  if (colStackTable) {
    // Without the blocker each cell written would run _handle_stack_table_item_changed on a
    // half-filled table.
    const QSignalBlocker blocker(colStackTable);
    colStackTable->setRowCount(0);
    const Json defaults = engine::element_defaults("column");
    const Json segments = column_values::map_entries(find_key(defaults, column_keys::segments.key));
    // The table ends up with the default segments or, when there are none, one seed row built from
    // the floor field.
    if (!segments.empty()) {
      _populate_stack_table(colStackTable, segments);
    } else {
      _append_stack_seed_row(colStackTable, _default_stack_seed());
    }
    if (colStackTable->rowCount() > 0) colStackTable->selectRow(0);
  }
  if (colScheduleTable) {
    // The active ids are already cleared here, so the selection handler must not run while the
    // rows go.
    const QSignalBlocker blocker(colScheduleTable);
    colScheduleTable->setRowCount(0);
  }
  if (_round_column_form) {
    _round_column_form->apply_defaults();
    _round_column_form->hide();
  }
  // The blockers above kept the handlers quiet, so the preview and the sketch summary have to be
  // brought up to date by hand.
  _refresh_stack_review_views();
  _update_column_sketch_summary();
  // Deferred to the next pass of the event loop, after the present changes are complete. With the
  // form as context object, the call is dropped if the form is destroyed first.
  if (_section_grid_layout) QTimer::singleShot(0, this, [this] { refresh_section_layout(); });
}

// Before the combo is created this gives false, so the form counts as rectangular during early
// construction.
bool ColumnForm::_is_round_column_shape() const {
  return columnShapeType && columnShapeType->currentData().toString() == "round";
}

column_form::Shape ColumnForm::current_shape() const {
  return _is_round_column_shape() ? column_form::Shape::round : column_form::Shape::rectangular;
}

// Returns the kept payload itself, not a copy: changes made through the reference change the
// form's state for that shape.
Json& ColumnForm::state(column_form::Shape shape) {
  return shape == column_form::Shape::round ? _round_column_sketch_payload : _column_sketch_payload;
}

// Any text other than "round", after trimming and lowercasing, selects rectangular: " Round "
// gives round, while "circle" or an empty string gives rectangular.
void ColumnForm::set_column_shape(const QString& shape) {
  const QString target = shape.trimmed().toLower() == "round" ? "round" : "rectangular";
  const int index = columnShapeType ? columnShapeType->findData(target) : -1;
  // Setting the current index again sends no signal, so the switch is called directly in that
  // case. Either way it runs once.
  if (index >= 0 && index != columnShapeType->currentIndex()) {
    columnShapeType->setCurrentIndex(index);  // its change runs the switch
  } else {
    _sync_column_shape_visibility();
  }
}

void ColumnForm::_sync_column_shape_visibility() {
  // Hidden for both shapes: the round form serves as a holder of fields, and the shared schedule
  // table shows the round columns.
  if (_round_column_form) _round_column_form->hide();
  const bool round = _is_round_column_shape();
  if (colStackInfoLabel) colStackInfoLabel->setText(round ? kRoundInfo : kRectangularInfo);
  // The columns must match the shape before the rows are loaded, because the two shapes differ in
  // the number and meaning of their columns.
  _configure_column_schedule_header();
  if (round) {
    _reload_round_schedule_table();
  } else {
    _reload_column_schedule_table();
  }
  _refresh_stack_review_views();
  _update_column_sketch_summary();
  if (_section_grid_layout) QTimer::singleShot(0, this, [this] { refresh_section_layout(); });
}

// This and the three methods below are each tied to one shape, whatever the combo shows; the two
// counts also read that shape's own payload.
std::string ColumnForm::_column_base_mark(const Json& entry, long long fallback) const {
  return column_form::base_mark(entry, fallback, column_form::Shape::rectangular);
}

std::string ColumnForm::_round_column_base_mark(const Json& entry, long long fallback) const {
  return column_form::base_mark(entry, fallback, column_form::Shape::round);
}

int ColumnForm::_column_group_usage_count(const std::string& base) const {
  return column_form::family_count(_column_sketch_payload, base, column_form::Shape::rectangular);
}

int ColumnForm::_round_column_group_usage_count(const std::string& base) const {
  return column_form::family_count(_round_column_sketch_payload, base, column_form::Shape::round);
}

// ---- stack table ---------------------------------------------------------------------------

std::vector<ColumnStackSegmentRow> ColumnForm::_collect_stack_segments() const {
  return _collect_stack_segments_from_table(colStackTable);
}

// Reads the rectangular stack table in both shapes; the round form's segments do not enter these
// views.
void ColumnForm::_refresh_stack_review_views() {
  if (!colStackTable) return;
  _update_stack_aux_views(_collect_stack_segments(), colStackPreview, colStackSummary, colStackWarnings);
}

Json ColumnForm::_default_stack_seed() const {
  // The namespace is needed: inside the class the bare name finds this member, which takes no
  // argument, and the free function stays hidden.
  return kalvoro::ui::_default_stack_seed(colFloor ? colFloor->text() : QString());
}

Json ColumnForm::_default_round_stack_seed() const {
  // Takes the floor from the embedded form's own field rather than colFloor; until that form
  // exists the seed gets an empty floor.
  return kalvoro::ui::_default_round_stack_seed(_round_column_form ? _round_column_form->roundColFloor->text()
                                                                   : QString());
}

}  // namespace kalvoro::ui
