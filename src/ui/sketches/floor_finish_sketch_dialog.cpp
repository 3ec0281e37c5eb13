// The boundary workspace's state, construction, panel and view refresh.
#include "ui/sketches/floor_finish_sketch_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "core/architecture/boundary_summaries.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/boundary_sketch_style.h"
#include "ui/sketches/floor_finish_sketch_canvas.h"
#include "ui/kit/window_fit.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace style = kalvoro::ui::boundary_sketch;

// Narrows a caller's long long selection index to the int the dialog stores. Anything below -1
// becomes -1, the value for no selection, and anything above the int range becomes the largest int
// instead of wrapping round to a wrong row. So -7 gives -1 and 3 stays 3. Whether the index names
// an existing row is tested where it is read.
int clamp_to_int(long long value) {
  return static_cast<int>(std::clamp<long long>(value, -1, std::numeric_limits<int>::max()));
}

// Turns the chain's own length formatter into Qt text, so the labels of the millimetre workspaces
// share one format. It takes the stored JSON value, which is in metres.
QString mm_text(const Json& value_m) { return QString::fromStdString(boundary::_format_mm_text(value_m)); }

}  // namespace

// Fills every title explicitly because the struct's defaults are non-empty floor finish titles.
// The constructor derives a title from the workspace title only when the given one is empty, so a
// title left out here would read "Floor Finish". With "Ceiling" the window reads "Ceiling Sketch
// Workspace" and the messages "Ceiling Sketch".
FloorFinishSketchOptions fixed_boundary_workspace_options(const Json& segments, const Json& voids,
                                                          long long selected_segment_index,
                                                          long long selected_void_index, const QString& workspace_title,
                                                          const QString& empty_boundary_text, QWidget* parent) {
  FloorFinishSketchOptions options;
  options.segments = segments;
  options.voids = voids;
  options.selected_segment_index = selected_segment_index;
  options.selected_void_index = selected_void_index;
  options.workspace_title = workspace_title;
  options.window_title = workspace_title + " Sketch Workspace";
  options.message_title = workspace_title + " Sketch";
  // The list of edges without skirting is left empty as well, so these workspaces start with no
  // marks and hide the controls that make them.
  options.allow_no_skirting = false;
  options.empty_boundary_text = empty_boundary_text;
  options.parent = parent;
  return options;
}

// Copies the options into the members and creates no widget. The canvas, labels and buttons stay
// null until _build_ui runs.
FloorFinishSketchDialog::FloorFinishSketchDialog(const FloorFinishSketchOptions& options) : QDialog(options.parent) {
  // The normaliser is called directly, not through _normalized_chain: a virtual call made in a
  // constructor would still run this class's version, never a derived workspace's rule.
  _segments = boundary::_normalize_segments(boundary::_copy_rows(options.segments));
  _voids = boundary::_copy_rows(options.voids);
  for (const int index : options.no_skirting_segments) {
    // The set drops duplicates and keeps the indices in ascending order, which the lists built
    // from it rely on: {3, -1, 1, 3} is stored as {1, 3}.
    if (index >= 0) _no_skirting_segments.insert(index);
  }
  _selected_segment_index = clamp_to_int(options.selected_segment_index);
  _selected_void_index = clamp_to_int(options.selected_void_index);
  // This fallback has to come first, since the two titles below are built from the result. With
  // all three titles empty the window reads "Floor Finish Sketch Workspace".
  _workspace_title = options.workspace_title.isEmpty() ? QString("Floor Finish") : options.workspace_title;
  _window_title = options.window_title.isEmpty() ? _workspace_title + " Sketch Workspace" : options.window_title;
  _message_title = options.message_title.isEmpty() ? _workspace_title + " Sketch" : options.message_title;
  _allow_no_skirting = options.allow_no_skirting;
  _empty_boundary_text =
      options.empty_boundary_text.isEmpty() ? QString("Tambah boundary pertama.") : options.empty_boundary_text;
}

FloorFinishSketchDialog::~FloorFinishSketchDialog() = default;

// Defined here because the conversion to QWidget* needs the full canvas class, which the header
// only declares. It returns null before _build_ui has run.
QWidget* FloorFinishSketchDialog::canvas_widget() const { return canvas; }

// The widgets must exist before the refresh: _refresh_view skips every null widget, so in the
// other order the canvas and labels would stay blank until the first command.
void FloorFinishSketchDialog::initialise() {
  setWindowTitle(_window_title);
  fit_window_to_screen(this, {1280, 820}, {1120, 720});
  _build_ui();
  // This only adds the maximised flag to the window state and does not show the window. The size
  // fitted above remains the size for the normal state.
  setWindowState(windowState() | Qt::WindowMaximized);
  _refresh_view();
}

// Both branches allow the same span, 0.1 to 999 m or 100 to 999000 mm, so a length read from the
// box is never zero or negative. The box has no parent yet; the layout it is added to gives it
// one.
QDoubleSpinBox* FloorFinishSketchDialog::make_length_box(double value, int width) {
  auto* box = new QDoubleSpinBox;
  if (_texts.metre_inputs) {
    box->setRange(0.1, 999.0);
    box->setDecimals(2);
    box->setSuffix(" m");
  } else {
    box->setRange(100.0, 999000.0);
    box->setDecimals(0);
    box->setSuffix(" mm");
  }
  // Range and decimals have to be set first, because a spin box clamps and rounds the value it is
  // given. Under Qt's default maximum of 99.99 a start value of 4000 would be lost.
  box->setValue(value);
  style::_configure_number_box(box, width);
  return box;
}

// Builds the edge controls and leaves them unconnected; _build_ui connects them once all the
// groups exist.
QGroupBox* FloorFinishSketchDialog::build_boundary_group() {
  auto* group = new QGroupBox(_texts.boundary_group);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);

  segment_direction = new QComboBox;
  // Each item carries the direction value as its data, and the code reads that data, never the
  // caption. Captions can change freely, but the values must keep matching the ones the chain
  // functions and the edit prompt use.
  for (const auto& [text, value] : {std::pair{"Right", "right"}, std::pair{"Left", "left"}, std::pair{"Up", "up"},
                                    std::pair{"Down", "down"}, std::pair{"By Angle", "by_angle"}})
    segment_direction->addItem(text, QString(value));
  segment_direction->setCurrentIndex(0);
  style::_configure_combo_box(segment_direction, 124);
  // A new edge starts at 4000 mm, or at the box's minimum of 0.1 m where metres are typed.
  segment_length = make_length_box(_texts.metre_inputs ? 0.1 : 4000.0, 92);
  segment_angle = new QDoubleSpinBox;
  // One full turn, both ends included. As with the lengths, the range comes before the value.
  segment_angle->setRange(-180.0, 180.0);
  segment_angle->setDecimals(1);
  segment_angle->setSuffix(" deg");
  segment_angle->setValue(0.0);
  style::_configure_number_box(segment_angle, 92);

  // Sets a caption directly beside its field. The stretch at the end takes the spare width, so the
  // pair stays at the left of its grid cell.
  auto pair = [](QLabel* caption, QWidget* field) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(caption);
    row->addWidget(field);
    row->addStretch();
    return row;
  };
  grid->addLayout(pair(style::_field_label("Direction:"), segment_direction), 0, 0, 1, 2);
  grid->addLayout(pair(style::_field_label("Length:"), segment_length), 0, 2, 1, 2);
  grid->addLayout(pair(style::_field_label("Angle:"), segment_angle), 1, 0, 1, 2);

  add_segment_btn = style::_inline_action_button("Tambah Edge");
  close_boundary_btn = style::_inline_action_button("Close Boundary");
  toggle_no_skirting_btn = style::_inline_action_button("Toggle No-Skirting");
  undo_btn = style::_inline_action_button("Undo");
  reset_btn = style::_inline_action_button("Reset");
  grid->addWidget(add_segment_btn, 2, 0, 1, 2);
  grid->addWidget(close_boundary_btn, 2, 2, 1, 2);
  grid->addWidget(toggle_no_skirting_btn, 3, 0, 1, 2);
  grid->addWidget(undo_btn, 3, 2);
  grid->addWidget(reset_btn, 3, 3);
  // Visibility is set after the grid has given the button a parent. A widget without a parent
  // would open as a window of its own on setVisible(true).
  toggle_no_skirting_btn->setVisible(_allow_no_skirting);
  return group;
}

// Builds the controls for adding and deleting voids. The position is not asked for: _add_void puts
// a new void in the middle of the boundary's bounds.
QGroupBox* FloorFinishSketchDialog::build_void_group() {
  auto* group = new QGroupBox(_texts.void_group);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  // 1000 mm, or the smallest length the box accepts where metres are typed.
  const double start = _texts.metre_inputs ? 0.1 : 1000.0;
  void_width = make_length_box(start, 86);
  // The second dimension, captioned by the workspace's texts. _add_void stores it as the length
  // and, with metre inputs, as the height too.
  void_length = make_length_box(start, 86);
  auto pair = [](QLabel* caption, QWidget* field) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(caption);
    row->addWidget(field);
    row->addStretch();
    return row;
  };
  grid->addLayout(pair(style::_field_label("Width:"), void_width), 0, 0, 1, 2);
  grid->addLayout(pair(style::_field_label(_texts.void_second_caption), void_length), 0, 2, 1, 2);
  add_void_btn = style::_inline_action_button("Tambah Void");
  delete_void_btn = style::_inline_action_button("Hapus Void");
  grid->addWidget(add_void_btn, 1, 0, 1, 2);
  grid->addWidget(delete_void_btn, 1, 2, 1, 2);
  return group;
}

// The three labels start without figures; _refresh_view writes them from the summary after every
// change.
QGroupBox* FloorFinishSketchDialog::build_summary_group() {
  auto* group = new QGroupBox("Sketch Summary");
  auto* column = new QVBoxLayout(group);
  boundary_status_label = style::_info_label();
  output_status_label = style::_info_label();
  no_skirting_label = style::_info_label();
  column->addWidget(boundary_status_label);
  column->addWidget(output_status_label);
  column->addWidget(no_skirting_label);
  // Set once, as the option does not change while the dialog lives. _refresh_view leaves the text
  // of a hidden label alone.
  no_skirting_label->setVisible(_allow_no_skirting);
  return group;
}

// Installs the root layout on the dialog itself, so it can be called once per dialog: Qt does not
// install a second layout on a widget that has one. An override of _build_ui can start from it to
// keep the same look.
QVBoxLayout* FloorFinishSketchDialog::_build_workspace_root() {
  // A style sheet set on the dialog also applies to its children, so the group boxes added later
  // need no styling of their own.
  setStyleSheet(
      "QDialog { background: #f4f8fd; }"
      " QGroupBox { border: 1px solid #d4dceb; border-radius: 14px; margin-top: 8px; padding-top: 8px;"
      " background: #ffffff; color: #203d67; font-weight: 600; }"
      " QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; background: #f4f8fd; }");
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(10, 4, 10, 8);
  root->setSpacing(4);
  return root;
}

// Lays out the save row on top, the canvas with its three text lines at the left and the panel
// groups at the right, then connects everything. The connections come last because they need the
// widgets that the group builders create.
void FloorFinishSketchDialog::_build_ui() {
  QVBoxLayout* root = _build_workspace_root();

  auto* title_row = new QHBoxLayout;
  title_row->setSpacing(8);
  title_row->addStretch();
  save_btn = style::_inline_action_button(_save_button_default_text);
  cancel_btn = style::_inline_action_button("Cancel");
  title_row->addWidget(save_btn);
  title_row->addWidget(cancel_btn);
  root->addLayout(title_row);

  auto* content = new QHBoxLayout;
  content->setSpacing(10);
  root->addLayout(content, 1);

  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  canvas = new FloorFinishSketchCanvas;
  // Handed over before the first refresh, so an empty sketch shows this workspace's text from the
  // start.
  canvas->_empty_message = _empty_boundary_text;
  left->addWidget(canvas, 1);
  selection_label = style::_info_label();
  node_label = style::_info_label();
  summary_label = style::_info_label();
  left->addWidget(selection_label);
  left->addWidget(node_label);
  left->addWidget(summary_label);
  // Stretch 5 here against 3 for the panel: of 800 pixels to share, the canvas column gets 500 and
  // the panel 300, as far as their minimum sizes allow.
  content->addLayout(left, 5);

  auto* right = new QVBoxLayout;
  right->setSpacing(10);
  right->addWidget(build_boundary_group());
  right->addWidget(build_void_group());
  right->addWidget(build_summary_group());
  right->addStretch();
  content->addLayout(right, 3);

  // A single reusable timer owned by the dialog. _show_save_button_feedback starts it, and its
  // timeout restores the button's text.
  _save_feedback_timer = new QTimer(this);
  _save_feedback_timer->setSingleShot(true);
  connect(_save_feedback_timer, &QTimer::timeout, this, [this] { _reset_save_button_feedback(); });

  // The handlers are virtual, so a derived workspace changes what a button does by overriding the
  // handler, without connecting again.
  connect(save_btn, &QPushButton::clicked, this, [this] { _apply_to_form(); });
  // Cancel only ends the dialog. It rolls nothing back, and a sketch already handed over by an
  // earlier save stays handed over.
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  connect(add_segment_btn, &QPushButton::clicked, this, [this] { _add_segment(); });
  connect(close_boundary_btn, &QPushButton::clicked, this, [this] { _close_boundary(); });
  connect(toggle_no_skirting_btn, &QPushButton::clicked, this, [this] { _toggle_no_skirting(); });
  connect(add_void_btn, &QPushButton::clicked, this, [this] { _add_void(); });
  connect(delete_void_btn, &QPushButton::clicked, this, [this] { _delete_selected_void(); });
  connect(undo_btn, &QPushButton::clicked, this, [this] { _undo_last_action(); });
  connect(reset_btn, &QPushButton::clicked, this, [this] { _reset_sketch(); });
  connect(segment_direction, &QComboBox::currentIndexChanged, this, [this] { _refresh_direction_state(); });
  connect(canvas, &FloorFinishSketchCanvas::segment_selected, this, [this](int index) { _segment_selected(index); });
  connect(canvas, &FloorFinishSketchCanvas::segment_context_requested, this,
          [this](int index, const QPoint& at) { _show_segment_context_menu(index, at); });
  connect(canvas, &FloorFinishSketchCanvas::node_selected, this, [this](const QString& key) { _node_selected(key); });
  connect(canvas, &FloorFinishSketchCanvas::void_selected, this, [this](int index) { _void_selected(index); });
  connect(canvas, &FloorFinishSketchCanvas::void_context_requested, this,
          [this](int index, const QPoint& at) { _show_void_context_menu(index, at); });
  // The undo step of a drag is recorded when the drag starts, since _set_segments and _set_voids
  // record none. By the time they run, the state to return to must already be in the history.
  connect(canvas, &FloorFinishSketchCanvas::drag_started, this, [this] { _push_history(); });
  connect(canvas, &FloorFinishSketchCanvas::segments_changed, this, [this](const Json& rows) { _set_segments(rows); });
  connect(canvas, &FloorFinishSketchCanvas::voids_changed, this, [this](const Json& rows) { _set_voids(rows); });
  // The combo got its index before the connection existed, so the angle box needs this first
  // update by hand. It starts disabled, as "Right" is selected.
  _refresh_direction_state();
}

// The angle is typed only for "By Angle"; the other directions imply it. The guard covers a call
// made before the boundary group has been built.
void FloorFinishSketchDialog::_refresh_direction_state() {
  if (!segment_direction || !segment_angle) return;
  segment_angle->setEnabled(segment_direction->currentData().toString() == "by_angle");
}

// ---- model helpers ------------------------------------------------------------------

double FloorFinishSketchDialog::_input_to_m(double value) const {
  // The model holds metres throughout, so a metre box passes its value on unchanged and a
  // millimetre box goes through the chain's conversion.
  return _texts.metre_inputs ? value : boundary::_length_input_to_m(Json(value));
}

// Rejects -1, the value for no selection, and an index left over from a longer chain; with no
// edges it rejects everything. The code that indexes _segments relies on this test.
bool FloorFinishSketchDialog::_is_segment_index(int index) const {
  return index >= 0 && index < static_cast<int>(_segments.size());
}

bool FloorFinishSketchDialog::_is_void_index(int index) const {
  return index >= 0 && index < static_cast<int>(_voids.size());
}

// Does not test the index, so callers must pass an existing edge. The key is made from the point's
// coordinates, not from the edge's number, so it has to be taken again after an edit has moved the
// edge.
QString FloorFinishSketchDialog::_end_node_key(int index) const {
  const auto point = boundary::_segment_endpoint(_segments, index, "end");
  return to_qstring(boundary::_node_key(point.x, point.y));
}

QString FloorFinishSketchDialog::_start_node_key(int index) const {
  const auto point = boundary::_segment_endpoint(_segments, index, "start");
  return to_qstring(boundary::_node_key(point.x, point.y));
}

// _add_segment starts the new edge here and _node_text shows the same point, so the label tells
// where the next edge will begin. The result is in metres. A selected node wins even in the middle
// of the chain; without one, edges ending at (4, 0) give (4, 0).
QPointF FloorFinishSketchDialog::_next_start_point() const {
  if (_selected_node_key) {
    const auto point = boundary::_parse_node_key(_selected_node_key->toStdString());
    return {point.x, point.y};
  }
  if (!_segments.empty()) {
    const auto point = boundary::_segment_endpoint(_segments, static_cast<int>(_segments.size()) - 1, "end");
    return {point.x, point.y};
  }
  return {0.0, 0.0};
}

Json FloorFinishSketchDialog::_summary() const {
  Json no_skirting = Json::array();
  for (int index : _no_skirting_segments) no_skirting.push_back(index);
  // The rows only borrow the addresses of the members and of the local list, so the summary has to
  // be computed before this method returns.
  const architecture::BoundarySketchRows rows{&_segments, &_voids, &no_skirting};
  return architecture::boundary_sketch_summary_json(architecture::floor_finish_sketch_summary(Json(), rows));
}

// Runs through the virtual _summary, so an override's figures reach the form as well. Lengths and
// coordinates are in metres whatever unit the inputs use.
Json FloorFinishSketchDialog::get_sketch_payload() const {
  Json no_skirting = Json::array();
  for (int index : _no_skirting_segments) no_skirting.push_back(index);
  Json payload = Json::object();
  payload["segments"] = boundary::_copy_rows(_segments);
  payload["voids"] = boundary::_copy_rows(_voids);
  // A workspace without the no-skirting option hands over an empty list, even if its set was
  // filled through the options.
  payload["no_skirting_segments"] = _allow_no_skirting ? no_skirting : Json::array();
  payload["selected_segment_index"] = _selected_segment_index;
  payload["selected_void_index"] = _selected_void_index;
  // A JSON null stands for no selected node, as in _snapshot.
  payload["selected_node_key"] = _selected_node_key ? Json(_selected_node_key->toStdString()) : Json();
  payload["summary"] = _summary();
  return payload;
}

// ---- refresh ------------------------------------------------------------------------

QString FloorFinishSketchDialog::_selection_text() const {
  // The test comes before the row is read, so a stale index gives the "none" text and not an
  // access past the end.
  if (!_is_segment_index(_selected_segment_index)) return "Segmen terpilih: belum ada.";
  const Json& row = _segments[static_cast<size_t>(_selected_segment_index)];
  // Edges are numbered from 1 for the user: index 2 with a length of 3.5 m reads "E-3 | 3.50 m".
  if (_texts.metre_inputs)
    return QString("Segmen terpilih: E-%1 | %2 m")
        .arg(_selected_segment_index + 1)
        .arg(QString::fromStdString(format_fixed(boundary::_row_float(row, sk::length_m.key), 2)));
  return QString("Segmen terpilih: E-%1 | %2")
      .arg(_selected_segment_index + 1)
      .arg(mm_text(row.value(sk::length_m.key, Json())));
}

QString FloorFinishSketchDialog::_node_text() const {
  const QPointF point = _next_start_point();
  if (_texts.metre_inputs)
    return QString("Titik awal panel berikutnya: (%1, %2)")
        .arg(QString::fromStdString(format_fixed(point.x(), 2)), QString::fromStdString(format_fixed(point.y(), 2)));
  // Millimetres are shown whole: a start at (4.25, 0) m reads "(4250, 0) mm".
  return QString("Titik awal boundary berikutnya: (%1, %2) mm")
      .arg(QString::fromStdString(format_fixed(point.x() * 1000.0, 0)),
           QString::fromStdString(format_fixed(point.y() * 1000.0, 0)));
}

// Metre workspaces show whether the boundary is closed in the place where the others show the
// skirting length.
QString FloorFinishSketchDialog::_output_status_text(const Json& summary) const {
  if (_texts.metre_inputs)
    return QString("Perimeter: %1 m | Boundary: %2")
        .arg(QString::fromStdString(format_fixed(boundary::_row_float(summary, "perimeter_m"), 2)),
             summary.value("boundary_closed", false) ? "tertutup" : "belum tertutup");
  return QString("Perimeter: %1 | Skirting: %2")
      .arg(mm_text(summary.value("perimeter_m", Json())), mm_text(summary.value("skirting_m", Json())));
}

// Every command ends here. It reads the model and changes none of it, so a change made elsewhere
// stays invisible until this runs. The summary is computed afresh each time and is the only source
// of the figures shown.
void FloorFinishSketchDialog::_refresh_view() {
  Json no_skirting = Json::array();
  for (int index : _no_skirting_segments) no_skirting.push_back(index);
  if (canvas)
    canvas->set_sketch_data(_segments, _voids, _allow_no_skirting ? no_skirting : Json::array(),
                            _selected_segment_index, _selected_void_index, _selected_node_key);
  const Json summary = _summary();
  // Two decimals for the area figures, which come out of the summary as numbers.
  auto fixed2 = [&summary](const char* key) {
    return QString::fromStdString(format_fixed(boundary::_row_float(summary, key), 2));
  };
  // The null tests let the refresh run in a workspace whose own _build_ui leaves some of these
  // labels out.
  if (selection_label) selection_label->setText(_selection_text());
  if (node_label) node_label->setText(_node_text());
  if (summary_label)
    summary_label->setText(QString("Edge: %1 | Void: %2 | Closed: %3")
                               .arg(summary.value("segment_count", 0LL))
                               .arg(summary.value("void_count", 0LL))
                               .arg(summary.value("boundary_closed", false) ? "Ya" : "Belum"));
  if (boundary_status_label)
    boundary_status_label->setText(QString("Gross Area: %1 m2 | Void Area: %2 m2 | Net Area: %3 m2")
                                       .arg(fixed2("gross_area_m2"), fixed2("void_area_m2"), fixed2("net_area_base_m2")));
  if (output_status_label) output_status_label->setText(_output_status_text(summary));
  if (no_skirting_label && _allow_no_skirting)
    no_skirting_label->setText(QString("No-Skirting Edge: %1 | Non-skirting total: %2")
                                   .arg(_no_skirting_segments.size())
                                   .arg(mm_text(summary.value("no_skirting_length_m", Json()))));
}

}  // namespace kalvoro::ui
