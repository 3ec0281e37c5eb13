// The planner form's widgets: top bar, tool rail, canvas with the bottom tray, and the
// inspector groups. Every field gets its first text here, before any handler is connected.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/architecture/room_plan_canvas.h"
#include "ui/architecture/room_plan_form.h"
#include "ui/architecture/room_plan_helpers.h"

namespace kalvoro::ui {

using room_plan::_group_title;
using room_plan::_tool_button;

namespace {

// The rule is tied to the object name because QLabel derives from QFrame: a bare "QFrame" selector
// would also draw the border and rounded corners around every label placed inside. The frame has
// no parent yet, so the layout or splitter it is added to takes ownership.
QFrame* white_frame(const char* name) {
  auto* frame = new QFrame();
  frame->setObjectName(name);
  frame->setStyleSheet(QString("QFrame#%1 { background: #ffffff; border: 1px solid #d6dfeb; border-radius: 16px; }")
                           .arg(name));
  return frame;
}

// Builds the style from its arguments, so ("#203a63", 11, bold) gives "color: #203a63; font-size:
// 11px; font-weight: 700; background: transparent;". Wrapping is on by default because these texts
// are sentences set in narrow columns, the inspector being 160 px wide.
QLabel* styled_label(const QString& text, const char* colour, int pixels, bool bold = false, bool wrap = true) {
  auto* label = new QLabel(text);
  label->setWordWrap(wrap);
  label->setStyleSheet(QString("color: %1; font-size: %2px;%3 background: transparent;")
                           .arg(colour)
                           .arg(pixels)
                           .arg(bold ? " font-weight: 700;" : ""));
  return label;
}

// Constructing the layout with the group installs it there, so widgets added later become the
// group's children. A widget holds a single layout, so call this once for a group.
QVBoxLayout* group_layout(QGroupBox* group) {
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(12, 18, 12, 12);
  layout->setSpacing(6);
  return layout;
}

// Stacks the caption above its field, and the order of calls is the order on screen. The caption
// label is not kept, so a caption that must change later needs its own member instead.
void add_field(QVBoxLayout* layout, const QString& caption, QWidget* field) {
  layout->addWidget(new QLabel(caption));
  layout->addWidget(field);
}

QLineEdit* line_edit(const QString& text = {}) {
  auto* edit = new QLineEdit(text);
  return edit;
}

// Qt makes the first item of an empty combo box current, so the first entry is also the field's
// default: reordering a list changes what the form starts with. The entries carry no item data, so
// readers have to go by text or index.
QComboBox* combo(const QStringList& entries) {
  auto* box = new QComboBox();
  box->addItems(entries);
  return box;
}

// The first number is the cell text size and the second the header padding, both in pixels: the
// room schedule passes 11 and 6, the warning table 10 and 5.
QString table_style(int text_px, int header_padding_px) {
  return QString(
             "QTableWidget { border: 1px solid #d7dfeb; border-radius: 12px; background: #fbfdff; color: #203a63;"
             " font-size: %1px; }"
             "QHeaderView::section { background: #edf2fa; color: #203a63; font-weight: 700; border: none;"
             " border-bottom: 1px solid #d7dfeb; padding: %2px; }")
      .arg(text_px)
      .arg(header_padding_px);
}

// Starts with no rows; the refresh fills them. The header list fixes the column count, and code
// that fills or reads a table addresses columns by position, so a changed header list needs the
// same change there.
QTableWidget* table(const QStringList& headers, int text_px, int header_padding_px) {
  auto* widget = new QTableWidget(0, static_cast<int>(headers.size()));
  widget->setHorizontalHeaderLabels(headers);
  widget->verticalHeader()->setVisible(false);
  widget->horizontalHeader()->setStretchLastSection(true);
  widget->horizontalHeader()->setFixedHeight(24);
  // A click selects the whole row, which means the table reports one selected item per filled
  // column. The schedule's selection slot has to reduce these to one code per room.
  widget->setSelectionBehavior(QAbstractItemView::SelectRows);
  widget->setStyleSheet(table_style(text_px, header_padding_px));
  return widget;
}

}  // namespace

// Creates the bar and adds it to the form's root layout itself, unlike the builders below that
// return their widget for the caller to place. The 8 px margins above and below take 16 of the
// bar's 40 px, which leaves the 24 px given to the two fields, so these numbers have to change
// together.
void SmartRoomFloorPlannerForm::build_top_bar(QVBoxLayout* root) {
  top_bar = white_frame("plannerTopBar");
  top_bar->setFixedHeight(40);
  top_bar_layout = new QHBoxLayout(top_bar);
  top_bar_layout->setContentsMargins(12, 8, 12, 8);
  top_bar_layout->setSpacing(8);
  plan_code_top = line_edit();
  plan_code_top->setPlaceholderText("Plan Code");
  floor_name_top = line_edit();
  floor_name_top->setPlaceholderText("Floor");
  for (QLineEdit* field : {plan_code_top, floor_name_top}) {
    field->setMaximumWidth(132);
    field->setFixedHeight(24);
    field->setStyleSheet(
        "QLineEdit { border: 1px solid #cfd7e6; border-radius: 10px; padding: 0 10px; background: #fbfdff;"
        " color: #203a63; font-size: 11px; font-weight: 600; }");
    top_bar_layout->addWidget(field);
  }
  // The stretch takes the spare width, keeping the two fields at the left end and the four buttons
  // at the right.
  top_bar_layout->addStretch(1);
  detect_btn = _tool_button("Detect Rooms", true);
  detect_btn->setToolTip(
      "Klik setelah jaringan dinding SW tersambung dan loop tertutup valid. System akan membentuk room dari face "
      "tertutup yang terbaca.");
  validate_btn = _tool_button("Validate");
  export_btn = _tool_button("Export");
  save_btn = _tool_button("Save Draft");
  for (QPushButton* button : {detect_btn, validate_btn, export_btn, save_btn}) top_bar_layout->addWidget(button);
  root->addWidget(top_bar);
}

// Makes one button per entry of TOOLS, in that order, so a new tool gets its button from the table
// alone.
QFrame* SmartRoomFloorPlannerForm::build_tool_rail() {
  tool_rail = white_frame("plannerToolRail");
  tool_rail->setFixedWidth(104);
  auto* layout = new QVBoxLayout(tool_rail);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  for (const auto& [key, label] : TOOLS) {
    QPushButton* button = _tool_button(label);
    // Kept under the tool's key, so later code can find the button of the active tool without
    // knowing its label.
    _tool_buttons[key] = button;
    layout->addWidget(button);
  }
  layout->addStretch(1);
  return tool_rail;
}

// The canvas has to be added before the tray, because the stretch factors and sizes below go by
// position: 0 is the canvas, 1 the tray.
QWidget* SmartRoomFloorPlannerForm::build_centre_column() {
  centre_splitter = new QSplitter(Qt::Vertical);
  // Stops the user from dragging the handle until the canvas or the tray disappears.
  centre_splitter->setChildrenCollapsible(false);
  canvas = new RoomPlanCanvas();
  centre_splitter->addWidget(canvas);
  centre_splitter->addWidget(build_bottom_tray());
  // With factors 1 and 0 the canvas takes the height gained when the window grows. The tray starts
  // at 200 px, inside the 170 to 210 px it is limited to.
  centre_splitter->setStretchFactor(0, 1);
  centre_splitter->setStretchFactor(1, 0);
  centre_splitter->setSizes({620, 200});
  return centre_splitter;
}

// Lays out the room schedule on the left and the texts with the selection buttons on the right.
// The texts set here last until the first refresh or selection command replaces them.
QFrame* SmartRoomFloorPlannerForm::build_bottom_tray() {
  bottom_tray = white_frame("plannerBottomTray");
  bottom_tray->setMinimumHeight(170);
  bottom_tray->setMaximumHeight(210);
  auto* layout = new QHBoxLayout(bottom_tray);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(12);

  room_schedule_table = table({"Room", "Finish", "Screed", "Net Area", "Connected"}, 11, 6);
  room_schedule_table->setMinimumWidth(360);
  // Allows Ctrl and Shift clicks to pick several rooms, which the finish commands can then treat
  // as one selection.
  room_schedule_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(room_schedule_table, 1);

  auto* info = new QWidget();
  info->setMinimumWidth(470);
  // Both halves have stretch 1, but this one stops growing at 560 px; on a wide window the rest
  // goes to the schedule.
  info->setMaximumWidth(560);
  info->setStyleSheet("background: transparent;");
  auto* column = new QVBoxLayout(info);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  selection_info_label = styled_label(
      "Selection Info\nKlik node untuk anchor atau klik area room untuk memilih room. Setelah jaringan dinding SW "
      "tertutup, klik Detect Rooms.",
      "#203a63", 11, true);
  validation_log_label = styled_label("Validation Log\nBelum ada validasi dijalankan.", "#566f91", 11);
  quick_assign_label = styled_label(
      "Quick Assign\nDetect Rooms membaca loop tertutup dari jaringan dinding SW. Room baru akan muncul di tabel "
      "saat loop valid terbentuk.",
      "#566f91", 11);
  column->addWidget(selection_info_label);
  column->addWidget(validation_log_label);
  column->addWidget(quick_assign_label);
  // The selection buttons share one row: with the three texts above them, a second row
  // would not fit the tray's 210 px without cutting the last text lines.
  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  select_all_rooms_btn = _tool_button("Select All");
  select_unassigned_btn = _tool_button("Select Unassigned");
  clear_room_selection_btn = _tool_button("Clear Selection");
  select_connected_btn = _tool_button("Select Connected");
  select_same_finish_btn = _tool_button("Same Finish");
  select_same_layer_btn = _tool_button("Same Layer");
  // Created and placed like the others but hidden. A box layout gives a hidden widget no space,
  // and the pointer stays valid for the button state update, which disables it on each refresh.
  select_same_layer_btn->hide();
  for (QPushButton* button : {select_all_rooms_btn, select_unassigned_btn, clear_room_selection_btn, select_connected_btn,
                              select_same_finish_btn, select_same_layer_btn}) {
    // Fixes the natural width as the minimum, so that a tight row cannot squeeze a button until
    // its caption is cut.
    button->setMinimumWidth(button->sizeHint().width());
    row->addWidget(button);
  }
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
  layout->addWidget(info, 1);
  return bottom_tray;
}

// The build calls have to come before the loop and the map below, since both read the group
// pointers that those calls assign. The order on screen comes from the loop, not from the order of
// the calls.
QWidget* SmartRoomFloorPlannerForm::build_inspector_column() {
  inspector_panel = new QWidget();
  inspector_panel->setFixedWidth(160);
  inspector_panel->setStyleSheet("background: transparent;");
  inspector_layout = new QVBoxLayout(inspector_panel);
  inspector_layout->setContentsMargins(0, 0, 0, 0);
  inspector_layout->setSpacing(8);
  build_plan_group();
  build_segment_group();
  build_door_group();
  build_void_group();
  build_edit_group();
  build_room_group();
  build_finish_group();
  build_layer_group();
  build_warning_group();
  for (QGroupBox* group : {plan_group, segment_group, door_group, void_group, edit_group, room_group, finish_group,
                           layer_group, warning_group}) {
    inspector_layout->addWidget(group);
  }
  inspector_layout->addStretch(1);
  // Maps a context name to its group for the context refresh. The plan, finish, layer and warning
  // groups are left out, so that map has no hold on them.
  _context_groups = {{"segment", segment_group},
                     {"door", door_group},
                     {"void", void_group},
                     {"edit", edit_group},
                     {"room", room_group}};
  return inspector_panel;
}

// Plan code and floor have a second pair of fields in the top bar. Nothing here links the pairs,
// so code that sets one has to set the other too.
void SmartRoomFloorPlannerForm::build_plan_group() {
  plan_group = _group_title("Plan Setup");
  QVBoxLayout* layout = group_layout(plan_group);
  plan_code_input = line_edit();
  plan_floor_input = line_edit();
  // The unit is part of the entry text, so a reader has to separate the number from " mm". The
  // form starts with a 10 mm snap and a 2 mm tolerance.
  snap_combo = combo({"10 mm", "25 mm", "50 mm", "100 mm"});
  tolerance_combo = combo({"2 mm", "5 mm", "10 mm", "20 mm"});
  add_field(layout, "Plan Code", plan_code_input);
  add_field(layout, "Floor", plan_floor_input);
  add_field(layout, "Default Snap", snap_combo);
  add_field(layout, "Tolerance", tolerance_combo);
}

// The fields hold plain text in the units of their captions. Lengths are typed in millimetres
// while the draft's segments keep theirs in metres, so "4000" stands for a length_m of 4.0.
void SmartRoomFloorPlannerForm::build_segment_group() {
  segment_group = _group_title("Boundary / Segment");
  QVBoxLayout* layout = group_layout(segment_group);
  segment_direction = combo({"Right", "Left", "Up", "Down", "By Angle"});
  segment_length = line_edit("4000");
  segment_angle = line_edit("0.0");
  segment_radius = line_edit("0");
  segment_wall_thickness = line_edit("150");
  add_field(layout, "Direction", segment_direction);
  add_field(layout, "Length (mm)", segment_length);
  add_field(layout, "Angle (deg)", segment_angle);
  add_field(layout, "Radius (mm)", segment_radius);
  add_field(layout, "Wall Thick (mm)", segment_wall_thickness);
  // The same words that _anchor_text gives when the canvas has no anchor, so the first refresh
  // does not change the label.
  anchor_value_label = styled_label("Auto / follow last endpoint", "#203a63", 11, true);
  add_field(layout, "Anchor Point", anchor_value_label);
  add_segment_btn = _tool_button("Add Segment", true);
  apply_arc_btn = _tool_button("Apply Arc");
  apply_fillet_btn = _tool_button("Apply Fillet");
  clear_anchor_btn = _tool_button("Clear Anchor");
  for (QPushButton* button : {add_segment_btn, apply_arc_btn, apply_fillet_btn, clear_anchor_btn}) {
    layout->addWidget(button);
  }
}

// The label repeats the segment chosen on the canvas; it shows the same text as the one in the
// edit group. Add Door is enabled while such a segment exists.
void SmartRoomFloorPlannerForm::build_door_group() {
  door_group = _group_title("Door");
  QVBoxLayout* layout = group_layout(door_group);
  door_selected_segment_label = styled_label("Pilih segment untuk menempatkan door.", "#5b7394", 11);
  add_field(layout, "Selected Segment", door_selected_segment_label);
  door_width_input = line_edit("900");
  add_field(layout, "Door Width (mm)", door_width_input);
  add_door_btn = _tool_button("Add Door", true);
  layout->addWidget(add_door_btn);
}

void SmartRoomFloorPlannerForm::build_void_group() {
  void_group = _group_title("Void");
  QVBoxLayout* layout = group_layout(void_group);
  void_width_input = line_edit("1200");
  void_length_input = line_edit("1200");
  add_field(layout, "Void Width (mm)", void_width_input);
  add_field(layout, "Void Length (mm)", void_length_input);
  add_void_btn = _tool_button("Add Void", true);
  layout->addWidget(add_void_btn);
}

// These tools work on the selected segment, and some need more: trim and extend also want an
// anchor, and the merge button wants a partition. The button state update applies these rules.
void SmartRoomFloorPlannerForm::build_edit_group() {
  edit_group = _group_title("Advanced Edit");
  QVBoxLayout* layout = group_layout(edit_group);
  selected_segment_label = styled_label("Belum ada segment terpilih.", "#5b7394", 11);
  add_field(layout, "Selected Segment", selected_segment_label);
  offset_distance_input = line_edit("1000");
  add_field(layout, "Offset Distance (mm)", offset_distance_input);
  offset_target_combo = combo({"Partition", "SW"});
  add_field(layout, "Offset Output Type", offset_target_combo);
  apply_offset_btn = _tool_button("Apply Offset");
  apply_trim_btn = _tool_button("Apply Trim");
  apply_extend_btn = _tool_button("Apply Extend");
  split_segment_btn = _tool_button("Split Selected");
  merge_segment_btn = _tool_button("Merge Rooms");
  for (QPushButton* button : {apply_offset_btn, apply_trim_btn, apply_extend_btn, split_segment_btn, merge_segment_btn}) {
    layout->addWidget(button);
  }
}

void SmartRoomFloorPlannerForm::build_room_group() {
  room_group = _group_title("Room");
  QVBoxLayout* layout = group_layout(room_group);
  room_code_input = line_edit();
  // The code is the key by which selection, schedule and connected room lists find a room, so it
  // is shown but cannot be typed over. With several rooms selected the field shows a count
  // instead.
  room_code_input->setReadOnly(true);
  room_name_input = line_edit();
  add_field(layout, "Room Code", room_code_input);
  add_field(layout, "Room Name", room_name_input);
  room_gross_label = new QLabel("0.00 m2");
  room_net_label = new QLabel("0.00 m2");
  room_skirting_label = new QLabel("0 mm");
  room_connected_label = new QLabel("-");
  room_connected_label->setWordWrap(true);
  add_field(layout, "Gross Area", room_gross_label);
  add_field(layout, "Net Area", room_net_label);
  add_field(layout, "Skirting", room_skirting_label);
  add_field(layout, "Connected Rooms", room_connected_label);
}

void SmartRoomFloorPlannerForm::build_finish_group() {
  finish_group = _group_title("Finish");
  QVBoxLayout* layout = group_layout(finish_group);
  finish_target_label = styled_label("Selected Rooms: -", "#5b7394", 11, true);
  finish_apply_hint = styled_label("Pilih finish template untuk room yang sedang dipilih.", "#6d7f97", 10);
  layout->addWidget(finish_target_label);
  layout->addWidget(finish_apply_hint);
  // Left empty here. Whoever fills it must store the template code as item data, because the
  // inspector looks entries up by that data and the finish commands read it back.
  finish_template_combo = new QComboBox();
  add_field(layout, "Finish Template", finish_template_combo);
  manage_finish_templates_btn = _tool_button("Manage Templates");
  apply_finish_connected_btn = _tool_button("Apply To Connected");
  layout->addWidget(manage_finish_templates_btn);
  layout->addWidget(apply_finish_connected_btn);
}

void SmartRoomFloorPlannerForm::build_layer_group() {
  layer_group = _group_title("Layer Stack");
  QVBoxLayout* layout = group_layout(layer_group);
  layer_target_label = new QLabel("Selected Rooms: -");
  layout->addWidget(layer_target_label);
  layer_stack_combo = new QComboBox();
  add_field(layout, "Layer Stack", layer_stack_combo);
  layer_preview_label = styled_label("", "#5b7394", 11);
  layout->addWidget(layer_preview_label);
  manage_layer_stacks_btn = _tool_button("Manage Layer Stacks");
  apply_layer_connected_btn = _tool_button("Apply To Connected");
  // Hidden and disabled together with the disabled combo above: the layer stack is shown here, not
  // chosen. The button state update disables them again on each refresh, so enabling one here
  // alone would not last.
  for (QPushButton* button : {manage_layer_stacks_btn, apply_layer_connected_btn}) {
    button->hide();
    button->setEnabled(false);
    layout->addWidget(button);
  }
  layer_stack_combo->setEnabled(false);
}

void SmartRoomFloorPlannerForm::build_warning_group() {
  warning_group = _group_title("Warnings");
  QVBoxLayout* layout = group_layout(warning_group);
  warning_label = styled_label(
      "Planner aktif: draw geometry, pilih segment/room, lalu gunakan detect, assignment, dan edit tools.", "#6d5420",
      11);
  layout->addWidget(warning_label);
  // The refresh compares these entries by their exact text; a reworded entry would match no
  // severity there and so show all issues.
  warning_filter_combo = combo({"All Issues", "Errors Only", "Warnings Only", "Info Only"});
  layout->addWidget(warning_filter_combo);
  // The third column does more than show text: its cells carry the whole issue, which the jump to
  // a warning reads back. Keep its position in step with both.
  warning_table = table({"Severity", "Type", "Issue"}, 10, 5);
  warning_table->setMinimumHeight(132);
  warning_table->setMaximumHeight(168);
  layout->addWidget(warning_table);
}

}  // namespace kalvoro::ui
