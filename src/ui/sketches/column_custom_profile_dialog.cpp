/*
 * Runs a modal outline editor whose geometry lives in the canvas widget, while the labels, button
 * states and axis preview are recomputed from it. Adding a side, changing a length, closing and
 * applying a template read the canvas points, have a core function compute a new outline, and
 * write it back through _set_canvas_points. Library rows are cached beside the combo, where they
 * sit one place later because of the placeholder. Widgets must be built before the signals are
 * connected, and the first outline is set after both. Accepting leaves a record, or none, for the
 * opener to read once the dialog has closed.
 */
#include "ui/sketches/column_custom_profile_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/common/custom_profile_keys.h"
#include "core/common/text.h"
#include "core/geometry/column_custom_profile_editor.h"
#include "core/store/database.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/button_looks.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/column_custom_profile_canvas.h"
#include "ui/sketches/grid_sketch_fields.h"

namespace kalvoro::ui {
namespace {

namespace cp = custom_profile;

constexpr const char* kWindowTitle = "Custom Column Profile";
constexpr const char* kPlaceholder = "Pilih profile tersimpan...";
constexpr const char* kInvalidTitle = "Profile Tidak Valid";
constexpr const char* kInvalidText = "Profil custom harus membentuk boundary tertutup dengan minimal 3 titik.";

// The remembered template size of an initial profile: 0.4 m where a size is missing or no
// number, never below 0.2 m.
double initial_size(const Json& profile, const KeyDescriptor& key) {
  // The default stands unless the profile is an object that has the key. A value that cannot be
  // read as a number falls back to the same default through _safe_float.
  double size = key.number_default;
  if (profile.is_object()) {
    if (const auto it = profile.find(key.key); it != profile.end()) size = cp::_safe_float(*it, key.number_default);
  }
  // The floor applies to stored sizes and the default alike: a stored 0.15 comes out as 0.2, while
  // 0.6 passes unchanged.
  return std::max(cp::MIN_PROFILE_SIZE_M, size);
}

// Two-element array [x, y], the form used both for the canvas's axis preview and for the points
// written to the library.
Json point_json(const ProfilePoint& point) { return Json::array({point[0], point[1]}); }

QLabel* styled_label(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(style);
  return label;
}

}  // namespace

// The template sizes are read from the raw initial profile, not from a normalised record. A map
// that holds just width_m and depth_m therefore still sizes the L template that initialise() falls
// back to.
ColumnCustomProfileDialog::ColumnCustomProfileDialog(const ColumnCustomProfileDialogOptions& options)
    : QDialog(options.parent),
      _db(options.db),
      _initial_profile(options.initial_profile),
      _template_width_m(initial_size(options.initial_profile, custom_profile_keys::width_m)),
      _template_depth_m(initial_size(options.initial_profile, custom_profile_keys::depth_m)) {}

// Defined here because the conversion to QWidget* needs the full canvas class, which the header
// only forward-declares.
QWidget* ColumnCustomProfileDialog::canvas_widget() const { return canvas; }

// The order matters: connect_ui() dereferences the widgets build_ui() creates, and the refresh
// methods read the canvas and combo. The library is filled before the outline, so the status text
// already sees the combo on its placeholder.
void ColumnCustomProfileDialog::initialise() {
  setWindowTitle(kWindowTitle);
  setModal(true);
  resize(760, 520);
  build_ui();
  connect_ui();
  _reload_library();
  // A profile that normalises is opened as it was kept, its points converted from fractions of the
  // size to metres. Otherwise the editor starts from an L in the remembered size.
  if (const auto record = cp::_normalize_custom_profile(_initial_profile)) {
    name_edit->setText(to_qstring(record->profile_name));
    // Passing false for record keeps the starting outline from being an undo step of its own.
    _set_canvas_points(cp::_profile_points_to_actual(record->to_json()), false);
    // Set after the points, because the index refers to a vertex of the outline just placed on the
    // canvas.
    canvas->set_insert_node_index(record->insert_node_index);
  } else {
    _apply_template('L', false);
  }
  // The direction combo got its current item while build_ui() filled it, before a slot was
  // connected, so the angle fields need this call to take their first visibility.
  refresh_direction_fields();
  _refresh_stats();
  // Later changes arrive through historyChanged; this sets the state the button has before the
  // first such signal.
  undo_btn->setEnabled(canvas->can_undo());
}

// Creates and lays out the widgets without connecting anything, so filling combos and setting
// start values here runs none of the dialog's handlers. The widgets belong to their Qt parents,
// and the member pointers only refer to them.
void ColumnCustomProfileDialog::build_ui() {
  // The buttons' own sheets, each with the kit's disabled look (Load, Hapus, Close Shape
  // and Undo are disabled often).
  const QString button_style = grid_sketch::_button_style() + disabled_button_rules();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 14, 16, 16);
  root->setSpacing(10);

  root->addWidget(styled_label("Buat profil penampang kolom kustom lalu simpan ke library bila perlu.",
                               "font-size: 14px; font-weight: 700; color: #1f3558;", this));
  QLabel* note = styled_label(
      "Bentuk kolom custom dibuat dari input Direction dan Length seperti workflow sketch slab. Canvas berfungsi "
      "sebagai preview bentuk, bukan area gambar bebas dengan klik langsung. Mouse wheel dapat dipakai untuk zoom "
      "preview.",
      "font-size: 11px; color: #4a6488;", this);
  note->setWordWrap(true);
  root->addWidget(note);

  auto make_button = [&](const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(button_style);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in the name
    // field or a spin box would press one of them.
    button->setAutoDefault(false);
    return button;
  };

  auto* library_row = new QHBoxLayout();
  library_row->setSpacing(8);
  library_row->addWidget(new QLabel("Library Profile:", this));
  profile_combo = new QComboBox(this);
  profile_combo->setMinimumWidth(280);
  library_row->addWidget(profile_combo, 1);
  load_btn = make_button("Load", this);
  delete_btn = make_button("Hapus", this);
  library_row->addWidget(load_btn);
  library_row->addWidget(delete_btn);
  root->addLayout(library_row);

  auto* body = new QHBoxLayout();
  body->setSpacing(12);
  canvas = new ColumnCustomProfileCanvas(this);
  canvas->setObjectName("canvas");
  body->addWidget(canvas, 1);

  auto* side = new QVBoxLayout();
  side->setSpacing(10);
  side->addWidget(new QLabel("Nama Profile:", this));
  name_edit = new QLineEdit(this);
  name_edit->setPlaceholderText("Contoh: L-60x60");
  side->addWidget(name_edit);

  auto* boundary = new QGroupBox("Boundary", this);
  auto* grid = new QGridLayout(boundary);
  grid->setSpacing(8);
  segment_direction = new QComboBox(boundary);
  // The second value of each pair is stored as item data. The code compares and converts that key,
  // not the visible text, so a caption can change freely while a key must keep matching
  // side_direction_from_key and the "by_angle" test.
  for (const auto& [text, key] : {std::pair{"Right", "right"}, {"Up", "up"}, {"Left", "left"}, {"Down", "down"},
                                  {"By Angle", "by_angle"}}) {
    segment_direction->addItem(text, QString(key));
  }
  axis_mode = new QComboBox(boundary);
  axis_mode->addItem("Sumbu Global", QString("global"));
  axis_mode->addItem("Sumbu Lokal", QString("local"));
  segment_length = new QDoubleSpinBox(boundary);
  // The box works in whole millimetres, and _add_boundary_segment receives its value unconverted.
  // Editing an existing side differs: it divides by 1000 before calling with_side_length.
  segment_length->setRange(50.0, 5000.0);
  segment_length->setDecimals(0);
  segment_length->setSingleStep(50.0);
  segment_length->setSuffix(" mm");
  segment_length->setValue(200.0);
  segment_angle = new QDoubleSpinBox(boundary);
  segment_angle->setRange(-180.0, 180.0);
  segment_angle->setDecimals(1);
  segment_angle->setSingleStep(5.0);
  segment_angle->setSuffix(" deg");
  segment_angle->setValue(45.0);
  segment_angle_label = new QLabel("Angle:", boundary);
  grid->addWidget(new QLabel("Direction:", boundary), 0, 0);
  grid->addWidget(segment_direction, 0, 1);
  grid->addWidget(new QLabel("Mode Sumbu:", boundary), 1, 0);
  grid->addWidget(axis_mode, 1, 1);
  grid->addWidget(new QLabel("Length:", boundary), 2, 0);
  grid->addWidget(segment_length, 2, 1);
  grid->addWidget(segment_angle_label, 3, 0);
  grid->addWidget(segment_angle, 3, 1);
  auto* draw_row = new QHBoxLayout();
  add_segment_btn = make_button("Tambah Sisi", boundary);
  close_shape_btn = make_button("Close Shape", boundary);
  draw_row->addWidget(add_segment_btn);
  draw_row->addWidget(close_shape_btn);
  grid->addLayout(draw_row, 4, 0, 1, 2);
  side->addWidget(boundary);

  node_label = styled_label({}, "font-size: 11px; color: #49617f;", this);
  node_label->setWordWrap(true);
  side->addWidget(node_label);

  auto* tools = new QHBoxLayout();
  tools->setSpacing(8);
  template_l_btn = make_button("Template L", this);
  template_t_btn = make_button("Template T", this);
  set_insert_btn = make_button("Set Titik Insert", this);
  // The checked state is the switch for picking the insert node: its toggled signal drives the
  // canvas mode, and _refresh_stats reads it to choose the label text.
  set_insert_btn->setCheckable(true);
  undo_btn = make_button("Undo", this);
  reset_btn = make_button("Reset Canvas", this);
  for (QPushButton* button : {template_l_btn, template_t_btn, set_insert_btn, undo_btn, reset_btn}) {
    tools->addWidget(button);
  }
  side->addLayout(tools);

  insert_node_label = styled_label("Titik insert: node 1", "font-size: 11px; font-weight: 600; color: #2f8f4f;", this);
  insert_node_label->setWordWrap(true);
  side->addWidget(insert_node_label);
  stats_label = styled_label({}, "font-size: 11px; font-weight: 600; color: #425d80;", this);
  stats_label->setWordWrap(true);
  side->addWidget(stats_label);
  side->addStretch(1);
  body->addLayout(side);
  root->addLayout(body, 1);

  auto* actions = new QHBoxLayout();
  actions->setSpacing(8);
  back_to_rectangle_btn = make_button("Kembali Persegi", this);
  save_library_btn = make_button("Simpan ke Library", this);
  use_profile_btn = make_button("Gunakan Profile", this);
  grid_sketch::ButtonColors gold = grid_sketch::input_button_colors();
  // A default-constructed ButtonColors supplies the look of the other buttons. Only the hover,
  // pressed and checked backgrounds are taken from it, so the main button keeps its own colours at
  // rest and reacts like its neighbours.
  const grid_sketch::ButtonColors plain;
  gold.hover_background = plain.hover_background;
  gold.pressed_background = plain.pressed_background;
  gold.checked_background = plain.checked_background;
  use_profile_btn->setStyleSheet(grid_sketch::_button_style(gold) + disabled_button_rules());
  cancel_btn = make_button("Batal", this);
  actions->addWidget(back_to_rectangle_btn);
  actions->addStretch(1);
  actions->addWidget(save_library_btn);
  actions->addWidget(use_profile_btn);
  actions->addWidget(cancel_btn);
  root->addLayout(actions);
}

void ColumnCustomProfileDialog::connect_ui() {
  // Choosing a row changes just the buttons and the status text. The outline on the canvas stays
  // until Load is pressed.
  connect(profile_combo, &QComboBox::currentIndexChanged, this, [this] {
    refresh_library_buttons();
    _refresh_stats();
  });
  connect_user_action(load_btn, this, [this] { _load_selected_library_profile(); });
  connect_user_action(delete_btn, this, [this] { _delete_selected_library_profile(); });
  connect_user_action(template_l_btn, this, [this] { _apply_template('L'); });
  connect_user_action(template_t_btn, this, [this] { _apply_template('T'); });
  // Uses toggled rather than clicked, so that unchecking the button from code, as the nodeClicked
  // handler does, also ends the canvas's pick mode.
  connect(set_insert_btn, &QPushButton::toggled, this, [this](bool checked) {
    canvas->set_insert_pick_mode(checked);
    _refresh_stats();
  });
  connect_user_action(add_segment_btn, this, [this] { _add_boundary_segment(); });
  connect_user_action(close_shape_btn, this, [this] { _close_boundary(); });
  connect_user_action(undo_btn, this, [this] { canvas->undo(); });
  connect_user_action(reset_btn, this, [this] { _reset_boundary(); });
  connect_user_action(back_to_rectangle_btn, this, [this] { _reset_to_rectangular(); });
  connect_user_action(save_library_btn, this, [this] { _save_current_profile_to_library(); });
  connect_user_action(use_profile_btn, this, [this] { _apply_current_profile(); });
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  connect(name_edit, &QLineEdit::textChanged, this, [this] { _refresh_stats(); });
  connect(segment_direction, &QComboBox::currentIndexChanged, this, [this] {
    refresh_direction_fields();
    refresh_axis_preview();
  });
  // Switching between global and local axes leaves the drawn points alone; it affects the preview
  // and how the next side is laid out.
  connect(axis_mode, &QComboBox::currentIndexChanged, this, [this] {
    refresh_axis_preview();
    _refresh_stats();
  });
  // Covers outline changes the canvas reports itself, which do not pass through _set_canvas_points
  // and its refreshes.
  connect(canvas, &ColumnCustomProfileCanvas::pointsChanged, this, [this] {
    refresh_axis_preview();
    _refresh_stats();
  });
  connect(canvas, &ColumnCustomProfileCanvas::historyChanged, undo_btn, &QPushButton::setEnabled);
  // The signal comes from the canvas and not from a button, so the handler is wrapped in
  // run_user_action explicitly instead of through connect_user_action.
  connect(canvas, &ColumnCustomProfileCanvas::segmentLabelClicked, this,
          [this](int segment) { run_user_action(this, [&] { _edit_segment_length_from_label(segment); }); });
  // Unchecking the button fires its toggled handler, which leaves pick mode. The closing refresh
  // is still needed when the button was already unchecked, since no toggled signal is sent then.
  connect(canvas, &ColumnCustomProfileCanvas::nodeClicked, this, [this](int vertex) {
    canvas->set_insert_node_index(vertex);
    set_insert_btn->setChecked(false);
    _refresh_stats();
  });
  auto* undo_key = new QShortcut(QKeySequence::Undo, this);
  connect(undo_key, &QShortcut::activated, this, [this] { canvas->undo(); });
}

bool ColumnCustomProfileDialog::local_axes() const { return axis_mode->currentData().toString() == "local"; }

// The points go to the canvas first, because both refreshes read them back from there. With record
// left at true, the change is handed over as an undoable step.
void ColumnCustomProfileDialog::_set_canvas_points(const ProfilePoints& points, bool record) {
  canvas->set_points(points, record);
  // The size is remembered only while the outline has at least two vertices. After an outline of
  // 0.6 by 0.4 m is reset, the empty point list leaves those values in place, and the next
  // template is built at 0.6 by 0.4 m.
  if (cp::_boundary_points(points).size() >= 2) std::tie(_template_width_m, _template_depth_m) = cp::profile_size(points);
  refresh_axis_preview();
  _refresh_stats();
}

void ColumnCustomProfileDialog::refresh_axis_preview() {
  // Derived afresh from the current points on each call, since in local mode the axes follow the
  // last side drawn. The canvas gets the origin as one point and the two directions as a pair.
  const cp::DrawingAxes axes = cp::drawing_axes(canvas->points(), local_axes());
  canvas->set_axis_preview(point_json(axes.origin), Json::array({point_json(axes.x), point_json(axes.y)}));
}

void ColumnCustomProfileDialog::refresh_direction_fields() {
  // Hiding the angle box does not clear it, so returning to By Angle shows the last value entered.
  const bool by_angle = segment_direction->currentData().toString() == "by_angle";
  segment_angle_label->setVisible(by_angle);
  segment_angle->setVisible(by_angle);
}

void ColumnCustomProfileDialog::refresh_library_buttons() {
  const bool on_row = selected_library_row() != nullptr;
  load_btn->setEnabled(on_row);
  delete_btn->setEnabled(on_row);
}

const StoredCustomProfile* ColumnCustomProfileDialog::selected_library_row() const {
  // Entry 0 is the placeholder, so entry 1 is row 0. An empty combo reports -1, which becomes -2
  // here and yields null as well. The returned pointer refers into _library_rows and dies when
  // _reload_library() replaces that vector.
  const int index = profile_combo->currentIndex() - 1;
  if (index < 0 || index >= static_cast<int>(_library_rows.size())) return nullptr;
  return &_library_rows[static_cast<std::size_t>(index)];
}

void ColumnCustomProfileDialog::_refresh_view() {
  refresh_axis_preview();
  _refresh_stats();
  canvas->update();
}

void ColumnCustomProfileDialog::_refresh_stats() {
  const ProfilePoints points = canvas->points();
  const std::size_t vertices = cp::_boundary_points(points).size();
  node_label->setText(to_qstring(cp::node_label_text(points)));
  // Closing needs three vertices and an outline that is still open, the same condition
  // _close_boundary() checks again before acting.
  close_shape_btn->setEnabled(vertices >= 3 && !cp::is_closed_outline(points));
  const long long insert = canvas->insert_node_index();
  insert_node_label->setText(to_qstring(cp::insert_node_label_text(insert, vertices, set_insert_btn->isChecked())));
  // Stays empty on the placeholder, which tells stats_text that no library row is selected.
  std::optional<std::string> library_name;
  if (const StoredCustomProfile* row = selected_library_row()) library_name = row->profile_name;
  stats_label->setText(to_qstring(cp::stats_text(points, local_axes(), insert, library_name)));
}

void ColumnCustomProfileDialog::_reload_library() {
  if (_db == nullptr) return;
  // Rows are read into a local vector and moved into the member only after success, so a failed
  // read leaves the cached rows and the combo matching each other.
  std::vector<StoredCustomProfile> rows;
  if (!run_user_action(this, [&] { rows = _db->list_column_custom_profiles(); }, kWindowTitle,
                       "Library profile tidak dapat dibaca:\n")) {
    return;
  }
  _library_rows = std::move(rows);
  {
    // Clearing and refilling would send currentIndexChanged while the combo is only partly filled.
    // The signals are held back, and the two refreshes after the block do the handler's work once.
    const QSignalBlocker blocker(profile_combo);
    profile_combo->clear();
    profile_combo->addItem(kPlaceholder);
    for (const StoredCustomProfile& row : _library_rows) {
      // The row id travels as item data, which lets a save find its own entry again with findData.
      // An empty name is shown as a dash.
      profile_combo->addItem(row.profile_name.empty() ? QString("-") : to_qstring(row.profile_name),
                             QVariant::fromValue(row.id));
    }
    profile_combo->setCurrentIndex(0);
  }
  refresh_library_buttons();
  _refresh_stats();
}

void ColumnCustomProfileDialog::_load_selected_library_profile() {
  const StoredCustomProfile* row = selected_library_row();
  if (row == nullptr) return;
  const auto record = cp::_normalize_custom_profile(row->to_json());
  if (!record) return;
  const ProfilePoints outline = cp::_profile_points_to_actual(row->to_json());
  // A row whose points lie on one line has no outline to show: keep the current one.
  if (outline.empty()) return;
  // Normalisation supplies the insert index and the name, while the outline comes from the stored
  // row. The index is applied after the points, and the outline goes in as an undoable step.
  const long long insert = record->insert_node_index;
  name_edit->setText(to_qstring(record->profile_name));
  _set_canvas_points(outline);
  canvas->set_insert_node_index(insert);
  _refresh_stats();
}

void ColumnCustomProfileDialog::_delete_selected_library_profile() {
  const StoredCustomProfile* row = selected_library_row();
  if (row == nullptr || _db == nullptr) return;
  // Id and name are copied because the row lives in _library_rows, which is replaced by the reload
  // at the end.
  const long long id = row->id;
  const QString name = row->profile_name.empty() ? QString("-") : to_qstring(row->profile_name);
  // No is the default button, so pressing Enter keeps the profile.
  if (themed_question(this, "Hapus Profile", QString("Hapus custom profile '%1' dari library?").arg(name),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  if (!run_user_action(this, [&] { _db->delete_column_custom_profile(id); }, kWindowTitle,
                       "Profile gagal dihapus dari library:\n")) {
    return;
  }
  _reload_library();
}

void ColumnCustomProfileDialog::_save_current_profile_to_library() {
  const auto record =
      cp::_current_profile_payload(to_utf8(name_edit->text()), canvas->points(), canvas->insert_node_index());
  if (!record) {
    themed_warning(this, kInvalidTitle, kInvalidText);
    return;
  }
  // A name is required only for the library; _apply_current_profile() accepts a profile without
  // one.
  if (record->profile_name.empty()) {
    themed_warning(this, "Nama Profile Kosong", "Isi nama profile terlebih dahulu sebelum menyimpan ke library.");
    return;
  }
  if (_db == nullptr) return;
  Json fractions = Json::array();
  // The record's points are fractions of its size, so the width and depth must be stored with them
  // in CustomProfileShape to rebuild the outline.
  for (const ProfilePoint& point : record->points) fractions.push_back(point_json(point));
  long long saved_id = 0;
  if (!run_user_action(
          this,
          [&] {
            saved_id = _db->save_column_custom_profile(
                record->profile_name, fractions,
                CustomProfileShape{record->shape_type, record->width_m, record->depth_m, record->insert_node_index});
          },
          kWindowTitle, "Profile gagal disimpan ke library:\n")) {
    return;
  }
  _reload_library();
  // The reload put the combo back on the placeholder, so the saved row is selected again by id. An
  // index of -1 means it was not found and 0 is the placeholder; both leave the selection alone.
  // Selecting it also enables Load and Hapus through the combo's handler.
  const int index = profile_combo->findData(QVariant::fromValue(saved_id));
  if (index > 0) profile_combo->setCurrentIndex(index);
  themed_information(this, "Profile Tersimpan", "Custom profile berhasil disimpan ke library.");
}

void ColumnCustomProfileDialog::_apply_current_profile() {
  auto record = cp::_current_profile_payload(to_utf8(name_edit->text()), canvas->points(), canvas->insert_node_index());
  if (!record) {
    themed_warning(this, kInvalidTitle, kInvalidText);
    return;
  }
  // The result takes the library row's id only when the names match. A profile renamed after
  // loading is therefore not tied to the selected row.
  if (const StoredCustomProfile* row = selected_library_row(); row && row->profile_name == record->profile_name) {
    record->id = row->id;
  }
  // Stored before accept(), since the opener reads the result as soon as the dialog's loop ends.
  _result_profile = std::move(record);
  accept();
}

void ColumnCustomProfileDialog::_reset_to_rectangular() {
  // Accepting with an empty result is how the opener tells a return to a rectangle from a cancel,
  // which ends in reject().
  _result_profile.reset();
  accept();
}

void ColumnCustomProfileDialog::_add_boundary_segment() {
  const ProfilePoints points = canvas->points();
  if (cp::is_closed_outline(points)) {
    themed_information(this, "Boundary Tertutup",
                       "Shape sudah tertutup. Gunakan Undo atau Reset untuk mengubah boundary.");
    return;
  }
  // Falls back to Right when the combo's key names no known direction.
  const auto direction = cp::side_direction_from_key(to_utf8(segment_direction->currentData().toString()));
  _set_canvas_points(cp::_add_boundary_segment(points, direction.value_or(cp::SideDirection::Right),
                                               segment_length->value(), segment_angle->value(), local_axes()));
}

void ColumnCustomProfileDialog::_edit_segment_length_from_label(int segment_index) {
  const ProfilePoints points = canvas->points();
  const auto ends = cp::side_ends(points, segment_index);
  // No ends means the index names no side of this outline. A side shorter than 1e-9 m is refused
  // next, as it has no direction along which to set a new length.
  if (!ends) return;
  const double length = std::hypot(ends->second[0] - ends->first[0], ends->second[1] - ends->first[1]);
  if (length < 1e-9) return;
  // Starts at the whole millimetres the label shows (half to even, as the label rounds).
  const double shown_mm = std::nearbyint(length * 1000.0);
  const auto answer = themed_get_double(this, "Edit Panjang Batang", "Panjang batang (mm):", shown_mm, 50.0, 10000.0, 0);
  if (!answer) return;
  // The answer is in millimetres, so 600 becomes 0.6 m. When the core function returns no outline,
  // the canvas keeps the current one.
  if (const auto edited = cp::with_side_length(points, segment_index, *answer / 1000.0)) _set_canvas_points(*edited);
}

void ColumnCustomProfileDialog::_close_boundary() {
  const ProfilePoints points = canvas->points();
  if (cp::is_closed_outline(points) || cp::_boundary_points(points).size() < 3) return;
  _set_canvas_points(cp::closed_outline(points));
}

// Clearing goes through _set_canvas_points with recording on, so Undo can bring the outline back,
// and the remembered template size survives.
void ColumnCustomProfileDialog::_reset_boundary() { _set_canvas_points({}); }

void ColumnCustomProfileDialog::_apply_template(char kind, bool record) {
  const ProfilePoints current = canvas->points();
  // Measured again here because changes made on the canvas itself do not update the remembered
  // size. An outline with fewer than two vertices keeps the earlier one.
  if (cp::_boundary_points(current).size() >= 2) {
    std::tie(_template_width_m, _template_depth_m) = cp::profile_size(current);
  }
  _set_canvas_points(cp::template_outline(kind, _template_width_m, _template_depth_m), record);
  // Only a blank name is filled in. Choosing Template T after Template L therefore keeps
  // "L-Profile", just as it keeps a name the user typed.
  if (trim(to_utf8(name_edit->text())).empty()) name_edit->setText(kind == 'T' ? "T-Profile" : "L-Profile");
}

}  // namespace kalvoro::ui
