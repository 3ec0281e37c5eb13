// The column sketch's re-shaped window (texts, ranges, the column, rebar and hooks groups,
// the bottom row and its alignment under the canvas), the mapping between the panel and a
// row, the rebar lock and the family edits of the panel.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_sketch_families.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/column_values.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"
#include "ui/kit/action_guard.h"
#include "ui/sketches/column_sketch_dialog.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/grid_sketch_fields.h"

namespace kalvoro::ui {

namespace grid = geometry::grid_sketch;
namespace col = column_sketch;
namespace rk = column_sketch::column_row_keys;

namespace {

// Shown on the rebar fields while they are locked. It tells the user that the segments carry
// different reinforcement and sends them to the Vertical Stack editor, because an edit here would
// overwrite each segment's own values.
const char* const kRebarLockTooltip =
    "Kolom ini memiliki pembesian berbeda per segmen. Ubah detailnya dari editor Vertical Stack agar pembesian tiap "
    "segmen tidak tertimpa.";

// The value a rebar field shows: the props' own, else the first level's, else the default,
// raised to its floor.
long long shown_rebar(const Json& props, const std::string& key) {
  // A value that is present but unreadable counts as missing, so it falls through to the next
  // source instead of showing as zero.
  if (column_values::readable_int(find_key(props, key))) return col::_rebar_value(props, key);
  const Json* segments = find_key(props, rk::segments.key);
  // Only the first level is consulted. With props that lack the key and a first level holding 12,
  // the field is filled from that 12, so a stack whose levels differ shows its first level's
  // values while the fields are locked.
  if (segments && segments->is_array() && !segments->empty() && (*segments)[0].is_object() &&
      column_values::readable_int(find_key((*segments)[0], key))) {
    return col::_rebar_value((*segments)[0], key);
  }
  // An empty object makes _rebar_value fall back to the key's default.
  return col::_rebar_value(Json::object(), key);
}

}  // namespace

// ---- layout helpers -------------------------------------------------------------------------

bool ColumnSketchDialog::_column_rebar_widgets_ready() const {
  // The footing initialise() runs before the panel is re-shaped, so change signals can arrive
  // while these pointers are still null. _handle_widget_change returns early until this is true,
  // and _collect_props_from_widgets then returns just the general values. A sketch with other
  // rebar widgets has to override this together with _rebar_widgets().
  return col_main_bar && col_main_dia && col_tie_sup_dia && col_tie_sup_space && col_tie_mid_dia &&
         col_tie_mid_space && col_hook_dia && col_hook_count_x && col_hook_count_y && col_hook_sup_space &&
         col_hook_mid_space;
}

QGroupBox* ColumnSketchDialog::find_group(const QString& title) const {
  // Matches the exact title and returns the first hit. Titles are changed during the re-shaping,
  // so a group must be looked up under its footing title before it is renamed.
  for (QGroupBox* group : findChildren<QGroupBox*>()) {
    if (group->title() == title) return group;
  }
  return nullptr;
}

void ColumnSketchDialog::_set_group_width(QGroupBox* group, int width) {
  if (group == nullptr) return;
  // Never narrower than its captions and fields, so every text shows whole.
  const int needed = group->layout() ? group->layout()->minimumSize().width() : 0;
  // The needed width is measured at this moment, so call this again after the group's contents
  // change. For example, a requested 133 with a layout minimum of 150 gives a fixed width of 150.
  group->setFixedWidth(std::max(width, needed));
}

QBoxLayout* ColumnSketchDialog::_bottom_layout() {
  QLayout* root = layout();
  // The bottom row is taken by position, as the second item of the dialog's root layout. If that
  // item is not a box layout the result is null, and callers must check for it.
  if (root == nullptr || root->count() < 2) return nullptr;
  return qobject_cast<QBoxLayout*>(root->itemAt(1)->layout());
}

void ColumnSketchDialog::_set_bottom_row_compact() {
  QBoxLayout* row = _bottom_layout();
  if (row == nullptr) return;
  // This also resets the factor of the trailing stretch item, but that spacer keeps its expanding
  // size policy and so still takes up the spare width at the right.
  for (int i = 0; i < row->count(); ++i) row->setStretch(i, 0);
}

void ColumnSketchDialog::_clear_group_layout(QLayout* group_layout) {
  if (group_layout == nullptr) return;
  // Empties the layout but keeps the layout object itself, so the group can be filled again
  // straight away. takeAt hands over ownership of each item, which is why the item is deleted at
  // the end of the loop body.
  while (QLayoutItem* item = group_layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden first, because a visible widget without a parent would be a window of its own.
      // Detaching it removes it from the group at once, so findChildren no longer sees it, while
      // deleteLater postpones the destruction until control is back in the event loop.
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    } else if (QLayout* nested = item->layout()) {
      // The nested layout is emptied first, then destroyed by the delete below, since a layout is
      // its own layout item.
      _clear_group_layout(nested);
    }
    delete item;
  }
}

void ColumnSketchDialog::_center_group_layout(QLayout* group_layout, int left_right, int top_bottom) {
  if (group_layout == nullptr) return;
  group_layout->setContentsMargins(left_right, top_bottom, left_right, top_bottom);
  // A grid keeps separate horizontal and vertical spacings, so both are set; other layouts take a
  // single value.
  if (auto* grid_layout = qobject_cast<QGridLayout*>(group_layout)) {
    grid_layout->setHorizontalSpacing(8);
    grid_layout->setVerticalSpacing(8);
  } else {
    group_layout->setSpacing(8);
  }
  group_layout->setAlignment(Qt::AlignCenter);
}

QGroupBox* ColumnSketchDialog::_ensure_hook_group() {
  // Created once, so repeated calls return the same group. The grid layout has to be installed
  // here because place_cards does nothing for a group without one.
  if (_hook_rebar_group) return _hook_rebar_group;
  QBoxLayout* row = _bottom_layout();
  if (row == nullptr) return nullptr;
  _hook_rebar_group = new QGroupBox("Kait", this);
  new QGridLayout(_hook_rebar_group);
  row->addWidget(_hook_rebar_group, 2);
  return _hook_rebar_group;
}

void ColumnSketchDialog::_move_group_to_bottom_end(QGroupBox* group) {
  QBoxLayout* row = _bottom_layout();
  if (row == nullptr || group == nullptr) return;
  // Removing the group from the row does not delete it or change its parent. Adding it again
  // places it after the other groups, and _rebuild_bottom_cluster_host later reads the order from
  // the row.
  row->removeWidget(group);
  row->addWidget(group, 2);
}

void ColumnSketchDialog::_match_action_toolbar_width() {
  if (cancel_btn == nullptr || cancel_btn->parentWidget() == nullptr) return;
  if (QLayout* action_layout = cancel_btn->parentWidget()->layout()) {
    action_layout->setContentsMargins(10, 10, 10, 10);
    action_layout->setSpacing(6);
  }
  // The width is the largest size hint of the three buttons, but at least 124. With hints of 110,
  // 131 and 96, Cancel and Reset both become 131 wide.
  int width = 124;
  for (QPushButton* button : {add_axis_btn, input_btn, undo_btn}) {
    if (button) width = std::max(width, button->sizeHint().width());
  }
  cancel_btn->setFixedWidth(width);
  if (reset_btn) reset_btn->setFixedWidth(width);
}

void ColumnSketchDialog::_connect_widget_change(QWidget* widget) {
  if (widget == nullptr) return;
  const auto handle = [this, widget] {
    // Records which widget caused the change while the handler runs. _handle_widget_change
    // compares it with the rebar widgets to decide whether the stack's reinforcement must be
    // rewritten, so it has to be cleared afterwards or a later edit of another field would count
    // as a rebar edit.
    changed_widget_ = widget;
    run_user_action(this, [this] { _handle_widget_change(false); });
    changed_widget_ = nullptr;
  };
  // Each widget kind has its own change signal. Spin boxes and combos report every change, also
  // those made by code, which is why fills are wrapped in _updating_widgets. A line edit reports
  // when editing finishes, so half-typed text does not reach the rows.
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
    connect(spin, &QSpinBox::valueChanged, this, handle);
  } else if (auto* number = qobject_cast<QDoubleSpinBox*>(widget)) {
    connect(number, &QDoubleSpinBox::valueChanged, this, handle);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    connect(combo, &QComboBox::currentIndexChanged, this, handle);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    connect(edit, &QLineEdit::editingFinished, this, handle);
  }
}

void ColumnSketchDialog::place_cards(QGroupBox* group, int width, const std::vector<PanelCard>& cards) {
  if (group == nullptr) return;
  auto* grid_layout = qobject_cast<QGridLayout*>(group->layout());
  if (grid_layout == nullptr) return;
  int last_column = 0;
  for (const PanelCard& card : cards) {
    // A titled card is wrapped in a new captioned field. A card with an empty title is already
    // such a field and is placed as it is.
    grid_layout->addWidget(card.title.isEmpty() ? card.widget : _card_field(card.title, card.widget), card.row,
                           card.column);
    card.widget->show();
    last_column = std::max(last_column, card.column);
  }
  // Cards start at column 1, leaving column 0 and the one after the last card as empty stretch
  // columns. With cards in columns 1 and 2, columns 0 and 3 get stretch 1 and share the spare
  // width, which centres the cards.
  for (int column = 0; column <= last_column + 1; ++column) {
    grid_layout->setColumnStretch(column, column == 0 || column == last_column + 1 ? 1 : 0);
  }
  _center_group_layout(grid_layout, 10, 10);
  _style_frame_group(group, width);
  // Runs after the frame and margins are set, so the measured minimum width includes them.
  _set_group_width(group, width);
}

// Unlike the rebar groups, this one reuses the footing's size fields. Just the layout items are
// deleted; the cards remain children of the group with their spin boxes and signal connections,
// and are placed again in a new arrangement.
void ColumnSketchDialog::_rebuild_column_group() {
  if (_column_group == nullptr) return;
  auto* grid_layout = qobject_cast<QGridLayout*>(_column_group->layout());
  if (grid_layout == nullptr) return;
  while (QLayoutItem* item = grid_layout->takeAt(0)) delete item;
  for (QComboBox* hidden : {foot_form_type, foot_b0_type}) {
    // The parent of each combo is its captioned card, so hiding the parent removes the caption as
    // well.
    if (hidden && hidden->parentWidget()) hidden->parentWidget()->hide();
  }
  std::vector<PanelCard> cards;
  // b and h share the first row, total height and embedment the second. foot_length holds b and
  // foot_width holds h, as the new captions set in _retitle_ui_for_columns show.
  const std::pair<QDoubleSpinBox*, std::pair<int, int>> placed[] = {
      {foot_length, {0, 1}}, {foot_width, {0, 2}}, {foot_thick, {1, 1}}, {foot_b0_thick, {1, 2}}};
  for (const auto& [box, at] : placed) {
    if (box && box->parentWidget()) cards.push_back({{}, box->parentWidget(), at.first, at.second});
  }
  place_cards(_column_group, 256, cards);
}

void ColumnSketchDialog::_rebuild_main_rebar_group() {
  if (_main_rebar_group == nullptr) return;
  // Destroys the footing's rebar fields, or this group's own from an earlier build. The members
  // are then pointed at new widgets, so copies of the old pointers must not be kept across this
  // call.
  _clear_group_layout(_main_rebar_group->layout());
  col_main_bar = _make_spinbox(4, 128, 88);
  col_main_dia = _make_dia_combo();
  place_cards(_main_rebar_group, 133, {{"Main", col_main_bar, 0, 1}, {"Dia", col_main_dia, 1, 1}});
  // Connected last, so that creating and placing the fields does not run the change handler.
  for (QWidget* widget : std::initializer_list<QWidget*>{col_main_bar, col_main_dia}) _connect_widget_change(widget);
}

void ColumnSketchDialog::_rebuild_tie_rebar_group() {
  if (_tie_rebar_group == nullptr) return;
  // Same sequence as the main bars: clear, create, place, then connect. Each row pairs a stirrup
  // diameter with its spacing, the support zone above the middle zone.
  _clear_group_layout(_tie_rebar_group->layout());
  col_tie_sup_dia = _make_dia_combo();
  col_tie_sup_space = _make_spinbox(50, 500, 92, " mm");
  col_tie_mid_dia = _make_dia_combo();
  col_tie_mid_space = _make_spinbox(50, 500, 92, " mm");
  place_cards(_tie_rebar_group, 240,
              {{"Stirrup Sup", col_tie_sup_dia, 0, 1},
               {"Jarak", col_tie_sup_space, 0, 2},
               {"Stirrup Mid", col_tie_mid_dia, 1, 1},
               {"Jarak", col_tie_mid_space, 1, 2}});
  for (QWidget* widget :
       std::initializer_list<QWidget*>{col_tie_sup_dia, col_tie_sup_space, col_tie_mid_dia, col_tie_mid_space}) {
    _connect_widget_change(widget);
  }
}

void ColumnSketchDialog::_rebuild_hook_group() {
  if (_hook_rebar_group == nullptr) return;
  _clear_group_layout(_hook_rebar_group->layout());
  col_hook_dia = _make_dia_combo();
  col_hook_dia->setFixedWidth(62);
  // The hook counts start at 0, which is a valid value meaning no hooks in that direction.
  // _collect_props_from_widgets therefore reads them directly and not through spin_number.
  col_hook_count_x = _make_spinbox(0, 12, 62);
  col_hook_count_y = _make_spinbox(0, 12, 62);
  // Wide enough for "500 mm" whole.
  col_hook_sup_space = _make_spinbox(50, 500, 84, " mm");
  col_hook_mid_space = _make_spinbox(50, 500, 84, " mm");
  place_cards(_hook_rebar_group, 304,
              {{"Dia", col_hook_dia, 0, 1},
               {"Jumlah X", col_hook_count_x, 0, 2},
               {"Jumlah Y", col_hook_count_y, 0, 3},
               {"Jarak Sup", col_hook_sup_space, 1, 1},
               {"Jarak Mid", col_hook_mid_space, 1, 2}});
  for (QWidget* widget : std::initializer_list<QWidget*>{col_hook_dia, col_hook_count_x, col_hook_count_y,
                                                         col_hook_sup_space, col_hook_mid_space}) {
    _connect_widget_change(widget);
  }
}

void ColumnSketchDialog::_rebuild_bottom_cluster_host() {
  QBoxLayout* row = _bottom_layout();
  if (row == nullptr || _action_group == nullptr) return;
  // The group list is captured once, from the row's order at that time. Later rebuilds reuse it,
  // so a group added to the row afterwards would drop out of the layout unless it is also put in
  // this list.
  if (_bottom_cluster_widgets.empty()) {
    for (int i = 0; i < row->count(); ++i) {
      auto* group = qobject_cast<QGroupBox*>(row->itemAt(i)->widget());
      if (group && group != _action_group) _bottom_cluster_widgets.push_back(group);
    }
  }
  while (QLayoutItem* item = row->takeAt(0)) delete item;
  // Deleting the items above leaves the group widgets alive with their parent, so they can be
  // added again here. Action goes first, then the gap that pushes the cluster under the canvas,
  // then the groups.
  row->addWidget(_action_group, 0, Qt::AlignLeft | Qt::AlignVCenter);
  if (_bottom_cluster_gap > 0) row->addSpacing(_bottom_cluster_gap);
  for (QGroupBox* group : _bottom_cluster_widgets) {
    row->addWidget(group, 0, Qt::AlignLeft | (group == _top_aligned_group ? Qt::AlignTop : Qt::AlignVCenter));
  }
  row->addStretch(1);
  _set_bottom_row_compact();
}

void ColumnSketchDialog::_sync_bottom_cluster_alignment() {
  QBoxLayout* row = _bottom_layout();
  if (row == nullptr || _action_group == nullptr || canvas == nullptr) return;
  // Both positions are mapped to the dialog's coordinates, since the canvas and the Action group
  // may sit in different parents.
  const int canvas_left = std::max(0, canvas->mapTo(this, QPoint(0, 0)).x());
  const int action_left = std::max(0, _action_group->mapTo(this, QPoint(0, 0)).x());
  // The spacer item takes no spacing of its own: one spacing lies between the Action
  // group and the first cluster group.
  const int gap =
      std::max(0, canvas_left - action_left - std::max(0, _action_group->width()) - std::max(0, row->spacing()));
  // Rebuilds the row only when the gap changes. With the canvas at 200, Action at 10 and 140 wide,
  // and a spacing of 2, the gap is 200 - 10 - 140 - 2 = 48. The stored value starts at -1, so the
  // first alignment always rebuilds, even for a gap of 0. The comparison also stops repeated
  // resizes from rebuilding an unchanged row.
  if (gap != _bottom_cluster_gap) {
    _bottom_cluster_gap = gap;
    _rebuild_bottom_cluster_host();
  }
  row->invalidate();
}

void ColumnSketchDialog::showEvent(QShowEvent* event) {
  FootingSketchDialog::showEvent(event);
  // Postponed to the next pass of the event loop, when the layout has given the widgets their
  // positions; mapTo would otherwise measure stale ones. Using the dialog as context drops the
  // call if the dialog is destroyed first.
  QTimer::singleShot(0, this, [this] { _sync_bottom_cluster_alignment(); });
}

void ColumnSketchDialog::resizeEvent(QResizeEvent* event) {
  // The base class goes first, so the alignment runs after its own handling of the resize.
  FootingSketchDialog::resizeEvent(event);
  _sync_bottom_cluster_alignment();
}

void ColumnSketchDialog::_ensure_custom_profile_button() {
  if (_tools_group == nullptr || _tools_group->layout() == nullptr) return;
  // The button is created once, while its tooltip is refreshed on each call. It copies the look of
  // the insert button, with a height of at least 30.
  if (custom_profile_btn == nullptr) {
    custom_profile_btn = new QPushButton("Custom");
    if (insert_footing_btn) {
      custom_profile_btn->setStyleSheet(insert_footing_btn->styleSheet());
      custom_profile_btn->setMinimumHeight(std::max(30, insert_footing_btn->minimumHeight()));
    }
    connect(custom_profile_btn, &QPushButton::clicked, this,
            [this] { run_user_action(this, [this] { _open_custom_profile_dialog(); }); });
    _tools_group->layout()->addWidget(custom_profile_btn);
  }
  _refresh_custom_profile_button_tooltip();
}

// ---- the re-shaping -----------------------------------------------------------------------------

void ColumnSketchDialog::_retitle_ui_for_columns() {
  const bool previous = _updating_widgets;
  // Changing ranges below can clamp a spin box's value and emit valueChanged. The flag makes
  // _handle_widget_change ignore that, and the Restore guard puts back the earlier value on every
  // exit, including an exception.
  _updating_widgets = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{_updating_widgets, previous};

  setWindowTitle("Column Sketch Workspace");
  if (insert_footing_btn) insert_footing_btn->setText("Insert Column");
  if (delete_footing_btn) delete_footing_btn->setText("Hapus Column");
  if (mark_edit) mark_edit->setPlaceholderText("C-01");
  if (floor_edit) floor_edit->setPlaceholderText("GF");
  if (canvas) canvas->set_min_item_dimension(Json(grid::kColumnMinItemDimension));

  // The lookups depend on the titles the footing workspace gives its groups, so this must run on a
  // freshly built footing panel. After the renaming below, a second search for "Footing" would no
  // longer find the column group.
  _action_group = find_group("Action");
  _tools_group = find_group("Tools");
  _general_group = find_group("Data Umum");
  _column_group = find_group("Footing");
  if (_column_group) _column_group->setTitle("Column");
  _main_rebar_group = find_group("Rebar Atas");
  if (_main_rebar_group) _main_rebar_group->setTitle("Tulangan Utama");
  _tie_rebar_group = find_group("Rebar Bawah");
  if (_tie_rebar_group) _tie_rebar_group->setTitle("Stirrup");

  const std::pair<const char*, const char*> captions[] = {
      {"Panjang X", "Lebar b"}, {"Lebar Y", "Panjang h"}, {"Tebal", "Tinggi Total"}, {"Tebal B0", "Tanam"}};
  for (QLabel* label : findChildren<QLabel*>()) {
    // The whole caption is compared, so "Tebal" does not match "Tebal B0". The text is read once
    // before the replacements, so a label that has just been renamed is not tested under its new
    // name.
    const QString text = label->text().trimmed();
    for (const auto& [from, to] : captions) {
      if (text == from) label->setText(to);
    }
  }

  struct Range {
    QDoubleSpinBox* box;
    double minimum;
    double maximum;
    double step;
  };
  for (const Range& range : {Range{foot_length, 200.0, 5000.0, 10.0}, Range{foot_width, 200.0, 5000.0, 10.0},
                             Range{foot_thick, 500.0, 100000.0, 10.0}, Range{foot_b0_thick, 0.0, 10000.0, 10.0},
                             Range{segment_length, 100.0, 999000.0, 100.0}}) {
    if (range.box == nullptr) continue;
    // Decimals are set before the range because a QDoubleSpinBox rounds its limits and value to
    // the current number of decimals.
    range.box->setDecimals(0);
    range.box->setSuffix(" mm");
    range.box->setSingleStep(range.step);
    range.box->setRange(range.minimum, range.maximum);
  }
  if (concrete_combo) concrete_combo->setFixedWidth(86);
  // The Data Umum fields share the grade combo's width, so the group stays compact.
  for (QLineEdit* edit : {mark_edit, floor_edit}) {
    if (edit) edit->setFixedWidth(86);
  }
  if (direction_combo) direction_combo->setFixedWidth(86);

  _set_group_width(_action_group, 140);
  _ensure_custom_profile_button();
  _match_action_toolbar_width();
  if (_general_group) {
    _center_group_layout(_general_group->layout(), 10, 10);
    _set_group_width(_general_group, 222);
  }
  if (QBoxLayout* row = _bottom_layout()) {
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  // The footing rebar fields go with their groups.
  foot_d_atas_x = foot_d_atas_y = foot_d_bawah_x = foot_d_bawah_y = nullptr;
  // The rebuilds below delete these fields through _clear_group_layout, so the pointers are
  // cleared beforehand to keep them from dangling.
  foot_s_atas_x = foot_s_atas_y = foot_s_bawah_x = foot_s_bawah_y = nullptr;
  _rebuild_column_group();
  _rebuild_main_rebar_group();
  _rebuild_tie_rebar_group();
  _ensure_hook_group();
  _rebuild_hook_group();
  // Must come before the host rebuild, which captures the group order from the row: "Data Umum"
  // ends up after the rebar and hook groups.
  _move_group_to_bottom_end(_general_group);
  _rebuild_bottom_cluster_host();
  // The fixed-width groups of the bottom row never overlap: the window is never narrower
  // than the row.
  if (layout()) setMinimumWidth(std::max(minimumWidth(), layout()->minimumSize().width()));
  QTimer::singleShot(0, this, [this] { _sync_bottom_cluster_alignment(); });
}

// ---- rebar lock -----------------------------------------------------------------------------------

std::vector<QWidget*> ColumnSketchDialog::_rebar_widgets() const {
  std::vector<QWidget*> widgets;
  for (QWidget* widget : std::initializer_list<QWidget*>{
           col_main_bar, col_main_dia, col_tie_sup_dia, col_tie_sup_space, col_tie_mid_dia, col_tie_mid_space,
           col_hook_dia, col_hook_count_x, col_hook_count_y, col_hook_sup_space, col_hook_mid_space}) {
    if (widget) widgets.push_back(widget);
  }
  return widgets;
}

void ColumnSketchDialog::lock_rebar_widgets(const std::vector<QWidget*>& widgets, const std::vector<QGroupBox*>& groups,
                                            bool editable, const QString& locked_tooltip) {
  const QString tooltip = editable ? QString() : locked_tooltip;
  for (QWidget* widget : widgets) {
    widget->setEnabled(editable);
    widget->setToolTip(tooltip);
  }
  if (editable) return;
  for (QGroupBox* group : groups) {
    if (group) group->setToolTip(tooltip);
  }
}

void ColumnSketchDialog::_refresh_rebar_edit_state(const Json& props) {
  // Props without segments count as an empty stack. The lock matters because an edit in a rebar
  // widget is passed on as a forced sync, which would replace the differing values of the levels.
  const bool uniform = _segments_have_uniform_rebar(props.value(rk::segments.key, Json::array()));
  lock_rebar_widgets(_rebar_widgets(), {_main_rebar_group, _tie_rebar_group, _hook_rebar_group}, uniform,
                     kRebarLockTooltip);
}

// ---- reading and filling the panel ------------------------------------------------------------------

long long ColumnSketchDialog::combo_number(QComboBox* combo, long long fallback) {
  if (combo == nullptr) return fallback;
  // The number comes from the item's data, not its visible text. Missing, unreadable, zero or
  // negative data becomes 0 and then gives way to the fallback.
  const long long value = column_values::_safe_int(Json(to_utf8(combo->currentData().toString())), 0);
  return value > 0 ? value : fallback;
}

long long ColumnSketchDialog::spin_number(QSpinBox* box, long long fallback_when_zero) {
  if (box == nullptr) return fallback_when_zero;
  return box->value() != 0 ? box->value() : fallback_when_zero;
}

Json ColumnSketchDialog::collect_general_props() {
  const long long count = static_cast<long long>(_footings.size());
  const auto metres = [](QDoubleSpinBox* box, double fallback) {
    // The fields show millimetres and rows hold metres, so 400 becomes 0.4. The fallback, already
    // in metres, applies when the field does not exist.
    return box ? std::max(0.0, box->value() / 1000.0) : fallback;
  };
  const std::string floor = floor_edit ? trim(to_utf8(floor_edit->text())) : std::string();
  // The panel has no quantity field, so the quantity is a fixed 1; _handle_widget_change removes
  // it before an edit reaches existing columns. The column count is passed along for normalising
  // the mark.
  return Json{
      {rk::base_mark.key, col::_normalize_column_base_mark(Json(mark_edit ? trim(to_utf8(mark_edit->text())) : ""), count)},
      {rk::floor.key, floor.empty() ? "GF" : floor},
      {rk::qty.key, 1},
      {rk::direction.key,
       grid::_normalize_xy_direction(Json(direction_combo ? to_utf8(direction_combo->currentData().toString()) : ""),
                                     "x")},
      {rk::concrete.key, concrete_combo ? to_utf8(concrete_combo->currentData().toString()) : std::string("K250")},
      {rk::length.key, metres(foot_length, 0.4)},
      {rk::width.key, metres(foot_width, 0.4)},
      {rk::thick.key, metres(foot_thick, 3.0)},
      {rk::b0_thick.key, metres(foot_b0_thick, 0.0)}};
}

void ColumnSketchDialog::apply_general_props(const Json& props, const QString& mark_text) {
  mark_edit->setText(mark_text);
  const std::string floor = trim(value_text(props, rk::floor.key));
  floor_edit->setText(to_qstring(floor.empty() ? "GF" : floor));
  _set_combo_data(direction_combo, Json(grid::row_xy_direction(props)));
  const std::string grade = trim(value_text(props, rk::concrete.key));
  _set_combo_data(concrete_combo, Json(grade.empty() ? "K250" : grade));
}

Json ColumnSketchDialog::_collect_props_from_widgets() {
  Json props = collect_general_props();
  if (!_column_rebar_widgets_ready()) return props;
  props[column_stack_keys::main_bar] = spin_number(col_main_bar, 8);
  props[column_stack_keys::main_dia] = combo_number(col_main_dia, 16);
  props[column_stack_keys::support_tie_dia] = combo_number(col_tie_sup_dia, 10);
  props[column_stack_keys::support_tie_space] = spin_number(col_tie_sup_space, 100);
  props[column_stack_keys::mid_tie_dia] = combo_number(col_tie_mid_dia, 10);
  props[column_stack_keys::mid_tie_space] = spin_number(col_tie_mid_space, 150);
  props[column_stack_keys::hook_dia] = combo_number(col_hook_dia, 10);
  props[column_stack_keys::hook_count_x] = col_hook_count_x->value();
  props[column_stack_keys::hook_count_y] = col_hook_count_y->value();
  props[column_stack_keys::hook_support_space] = spin_number(col_hook_sup_space, 100);
  props[column_stack_keys::hook_mid_space] = spin_number(col_hook_mid_space, 150);
  return props;
}

void ColumnSketchDialog::_apply_props_to_widgets(const Json& props, const QString& mark_text) {
  if (mark_edit == nullptr) return;
  const bool previous = _updating_widgets;
  // Filling the fields emits the same signals as user edits. Without the flag, the first setValue
  // would start a family edit from a half-filled panel.
  _updating_widgets = true;
  apply_general_props(props, mark_text);
  const auto mm = [&](std::string_view key, double fallback, double minimum) {
    // Missing, zero or negative sizes take the fallback, then the minimum applies, then metres
    // become millimetres. For b, 0 gives 400 and 0.15 gives 200. Embedment has 0 for both, so a
    // negative value shows as 0.
    double value = column_values::_safe_float(find_key(props, key), 0.0);
    if (value <= 0.0) value = fallback;
    return std::max(minimum, value) * 1000.0;
  };
  foot_length->setValue(mm(rk::length.key, 0.4, 0.2));
  foot_width->setValue(mm(rk::width.key, 0.4, 0.2));
  foot_thick->setValue(mm(rk::thick.key, 3.0, 0.5));
  foot_b0_thick->setValue(mm(rk::b0_thick.key, 0.0, 0.0));
  const std::pair<QSpinBox*, std::string_view> counts[] = {
      {col_main_bar, column_stack_keys::main_bar},           {col_tie_sup_space, column_stack_keys::support_tie_space},
      {col_tie_mid_space, column_stack_keys::mid_tie_space}, {col_hook_count_x, column_stack_keys::hook_count_x},
      {col_hook_count_y, column_stack_keys::hook_count_y},   {col_hook_sup_space, column_stack_keys::hook_support_space},
      {col_hook_mid_space, column_stack_keys::hook_mid_space}};
  for (const auto& [box, key] : counts) {
    if (box) box->setValue(static_cast<int>(shown_rebar(props, std::string(key))));
  }
  const std::pair<QComboBox*, std::string_view> diameters[] = {{col_main_dia, column_stack_keys::main_dia},
                                                          {col_tie_sup_dia, column_stack_keys::support_tie_dia},
                                                          {col_tie_mid_dia, column_stack_keys::mid_tie_dia},
                                                          {col_hook_dia, column_stack_keys::hook_dia}};
  for (const auto& [combo, key] : diameters) {
    if (combo) _set_combo_data(combo, Json(shown_rebar(props, std::string(key))));
  }
  _refresh_rebar_edit_state(props);
  // Restores the earlier flag instead of setting false, so a fill nested in another guarded step
  // does not end that step's protection.
  _updating_widgets = previous;
}

void ColumnSketchDialog::_sync_selection_to_widgets() {
  if (mark_edit == nullptr) return;
  Json props = _template_props;
  QString mark_text;
  if (valid_column(_selected_footing_index)) {
    // The row is laid over the template: its keys win, and the template fills in those it lacks.
    // The merged result then updates the template, so a column inserted next starts from the
    // selected one's values.
    props.update(_footings[static_cast<size_t>(_selected_footing_index)]);
    _update_template_props_from_row(props);
    mark_text = to_qstring(_row_base_mark(props, _selected_footing_index));
  } else {
    // Without a selection the column count serves as the fallback index for the mark, which is the
    // index the next column would get.
    mark_text = to_qstring(_row_base_mark(props, static_cast<long long>(_footings.size())));
  }
  _apply_props_to_widgets(props, mark_text);
  _refresh_custom_profile_button_tooltip(&props);
}

void ColumnSketchDialog::_handle_widget_change(bool from_mark_field) {
  if (_updating_widgets || !_column_rebar_widgets_ready()) return;
  const std::vector<QWidget*> rebar = _rebar_widgets();
  // True just when the signal came from a rebar widget. Changing b or the floor leaves it false,
  // so the stack is not asked to take over the panel's rebar values.
  const bool forced = changed_widget_ != nullptr && std::find(rebar.begin(), rebar.end(), changed_widget_) != rebar.end();
  Json props = _collect_props_from_widgets();
  const std::string code = value_text(props, rk::base_mark.key);
  const bool selected = valid_column(_selected_footing_index);
  // With insert mode on or nothing selected, a typed mark chooses what to insert next and does not
  // rename a column. A known code loads its family's values; an unknown one starts a new template
  // from the current panel.
  if (from_mark_field && (_insert_mode || !selected)) {
    if (_family_template_index(Json(code)) >= 0) {
      _load_family_template(Json(code));
      return;
    }
    // The selection is cleared before the sync, which would otherwise refill the panel and the
    // template from the selected column and lose the typed code.
    _selected_footing_index = -1;
    _selected_axis_index = -1;
    _selected_node_key.reset();
    _template_props.update(props);
    _template_props[rk::base_mark.key] = code;
    _sync_selection_to_widgets();
    _refresh_view();
    return;
  }
  _template_props.update(props);
  _template_props[rk::base_mark.key] = code;
  if (selected) {
    const int index = _selected_footing_index;
    const Json& row = _footings[static_cast<size_t>(index)];
    // The mark is read before the edit is applied, since the spread needs the old code to find the
    // family being changed.
    const std::string original = _row_base_mark(row, index);
    // A merge of two families is one step the user can take back.
    if (from_mark_field && code != original && _family_template_index(Json(code)) >= 0) _push_history();
    // Drops the panel's fixed 1 so it does not replace the column's own quantity.
    props.erase(rk::qty.key);
    const Json template_row = _build_template_row_from_props(row, props, forced);
    _apply_template_to_group(index, template_row, original);
  }
  // Reached without a selection too: the edit then changes just the template for the next column.
  _refresh_view();
}

}  // namespace kalvoro::ui
