// The planner form's construction, its connections, the tool dispatch, the plan fields and
// settings, the finish and layer combos, and the compact layout with its panel dialogs.
#include "ui/architecture/room_plan_form.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

#include "core/common/text.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/architecture/room_plan_helpers.h"

namespace kalvoro::ui {

using roomplan::RoomFinishTemplate;
using roomplan::RoomPlanRoom;

// Builds the planner form in a fixed order and wires its widgets and canvas signals to handlers
// that work on one draft. Input travels from a signal through its handler into _draft, and
// _refresh_ui then brings the widgets back in line with it. The finish and layer lists are the
// form's own copies, and the codes stored in rooms are matched against them when the finish
// templates are replaced. Combo refills and mirrored text run with signals blocked, so they do not
// come back as user input. initialise() has to run before anything else is used, because the
// widget pointers stay null until then.
const std::vector<std::pair<QString, QString>> SmartRoomFloorPlannerForm::TOOLS = {
    {"select", "Select"},  {"pan", "Pan"},       {"outer", "SW"},        {"partition", "Partition"},
    {"door", "Door"},      {"void", "Void"},     {"arc", "Arc"},         {"fillet", "Fillet"},
    {"offset", "Offset"},  {"trim", "Trim"},     {"extend", "Extend"},   {"split", "Split"},
    {"merge", "Merge"},    {"detect", "Detect"}, {"name", "Room Name"},  {"assign", "Assign"},
    {"undo", "Undo"},      {"reset", "Reset"},
};

namespace {

// The whole number before the first blank of a combo text ("25 mm" gives 25).
int leading_whole_number(const QString& text) { return text.trimmed().section(' ', 0, 0).toInt(); }

// findText matches the whole text by default, so the caller must spell the entry exactly: "25 mm"
// is found, "25" is not.
void select_combo_text(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text);
  if (index >= 0) combo->setCurrentIndex(index);
}

// Rooms live in two lists, each record with its own finish and layer codes. Code clean-up goes
// through here so that neither list keeps a code the other has already lost.
template <class Rooms, class Visit>
void for_each_room(Rooms& draft, Visit visit) {
  for (RoomPlanRoom& room : draft.rooms) visit(room);
  for (RoomPlanRoom& room : draft.room_memory) visit(room);
}

}  // namespace

// Only data is set up here. Virtual calls made from a constructor would miss the overrides of a
// derived form, so the widgets and the first _refresh_ui wait for initialise(), which create()
// calls on the finished object.
SmartRoomFloorPlannerForm::SmartRoomFloorPlannerForm(QWidget* parent)
    : QWidget(parent),
      _draft(roomplan::build_empty_room_plan_draft()),
      _finish_templates(roomplan::clone_room_finish_templates(roomplan::default_room_finish_templates())),
      _layer_stacks(roomplan::clone_room_layer_stacks(roomplan::default_room_layer_stacks())) {}

SmartRoomFloorPlannerForm::~SmartRoomFloorPlannerForm() {
  // The panels belong to the host window; without their form they would only hold dead
  // widgets, so they go with it.
  for (auto& [key, dialog] : _planner_panel_dialogs) delete dialog.data();
}

void SmartRoomFloorPlannerForm::initialise() {
  undo_shortcut = new QShortcut(QKeySequence::Undo, this);
  // Undo answers only while the focus is in this form or its child widgets. The panel dialogs are
  // windows of their own, so the shortcut does not fire from them.
  undo_shortcut->setContext(Qt::WidgetWithChildrenShortcut);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(10);
  build_top_bar(root);
  auto* body = new QHBoxLayout();
  body->setSpacing(10);
  body->addWidget(build_tool_rail());
  body->addWidget(build_centre_column(), 1);
  body->addWidget(build_inspector_column(), 0, Qt::AlignTop | Qt::AlignRight);
  root->addLayout(body, 1);

  canvas->set_draft(_draft);
  // Must come before connect_widgets(), so that choosing the first combo entries sends nothing
  // back into the draft.
  show_plan_settings();
  connect_widgets();
  _reload_finish_template_combo();
  _reload_layer_stack_combo();
  _ensure_default_layer_assignments();
  layer_group->hide();
  _install_compact_workspace_layout();
  // Opens the gate in _sync_plan_fields and _sync_plan_settings. It is set only once all widgets
  // exist and hold their first values, since those handlers read several fields at a time.
  _forms_ready = true;
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::connect_widgets() {
  for (const auto& [key, button] : _tool_buttons) {
    const QString tool = key;
    connect(button, &QPushButton::clicked, this, [this, tool] { _handle_tool_action(tool); });
  }
  // All four fields share one handler, which needs the sender to know which text is the newest.
  // textChanged also fires on setText, so the handler has to block signals when it writes the
  // matching field.
  for (QLineEdit* field : {plan_code_top, floor_name_top, plan_code_input, plan_floor_input}) {
    connect(field, &QLineEdit::textChanged, this, [this, field] { _sync_plan_fields(field); });
  }
  connect(snap_combo, &QComboBox::currentTextChanged, this, [this] { _sync_plan_settings(); });
  connect(tolerance_combo, &QComboBox::currentTextChanged, this, [this] { _sync_plan_settings(); });
  connect(layer_stack_combo, &QComboBox::currentIndexChanged, this, [this] { _refresh_layer_preview(); });
  // editingFinished comes on Enter or loss of focus, so a name is applied when it is complete and
  // not at each keystroke.
  connect(room_name_input, &QLineEdit::editingFinished, this, [this] { _apply_room_name(); });
  // currentIndexChanged also fires when code changes the index. Any refill of this combo therefore
  // has to block its signals, or it would apply a template to rooms nobody meant to change.
  connect(finish_template_combo, &QComboBox::currentIndexChanged, this, [this] { _apply_finish_template(); });
  connect(manage_finish_templates_btn, &QPushButton::clicked, this, [this] { _open_finish_template_manager(); });
  connect(apply_finish_connected_btn, &QPushButton::clicked, this, [this] { _apply_finish_to_connected_set(); });
  connect(room_schedule_table, &QTableWidget::itemSelectionChanged, this,
          [this] { _on_schedule_selection_changed(); });
  connect(select_all_rooms_btn, &QPushButton::clicked, this, [this] { _select_all_rooms(); });
  connect(select_unassigned_btn, &QPushButton::clicked, this, [this] { _select_unassigned_rooms(); });
  connect(clear_room_selection_btn, &QPushButton::clicked, this, [this] { _clear_room_selection(); });
  connect(select_connected_btn, &QPushButton::clicked, this, [this] { _select_connected_rooms(); });
  connect(select_same_finish_btn, &QPushButton::clicked, this, [this] { _select_same_finish_rooms(); });
  connect(warning_filter_combo, &QComboBox::currentIndexChanged, this, [this] { _refresh_ui(); });
  connect(warning_table, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { _jump_to_warning(row, column); });
  connect(detect_btn, &QPushButton::clicked, this, [this] { _detect_rooms(); });
  connect(validate_btn, &QPushButton::clicked, this, [this] { _validate_plan(); });
  connect(export_btn, &QPushButton::clicked, this, [this] { _show_export_message(); });
  connect(save_btn, &QPushButton::clicked, this, [this] { _save_draft_feedback(); });
  connect(add_segment_btn, &QPushButton::clicked, this, [this] { _add_segment_from_inputs(); });
  connect(apply_arc_btn, &QPushButton::clicked, this, [this] { _apply_arc_to_selected_segment(); });
  connect(apply_fillet_btn, &QPushButton::clicked, this, [this] { _apply_fillet_to_selected_node(); });
  connect(add_door_btn, &QPushButton::clicked, this, [this] { _add_door_from_inputs(); });
  // The lambda drops the checked flag of clicked and lets the default arguments stand: no anchor
  // override, no room override, interactive.
  connect(add_void_btn, &QPushButton::clicked, this, [this] { _add_void_from_inputs(); });
  connect(apply_offset_btn, &QPushButton::clicked, this, [this] { _apply_offset(); });
  connect(apply_trim_btn, &QPushButton::clicked, this, [this] { _apply_trim(); });
  connect(apply_extend_btn, &QPushButton::clicked, this, [this] { _apply_extend(); });
  connect(split_segment_btn, &QPushButton::clicked, this, [this] { _split_selected_segment(); });
  connect(merge_segment_btn, &QPushButton::clicked, this, [this] { _merge_selected_partition(); });
  connect(clear_anchor_btn, &QPushButton::clicked, this, [this] { canvas->set_selected_anchor_point(std::nullopt); });
  connect(undo_shortcut, &QShortcut::activated, this, [this] { _undo_last_action(); });
  connect(canvas, &RoomPlanCanvas::anchor_selected, this, [this](const Json& point) { _on_anchor_selected(point); });
  connect(canvas, &RoomPlanCanvas::segment_selected, this, [this](const Json& hit) { _on_segment_selected(hit); });
  connect(canvas, &RoomPlanCanvas::room_selected, this, [this](const QString& code) { _on_room_selected(code); });
  connect(canvas, &RoomPlanCanvas::segment_context_requested, this,
          [this](const Json& hit) { _show_segment_context_menu(hit); });
  connect(canvas, &RoomPlanCanvas::door_context_requested, this,
          [this](const Json& hit) { _show_door_context_menu(hit); });
  connect(canvas, &RoomPlanCanvas::void_context_requested, this,
          [this](const Json& hit) { _show_void_context_menu(hit); });
  connect(canvas, &RoomPlanCanvas::void_move_requested, this,
          [this](const Json& move) { _move_void_from_canvas(move); });
  connect(canvas, &RoomPlanCanvas::void_requested, this,
          [this](const Json& request) { _handle_canvas_void_request(request); });
}

// ---- host dialog ----------------------------------------------------------------------------

void SmartRoomFloorPlannerForm::attach_workspace_menu_buttons(const std::vector<QAbstractButton*>& buttons) {
  // The buttons are remembered before the layout check, so the list is filled even when there is
  // no top bar to put them in.
  _workspace_menu_buttons.assign(buttons.begin(), buttons.end());
  if (!top_bar_layout) return;
  int position = 2;
  for (QAbstractButton* button : buttons) {
    // The position moves on only for a real button, so null entries leave no gap: for A, null, B
    // the buttons land at 2 and 3.
    if (button) top_bar_layout->insertWidget(position++, button);
  }
}

void SmartRoomFloorPlannerForm::attach_workspace_dialog_actions(const std::vector<QAbstractButton*>& buttons) {
  _workspace_dialog_buttons.assign(buttons.begin(), buttons.end());
  if (!top_bar_layout) return;
  for (QAbstractButton* button : buttons) {
    if (button) top_bar_layout->addWidget(button);
  }
}

void SmartRoomFloorPlannerForm::open_workspace_panel(const QString& key) {
  const auto found = _planner_panel_dialogs.find(key.trimmed().toLower());
  // The second test covers a dialog that was destroyed while its key stayed in the map. An unknown
  // key is ignored in the same way.
  if (found == _planner_panel_dialogs.end() || !found->second) return;
  room_plan::PlannerPanelDialog* dialog = found->second;
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

// ---- tools ----------------------------------------------------------------------------------

QString SmartRoomFloorPlannerForm::active_tool() const {
  // The stored tool is cleaned on reading, so a draft holding " Door " still counts as "door" and
  // a blank one as "select".
  const QString tool = to_qstring(_draft.selected_tool).trimmed().toLower();
  return tool.isEmpty() ? QStringLiteral("select") : tool;
}

bool SmartRoomFloorPlannerForm::cancel_active_tool() {
  if (active_tool() == "select") return false;
  _handle_tool_action("select");
  return true;
}

// Detect, undo and reset are one-shot actions: they run at once and leave selected_tool alone
// here, so the tool that was armed is not replaced by the action's key. Any other key becomes the
// armed tool and shows after the refresh.
void SmartRoomFloorPlannerForm::_handle_tool_action(const QString& key) {
  if (key == "detect") {
    _detect_rooms();
  } else if (key == "undo") {
    _undo_last_action();
  } else if (key == "reset") {
    _reset_plan();
  } else {
    _draft.selected_tool = key.isEmpty() ? std::string("select") : to_utf8(key);
    _refresh_ui();
  }
}

void SmartRoomFloorPlannerForm::_refresh_tool_buttons() {
  const QString tool = active_tool();
  for (const auto& [key, button] : _tool_buttons) {
    // The one-shot keys are ruled out by name, so their buttons are not highlighted even if a
    // draft carries such a key as its selected tool.
    const bool primary = key == tool && key != "detect" && key != "undo" && key != "reset";
    room_plan::_style_tool_button(button, primary, RAIL_BUTTON_PADDING);
  }
}

void SmartRoomFloorPlannerForm::_refresh_context_groups() {
  const QString tool = active_tool();
  QString shown = "segment";
  // A selected room outranks the armed tool: with a room selected and "door" armed, the room group
  // shows and the door group stays hidden. Tools without a branch of their own, such as "arc" or
  // "fillet", keep the segment group.
  if (!_selected_room_code.isEmpty() || tool == "name" || tool == "assign") {
    shown = "room";
  } else if (tool == "door") {
    shown = "door";
  } else if (tool == "void") {
    shown = "void";
  } else if (tool == "trim" || tool == "merge" || tool == "split" || tool == "extend" || tool == "offset") {
    shown = "edit";
  }
  for (const auto& [key, group] : _context_groups) group->setVisible(key == shown);
}

// ---- plan fields and settings ---------------------------------------------------------------

void SmartRoomFloorPlannerForm::_sync_plan_fields(QLineEdit* source) {
  if (!_forms_ready) return;
  QString plan_code = plan_code_input->text().trimmed();
  QString floor_name = plan_floor_input->text().trimmed();
  const auto write_quietly = [](QLineEdit* field, const QString& text) {
    // Without the blocker, setText would emit textChanged and call this method again with the
    // partner as the source.
    const QSignalBlocker blocker(field);
    field->setText(text);
  };
  if (source == plan_code_top) {
    plan_code = plan_code_top->text().trimmed();
    write_quietly(plan_code_input, plan_code);
  } else if (source == floor_name_top) {
    floor_name = floor_name_top->text().trimmed();
    write_quietly(plan_floor_input, floor_name);
  } else {
    write_quietly(plan_code_top, plan_code);
    write_quietly(floor_name_top, floor_name);
  }
  _draft.plan_code = to_utf8(plan_code);
  _draft.floor_name = to_utf8(floor_name);
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::_sync_plan_settings() {
  if (!_forms_ready) return;
  // Text that does not start with a whole number gives 0, which show_plan_settings reads as "use
  // the default".
  _draft.snap_mm = leading_whole_number(snap_combo->currentText());
  _draft.tolerance_mm = leading_whole_number(tolerance_combo->currentText());
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::show_plan_settings() {
  const int snap = _draft.snap_mm == 0 ? roomplan::kDefaultSnapMm : _draft.snap_mm;
  // Both values are read before either combo is touched. Once the signals are connected, a changed
  // snap entry runs _sync_plan_settings at once, which writes the old tolerance text into the
  // draft; this local copy still holds the right value for the second combo.
  const int tolerance = _draft.tolerance_mm == 0 ? roomplan::kDefaultToleranceMm : _draft.tolerance_mm;
  select_combo_text(snap_combo, QString::number(snap) + " mm");
  select_combo_text(tolerance_combo, QString::number(tolerance) + " mm");
}

// ---- finish templates and layer stacks ------------------------------------------------------

std::map<std::string, RoomFinishTemplate> SmartRoomFloorPlannerForm::_finish_template_map() const {
  std::map<std::string, RoomFinishTemplate> map;
  for (const RoomFinishTemplate& row : _finish_templates) {
    const std::string code = trim(row.template_code);
    // Keys are trimmed and a later row replaces an earlier one, so rows "F1" and " F1 " end as one
    // entry holding the second. Rows with a blank code are left out.
    if (!code.empty()) map[code] = row;
  }
  return map;
}

QString SmartRoomFloorPlannerForm::_default_layer_stack_code() const {
  return to_qstring(roomplan::default_room_layer_stack_code(_layer_stacks));
}

void SmartRoomFloorPlannerForm::_ensure_default_layer_assignments() {
  const std::string code = to_utf8(_default_layer_stack_code());
  if (code.empty()) return;
  for_each_room(_draft, [&](RoomPlanRoom& room) {
    // Only blank codes are filled; a room that already names a stack keeps it, even one that is
    // not in the list. Dropping unknown codes is the job of _normalize_room_assignments.
    if (trim(room.layer_stack_code).empty()) room.layer_stack_code = code;
  });
}

void SmartRoomFloorPlannerForm::_normalize_room_assignments() {
  std::set<std::string> finish_codes;
  for (const RoomFinishTemplate& row : _finish_templates) finish_codes.insert(row.template_code);
  std::set<std::string> stack_codes;
  for (const roomplan::RoomLayerStack& stack : _layer_stacks) stack_codes.insert(stack.stack_code);
  for_each_room(_draft, [&](RoomPlanRoom& room) {
    // The blank test trims but the lookup does not, so codes must match exactly: "F1 " is cleared
    // when the list holds only "F1".
    if (!trim(room.finish_template_code).empty() && !finish_codes.contains(room.finish_template_code)) {
      room.finish_template_code.clear();
    }
    if (!trim(room.layer_stack_code).empty() && !stack_codes.contains(room.layer_stack_code)) {
      room.layer_stack_code.clear();
    }
  });
  // Has to follow the clearing above: a room whose stack is gone is blank by now and receives the
  // default here. Finish codes get no such default and stay empty.
  _ensure_default_layer_assignments();
}

void SmartRoomFloorPlannerForm::_reload_finish_template_combo() {
  // The choice is read before clear() wipes it and is looked up again by code, so it survives a
  // new order or a new name. If its template is gone, the combo falls back to the placeholder at
  // index 0.
  const QString current = finish_template_combo->currentData().toString();
  // Adding the first item to an empty combo already changes its index, so the blocker has to be in
  // place before the refill and last to the end.
  const QSignalBlocker blocker(finish_template_combo);
  finish_template_combo->clear();
  finish_template_combo->addItem(FINISH_PLACEHOLDER, QString());
  for (const RoomFinishTemplate& row : _finish_templates) {
    finish_template_combo->addItem(to_qstring(row.template_code + " - " + row.template_name),
                                   to_qstring(row.template_code));
  }
  const int index = finish_template_combo->findData(current);
  finish_template_combo->setCurrentIndex(index >= 0 ? index : 0);
}

void SmartRoomFloorPlannerForm::_reload_layer_stack_combo() {
  const QString current = layer_stack_combo->currentData().toString().trimmed();
  {
    const QSignalBlocker blocker(layer_stack_combo);
    layer_stack_combo->clear();
    for (const roomplan::RoomLayerStack& stack : _layer_stacks) {
      layer_stack_combo->addItem(to_qstring(stack.stack_code + " - " + stack.stack_name), to_qstring(stack.stack_code));
    }
    // The choice falls through in order: the stack shown before, the default stack, the first
    // entry, and -1 when the list is empty.
    int index = current.isEmpty() ? -1 : layer_stack_combo->findData(current);
    if (index < 0) index = layer_stack_combo->findData(_default_layer_stack_code());
    if (index < 0 && layer_stack_combo->count() > 0) index = 0;
    layer_stack_combo->setCurrentIndex(index);
  }
  // The blocked signals also kept the preview from following the new index, so it is brought up to
  // date by hand.
  _refresh_layer_preview();
}

void SmartRoomFloorPlannerForm::_refresh_layer_preview() {
  const QString code = layer_stack_combo->currentData().toString();
  for (const roomplan::RoomLayerStack& stack : _layer_stacks) {
    if (to_qstring(stack.stack_code) == code) {
      layer_preview_label->setText(to_qstring(stack.preview_layers));
      return;
    }
  }
  layer_preview_label->setText("-");
}

// The new list must be in place first, because the room check and the combo both read
// _finish_templates. There is no refresh here; the caller does it.
void SmartRoomFloorPlannerForm::_replace_finish_templates(const std::vector<RoomFinishTemplate>& templates) {
  _finish_templates = roomplan::clone_room_finish_templates(templates);
  _normalize_room_assignments();
  _reload_finish_template_combo();
}

void SmartRoomFloorPlannerForm::_open_finish_template_manager() {
  const auto templates = room_plan::edit_finish_templates(this, _finish_templates);
  // An empty result leaves the templates, the rooms and the combo untouched.
  if (!templates) return;
  _replace_finish_templates(*templates);
  _refresh_ui();
}

// ---- compact layout -------------------------------------------------------------------------

void SmartRoomFloorPlannerForm::_install_compact_workspace_layout() {
  // A second call would wrap groups that already sit in dialogs, so a filled map ends it here.
  if (!_planner_panel_dialogs.empty()) return;
  // The host is the window at the time of the build. A form created without a parent is its own
  // window, and the dialogs then become its children.
  QWidget* host = window() ? window() : this;
  const std::vector<std::tuple<QString, QString, QGroupBox*>> panels = {
      {"plan", "Plan Setup", plan_group}, {"finish", "Finish", finish_group}, {"warnings", "Warnings", warning_group}};
  for (const auto& [key, title, group] : panels) {
    // removeWidget only takes the group out of the layout; it neither deletes nor hides it, so the
    // group can be handed to its dialog.
    inspector_layout->removeWidget(group);
    auto* dialog = new room_plan::PlannerPanelDialog(title, group, host);
    dialog->hide();
    _planner_panel_dialogs[key] = dialog;
  }
  // The layer group leaves the column without getting a dialog. Its widgets live on hidden, so the
  // layer combo and preview can still be filled and read.
  inspector_layout->removeWidget(layer_group);
  layer_group->hide();
  _refresh_context_groups();
}

}  // namespace kalvoro::ui
