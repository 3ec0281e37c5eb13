// The window of the wall sketch: the side column with the drawing tools, the canvas, the
// bottom row of property groups by wall type, reading and filling the panel, and the
// alignment of the bottom row under the canvas.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/sketch_rows.h"
#include "core/geometry/wall_sketch_rows.h"
#include "ui/kit/action_guard.h"
#include "ui/sketches/grid_sketch_fields.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/wall_sketch_dialog.h"

namespace kalvoro::ui {

namespace wall = geometry::wall_sketch;
namespace fields = ui::grid_sketch;
namespace row_keys = geometry::wall_sketch::wall_row_keys;
namespace sk = geometry::rows::segment_keys;

namespace {

// Group widths follow the workspace's table, widened where a caption in the platform's
// font would be cut: the layer groups, the heel group and the B0 combos.
constexpr int kButtonWidth = 124;
constexpr int kSideWidth = 140;

// Each grade serves as both the entry's text and its data, so what is read back is the same string
// that is shown.
const char* const kGrades[] = {"K175", "K200", "K225", "K250", "K275", "K300", "K325",
                               "K350", "K375", "K400", "K425", "K450", "K475", "K500"};

QString checkbox_style() {
  return "QCheckBox { font-weight: 600; color: #1f3558; spacing: 8px; }\n"
         "QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #93a5c2; border-radius: 4px;"
         " background: #ffffff; }\n"
         "QCheckBox::indicator:checked { border: 1px solid #2f5ea8; background: #2f5ea8; }\n"
         "QCheckBox::indicator:disabled { background: #eef1f5; border: 1px solid #c3ccda; }";
}

// Made without a parent; the layout it is added to gives it one.
QLabel* caption(const QString& text, Qt::Alignment alignment) {
  auto* label = new QLabel(text);
  label->setAlignment(alignment);
  label->setStyleSheet("font-size: 11px; color: #406084; font-weight: 600;");
  return label;
}

// A caption over a field, both aligned left and top, without margins.
QWidget* card_field_left(const QString& title, QWidget* widget) {
  // The card starts without a parent and takes ownership of the field through its layout. Once the
  // card is placed in a group, the whole chain belongs to the dialog and is deleted with it.
  auto* card = new QWidget;
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(caption(title, Qt::AlignLeft), 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignTop);
  return card;
}

// A margin of 0 is for panels nested in a group whose own layout already leaves 10 pixels; the
// default would indent their fields twice.
QGridLayout* center_group_layout(QWidget* owner, int margin = 10) {
  auto* grid = new QGridLayout(owner);
  grid->setContentsMargins(margin, margin, margin, margin);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  grid->setAlignment(Qt::AlignCenter);
  return grid;
}

QGridLayout* left_group_layout(QWidget* owner) {
  auto* grid = new QGridLayout(owner);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return grid;
}

// The range is set here, before callers set a value: a fresh QDoubleSpinBox stops at 99.99, so a
// value of 1000 would be cut down to that.
QDoubleSpinBox* make_double_spinbox(double minimum, double maximum, int decimals, const QString& suffix, int width) {
  auto* box = new QDoubleSpinBox;
  box->setRange(minimum, maximum);
  box->setDecimals(decimals);
  box->setSuffix(suffix);
  fields::_configure_number_box(box, width);
  return box;
}

QPushButton* button(const QString& text, const fields::ButtonColors& colors = {}) {
  auto* push = new QPushButton(text);
  push->setStyleSheet(fields::_button_style(colors));
  // The width is fixed so that buttons with short and long texts line up in their column.
  push->setFixedWidth(kButtonWidth);
  return push;
}

}  // namespace

// Searches the fields registered by build_property_groups(). A key of the other wall type, or a
// key that belongs to a spacing box, gives null, so callers have to check.
QComboBox* WallSketchDialog::bar_combo(const std::string& key) const {
  for (const auto& [name, combo] : bar_combos) {
    if (name == key) return combo;
  }
  return nullptr;
}

// The counterpart for spacing boxes, with null for a key that is not registered.
QSpinBox* WallSketchDialog::bar_spin(const std::string& key) const {
  for (const auto& [name, spin] : bar_spins) {
    if (name == key) return spin;
  }
  return nullptr;
}

// ---- the window ------------------------------------------------------------------------------

void WallSketchDialog::_build_ui() {
  // The wall type decides the captions, the sizes and which groups exist. It must be settled
  // before this runs, as nothing here is rebuilt for another type later.
  const bool ret = _is_retwall();
  setWindowTitle(ret ? "RetWall Sketch Workspace" : "Wall Sketch Workspace");
  auto* root = new QVBoxLayout(this);
  root->setSpacing(8);
  root->setContentsMargins(10, 8, 10, 10);
  auto* body = new QHBoxLayout;
  body->setSpacing(10);
  // The body has stretch 1 and the bottom row 0, so spare height goes to the drawing and the
  // property groups keep their own height.
  root->addLayout(body, 1);
  side_column_ = new QVBoxLayout;
  side_column_->setSpacing(8);
  body->addLayout(side_column_, 0);
  build_side_column(side_column_);

  auto* canvas_host = new QVBoxLayout;
  canvas_host->setContentsMargins(0, 0, 0, 0);
  canvas_host->setSpacing(0);
  if (ret) canvas_host->addSpacing(20);
  canvas = new MasonrySketchCanvas(nullptr, ret ? "RW" : "W",
                                   ret ? "Tambah RetWall pertama." : "Tambah Wall pertama.");
  // The canvas takes the height the bottom strip leaves, so a maximised window shows no
  // empty band under the drawing.
  canvas->setMinimumHeight(ret ? 474 : 527);
  canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  canvas->_prefer_node_core_selection = true;
  canvas_host->addWidget(canvas);
  body->addLayout(canvas_host, 1);

  bottom_row_ = new QHBoxLayout;
  bottom_row_->setSpacing(2);
  bottom_row_->setContentsMargins(0, 0, 0, 0);
  bottom_row_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  root->addLayout(bottom_row_, 0);
  // The group is filled here but not yet placed. _rebuild_bottom_cluster_host() puts it first in
  // the bottom row.
  action_group = new QGroupBox("Action");
  fields::_style_frame_group(action_group, kSideWidth);
  action_group->setFixedWidth(kSideWidth);
  action_group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
  auto* action_layout = new QVBoxLayout(action_group);
  action_layout->setContentsMargins(10, 10, 10, 10);
  action_layout->setSpacing(6);
  cancel_btn = button("Cancel");
  reset_btn = button("Reset");
  action_layout->addWidget(cancel_btn);
  action_layout->addWidget(reset_btn);

  // All groups have to exist before the lists below, which copy their pointers.
  build_property_groups();
  // The two types differ in where the general data sits: beneath the drawing tools for retaining
  // walls, in the bottom row for walls. It must be in one place only, since a widget belongs to a
  // single layout.
  if (ret) {
    side_column_->addSpacing(117);
    side_column_->addWidget(data_group);
    bottom_cluster_ = {geometry_group, ret_layer1_group, ret_layer2_group, ret_heel_group, b0_group};
  } else {
    side_column_->addStretch(1);
    bottom_cluster_ = {geometry_group, wall_layer1_group, wall_layer2_group, data_group, wall_embed_group};
  }
  // Signals are connected after every widget has its starting value, so building the window sets
  // off no panel edits.
  _rebuild_bottom_cluster_host();
  connect_signals();
  // Called by hand because no direction change has been signalled yet. The list starts at Right,
  // so the angle card begins hidden.
  _refresh_direction_state();
  // Positions are not final while the window is being built, so the gap that depends on the canvas
  // is worked out later.
  queue_bottom_sync();
}

void WallSketchDialog::build_side_column(QVBoxLayout* side) {
  const bool ret = _is_retwall();
  // The type label completes the button captions, giving for example "Insert Wall" or "Insert
  // RetWall".
  const QString label = _type_label();
  tools_group = new QGroupBox("Tools");
  fields::_style_frame_group(tools_group, kSideWidth);
  tools_group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
  auto* tools = new QVBoxLayout(tools_group);
  tools->setContentsMargins(10, 12, 10, 10);
  tools->setSpacing(6);
  insert_btn = button("Insert " + label);
  delete_btn = button("Hapus " + label);
  tools->addWidget(insert_btn);
  tools->addWidget(delete_btn);
  side->addWidget(tools_group);

  draw_group = new QGroupBox("Draw");
  fields::_style_frame_group(draw_group, kSideWidth);
  draw_group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
  if (ret) draw_group->setFixedHeight(259);
  auto* draw = new QVBoxLayout(draw_group);
  draw->setContentsMargins(10, 10, 10, 10);
  draw->setSpacing(6);
  segment_direction = new QComboBox;
  // The data strings, not the captions, go into the draw parameters, and "by_angle" is also what
  // _refresh_direction_state() compares with. A caption can change freely; a data string has to
  // change in both places.
  for (const auto& [text, data] : {std::pair{"Right", "right"}, std::pair{"Left", "left"}, std::pair{"Up", "up"},
                                   std::pair{"Down", "down"}, std::pair{"By Angle", "by_angle"}}) {
    segment_direction->addItem(text, data);
  }
  fields::_configure_combo_box(segment_direction, 112);
  // This box is in millimetres and its value goes to the draw parameters unconverted. The limits
  // match those of the Edit Panjang prompt, so a length accepted in one is accepted in the other.
  segment_length = make_double_spinbox(100.0, 999000.0, 0, " mm", 112);
  segment_length->setSingleStep(100.0);
  segment_length->setValue(1000.0);
  segment_angle = make_double_spinbox(-180.0, 180.0, 1, " deg", 112);
  segment_angle->setValue(0.0);
  draw->addWidget(fields::_card_field("Direction", segment_direction));
  draw->addWidget(fields::_card_field("Length", segment_length));
  // The card is kept as a member so that the caption and the field are hidden together.
  segment_angle_card = fields::_card_field("Angle", segment_angle);
  draw->addWidget(segment_angle_card);
  if (ret) draw->addSpacing(14);
  add_segment_btn = button("Tambah " + label);
  input_btn = button("INPUT", fields::input_button_colors());
  undo_btn = button("Undo");
  draw->addWidget(add_segment_btn);
  draw->addWidget(input_btn);
  draw->addWidget(undo_btn);
  side->addWidget(draw_group);
}

void WallSketchDialog::build_property_groups() {
  // Only the widgets of the current type are made. Those of the other type stay null, so code that
  // touches them has to test the type or the pointer first.
  const bool ret = _is_retwall();
  const auto group = [](const QString& title, int width) {
    auto* box = new QGroupBox(title);
    fields::_style_frame_group(box, width);
    box->setFixedWidth(width);
    return box;
  };
  const auto text_input = [](int width, bool read_only = false) {
    QLineEdit* edit = fields::_make_text_input(read_only);
    edit->setFixedWidth(width);
    return edit;
  };
  // Sizes are shown in whole millimetres and stepped by 10, while the rows hold metres. The
  // conversion is done in _collect_props_from_widgets().
  const auto size_box = [](double minimum, double maximum) {
    auto* box = make_double_spinbox(minimum, maximum, 0, " mm", 88);
    box->setSingleStep(10.0);
    return box;
  };
  // Makes a diameter list and registers it under its payload key. The registration is what gets
  // the field connected, read and filled, so a combo made another way would need all three by
  // hand.
  const auto dia_combo = [this](const std::string& key, std::initializer_list<int> dias, int selected, int width) {
    auto* combo = new QComboBox;
    // The text has the prefix and the data is the bare number: "D13" on screen, 13 in the payload.
    for (int dia : dias) combo->addItem(QString("D%1").arg(dia), dia);
    const int index = combo->findData(selected);
    // A default that is not in the list falls back to the first diameter.
    combo->setCurrentIndex(index >= 0 ? index : 0);
    fields::_configure_combo_box(combo, width);
    bar_combos.emplace_back(key, combo);
    return combo;
  };
  // Registers the box under its key as dia_combo does. The range comes before the value, since a
  // QSpinBox stops at 99 by default and 200 would be cut.
  const auto spacing_box = [this](const std::string& key, int value, int width) {
    auto* box = new QSpinBox;
    box->setRange(50, 500);
    box->setSingleStep(25);
    box->setSuffix(" mm");
    box->setValue(value);
    fields::_configure_number_box(box, width);
    bar_spins.emplace_back(key, box);
    return box;
  };

  // "Data Umum"
  data_group = group("Data Umum", ret ? kSideWidth : 222);
  mark_edit = text_input(ret ? 112 : 92);
  floor_edit = text_input(ret ? 112 : 92);
  qty_spin = new QSpinBox;
  // Starting at 1 rules out a quantity of zero, and the upper limit replaces the spin box's
  // default of 99.
  qty_spin->setRange(1, 9999);
  fields::_configure_number_box(qty_spin, 86);
  concrete_combo = new QComboBox;
  for (const char* grade : kGrades) concrete_combo->addItem(grade, grade);
  fields::_configure_combo_box(concrete_combo, 86);
  // In the narrow side column the four fields are stacked; in the bottom row they form a two by
  // two grid, which keeps the row low.
  if (ret) {
    data_group->setFixedHeight(223);
    auto* column = new QVBoxLayout(data_group);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    column->addWidget(fields::_card_field("Mark / Code", mark_edit));
    column->addWidget(fields::_card_field("Floor", floor_edit));
    column->addWidget(fields::_card_field("Qty", qty_spin));
    column->addWidget(fields::_card_field("Mutu Beton", concrete_combo));
  } else {
    QGridLayout* grid = center_group_layout(data_group);
    grid->addWidget(fields::_card_field("Mark / Code", mark_edit), 0, 0);
    grid->addWidget(fields::_card_field("Floor", floor_edit), 0, 1);
    grid->addWidget(fields::_card_field("Qty", qty_spin), 1, 0);
    grid->addWidget(fields::_card_field("Mutu Beton", concrete_combo), 1, 1);
  }

  // The geometry group.
  geometry_group = group(ret ? "RetWall" : "Wall", ret ? 250 : 232);
  grid_edit = text_input(88);
  // Read-only, as the length belongs to the drawn segment. It is filled from the selection and is
  // neither connected nor collected; a length is changed through the canvas or the Edit Panjang
  // prompt.
  length_display = text_input(88, true);
  height_input = size_box(500.0, 20000.0);
  if (ret) {
    // The two sizes that retaining walls have in place of a single wall thickness. For walls both
    // pointers stay null.
    base_width_input = size_box(200.0, 12000.0);
    stem_input = size_box(100.0, 2000.0);
    QGridLayout* grid = left_group_layout(geometry_group);
    grid->addWidget(card_field_left("Grid", grid_edit), 0, 0);
    grid->addWidget(card_field_left("Panjang", length_display), 0, 1);
    grid->addWidget(card_field_left("Tinggi", height_input), 1, 0);
    grid->addWidget(card_field_left("Lebar Base", base_width_input), 1, 1);
    grid->addWidget(card_field_left("Tebal Wall", stem_input), 2, 0, 1, 2);

    b0_group = group("B0 / Lantai Kerja", 167);
    // Unlike the other sizes of this type, the minimum is 0, so the layer can be left without a
    // thickness.
    b0_input = size_box(0.0, 1000.0);
    ret_form_type_combo = new QComboBox;
    // The second argument is the value stored in the row; the caption is only what the user sees.
    ret_form_type_combo->addItem("Plywood", "plywood");
    ret_form_type_combo->addItem("Batako", "batako");
    fields::_configure_combo_box(ret_form_type_combo, 112);
    ret_b0_type_combo = new QComboBox;
    ret_b0_type_combo->addItem("Screed (B0)", "screed_b0");
    ret_b0_type_combo->addItem("Plastik Cor", "plastik_cor");
    fields::_configure_combo_box(ret_b0_type_combo, 112);
    QGridLayout* b0 = left_group_layout(b0_group);
    b0->addWidget(card_field_left("Tebal B0", b0_input), 0, 0);
    b0->addWidget(card_field_left("Tipe Formwork", ret_form_type_combo), 1, 0);
    b0->addWidget(card_field_left("Tipe Lantai Kerja", ret_b0_type_combo), 2, 0);

    ret_layer1_group = group("Stem Wall Layer 1 (Utama)", 219);
    QGridLayout* l1 = left_group_layout(ret_layer1_group);
    // The diameter lists differ between bar directions here: vertical bars go up to 22, horizontal
    // ones stop at 16.
    l1->addWidget(card_field_left("Vertikal Dia", dia_combo("ret_d_vert_l1", {10, 13, 16, 19, 22}, 13, 82)), 0, 0);
    l1->addWidget(card_field_left("Vertikal Jarak", spacing_box("ret_s_vert_l1", 150, 88)), 0, 1);
    l1->addWidget(card_field_left("Horizontal Dia", dia_combo("ret_d_hor_l1", {10, 13, 16}, 13, 82)), 1, 0, 1, 2);
    l1->addWidget(card_field_left("Horizontal Jarak", spacing_box("ret_s_hor_l1", 200, 88)), 2, 0, 1, 2);

    ret_layer2_group = group("Stem Wall Layer 2 (Opsional)", 252);
    auto* l2 = new QVBoxLayout(ret_layer2_group);
    l2->setContentsMargins(10, 10, 10, 10);
    l2->setSpacing(8);
    retLayer2Enabled = new QCheckBox("Aktifkan Layer 2");
    retLayer2Enabled->setStyleSheet(checkbox_style());
    l2->addWidget(retLayer2Enabled);
    // The fields sit in a widget of their own so that they can be disabled together while the
    // checkbox above stays usable.
    ret_layer2_widget = new QWidget;
    QGridLayout* l2_grid = center_group_layout(ret_layer2_widget, 0);
    l2_grid->addWidget(fields::_card_field("Vertikal Dia", dia_combo("ret_d_vert_l2", {10, 13, 16, 19}, 13, 82)), 0, 0);
    l2_grid->addWidget(fields::_card_field("Vertikal Jarak", spacing_box("ret_s_vert_l2", 150, 88)), 0, 1);
    l2_grid->addWidget(fields::_card_field("Horizontal Dia", dia_combo("ret_d_hor_l2", {10, 13, 16}, 10, 82)), 1, 0);
    l2_grid->addWidget(fields::_card_field("Horizontal Jarak", spacing_box("ret_s_hor_l2", 200, 88)), 1, 1);
    l2->addWidget(ret_layer2_widget);

    ret_heel_group = group("Heel Reinforcement", 232);
    QGridLayout* heel = center_group_layout(ret_heel_group);
    // Adds one line of the heel grid, a diameter on the left and its spacing on the right. For
    // "Atas" that gives row 0 with D16 preselected and 150 mm. Capturing by reference is fine
    // because the helper is used only within this branch.
    const auto heel_row = [&](int row, const QString& name, const std::string& dia_key, int dia,
                              std::initializer_list<int> dias, const std::string& spacing_key, int spacing) {
      heel->addWidget(fields::_card_field(name + " Dia", dia_combo(dia_key, dias, dia, 76)), row, 0);
      heel->addWidget(fields::_card_field(name + " Jarak", spacing_box(spacing_key, spacing, 86)), row, 1);
    };
    heel_row(0, "Atas", "ret_h_d_ut_atas", 16, {10, 13, 16, 19, 22}, "ret_h_s_ut_atas", 150);
    heel_row(1, "Bawah", "ret_h_d_ut_bawah", 13, {10, 13, 16, 19, 22}, "ret_h_s_ut_bawah", 150);
    heel_row(2, "Pembagi", "ret_h_d_bg_atas", 10, {8, 10, 13}, "ret_h_s_bg_atas", 200);
  } else {
    thick_input = size_box(100.0, 1000.0);
    QGridLayout* grid = center_group_layout(geometry_group);
    grid->addWidget(fields::_card_field("Grid", grid_edit), 0, 0);
    grid->addWidget(fields::_card_field("Panjang", length_display), 0, 1);
    grid->addWidget(fields::_card_field("Tinggi", height_input), 1, 0);
    grid->addWidget(fields::_card_field("Tebal", thick_input), 1, 1);

    // One list shared by the four wall combos. The named initializer_list keeps its numbers alive
    // to the end of this block, and dia_combo copies them into the items at once.
    const std::initializer_list<int> dias = {10, 12, 13, 16};
    wall_layer1_group = group("Layer 1 (Utama)", 252);
    QGridLayout* l1 = center_group_layout(wall_layer1_group);
    l1->addWidget(fields::_card_field("Vertikal Dia", dia_combo("wall_d_vert_l1", dias, 10, 82)), 0, 0);
    l1->addWidget(fields::_card_field("Vertikal Jarak", spacing_box("wall_s_vert_l1", 200, 88)), 0, 1);
    l1->addWidget(fields::_card_field("Horizontal Dia", dia_combo("wall_d_hor_l1", dias, 10, 82)), 1, 0);
    l1->addWidget(fields::_card_field("Horizontal Jarak", spacing_box("wall_s_hor_l1", 200, 88)), 1, 1);

    wall_layer2_group = group("Layer 2 (Opsional)", 252);
    auto* l2 = new QVBoxLayout(wall_layer2_group);
    l2->setContentsMargins(10, 10, 10, 10);
    l2->setSpacing(8);
    wallLayer2Enabled = new QCheckBox("Aktifkan Layer 2");
    wallLayer2Enabled->setStyleSheet(checkbox_style());
    l2->addWidget(wallLayer2Enabled);
    // Holds the optional fields apart from their checkbox, as in the retaining wall panel;
    // disabling the whole group would also lock the switch that turns it on.
    wall_layer2_widget = new QWidget;
    QGridLayout* l2_grid = center_group_layout(wall_layer2_widget, 0);
    l2_grid->addWidget(fields::_card_field("Vertikal Dia", dia_combo("wall_d_vert_l2", dias, 10, 82)), 0, 0);
    l2_grid->addWidget(fields::_card_field("Vertikal Jarak", spacing_box("wall_s_vert_l2", 200, 88)), 0, 1);
    l2_grid->addWidget(fields::_card_field("Horizontal Dia", dia_combo("wall_d_hor_l2", dias, 10, 82)), 1, 0);
    l2_grid->addWidget(fields::_card_field("Horizontal Jarak", spacing_box("wall_s_hor_l2", 200, 88)), 1, 1);
    l2->addWidget(wall_layer2_widget);

    wall_embed_group = group("Tertanam di TieBeam", 148);
    // The minimum of 0 stands for a wall with no embedded part.
    wall_embed_input = size_box(0.0, 10000.0);
    QGridLayout* embed = center_group_layout(wall_embed_group);
    embed->addWidget(fields::_card_field("Tertanam", wall_embed_input), 0, 0);
  }
  // The layer-2 panel starts disabled and follows its switch.
  QWidget* layer2_panel = ret ? ret_layer2_widget : wall_layer2_widget;
  QCheckBox* layer2_box = ret ? retLayer2Enabled : wallLayer2Enabled;
  // A new checkbox is unchecked and toggled fires only on a change, so the matching disabled state
  // has to be set by hand.
  layer2_panel->setEnabled(false);
  connect(layer2_box, &QCheckBox::toggled, layer2_panel, &QWidget::setEnabled);
}

void WallSketchDialog::connect_signals() {
  // Wraps a command for a signal whose arguments do not matter: it accepts whatever the signal
  // carries, drops it and runs the command through run_user_action(). The command is copied into
  // the slot, so the temporary lambdas below may go out of scope.
  const auto guarded = [this](auto action) { return [this, action](auto&&...) { run_user_action(this, action); }; };
  connect(add_segment_btn, &QPushButton::clicked, this, guarded([this] { _add_wall_segment(); }));
  connect(insert_btn, &QPushButton::clicked, this, guarded([this] { _apply_current_props_to_selected_segment(); }));
  connect(delete_btn, &QPushButton::clicked, this, guarded([this] { _delete_selected_segment(); }));
  connect(input_btn, &QPushButton::clicked, this, guarded([this] { _apply_to_form(); }));
  connect(undo_btn, &QPushButton::clicked, this, guarded([this] { _undo(); }));
  connect(reset_btn, &QPushButton::clicked, this, guarded([this] { _reset_layout(); }));
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  // The direction and the other draw fields describe the next segment to add, so they are not
  // connected to _handle_widget_change().
  connect(segment_direction, &QComboBox::currentIndexChanged, this, guarded([this] { _refresh_direction_state(); }));

  // Written out instead of using guarded, which would drop the index the command needs. The same
  // goes for the other canvas signals that carry data.
  connect(canvas, &MasonrySketchCanvas::segment_selected, this,
          [this](int index) { run_user_action(this, [&] { _select_segment(index); }); });
  connect(canvas, &MasonrySketchCanvas::segment_context_requested, this, [this](int index, const QPoint& at) {
    run_user_action(this, [&] { _show_segment_context_menu(index, at); });
  });
  connect(canvas, &MasonrySketchCanvas::segment_handle_context_requested, this,
          [this](int index, const QString& endpoint, const QPoint& at) {
            run_user_action(this, [&] { _show_segment_handle_context_menu(index, endpoint, at); });
          });
  // One snapshot as the drag starts lets a single undo take back the whole drag, however many row
  // changes it sends.
  connect(canvas, &MasonrySketchCanvas::drag_started, this, guarded([this] { _push_history(); }));
  connect(canvas, &MasonrySketchCanvas::segments_changed, this,
          [this](const Json& rows) { run_user_action(this, [&] { _set_segments_from_canvas(rows); }); });
  connect(canvas, &MasonrySketchCanvas::node_selected, this,
          [this](const QString& key) { run_user_action(this, [&] { _handle_node_selected(key); }); });
  // The Delete key removes the selected segment, as the Hapus button does.
  connect(canvas, &MasonrySketchCanvas::delete_segments_requested, this, guarded([this] { _delete_selected_segment(); }));

  // Every panel field but Panjang is a panel edit; texts count once their editing ends.
  const auto changed = guarded([this] { _handle_widget_change(); });
  for (QLineEdit* edit : {mark_edit, floor_edit, grid_edit}) connect(edit, &QLineEdit::editingFinished, this, changed);
  // The list names the boxes of both wall types; those of the type not built are null and skipped.
  for (QDoubleSpinBox* box : {height_input, thick_input, base_width_input, stem_input, b0_input, wall_embed_input}) {
    if (box) connect(box, &QDoubleSpinBox::valueChanged, this, changed);
  }
  connect(qty_spin, &QSpinBox::valueChanged, this, changed);
  for (QComboBox* combo : {concrete_combo, ret_form_type_combo, ret_b0_type_combo}) {
    if (combo) connect(combo, &QComboBox::currentIndexChanged, this, changed);
  }
  // No null check is needed here, as the two lists hold only fields that were actually made.
  for (const auto& entry : bar_combos) connect(entry.second, &QComboBox::currentIndexChanged, this, changed);
  for (const auto& entry : bar_spins) connect(entry.second, &QSpinBox::valueChanged, this, changed);
  for (QCheckBox* box : {wallLayer2Enabled, retLayer2Enabled}) {
    if (box) connect(box, &QCheckBox::toggled, this, changed);
  }
}

// ---- reading and filling the panel -----------------------------------------------------------

Json WallSketchDialog::_collect_props_from_widgets() const {
  // Reads the panel in the units of the rows: lengths are divided by 1000, so a height of 2800 mm
  // is stored as 2.8. The mark field goes in as the base mark, from which _renumber_wall_marks()
  // is left to settle the marks of the rows.
  Json raw{{sk::base_mark.key, to_utf8(mark_edit->text())},
           {row_keys::floor.key, to_utf8(floor_edit->text())},
           {row_keys::grid.key, to_utf8(grid_edit->text())},
           {row_keys::qty.key, qty_spin->value()},
           {row_keys::concrete.key, to_utf8(concrete_combo->currentData().toString())},
           {sk::height_m.key, height_input->value() / 1000.0}};
  // Reads the type's own fields; the widgets of the other type are null and must not be touched.
  if (_is_retwall()) {
    raw[row_keys::base_width_m.key] = base_width_input->value() / 1000.0;
    raw[row_keys::stem_thick_m.key] = stem_input->value() / 1000.0;
    raw[row_keys::b0_thick_m.key] = b0_input->value() / 1000.0;
    raw[row_keys::ret_form_type.key] = to_utf8(ret_form_type_combo->currentData().toString());
    raw[row_keys::ret_b0_type.key] = to_utf8(ret_b0_type_combo->currentData().toString());
    raw[row_keys::ret_layer2_enabled.key] = retLayer2Enabled->isChecked();
  } else {
    raw[row_keys::thick_m.key] = thick_input->value() / 1000.0;
    raw[row_keys::embed_depth.key] = wall_embed_input->value() / 1000.0;
    raw[row_keys::wall_layer2_enabled.key] = wallLayer2Enabled->isChecked();
  }
  // The data is read, not the text, so "D16" gives the number 16.
  for (const auto& [key, combo] : bar_combos) raw[key] = combo->currentData().toLongLong();
  for (const auto& [key, spin] : bar_spins) raw[key] = spin->value();
  // The raw values pass through the shared rules before anyone uses them, so new segments, changed
  // segments and the template all receive props settled in the same way.
  return wall::_settle_panel_props(raw, _wall_template_defaults, _wall_type);
}

void WallSketchDialog::_set_combo_data(QComboBox* combo, const Json& value) {
  // The text is what the list shows for a value. Numbers get the diameter prefix, so 16 becomes
  // "D16", while grades and type choices such as "K250" or "batako" are shown as they are.
  const QString text = to_qstring(trim(to_text(value)));
  const bool diameter = value.is_number() && combo != concrete_combo;
  fields::_select_combo_value(combo, value, diameter ? "D" + text : text, true);
}

void WallSketchDialog::_apply_props_to_widgets(const Json& props) {
  // Raises the flag that makes _handle_widget_change() return at once. Without it the first
  // setValue() below would collect a half-filled panel and write the old remaining values into the
  // selected row. The destructor clears the flag even if a read throws. It clears it outright and
  // does not restore the earlier value, so these loads must not be nested.
  struct Loading {
    bool& flag;
    explicit Loading(bool& f) : flag(f) { flag = true; }
    ~Loading() { flag = false; }
  } loading(_updating_widgets);
  // The values arrive in display form, with sizes in millimetres. The reads below take for granted
  // that each key they name is present; draw_length_mm is the one that is tested.
  const Json shown = wall::_panel_values(props, _wall_template_defaults, _wall_type);
  mark_edit->setText(to_qstring(shown["mark"].get<std::string>()));
  floor_edit->setText(to_qstring(shown["floor"].get<std::string>()));
  qty_spin->setValue(static_cast<int>(shown["qty"].get<long long>()));
  grid_edit->setText(to_qstring(shown["grid"].get<std::string>()));
  _set_combo_data(concrete_combo, shown["concrete"]);
  length_display->setText(to_qstring(shown["length_text"].get<std::string>()));
  // When no draw length is given, the length the user last entered for the next segment stays in
  // place.
  if (shown.contains("draw_length_mm")) segment_length->setValue(shown["draw_length_mm"].get<double>());
  // findData() gives -1 for an unknown direction, which would leave the list blank; the maximum
  // turns that into 0, the Right entry.
  segment_direction->setCurrentIndex(std::max(0, segment_direction->findData(to_qstring(shown["direction"].get<std::string>()))));
  segment_angle->setValue(shown["angle_deg"].get<double>());
  height_input->setValue(shown["height_mm"].get<double>());
  if (_is_retwall()) {
    base_width_input->setValue(shown["base_width_mm"].get<double>());
    stem_input->setValue(shown["stem_thick_mm"].get<double>());
    b0_input->setValue(shown["b0_thick_mm"].get<double>());
    _set_combo_data(ret_form_type_combo, shown["retFormType"]);
    _set_combo_data(ret_b0_type_combo, shown["retB0Type"]);
    retLayer2Enabled->setChecked(shown["retLayer2Enabled"].get<bool>());
    // Set directly because toggled is not emitted when the box already has the loaded state, and
    // the panel must match it in either case.
    ret_layer2_widget->setEnabled(retLayer2Enabled->isChecked());
  } else {
    thick_input->setValue(shown["thick_mm"].get<double>());
    wall_embed_input->setValue(shown["embed_mm"].get<double>());
    wallLayer2Enabled->setChecked(shown["wallLayer2Enabled"].get<bool>());
    // As for retaining walls, the panel follows the box even when loading did not change it.
    wall_layer2_widget->setEnabled(wallLayer2Enabled->isChecked());
  }
  // Both loops visit the fields of the current type, so _panel_values() has to supply a value for
  // each registered key.
  for (const auto& [key, combo] : bar_combos) _set_combo_data(combo, shown[key]);
  for (const auto& [key, spin] : bar_spins) spin->setValue(static_cast<int>(shown[key].get<long long>()));
  // Brings the angle card into line with the loaded direction even when the list index did not
  // change and so sent no signal.
  _refresh_direction_state();
}

void WallSketchDialog::_refresh_direction_state() {
  // Nothing to show or hide until the side column has been built.
  if (segment_angle_card == nullptr) return;
  segment_angle_card->setVisible(segment_direction->currentData().toString() == "by_angle");
}

// ---- the bottom row ----------------------------------------------------------------------------

void WallSketchDialog::_rebuild_bottom_cluster_host() {
  // Emptying the row also removes the earlier gap and stretch, so repeated rebuilds do not pile
  // them up. The action group goes in first and the property groups follow in the order of
  // bottom_cluster_.
  if (bottom_row_ == nullptr) return;
  while (QLayoutItem* item = bottom_row_->takeAt(0)) delete item;  // the widgets stay alive
  bottom_row_->addWidget(action_group, 0,
                         Qt::AlignLeft | (_is_retwall() ? Qt::AlignBottom : Qt::AlignVCenter));
  // The gap separates the action group from the property groups; at 0 only the row's ordinary
  // spacing is left between them.
  if (_bottom_gap > 0) bottom_row_->addSpacing(_bottom_gap);
  for (QGroupBox* group : bottom_cluster_) bottom_row_->addWidget(group, 0, Qt::AlignLeft | Qt::AlignVCenter);
  // The stretch takes up the spare width at the end, which keeps the groups packed to the left in
  // a wide window.
  bottom_row_->addStretch(1);
}

void WallSketchDialog::_sync_bottom_cluster_alignment() {
  // A resize event can arrive before _build_ui() has made the row and the canvas, as the dialog is
  // sized first.
  if (bottom_row_ == nullptr || canvas == nullptr) return;
  for (QPushButton* push : {insert_btn, delete_btn, add_segment_btn, input_btn, undo_btn, cancel_btn, reset_btn}) {
    push->setFixedWidth(kButtonWidth);
  }
  bottom_row_->setSpacing(2);
  bottom_row_->setContentsMargins(0, 0, 0, 0);
  bottom_row_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Retaining walls use a fixed gap, so the position of the canvas plays no part for them.
  int target = 17;
  if (!_is_retwall()) {
    // For walls the gap is a tenth of the canvas's distance from the dialog's left edge, never
    // below 0. A canvas that starts 160 pixels in gives a gap of 16.
    const int left = std::max(0, canvas->mapTo(this, QPoint(0, 0)).x());
    target = static_cast<int>(std::nearbyint(left * 0.1));
  }
  // The row is taken apart only when the gap really changes. This runs on every resize, and most
  // widths leave the canvas's left edge where it was.
  if (target != _bottom_gap) {
    _bottom_gap = target;
    _rebuild_bottom_cluster_host();
  }
  // Re-laid on the layout's next turn: activating here would also put back the canvas's
  // geometry while the sketch PDF export has it resized to the page.
  bottom_row_->invalidate();
}

}  // namespace kalvoro::ui
