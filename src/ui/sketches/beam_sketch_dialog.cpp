/*
 * Keeps the beam workspace's spans, per-mark details and canvas in step with its widgets. The
 * constructor only fills state; initialise() lets the layers below build the window, then swaps in
 * the beam canvas and normalises the rows again. Details go from widgets to a record and back
 * through one normaliser, whose fallbacks follow the mark last shown. A mark change files the old
 * mark's record before it loads or seeds the next one. Canvas signals run dialog handlers, and
 * _refresh_view pushes supports and modes back to the canvas before the lower layers refresh.
 */
#include "ui/sketches/beam_sketch_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>

#include "core/geometry/beam_sketch_keys.h"
#include "core/geometry/segment_rows.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {
namespace {

namespace bs = kalvoro::beam_sketch;
namespace header_keys = bs::beam_header_keys;

// The bar arguments settled: counts at least 0, diameters 16 (bars) and 10 (stirrups) when
// 0, spacings 100 (support) and 150 (mid-span) when 0 and at least 50.
BarZoneArguments settled_bars(const BarZoneArguments& given) {
  auto count = [](long long value) { return std::max(0LL, value); };
  // Only an exact 0 takes the key's default; any other value passes through as given.
  auto diameter = [](long long value, const KeyDescriptor& key) {
    return value == 0 ? static_cast<long long>(key.number_default) : value;
  };
  // The default is chosen before the floor applies: at the supports 0 becomes 100, not 50, while a
  // given 30 is raised to 50.
  auto spacing = [](long long value, const KeyDescriptor& key) {
    return std::max(static_cast<long long>(key.range.min),
                    value == 0 ? static_cast<long long>(key.number_default) : value);
  };
  namespace bars = bs::bar_keys;
  // The braces fill the struct by position, so this order has to match that of its members. They
  // are all plain numbers, and a swapped pair would still compile.
  return {count(given.support_top_bar),
          diameter(given.support_top_dia, bars::support_top_dia),
          count(given.support_bot_bar),
          diameter(given.support_bot_dia, bars::support_bot_dia),
          diameter(given.support_stirrup_dia, bars::support_stirrup_dia),
          spacing(given.support_stirrup_space, bars::support_stirrup_space),
          count(given.mid_top_bar),
          diameter(given.mid_top_dia, bars::mid_top_dia),
          count(given.mid_bot_bar),
          diameter(given.mid_bot_dia, bars::mid_bot_dia),
          diameter(given.mid_stirrup_dia, bars::mid_stirrup_dia),
          spacing(given.mid_stirrup_space, bars::mid_stirrup_space)};
}

// The multi-mark layer's arguments: the beam bars as its tie bars, B0 and formwork as given.
TieBeamSketchOptions tie_options(const BeamSketchOptions& o, const QString& mark) {
  TieBeamSketchOptions tie;
  tie.segments = o.segments;
  // No columns go down to the tie layer: beam supports live in this class's own table, which the
  // constructor fills from support_nodes.
  tie.main_columns = Json::array();
  tie.selected_segment_index = o.selected_segment_index;
  tie.main_column_defaults = Json::object();
  tie.default_beam_height_m = o.default_beam_height_m;
  tie.beam_width_m = o.beam_width_m;
  // The mark comes from the argument, not from o.beam_mark, which may still be blank or padded.
  tie.beam_mark = mark;
  tie.beam_floor = o.beam_floor;
  tie.beam_grid = o.beam_grid;
  tie.beam_concrete = o.beam_concrete;
  tie.beam_qty = o.beam_qty;
  tie.detail.tie_b0_thick_m = o.tie_b0_thick_m;
  tie.detail.tie_form_type = o.tie_form_type;
  tie.detail.tie_b0_type = o.tie_b0_type;
  // The constructor settles the same bars again for _beam_defaults, so both layers start from
  // equal numbers.
  tie.detail.tie_bars = settled_bars(o.beam_bars);
  tie.mark_props_map = o.mark_props_map;
  tie.committed_marks = o.committed_marks;
  tie.parent = o.parent;
  tie.launcher = o.launcher;
  return tie;
}

}  // namespace

const std::map<QString, int>& BeamSketchDialog::beam_bottom_panel_widths() {
  // Built once on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::map<QString, int> widths{
      {"segment", 537}, {"support_node", 205}, {"support_zone", 262}, {"mid_zone", 262}};
  return widths;
}

const std::vector<int>& BeamSketchDialog::dia_options() {
  // Holds both fallbacks of _collect_mark_props_from_widgets, 16 for bars and 10 for stirrups.
  // Other stored diameters are added to a combo when a record is shown.
  static const std::vector<int> diameters{8, 10, 13, 16, 19, 22, 25, 29, 32};
  return diameters;
}

BeamSketchDialog::BeamSketchDialog(const BeamSketchOptions& options)
    : LegacyTieBeamSketchDialog(tie_options(options, _trimmed_text_arg(options.beam_mark, "B"))) {
  // Set ahead of the loop below, which hands it to the normaliser as the fallback for each row.
  _support_default = bs::default_support_node_props();
  _support_node_props = bs::_support_props_table(options.support_nodes);
  _last_support_form_props = _support_default;
  if (options.support_nodes.is_array())
    for (const Json& row : options.support_nodes)
      if (row.is_object() && !_trimmed_text_arg(row.value(bs::support_node_keys::node_key.key, Json())).isEmpty()) {
        // Each row with a node key replaces the result of the one before, so the editor starts
        // from the last such row; without one the default stays.
        Json props = bs::_normalize_support_props_value(row, &_support_default);
        // The node key and the anchor keys bind a record to one node. They are taken out because
        // the form's starting values are not meant for a particular node.
        props.erase(bs::support_node_keys::node_key.key);
        for (const KeyDescriptor* key : bs::support_node_keys::ANCHOR_KEYS) props.erase(key->key);
        _last_support_form_props = std::move(props);
      }
  // A negative thickness becomes 0. A 0 given here is stored, whereas a 0 met later in
  // _apply_mark_props_to_widgets leaves the old fallback in place.
  _beam_slab_thick_m = std::max(0.0, options.beam_slab_thick_m);
  _beam_defaults = settled_bars(options.beam_bars);
  // The layers below laid the rows out as a plain chain; arcs and circles need the beam rule.
  _segments = bs::_normalize_beam_segments(options.segments.is_array() ? options.segments : Json::array(),
                                           _default_wall_height_m);
  // The selection set is rebuilt against the new rows: with 3 rows, index 2 goes in, while -1 or 3
  // leaves the set empty.
  _selected_segment_indices.clear();
  if (_selected_segment_index >= 0 && _selected_segment_index < static_cast<int>(_segments.size()))
    _selected_segment_indices.insert(_selected_segment_index);
  // The mark table as given: the layer below kept only its own keys. initialise() normalises
  // it with this workspace's rule, which a derived workspace may refine.
  _mark_props_map.clear();
  // Names are trimmed, so two keys that differ only in outer blanks share one entry and the one
  // visited last wins. Blank names are dropped, and a record that is not an object becomes an
  // empty one.
  if (options.mark_props_map.is_object())
    for (auto it = options.mark_props_map.begin(); it != options.mark_props_map.end(); ++it)
      if (const QString mark = QString::fromStdString(it.key()).trimmed(); !mark.isEmpty())
        _mark_props_map[mark] = it.value().is_object() ? it.value() : Json::object();
}

BeamSketchDialog::~BeamSketchDialog() = default;

void BeamSketchDialog::initialise() {
  // Runs ahead of the layer below, so whatever that layer reads from the table already has this
  // workspace's form.
  for (auto& [mark, record] : _mark_props_map) record = _normalize_mark_props(record);
  LegacyTieBeamSketchDialog::initialise();
  setModal(false);
  // Qt hides a visible window when its flags change, so this belongs before the first show.
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  setWindowTitle("Beam Sketch Workspace");
  // These settings go to the canvas the lower layer made. _install_beam_canvas copies them to its
  // replacement, so they have to be in place before that call.
  canvas->_segment_prefix = "B";
  canvas->_empty_hint_text = "Tambah Beam pertama.";
  canvas->_prefer_node_core_selection = true;
  canvas->_node_selection_priority_radius = 9.0;
  canvas->_missing_node_blink_on = _missing_node_blink_on;
  segment_group->setTitle("Segmen Beam");
  add_segment_btn->setText("Tambah Beam");
  add_segment_btn->setToolTip("Tambah Beam");
  remove_segment_btn->setText("Hapus Beam");
  remove_segment_btn->setToolTip("Hapus Beam");
  {
    // Without the blocker, setText would signal a change of the mark to whatever listens to the
    // box, although the user has typed nothing.
    const QSignalBlocker blocker(tie_mark_input);
    tie_mark_input->setPlaceholderText(_default_beam_mark() + "-01");
    tie_mark_input->setText(_beam_mark);
  }
  // The dialog is the timer's parent and deletes it. Ticks arrive through the event loop, so the
  // first one finds the beam canvas already swapped in.
  _missing_node_blink_timer = new QTimer(this);
  _missing_node_blink_timer->setInterval(420);
  connect(_missing_node_blink_timer, &QTimer::timeout, this, [this] { _toggle_missing_node_blink(); });
  _missing_node_blink_timer->start();
  // Comes before the editor and view refreshes because _refresh_view skips its beam part as long
  // as beam_canvas() is null.
  _install_beam_canvas();
  _fit_bottom_group_widths();
  // The layers below may have laid the rows out as a chain again. This call is virtual, so a
  // derived workspace's rule applies here, unlike in the constructor, which calls the free
  // function.
  _segments = _normalize_beam_segments(_segments);
  _refresh_support_node_editor();
  _initialize_mark_props_state();
  _refresh_view();
}

// Null until the swap is done; _install_beam_canvas and _refresh_view use that to tell which
// canvas is in place.
BeamSketchCanvas* BeamSketchDialog::beam_canvas() const { return qobject_cast<BeamSketchCanvas*>(canvas); }

// ---- marks and per-mark details ---------------------------------------------------------

QString BeamSketchDialog::_default_beam_mark() const { return QStringLiteral("B"); }

QString BeamSketchDialog::_beam_mark_text() const {
  // Once the box exists its text wins over the stored mark, even when it is blank. The result is
  // never empty: a box with only spaces gives the default mark.
  const QString text = tie_mark_input ? tie_mark_input->text().trimmed() : _beam_mark.trimmed();
  return text.isEmpty() ? _default_beam_mark() : text;
}

// Reads the fallbacks as they stand now, so the same incomplete record can normalise differently
// after another mark has been shown.
bs::BeamMarkDefaults BeamSketchDialog::_beam_mark_defaults() const {
  bs::BeamMarkDefaults defaults;
  defaults.bars = _beam_defaults.values();
  defaults.slab_thick_m = _beam_slab_thick_m;
  return defaults;
}

Json BeamSketchDialog::_normalize_mark_props(const Json& record) const {
  return bs::_normalize_beam_mark_props(record, _mark_context(), _beam_mark_defaults());
}

std::vector<std::pair<std::string, QSpinBox*>> BeamSketchDialog::_beam_count_boxes() const {
  // _apply_mark_props_to_widgets reads each of these keys without a test, so the normaliser has to
  // supply them all. The two stirrup spacings are here too, because they are spin boxes like the
  // counts.
  return {{"beam_support_top_bar", beam_support_top_bar_input}, {"beam_support_bot_bar", beam_support_bot_bar_input},
          {"beam_mid_top_bar", beam_mid_top_bar_input},         {"beam_mid_bot_bar", beam_mid_bot_bar_input},
          {"beam_support_stirrup_space", beam_support_stirrup_space_input},
          {"beam_mid_stirrup_space", beam_mid_stirrup_space_input}};
}

std::vector<std::pair<std::string, QComboBox*>> BeamSketchDialog::_beam_dia_boxes() const {
  // The word "stirrup" in a key also picks the fallback diameter in
  // _collect_mark_props_from_widgets, so renaming a key can change that number.
  return {{"beam_support_top_dia", beam_support_top_dia_input},
          {"beam_support_bot_dia", beam_support_bot_dia_input},
          {"beam_mid_top_dia", beam_mid_top_dia_input},
          {"beam_mid_bot_dia", beam_mid_bot_dia_input},
          {"beam_support_stirrup_dia", beam_support_stirrup_dia_input},
          {"beam_mid_stirrup_dia", beam_mid_stirrup_dia_input}};
}

Json BeamSketchDialog::_collect_mark_props_from_widgets() const {
  Json record = LegacyTieBeamSketchDialog::_collect_mark_props_from_widgets();
  // While the lower layers are still building the window there are no bar boxes yet; the record
  // then goes back with the lower layer's keys only and is not normalised here.
  if (!_beam_panel_ready()) return record;
  // The box works in millimetres and the record in metres: 120 is stored as 0.12.
  if (beam_slab_thick_input) record[header_keys::beam_slab_thick_m.key] = beam_slab_thick_input->value() / 1000.0;
  if (beam_support_type_input)
    record[header_keys::beam_support_type.key] = beam_support_type_input->currentData().toString().toStdString();
  for (const auto& [key, box] : _beam_count_boxes())
    if (box) record[key] = box->value();
  for (const auto& [key, combo] : _beam_dia_boxes()) {
    if (!combo) continue;
    // A combo without a current item counts as 0 and so takes the fallback below:
    // beam_mid_stirrup_dia gives 10, beam_mid_top_dia gives 16.
    const int value = combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
    record[key] = value > 0 ? value : (key.find("stirrup") != std::string::npos ? 10 : 16);
  }
  return _normalize_mark_props(record);
}

void BeamSketchDialog::_apply_mark_props_to_widgets(const Json& given) {
  LegacyTieBeamSketchDialog::_apply_mark_props_to_widgets(given);
  if (!_beam_panel_ready()) return;
  // Normalising first gives each key read below a value, so an incomplete record can be shown as
  // well.
  const Json props = _normalize_mark_props(given);
  {
    // All boxes are blocked before the first one is set. Otherwise a handler woken halfway could
    // collect a mix of the new mark's values and the previous mark's. The blockers are released at
    // the end of this scope.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject* field : std::initializer_list<QObject*>{beam_slab_thick_input, beam_support_type_input})
      if (field) blockers.push_back(std::make_unique<QSignalBlocker>(field));
    for (const auto& [key, box] : _beam_count_boxes())
      if (box) blockers.push_back(std::make_unique<QSignalBlocker>(box));
    for (const auto& [key, combo] : _beam_dia_boxes())
      if (combo) blockers.push_back(std::make_unique<QSignalBlocker>(combo));
    if (beam_slab_thick_input)
      beam_slab_thick_input->setValue(props[header_keys::beam_slab_thick_m.key].get<double>() * 1000.0);
    // A type the combo does not list leaves its selection as it was.
    if (beam_support_type_input)
      if (const int index = beam_support_type_input->findData(
              QString::fromStdString(props[header_keys::beam_support_type.key].get<std::string>()));
          index >= 0)
        beam_support_type_input->setCurrentIndex(index);
    for (const auto& [key, box] : _beam_count_boxes())
      if (box) box->setValue(static_cast<int>(props[key].get<long long>()));
    for (const auto& [key, combo] : _beam_dia_boxes()) {
      const int value = static_cast<int>(props[key].get<long long>());
      // A diameter the list lacks stays as an extra entry, as every stored combo value does.
      if (!combo || value <= 0) continue;
      if (combo->findData(value) < 0) combo->addItem(QStringLiteral("D%1").arg(value), value);
      combo->setCurrentIndex(combo->findData(value));
    }
  }
  // The type combo was blocked, so its listeners missed the new type. Field visibility and the
  // remembered form values are therefore updated by hand, after the blockers are gone.
  _sync_support_node_field_visibility();
  _remember_support_form_props();
  // The details just shown become the fallbacks of marks without their own; a 0 keeps the old.
  if (const double slab = props[header_keys::beam_slab_thick_m.key].get<double>(); slab != 0.0)
    _beam_slab_thick_m = slab;
  // The normaliser gave whole numbers: nothing is cut here.
  for (std::size_t i = 0; i < bs::bar_keys::BY_ZONE.size(); ++i) {
    // The index pairs a key with a struct member, so BY_ZONE and members() must keep the same
    // order. A count of 0 is skipped: an older fallback of 3 stays 3.
    const Json& value = props[bs::bar_keys::BY_ZONE[i]->key];
    if (value.is_number() && value != 0) _beam_defaults.*BarZoneArguments::members()[i] = value.get<long long>();
  }
}

void BeamSketchDialog::_handle_mark_changed() {
  const QString next = _beam_mark_text();
  const QString current = _beam_mark.trimmed().isEmpty() ? _default_beam_mark() : _beam_mark.trimmed();
  // Both sides have blanks replaced by the default, so emptying the box while the mark is "B" is
  // no change and only brings the text back.
  if (next == current) {
    // Blanks around the same mark: the box shows the mark as stored.
    _set_current_mark(current);
    return;
  }
  if (_has_uncommitted_segments_for_mark(current)) {
    // The box is reset before the warning opens. If losing focus to the warning raises this
    // handler again, it finds the same mark and stops, instead of warning twice.
    _set_current_mark(current);
    themed_warning(this, "Sketch Beam",
                   current +
                       " belum diinput ke proyek. Klik tombol INPUT di workspace beam dulu sebelum lanjut ke mark "
                       "berikutnya.");
    return;
  }
  // The panel still shows the mark being left: keep it under that mark before switching.
  _remember_current_mark_props(current);
  _set_current_mark(next);
  // A mark without details takes over what the panel still shows, which are the values of the mark
  // just left: after a mark with a 150 mm slab, a new mark also starts at 150.
  if (const auto found = _mark_props_map.find(next); found != _mark_props_map.end() && !found->second.empty())
    _apply_mark_props_to_widgets(found->second);
  else
    _remember_current_mark_props(next);
  _refresh_view();
}

Json BeamSketchDialog::_normalize_beam_segments(const Json& rows) const {
  return bs::_normalize_beam_segments(rows, _default_wall_height_m);
}

void BeamSketchDialog::_undo_last_action() {
  if (_history.empty()) return;
  LegacyTieBeamSketchDialog::_undo_last_action();
  // The refresh below has to follow this line, since anything the lower layer drew during the undo
  // came from rows not yet normalised as beams.
  _segments = _normalize_beam_segments(_segments);
  _refresh_view();
}

// Goes by the text in the mark box, not by _beam_mark. A mark that is not in the committed set
// leaves it unchanged.
void BeamSketchDialog::_withdraw_current_mark_commit() { _committed_marks.erase(_beam_mark_text()); }

void BeamSketchDialog::_beam_warning(const QString& text) { themed_warning(this, "Sketch Beam", text); }

const std::map<QString, int>& BeamSketchDialog::_bottom_panel_widths() const { return beam_bottom_panel_widths(); }

// ---- canvas swap and restore ----------------------------------------------------------------

void BeamSketchDialog::_install_beam_canvas() {
  // A second call finds the beam canvas in place and does nothing.
  if (!canvas || beam_canvas()) return;
  QWidget* holder = canvas->parentWidget();
  if (!holder || !holder->layout()) return;
  MasonrySketchCanvas* old = canvas;
  auto* beam = new BeamSketchCanvas;
  // The new canvas starts with its own defaults, so what initialise() and the lower layers set on
  // the old one is carried over field by field.
  beam->_segment_prefix = old->_segment_prefix;
  beam->_segment_label_resolver = old->_segment_label_resolver;
  beam->_empty_hint_text = old->_empty_hint_text;
  beam->_prefer_node_core_selection = old->_prefer_node_core_selection;
  beam->_node_selection_priority_radius = old->_node_selection_priority_radius;
  beam->_node_status_map = old->_node_status_map;
  beam->_node_support_type_map = old->_node_support_type_map;
  beam->_missing_node_blink_on = _missing_node_blink_on;
  beam->set_ortho_enabled(_ortho_enabled);
  beam->setMinimumHeight(0);
  beam->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The old canvas leaves the layout and its parent at once, but is deleted only from the event
  // loop, so a call still running inside it can finish.
  holder->layout()->removeWidget(old);
  old->hide();
  old->setParent(nullptr);
  old->deleteLater();
  // Must be set before the toolbar call below, which places the member canvas in its row; until
  // then the new widget has no parent.
  canvas = beam;
  _connect_beam_canvas(beam);
  _install_canvas_left_toolbar();
  // The masonry canvas column is left with its hidden toolbar only.
  holder->hide();
}

void BeamSketchDialog::_connect_beam_canvas(BeamSketchCanvas* beam) {
  // The slots' inner lambdas hold the signal arguments by reference, so the action has to finish
  // before the slot returns. Queuing it for later would leave those references dangling.
  auto guarded = [this](auto&& action) { run_user_action(this, action); };
  connect(beam, &MasonrySketchCanvas::segment_selected, this,
          [this, guarded](int index) { guarded([&] { _handle_canvas_selection(index); }); });
  connect(beam, &MasonrySketchCanvas::segment_context_requested, this,
          [this, guarded](int index, const QPoint& pos) { guarded([&] { _show_segment_context_menu(index, pos); }); });
  connect(beam, &MasonrySketchCanvas::segment_handle_context_requested, this,
          [this, guarded](int index, const QString& endpoint, const QPoint& pos) {
            guarded([&] { _show_segment_handle_context_menu(index, endpoint, pos); });
          });
  connect(beam, &MasonrySketchCanvas::marker_context_requested, this,
          [this, guarded](const QString& kind, int index, const QPoint& pos) {
            guarded([&] { _show_marker_context_menu(kind, index, pos); });
          });
  connect(beam, &MasonrySketchCanvas::node_selected, this,
          [this, guarded](const QString& key) { guarded([&] { _handle_node_selection(key); }); });
  connect(beam, &BeamSketchCanvas::node_context_requested, this,
          [this, guarded](const QString& key, const QPoint& pos) { guarded([&] { _show_node_context_menu(key, pos); }); });
  connect(beam, &BeamSketchCanvas::endpoint_stretch_requested, this,
          [this, guarded](int index, const QString& endpoint, const Json& request) {
            guarded([&] { _handle_endpoint_stretch_request(index, endpoint, request); });
          });
  connect(beam, &BeamSketchCanvas::segment_midpoint_drag_requested, this,
          [this, guarded](int index, const Json& request) {
            guarded([&] { _handle_segment_midpoint_drag_request(index, request); });
          });
  connect(beam, &BeamSketchCanvas::segment_radius_drag_requested, this,
          [this, guarded](int index, const Json& request) {
            guarded([&] { _handle_segment_radius_drag_request(index, request); });
          });
  connect(beam, &BeamSketchCanvas::segment_move_requested, this, [this, guarded](int index, const Json& request) {
    guarded([&] { _handle_segment_move_request(index, request); });
  });
  connect(beam, &BeamSketchCanvas::segment_double_clicked, this,
          [this, guarded](int index) { guarded([&] { _handle_segment_double_clicked(index); }); });
  // The history entry is taken when the drag starts, before the model moves, so undo can return to
  // the state ahead of the drag.
  connect(beam, &MasonrySketchCanvas::drag_started, this, [this] { _push_history(); });
  connect(beam, &MasonrySketchCanvas::marker_moved, this,
          [this](const Json& openings, const Json& practical_columns, const Json& main_columns,
                 const Json& practical_beams) {
            _handle_marker_moved(openings, practical_columns, main_columns, practical_beams);
          });
  connect(beam, &MasonrySketchCanvas::segments_changed, this,
          [this, guarded](const Json& rows) { guarded([&] { _handle_segments_changed(rows); }); });
  // The release and dimension requests are never raised, and the Delete key deletes nothing
  // here: its request stays unconnected.
}

void BeamSketchDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  // Only leaving the minimised state counts. The showMaximized() call in the restore raises
  // another state change, but its old state is not minimised, so the restore does not trigger
  // itself.
  if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized) && !_restore_pending) {
    // Keeps a burst of state changes from queuing more than one restore.
    _restore_pending = true;
    // Waits until the current event has been handled. With the dialog as context, Qt drops the
    // call if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] {
      _restore_pending = false;
      _restore_after_minimize();
    });
  }
}

void BeamSketchDialog::_restore_after_minimize() {
  // The user may have minimised the window again between the queuing and this call.
  if (windowState() & Qt::WindowMinimized) return;
  // The window comes back maximised whatever size it had before it was minimised.
  showMaximized();
  // Lays the window out now instead of at the next layout event, ahead of the updates below.
  if (layout()) layout()->activate();
  if (bottom_panels_scroll) bottom_panels_scroll->updateGeometry();
  if (canvas) {
    canvas->updateGeometry();
    canvas->update();
  }
  update();
}

// ---- refresh ---------------------------------------------------------------------------------

void BeamSketchDialog::_refresh_view() {
  // Before the swap the canvas is still the masonry one, so only the lower layer's refresh runs.
  if (BeamSketchCanvas* beam = beam_canvas()) {
    _sync_canvas_support_maps();
    // This may switch Move off when no span is free, so it has to come before _move_enabled is
    // handed to the canvas and the toolbar is synced.
    _sync_canvas_move_state();
    beam->set_ortho_enabled(_ortho_enabled);
    beam->set_move_enabled(_move_enabled);
    beam->set_line_anchor(Json());
    beam->set_line_anchor_capture_enabled(false);
    _sync_ortho_button();
    _sync_left_canvas_toolbar();
  }
  // Runs last, so that what it redraws already has the current supports and modes.
  LegacyTieBeamSketchDialog::_refresh_view();
}

}  // namespace kalvoro::ui
