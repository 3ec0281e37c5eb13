// The panels of the beam workspace: the span group, the support-node editor and the two bar
// zones in a bottom strip that scrolls sideways, the "Draw" column beside the canvas with the
// "Tools" group above it, their styles, and the editor's field rules.
#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/common/numbers.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/form_styles.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"
#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {
namespace {

namespace bs = kalvoro::beam_sketch;
namespace node_keys = bs::support_node_keys;

// The tight variant below is cut from this text by exact string replacement. If the "padding: 1px
// 6px;" or "QComboBox::drop-down { width: 14px;" fragment is reworded here, the replacement finds
// nothing, raises no error, and the support type combo falls back to the wide spacing. The two
// constants must also stay in this order, since the second is initialised from the first.
const QString kComboStyle = QStringLiteral(
    "QComboBox { background: #ffffff; color: #203d67; border: 1px solid #cfd9e8; border-radius: 8px;"
    " padding: 1px 6px; font-size: 11px; font-weight: 600; }"
    " QComboBox QAbstractItemView { background: #ffffff; color: #203d67; border: 1px solid #cfd9e8; outline: 0;"
    " selection-background-color: #2f6fd6; selection-color: #ffffff; }"
    " QComboBox QAbstractItemView::item:hover { background: #edf4ff; color: #203d67; }"
    " QComboBox::drop-down { width: 14px; border: none; }"
    " QComboBox::down-arrow { width: 7px; height: 7px; }");

// The support type combo: "Kolom Persegi" needs the room of a smaller inner spacing.
const QString kTightComboStyle = QString(kComboStyle).replace("padding: 1px 6px;", "padding: 1px 2px;")
                                     .replace("QComboBox::drop-down { width: 14px;", "QComboBox::drop-down { width: 12px;");

// Meant for the line edit inside a spin box, hence no border or background of its own: the
// surrounding spin box draws the frame.
const QString kSpinTextStyle = QStringLiteral(
    "QLineEdit { border: none; background: transparent; color: #203d67; padding: 0px 2px; font-size: 11px;"
    " font-weight: 600; }");

const QString kLineEditStyle = QStringLiteral(
    "QLineEdit { background: #ffffff; color: #203d67; border: 1px solid #cfd9e8; border-radius: 8px;"
    " padding: 1px 6px; font-size: 11px; font-weight: 600; }"
    " QLineEdit:focus { border: 1px solid #4d78b8; }");

// The 9 px top margin is the room in which the title sits, because the title's origin is the
// margin; shrinking one without the other makes the title overlap the frame.
const QString kBottomFrameStyle = QStringLiteral(
    "QGroupBox { background: #ffffff; border: 1px solid #dfe7f2; border-radius: 14px; margin-top: 9px;"
    " padding-top: 2px; color: #1d4068; font-size: 11px; font-weight: 700; }"
    " QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0px 6px; background: #f7faff;"
    " color: #1d4068; }");

// The checked colours matter for checkable buttons such as the ortho switch, where they show the
// state beside the changing text.
const QString kToolButtonStyle = QStringLiteral(
    "QPushButton { background: #31588b; color: #ffffff; font-weight: 700; font-size: 10px; border: none;"
    " border-radius: 9px; padding: 4px 6px; text-align: center; }"
    " QPushButton:hover { background: #3b679f; }"
    " QPushButton:pressed { background: #27486f; }"
    " QPushButton:checked { background: #2f6fd6; }"
    " QPushButton:checked:hover { background: #3b7be0; }");

// Replaces the tool button sheet as a whole rather than extending it, so it repeats the font,
// padding and border that the button needs.
const QString kInputButtonStyle = QStringLiteral(
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #e0c35d, stop:0.45 #d5b347,"
    " stop:1 #c09a2c); color: #1b2e4c; border: 1px solid #9f7f22; border-top: 1px solid #f3dc8b;"
    " border-radius: 11px; font-weight: 700; font-size: 12px; padding: 6px 8px; min-width: 54px; }"
    " QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #ecd07a, stop:0.45 #debe5e,"
    " stop:1 #caa33a); border: 1px solid #ad8b2a; }"
    " QPushButton:disabled { background: #cbd3e2; border: 1px solid #adb9cf; color: #6f7d95; }");

// The range is set before the value because a spin box clamps to its current range: with the
// default maximum of 99, a value of 600 set first would end as 99. The step governs the arrows and
// the wheel, not typed values, so a box with step 25 still accepts 110. The box has no parent yet;
// the layout that receives it gives it one.
QSpinBox* whole_box(int minimum, int maximum, int value, const QString& suffix, int width, int step = 1) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  box->setSingleStep(step);
  box->setSuffix(suffix);
  box->setValue(value);
  box->setFixedWidth(width);
  return box;
}

// Reads the number as a real and cuts it toward zero, so 299.9 gives 299. The fallback is used
// when no number can be read. No range check happens here; the spin box that receives the result
// clamps it.
int json_int(const Json& map, std::string_view key, int fallback) {
  const std::optional<double> value = bs::_read_real(bs::_member(map, key));
  return value ? static_cast<int>(std::trunc(*value)) : fallback;
}

// Takes the widget out of whatever layout holds it.
void detach_from_layout(QWidget* widget) {
  // Removes just the layout entry: the widget stays alive and keeps its parent until another
  // layout takes it. A widget with no parent is left as it is.
  if (!widget || !widget->parentWidget()) return;
  QWidget* parent = widget->parentWidget();
  if (QLayout* layout = parent->layout()) {
    // indexOf sees direct items alone, so a widget placed in a nested layout is not found here and
    // needs the search through the parent's child layouts below.
    if (layout->indexOf(widget) >= 0) {
      layout->removeWidget(widget);
      return;
    }
    // Nested layouts of the parent.
    for (QLayout* child : parent->findChildren<QLayout*>())
      if (child->indexOf(widget) >= 0) {
        child->removeWidget(widget);
        return;
      }
  }
}

}  // namespace

// ---- style and layout helpers -----------------------------------------------------------------

QWidget* BeamSketchDialog::_card_field(const QString& caption, QWidget* field) {
  // Wraps a field and its caption in one host widget, and the caller places that host. Adding the
  // field to the host's layout moves it under the host, so hiding the card hides caption and field
  // together; the support-node editor switches its fields that way.
  auto* host = new QWidget;
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  QLabel* label = _field_label(caption);
  label->setStyleSheet("font-size: 11px; color: #516983; font-weight: 700;");
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  layout->addWidget(field, 0, Qt::AlignHCenter);
  return host;
}

void BeamSketchDialog::_apply_compact_line_edit_style(QLineEdit* widget) {
  if (!widget) return;
  widget->setFixedSize(_LINE_FIELD_WIDTH, _FIELD_HEIGHT);
  widget->setStyleSheet(kLineEditStyle);
}

// Gives spin boxes and combos the same height but styles them by different routes. Line edits do
// not belong here: they would receive the combo sheet, so the segment group sends them to
// _apply_compact_line_edit_style.
void BeamSketchDialog::_apply_compact_box_style(QWidget* widget) {
  if (!widget) return;
  widget->setFixedHeight(_FIELD_HEIGHT);
  widget->setMinimumHeight(_FIELD_HEIGHT);
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
    // The spin box's own sheet is emptied and the text style goes to its inner line edit, which
    // leaves the box frame and arrows out of the custom styling. The return below keeps the combo
    // sheet from being applied to a spin box.
    set_style_sheet_if_changed(spin, QString());
    if (auto* text = spin->findChild<QLineEdit*>()) set_style_sheet_if_changed(text, kSpinTextStyle);
    return;
  }
  set_style_sheet_if_changed(widget, kComboStyle);
}

void BeamSketchDialog::_apply_direction_combo_style() {
  if (!segment_direction) return;
  // The list font is 1.2 times the field font but at least 2 px larger. For a 10 px field both
  // rules give 12; for 20 px the scaled 24 wins over 22.
  const int list_px = std::max(_FIELD_FONT_PX + 2, static_cast<int>(round_half_even(1.2 * _FIELD_FONT_PX, 0)));
  // The sheet is set on the popup's view itself, so it takes precedence over the list rules in the
  // combo's own sheet, and a later restyling of the combo leaves it in force.
  segment_direction->view()->setStyleSheet(
      QStringLiteral("QAbstractItemView { background: #ffffff; color: #203d67; border: 1px solid #cfd9e8; outline: 0;"
                     " padding: 2px; font-size: %1px; font-weight: 600; }"
                     " QAbstractItemView::item { padding: 3px 8px; min-height: 16px; }"
                     " QAbstractItemView::item:selected { background: #2f6fd6; color: #ffffff; }"
                     " QAbstractItemView::item:hover { background: #edf4ff; color: #203d67; }")
          .arg(list_px));
}

// Empties a layout recursively without destroying the widgets in it, so member pointers to the
// fields remain valid and the fields can be placed again. The layout object passed in also
// survives; nested layouts are deleted.
void BeamSketchDialog::_clear_layout(QLayout* layout) {
  if (!layout) return;
  while (QLayoutItem* item = layout->takeAt(0)) {
    // For a nested layout the item and the layout are the same object. Deleting the child
    // therefore already frees the item, and the continue prevents a second delete at the end of
    // the loop.
    if (QLayout* child = item->layout()) {
      _clear_layout(child);
      delete child;
      continue;
    }
    if (QWidget* widget = item->widget()) {
      // It leaves the window's panels; kept alive, hidden, under the dialog.
      widget->hide();
      // Deleting a layout item does not delete its widget, so the widget needs an owner. The
      // dialog takes that role, which also keeps the widget from going down with its former
      // parent. A field inside a card moves along with the whole card.
      widget->setParent(this);
      widget->hide();
    }
    delete item;
  }
}

// Sets a minimum width with free growth and a fixed height. Callers that want something else must
// override it afterwards: the strip then pins the width, and the side panel groups release the
// height again.
void BeamSketchDialog::_style_bottom_frame_group(QGroupBox* group, int minimum_width) {
  if (!group) return;
  group->setMinimumWidth(minimum_width);
  group->setMaximumWidth(QWIDGETSIZE_MAX);
  group->setFixedHeight(_FRAME_HEIGHT);
  group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  set_style_sheet_if_changed(group, kBottomFrameStyle);
}

// Equal minimum and maximum make the width fixed while leaving the height limits alone. A zero or
// negative width becomes 1.
void BeamSketchDialog::_set_fixed_group_width(QGroupBox* group, int width) {
  if (!group) return;
  group->setMinimumWidth(std::max(1, width));
  group->setMaximumWidth(std::max(1, width));
}

// These are starting values. _compact_field_heights later tightens the layout installed on a
// group, but not a grid nested inside it, so the inner grid of the segment group keeps the spacing
// and margins set here.
void BeamSketchDialog::_configure_detail_grid(QGridLayout* grid) {
  if (!grid) return;
  grid->setHorizontalSpacing(_DETAIL_GRID_H_SPACING);
  grid->setVerticalSpacing(_DETAIL_GRID_V_SPACING);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setAlignment(Qt::AlignCenter);
}

void BeamSketchDialog::_hide_legacy_masonry_workspace_widgets() {
  std::set<QWidget*> seen;
  for (QWidget* widget : {static_cast<QWidget*>(tool_panel), static_cast<QWidget*>(right_panel),
                          static_cast<QWidget*>(bottom_strip), top_canvas_toolbar, top_canvas_panel_body}) {
    // Two of these members may point to the same widget; the set makes sure it is handled once,
    // and null entries are skipped. The widgets are hidden rather than deleted, so the members
    // stay usable.
    if (!widget || !seen.insert(widget).second) continue;
    widget->hide();
    widget->updateGeometry();
  }
}

void BeamSketchDialog::_style_tool_button(QPushButton* button) {
  if (!button) return;
  button->setMinimumHeight(28);
  // Lifting the maximum undoes a fixed height set earlier, such as the 25 px of the "Terapkan
  // Node" button. A caller that wants an exact height has to set it after this call.
  button->setMaximumHeight(QWIDGETSIZE_MAX);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  button->setStyleSheet(kToolButtonStyle);
}

// The diameter is stored as item data, so the lookup compares numbers and not the "D16" text. A
// value outside the options falls back to 16; should 16 be absent too, the index is -1 and the
// combo shows no selection.
QComboBox* BeamSketchDialog::_dia_combo(int value, bool /*compact*/) {
  auto* combo = new QComboBox;
  for (const int diameter : dia_options()) combo->addItem(QStringLiteral("D%1").arg(diameter), diameter);
  const int index = combo->findData(value);
  combo->setCurrentIndex(index >= 0 ? index : combo->findData(16));
  combo->setFixedSize(_DIA_WIDTH, _FIELD_HEIGHT);
  return combo;
}

// ---- the detail groups ---------------------------------------------------------------------

void BeamSketchDialog::_build_support_node_group(QLayout* target) {
  // Builds the editor with its initial values but connects no signals, so filling the fields
  // cannot start the change handler; _build_detail_groups connects them later. With a null target
  // the group has no parent until the bottom strip takes it.
  beam_support_node_group = new QGroupBox("Support Node");
  auto* grid = new QGridLayout(beam_support_node_group);
  _configure_detail_grid(grid);
  grid->setColumnStretch(0, 0);
  grid->setColumnStretch(1, 0);
  beam_support_type_input = new QComboBox;
  beam_support_type_input->addItem("Kolom Persegi", "column");
  beam_support_type_input->addItem("Kolom Bulat", "column_round");
  beam_support_type_input->addItem("Balok Induk", "beam");
  // Wider than the other combos, with a tighter inner spacing (see the compaction): "Kolom
  // Persegi" in the compact type is cut at 91 px, and 110 is what the 205 px group leaves.
  beam_support_type_input->setFixedSize(_SUPPORT_TYPE_COMBO_WIDTH, _FIELD_HEIGHT);
  beam_support_axis_input = new QComboBox;
  beam_support_axis_input->addItem("X", "x");
  beam_support_axis_input->addItem("Y", "y");
  beam_support_axis_input->setFixedSize(_SUPPORT_NUM_WIDTH, _FIELD_HEIGHT);
  // The editor starts from the last remembered form values when there are any, and from the
  // default support otherwise. A key missing from the chosen object falls back to 300 x 600 mm,
  // 300 mm diameter, type column and axis X.
  const Json& start = _last_support_form_props.is_object() ? _last_support_form_props : _support_default;
  beam_support_width_input =
      whole_box(100, 1500, json_int(start, node_keys::width_mm.key, 300), " mm", _SUPPORT_NUM_WIDTH);
  beam_support_depth_input =
      whole_box(100, 1500, json_int(start, node_keys::depth_mm.key, 600), " mm", _SUPPORT_NUM_WIDTH);
  beam_support_diameter_input =
      whole_box(100, 1500, json_int(start, node_keys::diameter_mm.key, 300), " mm", _SUPPORT_NUM_WIDTH);
  // The stored type is normalised first and then matched against the item data. If no item carries
  // that type, the combo keeps its first entry, the square column.
  if (const int index = beam_support_type_input->findData(QString::fromStdString(
          bs::_normalize_support_type_value(start.value(node_keys::support_type.key, Json("column")))));
      index >= 0)
    beam_support_type_input->setCurrentIndex(index);
  beam_support_axis_input->setCurrentIndex(start.value(node_keys::axis.key, std::string("x")) == "y" ? 1 : 0);

  // The label is not placed in the grid and stays hidden; its text serves as the tooltip of the
  // group.
  beam_selected_node_label = new QLabel("Klik node support pada sketch.", this);
  beam_selected_node_label->setWordWrap(true);
  beam_selected_node_label->setMaximumHeight(30);
  beam_selected_node_label->setStyleSheet("color: #3a567f; font-size: 11px; font-weight: 600;");
  beam_selected_node_label->hide();
  beam_support_node_group->setToolTip(beam_selected_node_label->text());

  // Created with the editor but not added to its grid. _move_action_buttons_to_top_bar later puts
  // it in the "Draw" column, which is also where it first gets a parent.
  beam_support_apply_btn = new QPushButton("Terapkan Node");
  beam_support_apply_btn->setCheckable(true);
  beam_support_apply_btn->setFixedHeight(25);

  beam_support_type_card = _card_field("Type Support", beam_support_type_input);
  beam_support_axis_card = _card_field("Spin Arah", beam_support_axis_input);
  beam_support_width_card = _card_field("Size W", beam_support_width_input);
  beam_support_depth_card = _card_field("Size D", beam_support_depth_input);
  beam_support_diameter_card = _card_field("Dia Kolom", beam_support_diameter_input);
  grid->addWidget(beam_support_type_card, 0, 0);
  grid->addWidget(beam_support_axis_card, 0, 1);
  grid->addWidget(beam_support_width_card, 1, 0);
  grid->addWidget(beam_support_depth_card, 1, 1);
  // The diameter card spans both columns in a row of its own. It is not shown together with the
  // width, depth and axis cards, because the type decides which set is visible.
  grid->addWidget(beam_support_diameter_card, 2, 0, 1, 2);
  _style_bottom_frame_group(beam_support_node_group);
  if (target) target->addWidget(beam_support_node_group);
}

QGroupBox* BeamSketchDialog::_build_zone_group(const QString& title, const QString& zone, QSpinBox*& top_bar,
                                               QComboBox*& top_dia, QSpinBox*& bot_bar, QComboBox*& bot_dia,
                                               QComboBox*& stirrup_dia, QSpinBox*& stirrup_space) {
  // The field parameters are references to the dialog's member pointers, so one builder fills
  // either zone's members. The returned group still has no parent; the bottom strip places it.
  auto* group = new QGroupBox(title);
  auto* grid = new QGridLayout(group);
  _configure_detail_grid(grid);
  for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 0);
  // The zone's six bar values in the bar table's zone order: the support's first, then the mid-span's.
  const std::size_t first = zone == "support" ? 0 : 6;
  // The twelve defaults are two runs of six: top count, top diameter, bottom count, bottom
  // diameter, stirrup diameter, stirrup spacing. The spacing is offset 5, hence index 5 for
  // "support" and 6 + 5 = 11 for the mid-span. A zone name other than "support" reads the second
  // run, and a reordered table would put values in the wrong fields.
  const std::array<long long, 12> defaults = _beam_defaults.values();
  auto value = [&](std::size_t i) { return static_cast<int>(defaults[first + i]); };
  top_bar = whole_box(0, 50, value(0), QString(), _DIA_WIDTH);
  top_dia = _dia_combo(value(1));
  bot_bar = whole_box(0, 50, value(2), QString(), _DIA_WIDTH);
  bot_dia = _dia_combo(value(3));
  stirrup_dia = _dia_combo(value(4));
  stirrup_space = whole_box(50, 500, value(5), " mm", _JARAK_WIDTH, 25);
  grid->addWidget(_card_field("Tul. Atas", top_bar), 0, 0);
  grid->addWidget(_card_field("Dia Atas", top_dia), 0, 1);
  grid->addWidget(_card_field("Tul. Bawah", bot_bar), 0, 2);
  grid->addWidget(_card_field("Dia Bawah", bot_dia), 1, 0);
  grid->addWidget(_card_field("Stirrup", stirrup_dia), 1, 1);
  grid->addWidget(_card_field("Jarak", stirrup_space), 1, 2);
  _style_bottom_frame_group(group);
  return group;
}

// Creates the fields first, connects them next and synchronises last, so the initial values raise
// no change events. It has to run before _rebuild_segment_group_layout, which places the slab
// field created here and does not check it for null.
void BeamSketchDialog::_build_detail_groups() {
  _build_support_node_group(nullptr);
  // Owned by the window: a workspace that places no slab field keeps it hidden.
  beam_slab_thick_input = new QDoubleSpinBox(this);
  beam_slab_thick_input->hide();
  // Range and decimals come before the value, since both shape what setValue keeps. The member is
  // in metres and the field in millimetres: 0.12 m is shown as 120 mm, and a fraction of a
  // millimetre is rounded away.
  beam_slab_thick_input->setRange(0, 1000);
  beam_slab_thick_input->setDecimals(0);
  beam_slab_thick_input->setSingleStep(10);
  beam_slab_thick_input->setSuffix(" mm");
  beam_slab_thick_input->setValue(_beam_slab_thick_m * 1000.0);
  beam_slab_thick_input->setFixedWidth(_SMALL_NUM_WIDTH);
  beam_support_group =
      _build_zone_group("Zona Tumpuan", "support", beam_support_top_bar_input, beam_support_top_dia_input,
                        beam_support_bot_bar_input, beam_support_bot_dia_input, beam_support_stirrup_dia_input,
                        beam_support_stirrup_space_input);
  beam_mid_group = _build_zone_group("Zona Lapangan", "mid", beam_mid_top_bar_input, beam_mid_top_dia_input,
                                     beam_mid_bot_bar_input, beam_mid_bot_dia_input, beam_mid_stirrup_dia_input,
                                     beam_mid_stirrup_space_input);
  // Connected to toggled, so a setChecked from code also reaches the handler unless the button's
  // signals are blocked.
  connect(beam_support_apply_btn, &QPushButton::toggled, this, [this](bool checked) {
    run_user_action(this, [&] { _handle_support_apply_toggle(checked); });
  });
  auto changed = [this] { run_user_action(this, [this] { _handle_support_form_widget_change(); }); };
  connect(beam_support_type_input, &QComboBox::currentIndexChanged, this, changed);
  connect(beam_support_axis_input, &QComboBox::currentIndexChanged, this, changed);
  for (QSpinBox* box : {beam_support_width_input, beam_support_depth_input, beam_support_diameter_input})
    connect(box, &QSpinBox::valueChanged, this, changed);
  _sync_support_apply_button();
  _sync_support_node_field_visibility();
  // Stores the freshly built values in normalised form, so there are remembered properties before
  // the user has edited anything.
  _remember_support_form_props();
}

// Rearranges the existing segment fields into new cards, five to a row. It does nothing unless the
// group already has a grid layout. That outer grid stays installed and receives a new inner grid,
// as a widget that has a layout cannot simply be given another.
void BeamSketchDialog::_rebuild_segment_group_layout() {
  auto* layout = qobject_cast<QGridLayout*>(segment_group ? segment_group->layout() : nullptr);
  if (!layout) return;
  _clear_layout(layout);
  for (QLineEdit* edit : {tie_mark_input, tie_floor_input, tie_grid_input}) {
    edit->setMaximumWidth(_LINE_FIELD_WIDTH);
    _apply_compact_line_edit_style(edit);
  }
  tie_concrete_input->setFixedSize(_SMALL_COMBO_WIDTH, _FIELD_HEIGHT);
  segment_direction->setFixedSize(_MEDIUM_COMBO_WIDTH, _FIELD_HEIGHT);
  const std::vector<std::pair<QString, QWidget*>> cards = _segment_group_cards();
  for (const auto& [caption, field] : cards)
    if (qobject_cast<QAbstractSpinBox*>(field)) field->setFixedWidth(_SMALL_NUM_WIDTH);
  // Line edits are left out because they were sized and styled above; this call would give them
  // the combo sheet.
  for (const auto& [caption, field] : cards)
    if (!qobject_cast<QLineEdit*>(field)) _apply_compact_box_style(field);
  _apply_direction_combo_style();
  auto* grid = new QGridLayout;
  _configure_detail_grid(grid);
  for (int column = 0; column < 5; ++column) grid->setColumnStretch(column, 0);
  for (size_t i = 0; i < cards.size(); ++i) {
    QWidget* field = cards[i].second;
    // _clear_layout hid the widgets explicitly, and the slab field was hidden when it was created.
    // An explicitly hidden child does not reappear with its parent, so the field must be shown
    // itself.
    field->show();
    // The list position fixes the cell: index 7, "Direction", goes to row 7 / 5 = 1 and column 7 %
    // 5 = 2.
    grid->addWidget(_card_field(cards[i].first, field), static_cast<int>(i / 5), static_cast<int>(i % 5));
  }
  layout->addLayout(grid, 0, 0);
}

// The order here is the order on screen, filled row by row, so inserting an entry shifts the cells
// of those after it.
std::vector<std::pair<QString, QWidget*>> BeamSketchDialog::_segment_group_cards() const {
  return {{"Mark / Code", tie_mark_input},  {"Floor", tie_floor_input},      {"Grid", tie_grid_input},
          {"Mutu Beton", tie_concrete_input}, {"Tebal Slab", beam_slab_thick_input}, {"Lebar B", tie_width_input},
          {"Tinggi H", tie_height_input},   {"Direction", segment_direction}, {"Angle", segment_angle},
          {"Length", segment_length}};
}

// Gives the order from left to right and the key under which a group's width is looked up. A key
// without a width gets 230 px in both callers. Entries can be null when a group has not been
// built, and the callers skip those.
std::vector<std::pair<QGroupBox*, QString>> BeamSketchDialog::_bottom_strip_groups() const {
  return {{segment_group, "segment"},
          {beam_support_node_group, "support_node"},
          {beam_support_group, "support_zone"},
          {beam_mid_group, "mid_zone"}};
}

// Expects the dialog's vertical layout to hold at least two items, the second being the workspace
// body as a layout. Otherwise it returns before changing anything. The body is addressed by index
// 1 here and in _install_canvas_left_toolbar, so an item inserted above it would break both.
void BeamSketchDialog::_move_detail_groups_to_bottom() {
  auto* root = qobject_cast<QVBoxLayout*>(layout());
  if (!root || root->count() < 2 || !root->itemAt(1)->layout()) return;
  auto* body = qobject_cast<QGridLayout*>(root->itemAt(1)->layout());
  _hide_legacy_masonry_workspace_widgets();
  if (body) {
    body->setSpacing(0);
    body->setContentsMargins(0, 0, 0, 0);
    body->setRowStretch(0, 1);
    body->setRowStretch(1, 0);
  }
  if (canvas) {
    canvas->setMinimumHeight(0);
    canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  // The strip takes its place in the workspace before the groups move into it: a built group
  // moved under another parent resolves its style sheets again, with all of its fields.
  bottom_panels_scroll = new QScrollArea;
  // The object names tie the transparent sheet below to the scroll area and its host; a plain type
  // selector would also reach the groups inside.
  bottom_panels_scroll->setObjectName("bottom_panels_scroll");
  // The host follows the viewport's width while there is room, which lets the row centre the
  // groups. Once their fixed widths no longer fit, the host stays at its minimum and the
  // horizontal bar appears.
  bottom_panels_scroll->setWidgetResizable(true);
  bottom_panels_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  bottom_panels_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bottom_panels_scroll->setFrameShape(QFrame::NoFrame);
  bottom_panels_scroll->setStyleSheet(
      "QScrollArea#bottom_panels_scroll { background: transparent; border: none; }"
      " QWidget#bottom_panels_host { background: transparent; }");
  bottom_panels_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  bottom_panels_scroll->setFixedHeight(_BOTTOM_STRIP_HEIGHT);
  // While the strip scrolls sideways its bar would cover the groups' lower edge: the strip
  // grows by the bar's height instead.
  connect(bottom_panels_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
    // A maximum of 0 means that everything fits. The extra height is then 0 and the strip returns
    // to its base height, so the adjustment works in both directions.
    const int bar = maximum > 0 ? bottom_panels_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    bottom_panels_scroll->setFixedHeight(_BOTTOM_STRIP_HEIGHT + bar);
  });
  root->addWidget(bottom_panels_scroll);
  bottom_panels_host = new QWidget;
  bottom_panels_host->setObjectName("bottom_panels_host");
  auto* row = new QHBoxLayout(bottom_panels_host);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(_BOTTOM_ROW_SPACING);
  row->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  bottom_panels_scroll->setWidget(bottom_panels_host);
  bottom_panels_scroll->viewport()->setAutoFillBackground(false);

  const std::map<QString, int>& widths = _bottom_panel_widths();
  for (const auto& [group, key] : _bottom_strip_groups()) {
    if (!group) continue;
    detach_from_layout(group);
    row->addWidget(group);
    const auto found = widths.find(key);
    const int width = found != widths.end() ? found->second : 230;
    _style_bottom_frame_group(group, width);
    // Must follow the styling call, which opens the maximum width again; in the reverse order the
    // group could stretch.
    _set_fixed_group_width(group, width);
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    group->show();
  }
  // The group loses its place in the layout but is not added to the strip.
  if (k_group) detach_from_layout(k_group);
  // Spare height goes to the body at index 1, while the first row and the strip keep their own
  // heights. _install_canvas_left_toolbar moves that stretch to the canvas row.
  root->setStretch(0, 0);
  root->setStretch(1, 1);
  root->setStretch(root->indexOf(bottom_panels_scroll), 0);
}

// Depends on the compacted spacing and margins, so it belongs after _compact_field_heights; run
// earlier, it would measure the roomier layout. For a listed width of 230 and fields that need
// 264, the group becomes 264 wide.
void BeamSketchDialog::_fit_bottom_group_widths() {
  const std::map<QString, int>& widths = _bottom_panel_widths();
  for (const auto& [group, key] : _bottom_strip_groups()) {
    if (!group || !group->layout()) continue;
    const auto found = widths.find(key);
    // Never narrower than its fields once they are compact: the tie-beam workspace's scaled
    // widths would cut them.
    const int width =
        std::max(found != widths.end() ? found->second : 230, group->layout()->totalMinimumSize().width());
    _set_fixed_group_width(group, width);
  }
}

// Despite the name, the buttons are gathered in the "Draw" group, which gets its place beside the
// canvas in _install_canvas_left_toolbar. It can run again: the ortho button and the group are
// created once and then reused.
void BeamSketchDialog::_move_action_buttons_to_top_bar() {
  auto* root = qobject_cast<QVBoxLayout*>(layout());
  if (!root || root->count() < 1) return;
  if (add_k_btn) add_k_btn->hide();
  if (title_label) {
    title_label->hide();
    title_label->clear();
    title_label->setFixedHeight(0);
  }
  root->setSpacing(0);
  add_segment_btn->setText("Tambah Beam");
  add_segment_btn->setToolTip("Tambah Beam");
  remove_segment_btn->setText("Hapus Beam");
  remove_segment_btn->setToolTip("Hapus Beam");
  // Kept equal to the button's visible text; change the two together.
  _save_button_default_text = "INPUT";
  save_top_btn->setText("INPUT");
  save_top_btn->setToolTip("Input ke Form");
  undo_btn->setText("Undo");
  cancel_top_btn->setText("Cancel");
  reset_btn->setText("Reset");
  if (beam_support_apply_btn) {
    beam_support_apply_btn->setMinimumHeight(add_segment_btn->minimumHeight());
    beam_support_apply_btn->setMaximumHeight(add_segment_btn->maximumHeight());
  }
  if (!beam_ortho_toggle_btn) {
    beam_ortho_toggle_btn = new QPushButton(_ortho_enabled ? "Ortho On" : "Ortho Off");
    beam_ortho_toggle_btn->setCheckable(true);
    beam_ortho_toggle_btn->setChecked(_ortho_enabled);
    beam_ortho_toggle_btn->setToolTip("Mode ortho 90 derajat");
    // Uses clicked, not toggled, so when _sync_ortho_button sets the checked state from code the
    // handler is not entered again.
    connect(beam_ortho_toggle_btn, &QPushButton::clicked, this,
            [this](bool checked) { run_user_action(this, [&] { _handle_ortho_toggle_clicked(checked); }); });
  }
  QVBoxLayout* column = nullptr;
  if (!beam_actions_group) {
    beam_actions_group = new QGroupBox("Draw");
    column = new QVBoxLayout(beam_actions_group);
  } else {
    beam_actions_group->setTitle("Draw");
    // On a repeated run the old layout items are dropped, but the buttons live on as children of
    // the group and are added again below.
    column = qobject_cast<QVBoxLayout*>(beam_actions_group->layout());
    while (QLayoutItem* item = column->takeAt(0)) delete item;
  }
  _style_bottom_frame_group(beam_actions_group, _SIDE_PANEL_WIDTH);
  beam_actions_group->setFixedWidth(_SIDE_PANEL_WIDTH);
  // Releases the fixed strip height that _style_bottom_frame_group has just set, so the column can
  // be as tall as its buttons.
  beam_actions_group->setMinimumHeight(0);
  beam_actions_group->setMaximumHeight(QWIDGETSIZE_MAX);
  beam_actions_group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  column->setContentsMargins(6, 10, 6, 10);
  column->setSpacing(_SIDE_PANEL_SPACING);
  // The list order is the order from top to bottom, and null buttons are skipped.
  for (QPushButton* button : {add_segment_btn, beam_support_apply_btn, remove_segment_btn, save_top_btn, undo_btn,
                              cancel_top_btn, reset_btn, beam_ortho_toggle_btn}) {
    if (!button) continue;
    _style_tool_button(button);
    column->addWidget(button);
    button->show();
  }
  // Has to come after the loop, because _style_tool_button sets a whole sheet and would wipe out
  // the gold one.
  save_top_btn->setStyleSheet(kInputButtonStyle);
  column->addStretch();
  // Also needed after the loop: the apply button was given the common tool sheet there, and this
  // call restores the sheet that belongs to it.
  _sync_support_apply_button();
  _sync_ortho_button();
}

// Brings the fields of the strip to one height and tightens the group layouts around them. The
// fields must already exist, though null entries are tolerated.
void BeamSketchDialog::_compact_field_heights() {
  for (QWidget* widget : std::initializer_list<QWidget*>{
           segment_direction, segment_length, segment_angle, tie_concrete_input, tie_width_input, tie_height_input,
           beam_support_width_input, beam_support_depth_input, beam_support_diameter_input, beam_support_type_input,
           beam_support_axis_input, beam_slab_thick_input})
    _apply_compact_box_style(widget);
  for (const auto& [key, box] : _beam_count_boxes()) _apply_compact_box_style(box);
  for (const auto& [key, combo] : _beam_dia_boxes()) _apply_compact_box_style(combo);
  // Follows the general pass, which has just given this combo the wider sheet.
  if (beam_support_type_input) beam_support_type_input->setStyleSheet(kTightComboStyle);
  for (const auto& [group, key] : _bottom_strip_groups()) {
    if (!group || !group->layout()) continue;
    if (auto* grid = qobject_cast<QGridLayout*>(group->layout())) {
      grid->setHorizontalSpacing(6);
      grid->setVerticalSpacing(6);
    } else {
      group->layout()->setSpacing(6);
    }
    group->layout()->setContentsMargins(4, 8, 4, 8);
  }
}

// Builds the canvas row, with the side panel on the left and the canvas on the right, and puts it
// directly above the bottom strip. The hosts are created once; a later call empties their layouts
// and fills them again with the same widgets.
void BeamSketchDialog::_install_canvas_left_toolbar() {
  auto* root = qobject_cast<QVBoxLayout*>(layout());
  if (!canvas || !root) return;
  _ensure_canvas_tool_group();
  // The hook above may leave the tool group null; the side panel then holds the "Draw" group
  // alone.
  if (beam_canvas_tool_group) {
    _style_bottom_frame_group(beam_canvas_tool_group, _SIDE_PANEL_WIDTH);
    beam_canvas_tool_group->setFixedWidth(_SIDE_PANEL_WIDTH);
    beam_canvas_tool_group->setMinimumHeight(0);
    beam_canvas_tool_group->setMaximumHeight(QWIDGETSIZE_MAX);
    beam_canvas_tool_group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (QLayout* tools = beam_canvas_tool_group->layout()) {
      // Packed tighter than "Draw" so that both groups, fifteen buttons of 28 px, stand
      // beside the canvas above the bottom strip on a 1366 x 768 screen.
      tools->setContentsMargins(6, 6, 6, 6);
      tools->setSpacing(4);
    }
    for (QPushButton* button : beam_canvas_tool_group->findChildren<QPushButton*>()) {
      _style_tool_button(button);
      // Set after the styling call, which would otherwise lift the maximum height again.
      button->setFixedHeight(28);
    }
  }
  if (beam_actions_group) {
    beam_actions_group->setFixedWidth(_SIDE_PANEL_WIDTH);
    beam_actions_group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  if (!beam_canvas_row_host) {
    beam_canvas_row_host = new QWidget;
    _canvas_row_layout = new QHBoxLayout(beam_canvas_row_host);
    _canvas_row_layout->setContentsMargins(0, 0, 0, 0);
    _canvas_row_layout->setSpacing(4);
    beam_canvas_side_panel = new QWidget;
    _side_panel_layout = new QVBoxLayout(beam_canvas_side_panel);
    _side_panel_layout->setContentsMargins(0, 0, 0, 0);
    _side_panel_layout->setSpacing(_SIDE_PANEL_SPACING);
  } else {
    while (QLayoutItem* item = _side_panel_layout->takeAt(0)) delete item;
    while (QLayoutItem* item = _canvas_row_layout->takeAt(0)) delete item;
  }
  // Widgets already under one of the two hosts lost their layout items just above and need no
  // detaching. The others, such as a canvas still in the workspace body, must first leave their
  // old layout.
  for (QWidget* widget : {static_cast<QWidget*>(beam_canvas_tool_group), static_cast<QWidget*>(beam_actions_group),
                          static_cast<QWidget*>(canvas)})
    if (widget && widget->parentWidget() != beam_canvas_side_panel && widget->parentWidget() != beam_canvas_row_host)
      detach_from_layout(widget);
  if (beam_canvas_tool_group) _side_panel_layout->addWidget(beam_canvas_tool_group, 0, Qt::AlignTop);
  if (beam_actions_group) _side_panel_layout->addWidget(beam_actions_group, 0, Qt::AlignTop);
  _side_panel_layout->addStretch(1);
  _canvas_row_layout->addWidget(beam_canvas_side_panel, 0, Qt::AlignTop);
  _canvas_row_layout->addWidget(canvas, 1);
  canvas->show();
  // On a repeated run this takes the old entry out, so the row is not listed twice; on the first
  // run there is nothing to remove.
  root->removeWidget(beam_canvas_row_host);
  // Looked up after the removal because that shifts the indices. With the row at 2 and the strip
  // at 3, removal moves the strip to 2; the row goes back in at 2 and the strip returns to 3.
  // Without a strip the row is appended at the end.
  const int strip = bottom_panels_scroll ? root->indexOf(bottom_panels_scroll) : -1;
  root->insertWidget(strip >= 0 ? strip : root->count(), beam_canvas_row_host, 1);
  // The body has given up the canvas and no longer needs the spare height. This precedes the next
  // line on purpose: if the row itself sits at index 1, it gets its stretch back there.
  root->setStretch(1, 0);
  root->setStretch(root->indexOf(beam_canvas_row_host), 1);
  if (bottom_panels_scroll) root->setStretch(root->indexOf(bottom_panels_scroll), 0);
  _sync_left_canvas_toolbar();
}

// ---- support-node editor fields --------------------------------------------------------------

void BeamSketchDialog::_sync_support_node_field_visibility() {
  // A square column shows width, depth and axis, a round one the diameter, and a parent beam just
  // the type. Hidden fields keep their values, so switching the type back brings the earlier sizes
  // up again.
  if (!beam_support_type_input) return;
  QString type = beam_support_type_input->currentData().toString();
  // Without a current item the combo yields an empty string, and the default support's type
  // decides instead.
  if (type.isEmpty())
    type = QString::fromStdString(_support_default.value(node_keys::support_type.key, std::string("column")));
  const bool column = type == "column";
  const bool round = type == "column_round";
  if (beam_support_type_card) beam_support_type_card->setVisible(true);
  for (QWidget* card : {beam_support_width_card, beam_support_depth_card, beam_support_axis_card})
    if (card) card->setVisible(column);
  if (beam_support_diameter_card) beam_support_diameter_card->setVisible(round);
}

// Collects the form into one object with the same five keys for every type. A type passed in
// overrides the combo without changing it. Fields that do not exist yet count as 300 x 600 mm, 300
// mm diameter and axis X.
Json BeamSketchDialog::_current_support_form_props(const std::optional<QString>& support_type) const {
  const QString combo_type = beam_support_type_input ? beam_support_type_input->currentData().toString() : QString();
  const std::string type = bs::_normalize_support_type_value(
      Json(support_type.value_or(combo_type).toStdString()), "column");
  const int diameter = beam_support_diameter_input ? beam_support_diameter_input->value() : 300;
  const bool round = bs::_support_uses_round_diameter(type);
  Json props = Json::object();
  props[node_keys::support_type.key] = type;
  // A round support reports its diameter as width and depth too: a diameter of 450 gives 450 for
  // all three sizes, whatever the hidden width and depth boxes hold.
  props[node_keys::width_mm.key] =
      round ? diameter : (beam_support_width_input ? beam_support_width_input->value() : 300);
  props[node_keys::depth_mm.key] =
      round ? diameter : (beam_support_depth_input ? beam_support_depth_input->value() : 600);
  // Written for other types as well, so the hidden diameter field's value is not lost from the
  // object.
  props[node_keys::diameter_mm.key] = diameter;
  props[node_keys::axis.key] =
      beam_support_axis_input && beam_support_axis_input->currentData().toString() == "y" ? "y" : "x";
  return props;
}

void BeamSketchDialog::_remember_support_form_props(const std::optional<Json>& props) {
  // Without an argument the current form is stored. The value passes through normalisation with
  // the default support as its base, and _build_support_node_group uses the result as its starting
  // point.
  _last_support_form_props =
      bs::_normalize_support_props_value(props.value_or(_current_support_form_props()), &_support_default);
}

bool BeamSketchDialog::_support_apply_mode_enabled() const {
  // The button's checked state is the mode itself; no separate flag has to be kept in step. Before
  // the button exists the mode counts as off.
  return beam_support_apply_btn && beam_support_apply_btn->isChecked();
}

void BeamSketchDialog::_sync_support_apply_button() {
  if (!beam_support_apply_btn) return;
  // Keeps this refresh from reaching the toggled handler, so updating the look cannot be taken for
  // a change of mode. The checked state is read here and left as it is.
  const QSignalBlocker blocker(beam_support_apply_btn);
  beam_support_apply_btn->setCheckable(true);
  beam_support_apply_btn->setText("Terapkan Node");
  beam_support_apply_btn->setToolTip(beam_support_apply_btn->isChecked() ? "Mode Terapkan Node aktif"
                                                                          : "Aktifkan mode Terapkan Node");
  beam_support_apply_btn->setStyleSheet(_support_apply_button_style());
}

}  // namespace kalvoro::ui
