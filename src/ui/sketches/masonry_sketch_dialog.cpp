// The workspace's state, its construction order, the floating top panel and the first form
// of the view refresh.
#include "ui/sketches/masonry_sketch_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "core/architecture/masonry_sketch_state.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/sketch_widget_style.h"
#include "ui/kit/window_fit.h"

namespace kalvoro::ui {

namespace mw = architecture::masonry_keys;
namespace {

namespace segment = kalvoro::geometry::segment;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace arch = kalvoro::architecture;

// Copies of the entries that are maps.
Json map_rows(const Json& rows) {
  // Entries that are not maps are dropped here, whereas copy_rows keeps every entry. The library
  // lists go through this one and the sketch's own rows through the other.
  Json out = Json::array();
  if (!rows.is_array()) return out;
  for (const Json& row : rows)
    if (row.is_object()) out.push_back(row);
  return out;
}

Json copy_rows(const Json& rows) { return rows.is_array() ? rows : Json::array(); }

}  // namespace

// The order matters: the wall height is needed to normalise the segments and the member and finish
// defaults, the thickness for the specification, and the prefix for the initial mark. No widget
// exists yet, so nothing here may touch one.
MasonrySketchDialog::MasonrySketchDialog(const MasonrySketchOptions& options) : QDialog(options.parent) {
  _default_wall_height_m = arch::sketch_default_wall_height_m(options.default_wall_height_m);
  _wall_thickness_m = arch::sketch_wall_thickness_m(options.wall_thickness_m);
  _segments = segment::_normalize_segments(copy_rows(options.segments), _default_wall_height_m);
  _openings = copy_rows(options.openings);
  _practical_columns = copy_rows(options.practical_columns);
  _practical_beams = copy_rows(options.practical_beams);
  _main_columns = copy_rows(options.main_columns);
  _segment_prefix = QString::fromStdString(arch::sketch_segment_prefix(options.segment_prefix));
  _floor_text = QString::fromStdString(options.floor).trimmed();
  _selected_segment_index = static_cast<int>(options.selected_segment_index);
  // The count comes from the normalised _segments rather than from the options, so the selection
  // is judged against the rows the workspace really holds.
  _selected_segment_indices = arch::sketch_selection_set(options.selected_segment_indices,
                                                         options.selected_segment_index,
                                                         static_cast<long long>(_segments.size()));
  _practical_defaults =
      arch::sketch_member_defaults(options.practical_defaults, arch::practical_column_default_map(_default_wall_height_m));
  _practical_beam_defaults =
      arch::sketch_member_defaults(options.practical_beam_defaults, arch::practical_beam_default_map());
  _main_column_defaults = arch::sketch_member_defaults(options.main_column_defaults, arch::main_column_default_map());
  _material_rows = map_rows(options.material_rows);
  _wall_finish_template_rows = map_rows(options.wall_finish_template_rows);
  _wall_finish_material_rows = map_rows(options.wall_finish_material_rows);
  // The normaliser returns the values and the set of keys that were given. Both are kept, because
  // _closing_synchronisation must tell a given 0 from one that was never stored.
  auto spec = arch::normalize_sketch_spec_data(options.spec_data, _wall_thickness_m);
  _spec_data = std::move(spec.values);
  _spec_given = std::move(spec.given);
  auto plaster = arch::normalize_sketch_plaster_defaults(options.plaster_defaults);
  _plaster_defaults = std::move(plaster.values);
  _plaster_given = std::move(plaster.given);
  // The given defaults are the wall-level finish of the last save, that is the editor's state
  // for whichever segment was selected then: a session takes its settings but no finish.
  _finish_editor_defaults = arch::finish_defaults_without_layers(
      arch::normalize_sketch_finish_editor_defaults(options.finish_editor_defaults, _default_wall_height_m).values);
  _finish_assignments = segment::_normalize_finish_assignments(copy_rows(options.finish_assignments));
  _loading_finish_editor = false;
  _initial_mark = QString::fromStdString(arch::sketch_initial_mark(options.mark, _segment_prefix.toStdString()));
  _launcher = options.launcher ? options.launcher : options.parent;
  // A workspace whose form is gone closes and keeps nothing; there is nowhere to save to.
  if (_launcher) connect(_launcher.data(), &QObject::destroyed, this, [this] { QDialog::reject(); });
}

MasonrySketchDialog::~MasonrySketchDialog() = default;

// The baseline for unsaved changes is taken last. Seeding the widgets and the first refresh, which
// backfills marks into _segments, can alter the payload, and an earlier baseline would make a
// freshly opened workspace look edited.
void MasonrySketchDialog::initialise() {
  setWindowTitle("Masonry Wall & Wall Finish Sketch Workspace");
  _apply_window_size();
  _build_ui();
  setWindowState(windowState() | Qt::WindowMaximized);
  _refresh_view();
  _last_saved_state = _saved_state();
}

// ---- closing ----------------------------------------------------------------------------

bool MasonrySketchDialog::_guards_unsaved_close() const { return true; }

// Works on the copy returned by get_sketch_payload, so erasing the selection keys leaves the
// workspace's own selection alone.
Json MasonrySketchDialog::_saved_state() const {
  Json state = get_sketch_payload();
  state.erase("selected_segment_index");
  state.erase("selected_segment_indices");
  return state;
}

bool MasonrySketchDialog::_has_unsaved_changes() const { return _saved_state() != _last_saved_state; }

// QDialog answers Escape by rejecting, so that key is kept from the base class and accepted even
// when there is nothing to cancel.
void MasonrySketchDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QDialog::keyPressEvent(event);
    return;
  }
  event->accept();
  // One press undoes one thing: an armed stretch handle goes first, and an open panel stays until
  // the next Escape.
  if (canvas && canvas->stretch_handle_armed()) {
    canvas->clear_stretch_handle();
  } else if (_active_top_canvas_panel) {
    _set_top_canvas_panel(std::nullopt);
  }
}

// Closes at once when no question is due. Otherwise cancel leaves the workspace open, save runs
// _apply_to_form before closing, and the remaining answer closes without saving.
void MasonrySketchDialog::reject() {
  if (!_guards_unsaved_close() || !_has_unsaved_changes()) {
    QDialog::reject();
    return;
  }
  const UnsavedChangesChoice choice =
      ask_unsaved_changes(this, windowTitle(), "Sketch masonry punya perubahan yang belum disimpan ke form.\n\n"
                                               "Simpan ke form sebelum menutup workspace?");
  if (choice == UnsavedChangesChoice::cancel) return;
  if (choice == UnsavedChangesChoice::save) _apply_to_form();
  QDialog::reject();
}

void MasonrySketchDialog::_apply_window_size() {
  // Without a screen geometry the area stays empty, and sketch_window_sizes has to choose sizes
  // without one.
  std::optional<arch::ScreenArea> area;
  if (const std::optional<QRect> geometry = _available_screen_geometry(this))
    area = arch::ScreenArea{geometry->width(), geometry->height()};
  const arch::SketchWindowSizes sizes = arch::sketch_window_sizes(area);
  fit_window_to_screen(this, {sizes.width, sizes.height}, {sizes.minimum_width, sizes.minimum_height});
}

QWidget* MasonrySketchDialog::canvas_widget() const { return canvas; }

// The widgets must all exist before _connect_ui and _closing_synchronisation run, as the latter
// uses most of them without a null check. Connecting comes before seeding, so seeding can trigger
// slots; _loading_finish_editor is what quiets the finish ones.
void MasonrySketchDialog::_build_ui() {
  setStyleSheet(
      "QDialog { background: #f4f8fd; }"
      " QGroupBox { border: 1px solid #d4dceb; border-radius: 14px; margin-top: 8px; padding-top: 8px;"
      " background: #ffffff; color: #203d67; font-weight: 600; }"
      " QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; background: #f4f8fd; }");

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(10, 4, 10, 8);
  root->setSpacing(4);

  auto* title_row = new QHBoxLayout;
  title_row->setContentsMargins(0, 0, 0, 0);
  title_row->setSpacing(8);
  title_label = new QLabel;
  title_label->setMinimumHeight(0);
  title_label->setMaximumHeight(0);
  title_label->hide();
  title_row->addWidget(title_label);
  title_row->addStretch();
  root->addLayout(title_row);

  // Owned by the dialog and never shown; the derived sketches write or collapse them.
  selection_label = _info_label("Segmen terpilih: belum ada.");
  start_node_label = _info_label(QStringLiteral("Titik awal %1 berikutnya: node terakhir.").arg(_segment_prefix));
  summary_label = _info_label("Sketch kosong.");
  // These labels sit in no layout. Without the hide they would appear in the dialog's top left
  // corner once it is shown.
  for (QLabel* label : {selection_label, start_node_label, summary_label}) {
    label->setParent(this);
    label->hide();
  }

  auto* body = new QGridLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setHorizontalSpacing(10);
  body->setVerticalSpacing(8);
  // Only the canvas column and the upper row stretch, so extra window space goes to the canvas
  // while the side panels and the bottom strip keep their own size.
  body->setColumnStretch(0, 0);
  body->setColumnStretch(1, 1);
  body->setColumnStretch(2, 0);
  body->setRowStretch(0, 1);
  body->setRowStretch(1, 0);
  // The body takes its place first, so that each panel joins the dialog as it is added.
  root->addLayout(body, 2);
  // The tool panel spans both rows, and the bottom strip starts beside it and runs under the
  // canvas and the right panel.
  body->addWidget(_build_tool_panel(), 0, 0, 2, 1);
  body->addWidget(_build_canvas_column(), 0, 1);
  body->addWidget(_build_right_panel(), 0, 2);
  body->addWidget(_build_bottom_strip(), 1, 1, 1, 2);

  _build_top_canvas_panel();
  _connect_ui();
  _closing_synchronisation();
}

// Seeds the widgets in three stages: the lists are filled and their dependent fields derived, the
// stored values are written over the derived ones, and last the panel is closed and the finish
// editor loaded from the selection. Swapping the first two would let derived values replace what
// was saved.
void MasonrySketchDialog::_closing_synchronisation() {
  _sync_practical_wiremesh_ui();
  _sync_practical_beam_wiremesh_ui();
  _sync_member_length_defaults_from_selection();
  _sync_segment_angle_ui();
  {
    // Seeding the lists is no edit: the finish slots stay quiet, so neither the editor
    // defaults nor a stored assignment is rewritten by opening the workspace.
    const bool was_loading = _loading_finish_editor;
    _loading_finish_editor = true;
    _select_or_keep(wall_type_combo, QString::fromStdString(_spec_data.value(mw::type_name.key.data(), std::string())));
    _select_material_product(wall_adhesive_product,
                             QString::fromStdString(_spec_data.value(mw::adhesive_product.key.data(), std::string())),
                             QString::fromStdString(_spec_data.value(mw::adhesive_brand.key.data(), std::string())));
    _set_combo_to_data(plaster_side, QString::fromStdString(_plaster_defaults.value(mw::plaster_apply_side.key.data(), std::string())));
    _select_or_keep(plaster_mode, QString::fromStdString(_plaster_defaults.value(mw::plaster_mode.key.data(), std::string())));
    _select_or_keep(plaster_mix_ratio, QString::fromStdString(_plaster_defaults.value(mw::plaster_mix_ratio.key.data(), std::string())));
    _select_or_keep(plaster_instant_product,
                    QString::fromStdString(_plaster_defaults.value(mw::plaster_instant_product.key.data(), std::string())));
    _set_wall_finish_template_rows();
    _set_wall_finish_material_rows();
    _refresh_wall_coverage_mode_ui();
    _apply_selected_wall_type_defaults();
    _apply_selected_plaster_product_defaults();
    // Restores the earlier flag rather than false, so a caller that was already loading stays in
    // that state.
    _loading_finish_editor = was_loading;
  }

  // The stored values go back over what the lists derived; a stored 0 stays 0.
  const QString core = QString::fromStdString(_spec_data.value(mw::core_material.key.data(), std::string()));
  // An empty stored text leaves the core material that the wall type selection filled in.
  if (!core.isEmpty()) wall_core_material->setText(core);
  wall_thickness->setValue(static_cast<double>(segment::_mm_value_from_m(_spec_data[mw::thickness.key.data()], 50)));
  // Writes a value if its key was given or if it is not 0. A given 0 is written, an ungiven 12 is
  // written too, and an ungiven or missing 0 leaves the derived number in the box.
  auto put_back = [](QDoubleSpinBox* box, const Json& map, const std::set<std::string>& given, const char* key) {
    const double value = segment::_safe_float(map.contains(key) ? map[key] : Json(), 0.0);
    if (given.contains(key) || value != 0.0) box->setValue(value);
  };
  put_back(wall_waste, _spec_data, _spec_given, mw::waste.key.data());
  put_back(wall_coverage, _spec_data, _spec_given, mw::coverage_per_bag.key.data());
  put_back(plaster_thickness, _plaster_defaults, _plaster_given, mw::plaster_thickness_mm.key.data());
  put_back(plaster_coverage, _plaster_defaults, _plaster_given, mw::plaster_coverage_per_bag.key.data());

  QSet<QWidget*> keep{specification_group, wall_type_combo,     wall_thickness, wall_core_material,
                      wall_waste,          wall_adhesive_product, wall_coverage, wall_coverage_manual};
  _clear_tooltips_recursive(this, keep);
  _set_top_canvas_panel(std::nullopt);
  _load_finish_editor_from_selection();
}

// The value is looked up both as item data and as shown text before an entry is added, so a known
// product is not listed twice. An empty value adds nothing and goes straight to the selection
// step.
void MasonrySketchDialog::_select_or_keep(QComboBox* combo, const QString& value) {
  if (!combo) return;
  if (!value.isEmpty() && combo->findData(value) < 0 && combo->findText(value) < 0) {
    // Adding the first item to an empty combo box also makes it current and would emit a change.
    // The blocker ends with this block, so the selection below signals as usual.
    const QSignalBlocker blocker(combo);
    combo->addItem(value, value);
  }
  _set_combo_to_data(combo, value);
}

// Takes the model as it stands and passes it on whole; the canvas itself finds out which rows
// differ. Code that changes the model calls this afterwards to bring canvas and finish editor into
// line.
void MasonrySketchDialog::_refresh_view() {
  // Every row names its family, so a later change of the mark leaves drawn segments alone.
  _segments = segment::_backfill_segment_base_marks(_segments, _segment_prefix.toStdString());
  if (canvas) {
    // Set before the data, because set_sketch_data marks rows with this prefix and compares it
    // with the one used last time.
    canvas->_segment_prefix = _segment_prefix;
    canvas->set_sketch_data(_segments, _openings, _practical_columns, _main_columns, _practical_beams,
                            _finish_assignments, _selected_segment_index, _selected_segment_indices,
                            _selected_node_key.value_or(QString()));
  }
  _load_finish_editor_from_selection();
}

// ---- selection and members ------------------------------------------------------------

int MasonrySketchDialog::_selected_segment_host() const {
  return _selected_segment_index >= 0 && _selected_segment_index < static_cast<int>(_segments.size())
             ? _selected_segment_index
             : -1;
}

QString MasonrySketchDialog::_segment_code(int index) const {
  return QString::fromStdString(segment::_segment_code_from_rows(_segments, index, _segment_prefix.toStdString()));
}

void MasonrySketchDialog::_sync_practical_wiremesh_ui() {
  // Wiremesh takes the place of separate bars, so ticking it disables the bar and stirrup inputs.
  // Their values are left as they are and return to use when it is unticked.
  const bool bars = !kp_wiremesh->isChecked();
  for (QWidget* input : {static_cast<QWidget*>(kp_main_bar_count), static_cast<QWidget*>(kp_main_dia),
                         static_cast<QWidget*>(kp_stirrup_dia), static_cast<QWidget*>(kp_stirrup_spacing)})
    input->setEnabled(bars);
}

void MasonrySketchDialog::_sync_practical_beam_wiremesh_ui() {
  const bool bars = !bp_wiremesh->isChecked();
  for (QWidget* input : {static_cast<QWidget*>(bp_main_bar_count), static_cast<QWidget*>(bp_main_dia),
                         static_cast<QWidget*>(bp_stirrup_dia), static_cast<QWidget*>(bp_stirrup_spacing)})
    input->setEnabled(bars);
}

// A practical column takes the height of the selected segment and a practical beam its length.
// Without a valid selection both inputs keep their values.
void MasonrySketchDialog::_sync_member_length_defaults_from_selection() {
  const int host = _selected_segment_host();
  if (host < 0) return;
  const Json& row = _segments[static_cast<size_t>(host)];
  // Lengths below 0.1 m are raised to it before conversion: a segment 3.2 m high and 0.05 m long
  // gives 3.2 m for the column and 0.1 m for the beam.
  const double height = std::max(0.1, segment::_row_float(row, sk::height_m.key, _default_wall_height_m));
  const double length = std::max(0.1, segment::_row_float(row, sk::length_m.key, 1.0));
  kp_length->setValue(static_cast<double>(segment::_mm_value_from_m(height, 100)));
  bp_length->setValue(static_cast<double>(segment::_mm_value_from_m(length, 100)));
}

void MasonrySketchDialog::_sync_segment_angle_ui() {
  const QString direction = segment_direction->currentData().toString();
  // With "by_angle" the number in the field is the user's own, so it must not be overwritten by a
  // preset.
  if (direction == "by_angle") return;
  // Keeps the preset from reaching the field's slots as if it had been typed.
  const QSignalBlocker blocker(segment_angle);
  segment_angle->setValue(segment::_preset_angle_for_direction(direction.toStdString()));
}

// ---- mark context ---------------------------------------------------------------------

QString MasonrySketchDialog::_current_mark() const {
  // The mark field may not be built yet, in which case the prefix decides.
  const QString mark = mark_edit ? mark_edit->text().trimmed() : QString();
  if (!mark.isEmpty()) return mark;
  return _segment_prefix.trimmed().isEmpty() ? QString(segment::kDefaultSegmentMark) : _segment_prefix;
}

// Ends early when the mark is unchanged, so leaving the field untouched adds no undo step. The
// snapshot is pushed before anything is altered, so that step holds the state from before the
// change.
void MasonrySketchDialog::_handle_mark_context_change() {
  const QString mark = _current_mark();
  if (mark == _segment_prefix) return;
  _push_history();
  // Segments drawn so far stay in their family; new ones take the new mark.
  _segments = segment::_backfill_segment_base_marks(_segments, _segment_prefix.toStdString());
  _segment_prefix = mark;
  if (canvas) canvas->_segment_prefix = mark;
  // A new wall starts without the finish of the last one.
  _finish_editor_defaults = arch::finish_defaults_without_layers(_finish_editor_defaults);
  _refresh_view();
}

// ---- floating top panel ---------------------------------------------------------------

void MasonrySketchDialog::_set_top_canvas_panel(const std::optional<QString>& mode) {
  const QString wanted = mode.value_or(QString()).trimmed().toLower();
  const bool plaster = wanted == "plaster";
  const bool finish = wanted == "finish";
  _active_top_canvas_panel = plaster || finish ? std::optional<QString>(wanted) : std::nullopt;
  {
    // setChecked emits toggled when the state changes; blocking it keeps this update from being
    // taken for a click by connected slots.
    const QSignalBlocker plaster_blocker(plaster_toolbar_btn);
    const QSignalBlocker finish_blocker(finish_toolbar_btn);
    plaster_toolbar_btn->setChecked(plaster);
    finish_toolbar_btn->setChecked(finish);
  }
  plaster_group->setVisible(plaster);
  finish_group->setVisible(finish);
  top_canvas_panel_body->setVisible(plaster || finish);
  // Positioned only after the groups are shown or hidden, since a layout leaves hidden widgets out
  // of its size hint. Raising it puts the panel above the siblings it floats over.
  if (plaster || finish) {
    _position_top_canvas_panel();
    top_canvas_panel_body->raise();
  }
}

// Asking for the mode already open closes the panel, and asking for the other one switches to it
// directly.
void MasonrySketchDialog::_toggle_top_canvas_panel(const QString& mode) {
  const QString requested = mode.trimmed().toLower();
  const QString active = _active_top_canvas_panel.value_or(QString()).trimmed().toLower();
  _set_top_canvas_panel(requested == active ? std::nullopt : std::optional<QString>(requested));
}

void MasonrySketchDialog::_position_top_canvas_panel() {
  if (!top_canvas_panel_body) return;
  QPushButton* anchor = _active_top_canvas_panel == QString("finish") ? finish_toolbar_btn : plaster_toolbar_btn;
  top_canvas_panel_body->adjustSize();
  const QSize hint = top_canvas_panel_body->sizeHint();
  // Both groups' maximum widths count, even that of the hidden one, so switching between plaster
  // and finish does not make the panel jump in width.
  const int width = std::max({hint.width(), plaster_group->maximumWidth(), finish_group->maximumWidth()});
  // The panel is placed in the dialog's coordinates, so the button's corner is mapped to the
  // dialog and not to the button's direct parent.
  const QPoint corner = anchor->mapTo(this, anchor->rect().topRight());
  int x = corner.x() + 8;
  const int y = std::max(0, corner.y());
  // Keeps 12 pixels free at the right edge: in a dialog 1200 wide, a panel 400 wide starts at 788
  // at most. The inner max keeps the upper bound from falling below 0, which std::clamp does not
  // allow.
  x = std::clamp(x, 0, std::max(0, this->width() - width - 12));
  // Fits the panel above the lower edge: in a dialog 800 high with y at 100, a hint of 900 is cut
  // to 688. The limit itself never drops under 120, so in a very low window the panel may reach
  // past the edge.
  const int height = std::min(hint.height(), std::max(120, this->height() - y - 12));
  top_canvas_panel_body->resize(width, height);
  top_canvas_panel_body->move(x, y);
}

void MasonrySketchDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A resize can arrive before the panel is built, hence the null check. isHidden asks only
  // whether the panel itself was hidden, so an open panel is also placed while the dialog is not
  // yet on screen.
  if (top_canvas_panel_body && !top_canvas_panel_body->isHidden()) _position_top_canvas_panel();
}

}  // namespace kalvoro::ui
