// The slab workspace's state, construction, panels, properties, refresh and INPUT.
#include "ui/sketches/slab_sketch_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/boundary_slab.h"
#include "core/geometry/slab_sketch_props.h"
#include "ui/kit/headless.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/boundary_sketch_style.h"
#include "ui/sketches/sketch_launcher.h"
#include "ui/sketches/slab_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
namespace style = kalvoro::ui::boundary_sketch;

// Fixed height set in bottom_group(), so the Action, Data Umum and two Rebar boxes line up as one
// row.
constexpr int kBottomGroupHeight = 132;
// Shared by Tools, Draw and Action, so Action sits flush under the side column. The 10 px layout
// margins on both sides leave 104 px, just enough for the 100 px fields of the Draw group; widen
// those fields and this must grow too.
constexpr int kSideColumnWidth = 124;

// Each grade serves as both the shown text and the stored data of its entry. A grade outside this
// list can still be shown, because select_or_keep() appends it.
const char* const kGrades[] = {"K175", "K200", "K225", "K250", "K275", "K300", "K325", "K350", "K375", "K400"};

// The caption centred over its field in a small host without margins.
QWidget* card_field(const QString& caption, QWidget* field, int spacing = 2) {
  // The host starts without a parent, and its layout makes it the parent of the label and the
  // field. Whoever adds the host to a layout therefore takes over all three, and hiding the host
  // hides the caption with its field.
  auto* host = new QWidget;
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  auto* label = new QLabel(caption);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("font-size: 11px; font-weight: 700; color: #516983; background: transparent;");
  column->addWidget(label, 0, Qt::AlignHCenter);
  column->addWidget(field, 0, Qt::AlignHCenter);
  return host;
}

QLineEdit* make_text_input(int width) {
  auto* edit = new QLineEdit;
  edit->setFixedSize(width, 30);
  edit->setStyleSheet(
      "QLineEdit { background: #ffffff; color: #203d67; border: 1px solid #cfd9e8; border-radius: 8px;"
      " font-size: 11px; font-weight: 600; padding: 0 6px; }"
      " QLineEdit:focus { border: 1px solid #4d78b8; }");
  return edit;
}

// The shared number box set-up, followed by the smaller font of these panels. The font is copied,
// changed and set back because font() hands out a const reference.
void compact_box(QAbstractSpinBox* box, int width) {
  style::_configure_number_box(box, width);
  QFont font = box->font();
  font.setPixelSize(11);
  font.setWeight(QFont::DemiBold);
  box->setFont(font);
}

QSpinBox* make_spinbox(int minimum, int maximum, int value, int width, const QString& suffix = {}) {
  auto* box = new QSpinBox;
  // The range must come before the value: a fresh QSpinBox runs from 0 to 99 and setValue()
  // clamps, so a start value of 150 would be cut to 99 if it were set first.
  box->setRange(minimum, maximum);
  box->setSuffix(suffix);
  box->setValue(value);
  compact_box(box, width);
  return box;
}

QDoubleSpinBox* make_double_spinbox(double minimum, double maximum, double value, int width, int decimals,
                                    const QString& suffix) {
  auto* box = new QDoubleSpinBox;
  // Range and decimals both precede the value, since setValue() rounds to the current decimals and
  // clamps to the current range. With the default upper limit of 99.99, a length of 1000 would not
  // survive.
  box->setRange(minimum, maximum);
  box->setDecimals(decimals);
  box->setSuffix(suffix);
  box->setValue(value);
  compact_box(box, width);
  return box;
}

QComboBox* make_combo(int width) {
  auto* combo = new QComboBox;
  style::_configure_combo_box(combo, width);
  return combo;
}

// Each entry carries its diameter as an int: 13 becomes the text "D13" with data 13. Reading and
// selecting go by that number, so the text can change without touching the stored properties. The
// popup width is synced after filling because it depends on the entries.
QComboBox* make_dia_combo(std::initializer_list<int> diameters, int width) {
  QComboBox* combo = make_combo(width);
  for (int dia : diameters) combo->addItem(QString("D%1").arg(dia), dia);
  _sync_combo_popup_width(combo);
  return combo;
}

// Selects the entry holding the value; a value the list lacks is added as an extra entry
// first, so it is shown and handed back unchanged.
void select_or_keep(QComboBox* combo, const QVariant& value, const QString& text) {
  // The search is by data, not by text. A value appended on an earlier call is therefore found
  // again, and repeated calls add no duplicates.
  int index = combo->findData(value);
  if (index < 0) {
    combo->addItem(text, value);
    _sync_combo_popup_width(combo);
    // addItem() appends at the end, so the new entry is the last one.
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
}

QGroupBox* bottom_group(const QString& title) {
  auto* group = new QGroupBox(title);
  group->setFixedHeight(kBottomGroupHeight);
  group->setStyleSheet(
      "QGroupBox { background: #ffffff; border: 1px solid #dfe7f2; border-radius: 14px; margin-top: 8px;"
      " padding-top: 6px; }"
      " QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; background: #f7faff;"
      " color: #1d4068; font-size: 11px; font-weight: 700; }");
  return group;
}

// Creating the grid with the group as parent installs it as the group's layout, so widgets added
// to it become children of the group.
QGridLayout* detail_grid(QGroupBox* group) {
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  grid->setAlignment(Qt::AlignCenter);
  return grid;
}

}  // namespace

// The body only sets state and touches no panel widget. The properties wait in _slab_props as Json
// until initialise() writes them into the fields.
SlabSketchDialog::SlabSketchDialog(const SlabSketchOptions& options)
    : FloorFinishSketchDialog(fixed_boundary_workspace_options(options.segments, options.voids,
                                                               options.selected_segment_index,
                                                               options.selected_void_index, "Slab",
                                                               "Tambah boundary slab pertama.", options.parent)) {
  _message_title = "Sketch Slab";
  _launcher_form = options.launcher_form;
  _slab_props = options.slab_props.to_json();
  _ortho_on = true;
  _void_poly_mode = false;
  _draft_void_segments = Json::array();
  _armed_edge_operation.reset();
  // The slab edge rule, so an arc's length is its curve from the first paint on.
  _segments = boundary::_normalize_slab_segments(boundary::_copy_rows(options.segments));
  _voids = boundary::_copy_rows(options.voids);
  // With a launcher form, INPUT commits through that form, so the dialog closes itself when the
  // form is destroyed. Using this dialog as the receiver drops the connection if the dialog goes
  // first.
  if (_launcher_form) connect(_launcher_form.data(), &QObject::destroyed, this, &QDialog::reject);
}

SlabSketchDialog::~SlabSketchDialog() = default;

// The base runs first because the steps after it need the widgets; without them
// _apply_slab_props_to_widgets() returns having done nothing. Switching the void polygon mode off
// with an empty draft also calls _refresh_view(), which gives the canvas its rows.
void SlabSketchDialog::initialise() {
  FloorFinishSketchDialog::initialise();
  _apply_slab_props_to_widgets(_slab_props);
  // Needed even though the check box is connected: toggled fires only on a change. A slab that is
  // not on ground leaves the box unchecked as created, no signal comes, and B0 would stay enabled.
  _sync_b0_enabled();
  _sync_ortho_mode();
  _set_void_poly_mode(false, true);
  _refresh_bottom_summary();
}

// ---- panels -------------------------------------------------------------------------

QWidget* SlabSketchDialog::build_tools_group() {
  // Creates the buttons only; _build_ui() connects them, so it has to call this first.
  auto* group = new QGroupBox("Tools");
  group->setFixedWidth(kSideColumnWidth);
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  extend_btn = style::_tool_button("Extend");
  trim_btn = style::_tool_button("Trim");
  arc_btn = style::_tool_button("Arc");
  circle_btn = style::_tool_button("Circle");
  void_btn = style::_tool_button("Void");
  void_circle_btn = style::_tool_button("Void Circle");
  void_poly_btn = style::_tool_button("Void Poly");
  for (QPushButton* button : {extend_btn, trim_btn, arc_btn, circle_btn, void_btn, void_circle_btn, void_poly_btn})
    column->addWidget(button);
  return group;
}

QWidget* SlabSketchDialog::build_draw_group() {
  auto* group = new QGroupBox("Draw");
  group->setFixedWidth(kSideColumnWidth);
  group->setStyleSheet("QGroupBox { margin-top: 7px; }");
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(10, 5, 10, 10);
  column->setSpacing(6);
  // The entries hold fixed keys as data, and _refresh_direction_state() compares against
  // "by_angle". Labels may be reworded freely, but a changed key must be changed there as well.
  segment_direction = make_combo(100);
  for (const auto& [text, value] : {std::pair{"Right", "right"}, std::pair{"Left", "left"}, std::pair{"Up", "up"},
                                    std::pair{"Down", "down"}, std::pair{"By Angle", "by_angle"}})
    segment_direction->addItem(text, QString(value));
  _sync_combo_popup_width(segment_direction);
  segment_length = make_double_spinbox(100.0, 999000.0, 1000.0, 100, 0, " mm");
  segment_angle = make_double_spinbox(-180.0, 180.0, 0.0, 100, 1, " deg");
  column->addWidget(card_field("Direction", segment_direction, 1));
  column->addWidget(card_field("Length", segment_length, 1));
  // The host is kept as a member so that the caption disappears together with the angle box when
  // the direction is not by angle.
  segment_angle_host = card_field("Angle", segment_angle, 1);
  column->addWidget(segment_angle_host);
  add_segment_btn = style::_tool_button("Tambah Edge");
  close_boundary_btn = style::_tool_button("Close Shape");
  input_btn = style::_tool_button("INPUT", "yellow");
  undo_btn = style::_tool_button("Undo");
  for (QPushButton* button : {add_segment_btn, close_boundary_btn, input_btn, undo_btn}) column->addWidget(button);
  return group;
}

QWidget* SlabSketchDialog::build_action_group() {
  QGroupBox* group = bottom_group("Action");
  group->setFixedWidth(kSideColumnWidth);
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  cancel_btn = style::_tool_button("Cancel");
  reset_btn = style::_tool_button("Reset");
  ortho_btn = style::_tool_button("Ortho On");
  ortho_btn->setCheckable(true);
  // Matches _ortho_on as set in the constructor. Nothing is connected yet, so this triggers no
  // handler; _build_ui() calls _sync_ortho_mode() at its end instead.
  ortho_btn->setChecked(true);
  for (QPushButton* button : {cancel_btn, reset_btn, ortho_btn}) column->addWidget(button);
  return group;
}

QWidget* SlabSketchDialog::build_data_group() {
  QGroupBox* group = bottom_group("Data Umum");
  group->setMinimumWidth(440);
  QGridLayout* grid = detail_grid(group);
  meta_mark = make_text_input(92);
  meta_floor = make_text_input(92);
  meta_qty = make_spinbox(1, 9999, 1, 92);
  meta_concrete = make_combo(92);
  for (const char* grade : kGrades) meta_concrete->addItem(grade, QString(grade));
  _sync_combo_popup_width(meta_concrete);
  // The box clamps to these limits: 60 passed to setValue() shows as 70, and 70 is what
  // _collect_slab_props() reads back. This differs from the combos, which keep values outside
  // their list.
  meta_thick = make_double_spinbox(70.0, 500.0, 120.0, 92, 0, " mm");
  meta_on_ground = new QCheckBox;
  meta_on_ground->setStyleSheet("QCheckBox::indicator { width: 14px; height: 14px; }");
  meta_on_ground->setFixedHeight(30);
  meta_b0 = make_double_spinbox(50.0, 300.0, 100.0, 92, 0, " mm");
  data_summary = new QLabel;
  data_summary->setWordWrap(true);
  data_summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  data_summary->setStyleSheet("font-size: 11px; color: #4f6785; background: transparent;");
  data_summary->setMinimumWidth(250);
  grid->addWidget(card_field("Mark / Code", meta_mark), 0, 0);
  grid->addWidget(card_field("Floor", meta_floor), 0, 1);
  grid->addWidget(card_field("Qty", meta_qty), 0, 2);
  grid->addWidget(card_field("Mutu Beton", meta_concrete), 0, 3);
  grid->addWidget(card_field("Tebal Slab", meta_thick), 1, 0);
  grid->addWidget(card_field("Slab on Ground", meta_on_ground), 1, 1);
  grid->addWidget(card_field("Tebal B0", meta_b0), 1, 2);
  grid->addWidget(data_summary, 1, 3);
  return group;
}

// Builds the group for one direction and returns its four fields through the reference parameters,
// so the X and Y groups share one layout. The caller's pointers are valid only after the call.
QWidget* SlabSketchDialog::build_rebar_group(const QString& title, QComboBox*& top_dia, QSpinBox*& top_spacing,
                                             QComboBox*& bottom_dia, QSpinBox*& bottom_spacing) {
  QGroupBox* group = bottom_group(title);
  group->setMinimumWidth(250);
  QGridLayout* grid = detail_grid(group);
  top_dia = make_dia_combo({8, 10, 13, 16}, 62);
  bottom_dia = make_dia_combo({10, 13, 16, 19}, 62);
  top_spacing = make_spinbox(50, 500, 150, 82, " mm");
  bottom_spacing = make_spinbox(50, 500, 150, 82, " mm");
  grid->addWidget(card_field("Tul. Atas", top_dia), 0, 0);
  grid->addWidget(card_field("Jarak Atas", top_spacing), 0, 1);
  grid->addWidget(card_field("Tul. Bawah", bottom_dia), 1, 0);
  grid->addWidget(card_field("Jarak Bawah", bottom_spacing), 1, 1);
  return group;
}

// The panels are built before anything is connected, because the build functions fill the button
// and field members used below. It also means that the start values set while building do not set
// off the handlers.
void SlabSketchDialog::_build_ui() {
  QVBoxLayout* root = _build_workspace_root();

  auto* upper = new QHBoxLayout;
  upper->setSpacing(10);
  auto* side = new QVBoxLayout;
  side->setSpacing(10);
  side->addWidget(build_tools_group());
  side->addWidget(build_draw_group());
  side->addStretch();
  upper->addLayout(side);
  slab_canvas = new SlabSketchCanvas;
  // The base's canvas pointer and slab_canvas name the same object. Base code works through the
  // first; this class uses the second where it needs the slab canvas's own calls and signals.
  canvas = slab_canvas;
  canvas->_empty_message = _empty_boundary_text;
  upper->addWidget(canvas, 1);
  root->addLayout(upper, 1);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(8);
  bottom->addWidget(build_action_group());
  bottom->addWidget(build_data_group(), 2);
  bottom->addWidget(build_rebar_group("Rebar Arah X", top_x_dia, top_x_spacing, bottom_x_dia, bottom_x_spacing), 1);
  bottom->addWidget(build_rebar_group("Rebar Arah Y", top_y_dia, top_y_spacing, bottom_y_dia, bottom_y_spacing), 1);
  root->addLayout(bottom);

  connect(extend_btn, &QPushButton::clicked, this, [this] { _handle_extend_toolbar_clicked(); });
  connect(trim_btn, &QPushButton::clicked, this, [this] { _handle_trim_toolbar_clicked(); });
  connect(arc_btn, &QPushButton::clicked, this, [this] { _handle_arc_toolbar_clicked(); });
  connect(circle_btn, &QPushButton::clicked, this, [this] { _handle_circle_toolbar_clicked(); });
  connect(void_btn, &QPushButton::clicked, this, [this] { _handle_void_toolbar_clicked(); });
  connect(void_circle_btn, &QPushButton::clicked, this, [this] { _handle_void_circle_toolbar_clicked(); });
  connect(void_poly_btn, &QPushButton::clicked, this, [this] { _handle_void_poly_toolbar_clicked(); });
  connect(add_segment_btn, &QPushButton::clicked, this, [this] { _add_segment(); });
  connect(close_boundary_btn, &QPushButton::clicked, this, [this] { _close_boundary(); });
  connect(input_btn, &QPushButton::clicked, this, [this] { _apply_to_form(); });
  connect(undo_btn, &QPushButton::clicked, this, [this] { _undo_last_action(); });
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  connect(reset_btn, &QPushButton::clicked, this, [this] { _reset_sketch(); });
  connect(ortho_btn, &QPushButton::toggled, this, [this] { _sync_ortho_mode(); });
  connect(meta_on_ground, &QCheckBox::toggled, this, [this] { _sync_b0_enabled(); });
  // The combo already has its first entry selected by now, so no signal comes for the starting
  // direction. The _sync_ortho_mode() call at the end of this method sets the angle field's first
  // state.
  connect(segment_direction, &QComboBox::currentIndexChanged, this, [this] { _refresh_direction_state(); });
  connect_property_fields();

  connect(slab_canvas, &FloorFinishSketchCanvas::segment_selected, this, [this](int index) { _segment_selected(index); });
  connect(slab_canvas, &FloorFinishSketchCanvas::segment_context_requested, this,
          [this](int index, const QPoint& at) { _show_segment_context_menu(index, at); });
  connect(slab_canvas, &FloorFinishSketchCanvas::node_selected, this, [this](const QString& key) { _node_selected(key); });
  connect(slab_canvas, &FloorFinishSketchCanvas::void_selected, this, [this](int index) { _void_selected(index); });
  connect(slab_canvas, &FloorFinishSketchCanvas::void_context_requested, this,
          [this](int index, const QPoint& at) { _show_void_context_menu(index, at); });
  // This signal is declared by SlabSketchCanvas itself, while the others connected here come from
  // the base canvas.
  connect(slab_canvas, &SlabSketchCanvas::segment_dimension_requested, this,
          [this](int index) { _handle_segment_dimension_request(index); });
  // History hangs on drag_started and not on the change signals below, so this wiring adds one
  // entry per drag_started however many row changes follow it.
  connect(slab_canvas, &FloorFinishSketchCanvas::drag_started, this, [this] { _push_history(); });
  connect(slab_canvas, &FloorFinishSketchCanvas::segments_changed, this, [this](const Json& rows) { _set_segments(rows); });
  connect(slab_canvas, &FloorFinishSketchCanvas::voids_changed, this, [this](const Json& rows) { _set_voids(rows); });
  _sync_ortho_mode();
}

// Qt lets a slot take fewer arguments than its signal, so one lambda without parameters serves
// text, number and index changes alike. The on-ground check box is not in these lists; _build_ui()
// connects it to _sync_b0_enabled().
void SlabSketchDialog::connect_property_fields() {
  auto refresh = [this] { _refresh_bottom_summary(); };
  for (QLineEdit* edit : {meta_mark, meta_floor}) connect(edit, &QLineEdit::textChanged, this, refresh);
  for (QSpinBox* box : {meta_qty, top_x_spacing, top_y_spacing, bottom_x_spacing, bottom_y_spacing})
    connect(box, &QSpinBox::valueChanged, this, refresh);
  for (QDoubleSpinBox* box : {meta_thick, meta_b0}) connect(box, &QDoubleSpinBox::valueChanged, this, refresh);
  for (QComboBox* combo : {meta_concrete, top_x_dia, top_y_dia, bottom_x_dia, bottom_y_dia})
    connect(combo, &QComboBox::currentIndexChanged, this, refresh);
}

void SlabSketchDialog::_refresh_direction_state() {
  if (!segment_direction || !segment_angle) return;
  const bool by_angle = segment_direction->currentData().toString() == "by_angle";
  // By angle, the host is shown and the box enabled; for the four fixed directions it is hidden
  // and also disabled.
  if (segment_angle_host) segment_angle_host->setVisible(by_angle);
  segment_angle->setEnabled(by_angle);
}

// ---- properties ---------------------------------------------------------------------

void SlabSketchDialog::_apply_slab_props_to_widgets(const Json& props) {
  // This one check stands for all the property fields, so they must be created together, as
  // _build_ui() does.
  if (!meta_mark) return;
  const boundary::SlabPanelValues values = boundary::_slab_panel_values(props);
  meta_mark->setText(to_qstring(values.mark));
  meta_floor->setText(to_qstring(values.floor));
  // The quantity is a long long and is capped before narrowing, since a larger figure would not
  // fit an int. For example 5000000000 becomes 2147483647, which the box then clamps to its own
  // maximum of 9999.
  meta_qty->setValue(static_cast<int>(std::min<long long>(values.qty, std::numeric_limits<int>::max())));
  // A stored grade such as K450, which is not among kGrades, is appended and selected instead of
  // being replaced by a listed one.
  select_or_keep(meta_concrete, to_qstring(values.concrete), to_qstring(values.concrete));
  meta_thick->setValue(values.thick_mm);
  meta_on_ground->setChecked(values.on_ground);
  meta_b0->setValue(values.b0_mm);
  // The order X top, X bottom, Y top, Y bottom is the index order of values.diameters and
  // values.spacings. _collect_slab_props() uses the same order, so change both together or the
  // bars swap places.
  QComboBox* diameters[] = {top_x_dia, bottom_x_dia, top_y_dia, bottom_y_dia};
  QSpinBox* spacings[] = {top_x_spacing, bottom_x_spacing, top_y_spacing, bottom_y_spacing};
  for (size_t i = 0; i < 4; ++i) {
    const long long dia = values.diameters[i];
    // A diameter that is zero, negative or too large for an int leaves the combo on its current
    // entry. A usable one is passed as int, the type make_dia_combo() stores, so that it can
    // match.
    if (dia > 0 && dia <= std::numeric_limits<int>::max())
      select_or_keep(diameters[i], static_cast<int>(dia), QString("D%1").arg(dia));
    // The clamp keeps the cast to int within range; the box then applies its own 50 to 500 mm. A
    // spacing of 25 passes the clamp and ends up as 50.
    spacings[i]->setValue(static_cast<int>(std::clamp<long long>(values.spacings[i], 0, 100000)));
  }
}

// The counterpart of _apply_slab_props_to_widgets(): reads the fields into panel values and has
// _slab_props_from_panel() turn them into Json. Before the panels exist it returns the result for
// default panel values.
Json SlabSketchDialog::_collect_slab_props() const {
  boundary::SlabPanelValues values;
  if (!meta_mark) return boundary::_slab_props_from_panel(values);
  values.mark = meta_mark->text().toStdString();
  values.floor = meta_floor->text().toStdString();
  values.qty = meta_qty->value();
  values.concrete = meta_concrete->currentData().toString().toStdString();
  values.thick_mm = meta_thick->value();
  values.on_ground = meta_on_ground->isChecked();
  values.b0_mm = meta_b0->value();
  const QComboBox* diameters[] = {top_x_dia, bottom_x_dia, top_y_dia, bottom_y_dia};
  const QSpinBox* spacings[] = {top_x_spacing, bottom_x_spacing, top_y_spacing, bottom_y_spacing};
  for (size_t i = 0; i < 4; ++i) {
    values.diameters[i] = diameters[i]->currentData().toInt();
    values.spacings[i] = spacings[i]->value();
  }
  return boundary::_slab_props_from_panel(values);
}

void SlabSketchDialog::_refresh_bottom_summary() {
  if (!data_summary) return;
  // Worked out afresh from the current edges and voids on each call, so nothing has to be
  // invalidated when the rows change.
  const Json summary = _summary();
  // A summary without this key counts as open, and an open boundary shows the notice in place of
  // any size or area.
  if (!summary.value("boundary_closed", false)) {
    data_summary->setText("Boundary slab belum tertutup.");
    return;
  }
  // Formats one area of the summary with two decimals, so 12.5 reads "12.50". It holds the summary
  // by reference and must not outlive this call.
  auto fixed2 = [&summary](const char* key) {
    return QString::fromStdString(format_fixed(boundary::_row_float(summary, key), 2));
  };
  // The box sides are in metres in the summary and are shown in millimetres. The net area is read
  // from its own key and not subtracted here, so the label shows the same figure that the payload
  // carries.
  data_summary->setText(QString("Boundary: %1 x %2 mm | Gross: %3 m2 | Void: %4 m2 | Net: %5 m2")
                            .arg(to_qstring(boundary::_mm_text_from_m(summary.value("bounding_length_m", Json()))),
                                 to_qstring(boundary::_mm_text_from_m(summary.value("bounding_width_m", Json()))),
                                 fixed2("gross_area_m2"), fixed2("void_area_m2"), fixed2("net_area_base_m2")));
}

void SlabSketchDialog::_sync_b0_enabled() {
  // Only editing is blocked. A disabled B0 box keeps its value, and _collect_slab_props() still
  // passes it on together with the on-ground flag.
  if (meta_b0 && meta_on_ground) meta_b0->setEnabled(meta_on_ground->isChecked());
}

void SlabSketchDialog::_sync_ortho_mode() {
  if (!ortho_btn) return;
  // The button's checked state is the source and _ortho_on follows it. To switch the mode from
  // code, set the button; a value written only to _ortho_on is lost at the next call.
  _ortho_on = ortho_btn->isChecked();
  ortho_btn->setText(_ortho_on ? "Ortho On" : "Ortho Off");
  _refresh_direction_state();
}

// ---- model --------------------------------------------------------------------------

Json SlabSketchDialog::_summary() const { return boundary::_slab_sketch_summary(_segments, _voids); }

// Goes through the polyline points of each edge and not just its two ends, so the bulge of an arc
// counts towards the middle.
QPointF SlabSketchDialog::_current_bounds_center() const {
  std::vector<geometry::PointXY> points;
  for (const Json& row : _segments)
    for (const geometry::PointXY& point : boundary::_segment_polyline_points(row)) points.push_back(point);
  const geometry::PointXY middle = boundary::_box_middle(points);
  return {middle.x, middle.y};
}

QPointF SlabSketchDialog::_next_void_start_point() const {
  // While a void polygon is being drafted, the next edge continues from the end of the last draft
  // row: with three rows that is index 2. The check for an empty draft also keeps the index from
  // becoming -1. Without a draft the middle of the slab is used.
  if (!_draft_void_segments.empty()) {
    const auto end =
        boundary::_segment_endpoint(_draft_void_segments, static_cast<int>(_draft_void_segments.size()) - 1, "end");
    return {end.x, end.y};
  }
  return _current_bounds_center();
}

Json SlabSketchDialog::get_sketch_payload() const {
  Json payload = Json::object();
  payload["segments"] = boundary::_copy_rows(_segments);
  payload["voids"] = boundary::_copy_rows(_voids);
  payload["selected_segment_index"] = _selected_segment_index;
  payload["selected_void_index"] = _selected_void_index;
  // With no node selected the key is still present, with a null value.
  payload["selected_node_key"] = _selected_node_key ? Json(_selected_node_key->toStdString()) : Json();
  payload["summary"] = _summary();
  // Taken from the fields as they stand now, not from _slab_props, so edits made since opening are
  // included.
  payload["slab_props"] = _collect_slab_props();
  return payload;
}

void SlabSketchDialog::_refresh_view() {
  if (slab_canvas) {
    // The draft goes in before the rows because it is the following call that repaints; the other
    // way round, that repaint would show the previous draft.
    slab_canvas->set_slab_aux_state(_draft_void_segments, _void_poly_mode);
    slab_canvas->set_sketch_data(_segments, _voids, Json::array(), _selected_segment_index, _selected_void_index,
                                 _selected_node_key);
  }
  _refresh_bottom_summary();
}

// ---- modes --------------------------------------------------------------------------

void SlabSketchDialog::_clear_armed_edge_operation(bool refresh) {
  _armed_edge_operation.reset();
  if (refresh) _refresh_view();
}

void SlabSketchDialog::_set_void_poly_mode(bool active, bool clear_draft) {
  // Starting the void polygon drops an armed edge operation, so the two modes are not active
  // together. Ending it leaves the armed operation alone.
  if (active) _armed_edge_operation.reset();
  _void_poly_mode = active;
  // Clearing the draft is separate from leaving the mode. A draft kept after the mode is off still
  // makes _apply_to_form() refuse, as that method checks both.
  if (clear_draft) _draft_void_segments = Json::array();
  if (void_poly_btn) void_poly_btn->setText(active ? "Void Poly On" : "Void Poly");
  _refresh_view();
}

// ---- INPUT --------------------------------------------------------------------------

bool SlabSketchDialog::_commit_workspace_input_to_project() { return commit_through_launcher(_launcher_form); }

void SlabSketchDialog::_apply_to_form() {
  const Json summary = _summary();
  QString refusal;
  // The checks run in order and the first that fails gives the message, so an empty sketch is
  // reported as empty and not as open. The area test is written as not greater than zero, which
  // also refuses a NaN.
  if (_void_poly_mode || !_draft_void_segments.empty())
    refusal = "Selesaikan atau batalkan dulu draft Void Poly sebelum INPUT.";
  else if (_segments.empty())
    refusal = "Sketch slab masih kosong.";
  else if (!summary.value("boundary_closed", false))
    refusal = "Boundary slab harus tertutup sebelum diinput ke form.";
  else if (!(boundary::_row_float(summary, "gross_area_m2") > 0.0))
    refusal = "Area slab dari sketch harus lebih besar dari 0.";
  else if (const auto outside = boundary::_voids_outside_boundary_refusal(_segments, _voids))
    refusal = to_qstring(*outside);  // a void outside would be deducted from concrete it does not cut
  // An empty text means that every check passed. On a refusal nothing is emitted or committed, and
  // the sketch stays as it was.
  if (!refusal.isEmpty()) {
    themed_warning(this, _message_title, refusal);
    return;
  }
  Json payload = get_sketch_payload();
  // Puts in the very summary that the checks above were made on.
  payload["summary"] = summary;
  // The payload goes out before the commit, so slots connected directly to applied have finished
  // when the commit begins. If the commit returns false, the method ends without the confirmation.
  emit applied(payload);
  if (!_commit_workspace_input_to_project()) return;
  // On the offscreen platform nobody could close a message box, so the confirmation is left out
  // there. This method does not close the dialog itself.
  if (!is_offscreen_platform()) themed_information(this, "Simpan ke Form", "Data tersimpan");
}

}  // namespace kalvoro::ui
