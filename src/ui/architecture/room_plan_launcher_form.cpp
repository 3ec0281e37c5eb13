// The Floor Finish tab's layout, its refresh and the material table with its rules.
#include "ui/architecture/room_plan_launcher_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "ui/architecture/room_plan_helpers.h"
#include "ui/kit/action_guard.h"

namespace kalvoro::ui {

using roomplan::RoomFinishTemplate;

namespace room_plan {

// Gaps are filled first: with "ff-01 " and "FF-03" in use the result is "FF-02". The search ends
// because n templates can block at most n numbers.
std::string _next_material_code(const std::vector<RoomFinishTemplate>& templates) {
  std::set<QString> used;
  for (const RoomFinishTemplate& row : templates) used.insert(to_qstring(row.template_code).trimmed().toUpper());
  for (int number = 1;; ++number) {
    // The width of 2 is a minimum: 7 gives "FF-07", 100 gives "FF-100".
    const QString code = QString("FF-%1").arg(number, 2, 10, QChar('0'));
    if (!used.contains(code)) return to_utf8(code);
  }
}

RoomFinishTemplate _new_material_template(const std::vector<RoomFinishTemplate>& templates) {
  // The seed is a copy, so it does not depend on how long the default list lives.
  const RoomFinishTemplate seed = templates.empty() ? roomplan::default_room_finish_templates().front() : templates.front();
  RoomFinishTemplate added = seed;
  added.template_code = _next_material_code(templates);
  added.template_name = "Material " + added.template_code;
  added.material_name = added.template_name;
  // Only blank or zero values are filled in. A first template with 7.5 percent waste passes 7.5
  // on, while one with 0 gives the new material 5.
  if (added.finish_category.empty()) added.finish_category = "tile";
  if (added.waste_percent == 0.0) added.waste_percent = 5.0;
  if (added.purchase_unit.empty()) added.purchase_unit = "box";
  if (added.purchase_coverage == 0.0) added.purchase_coverage = 1.0;
  return added;
}

// Works on a copy and returns it. Unlike the name, the size may be emptied, because a blank size
// cell overwrites the old one.
RoomFinishTemplate _edited_material_template(const RoomFinishTemplate& old, const QString& material_name,
                                             const QString& size_label, const QString& waste_text) {
  RoomFinishTemplate edited = old;
  const QString material = material_name.trimmed();
  const QString size = size_label.trimmed();
  if (!material.isEmpty()) edited.material_name = to_utf8(material);
  edited.size_label = to_utf8(size);
  // The cell shows one decimal: its unchanged text keeps the stored value (7.25 stays 7.25
  // when only the name is edited).
  if (waste_text.trimmed() != to_qstring(format_fixed(old.waste_percent, 1))) {
    if (const std::optional<double> waste = _float_or_none(waste_text)) edited.waste_percent = *waste;
  }
  // The template name is rebuilt on each edit: "Granite" and "60x60" give "Granite 60x60", and
  // without a size just "Granite". With both blank the old template name stays, or the code takes
  // its place if that is empty too.
  QStringList parts;
  for (const QString& part : {to_qstring(edited.material_name).trimmed(), size}) {
    if (!part.isEmpty()) parts << part;
  }
  if (!parts.isEmpty()) {
    edited.template_name = to_utf8(parts.join(' '));
  } else if (edited.template_name.empty()) {
    edited.template_name = edited.template_code;
  }
  return edited;
}

// Codes are matched trimmed but with their case kept, so the caller must pass trimmed codes. An
// empty string among them does no harm, as it only clears codes that are already blank.
void _clear_removed_finish_codes(roomplan::RoomPlanDraft& draft, const std::set<std::string>& removed_codes) {
  for (auto* rooms : {&draft.rooms, &draft.room_memory}) {
    for (roomplan::RoomPlanRoom& room : *rooms) {
      if (removed_codes.contains(trim(room.finish_template_code))) room.finish_template_code.clear();
    }
  }
}

}  // namespace room_plan

namespace {

// These are the table's column indexes, so their order must match MATERIAL_HEADERS.
enum MaterialColumn { kMaterialColumn, kSizeColumn, kWasteColumn };

constexpr const char* kNoteStyle = "color: #425d80; font-size: 11px;";

// The four colours fill %1 to %4 in argument order; the disabled look is fixed and therefore the
// same for every button styled here.
QString material_button_style(const char* background, const char* text, const char* border, const char* hover) {
  return QString(
             "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 6px 12px;"
             " font-size: 12px; font-weight: 700; }"
             "QPushButton:hover { background: %4; }"
             "QPushButton:disabled { background: #f2f4f8; color: #a3afc0; border-color: #dfe4ec; }")
      .arg(background, text, border, hover);
}

// The button is created without a parent; the layout it is added to hands it to the widget that
// owns that layout.
QPushButton* material_button(const QString& text, const QString& style) {
  auto* button = new QPushButton(text);
  button->setMinimumHeight(32);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(style);
  return button;
}

constexpr const char* kTableStyle =
    "QTableWidget { background: #fdfefe; border: 1px solid #c7d2e4; border-radius: 12px; gridline-color: #d6deeb;"
    " color: #1f3558; font-size: 12px; }"
    "QHeaderView::section { background: #edf2fb; color: #1f3558; font-weight: 700; font-size: 12px; padding: 8px;"
    " border: none; border-right: 1px solid #d6deeb; border-bottom: 1px solid #d6deeb; }";

// Reuses the cell's item and writes the text only when it differs, which leaves an open editor on
// that cell alone. Changing an item raises the table's cellChanged, so callers must block the
// table's signals first.
void set_cell(QTableWidget* table, int row, int column, const QString& text, Qt::Alignment alignment) {
  QTableWidgetItem* item = table->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    table->setItem(row, column, item);
  }
  if (item->text() != text) item->setText(text);
  item->setTextAlignment(alignment);
}

}  // namespace

const QStringList SmartRoomFloorPlannerLauncherForm::MATERIAL_HEADERS{"Material / Produk", "Size / Spec", "Waste %"};

// Fills only the data. The widget pointers stay null until initialise() has run, and whatever ends
// in _refresh(), such as a restore or an item sync, needs them.
SmartRoomFloorPlannerLauncherForm::SmartRoomFloorPlannerLauncherForm()
    : BaseForm(FORM_KEY, "Floor Finish"),
      _finish_templates(roomplan::clone_room_finish_templates(roomplan::default_room_finish_templates())),
      _layer_stacks(roomplan::clone_room_layer_stacks(roomplan::default_room_layer_stacks())) {}

// The tab builds its own frame: no title, no scroll area, no INPUT button.
void SmartRoomFloorPlannerLauncherForm::initialise() {
  // The layout must come first, since _refresh() writes to the labels, the table and the remove
  // button created there.
  build_layout();
  _refresh();
}

void SmartRoomFloorPlannerLauncherForm::build_layout() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(10);

  auto* top_row = new QHBoxLayout;
  open_workspace_btn = room_plan::_tool_button("Buka Workspace Planner", true);
  top_row->addWidget(open_workspace_btn);
  top_row->addStretch(1);
  root->addLayout(top_row);

  materials_group = room_plan::_group_title("Workspace_Materials");
  materials_group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* group_layout = new QVBoxLayout(materials_group);
  group_layout->setContentsMargins(12, 18, 12, 12);
  group_layout->setSpacing(8);
  summary_label = new QLabel(materials_group);
  note_label = new QLabel(NOTE_TEXT, materials_group);
  for (QLabel* label : {summary_label, note_label}) {
    label->setWordWrap(true);
    label->setStyleSheet(kNoteStyle);
    group_layout->addWidget(label);
  }

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  add_material_btn = material_button("Tambah Material", material_button_style("#eef5ff", "#23436a", "#c6d6ee", "#e2edf9"));
  remove_material_btn =
      material_button("Hapus Material", material_button_style("#fff4f2", "#8a3f2f", "#ecc9c2", "#fdeae6"));
  buttons->addWidget(add_material_btn);
  buttons->addWidget(remove_material_btn);
  buttons->addStretch(1);
  group_layout->addLayout(buttons);

  material_table = new QTableWidget(0, MATERIAL_HEADERS.size(), materials_group);
  material_table->setHorizontalHeaderLabels(MATERIAL_HEADERS);
  material_table->verticalHeader()->setVisible(false);
  material_table->setAlternatingRowColors(true);
  // Removal reads selectedRows(), which lists only rows selected across all columns; selecting by
  // row makes a click on one cell count.
  material_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  material_table->setSelectionMode(QAbstractItemView::SingleSelection);
  // These triggers include a change of the current cell, so an editor can be open while the table
  // is being refilled. That is why refills keep the existing items.
  material_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
  material_table->horizontalHeader()->setSectionResizeMode(kMaterialColumn, QHeaderView::Stretch);
  material_table->horizontalHeader()->setSectionResizeMode(kSizeColumn, QHeaderView::Stretch);
  material_table->horizontalHeader()->setSectionResizeMode(kWasteColumn, QHeaderView::ResizeToContents);
  material_table->setMinimumHeight(210);
  material_table->setStyleSheet(kTableStyle);
  group_layout->addWidget(material_table);
  root->addWidget(materials_group);
  root->addStretch(1);

  connect(open_workspace_btn, &QPushButton::clicked, this, [this] {
    run_user_action(this, [this] { open_workspace(); }, "Error", "Gagal membuka workspace planner:\n");
  });
  connect(add_material_btn, &QPushButton::clicked, this, [this] { run_user_action(this, [this] { _add_material(); }); });
  connect(remove_material_btn, &QPushButton::clicked, this,
          [this] { run_user_action(this, [this] { _remove_selected_materials(); }); });
  // Only edits made in the table arrive here, because populate_material_table() blocks the signal
  // while it writes.
  connect(material_table, &QTableWidget::cellChanged, this,
          [this](int row, int column) { run_user_action(this, [&] { _on_material_cell_changed(row, column); }); });
  // Keeps the remove button in step with clicks and with the selectRow() calls made after adding
  // or editing a material.
  connect(material_table, &QTableWidget::itemSelectionChanged, this, [this] {
    remove_material_btn->setEnabled(!material_table->selectionModel()->selectedRows().isEmpty());
  });
}

QString SmartRoomFloorPlannerLauncherForm::summary_text() const {
  return QString("Room terdeteksi: %1 | Material lokal: %2 | Planner item di project: %3")
      .arg(_draft.rooms.size())
      .arg(_finish_templates.size())
      .arg(_planner_item_count);
}

void SmartRoomFloorPlannerLauncherForm::populate_material_table() {
  // Without the blocker, writing the first cell of a new row would run the edit handler while the
  // size cell is still missing, and the material's stored size would be replaced by an empty one.
  const QSignalBlocker blocker(material_table);
  // Rows are added or dropped at the end and the others keep their items; the loop then rewrites
  // whatever texts have moved.
  material_table->setRowCount(static_cast<int>(_finish_templates.size()));
  for (int row = 0; row < material_table->rowCount(); ++row) {
    const RoomFinishTemplate& entry = _finish_templates[row];
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    set_cell(material_table, row, kMaterialColumn, to_qstring(entry.material_name), left);
    set_cell(material_table, row, kSizeColumn, to_qstring(entry.size_label), left);
    set_cell(material_table, row, kWasteColumn, to_qstring(format_fixed(entry.waste_percent, 1)), Qt::AlignCenter);
  }
}

// Brings labels, table and button in line with the data. It drops the selection, so a caller that
// wants a row selected must select it afterwards.
void SmartRoomFloorPlannerLauncherForm::_refresh() {
  _draft.plan_code = trim(_draft.plan_code);
  _draft.floor_name = trim(_draft.floor_name);
  summary_label->setText(summary_text());
  populate_material_table();
  // After a removal or a restore the same row number can belong to another material, so the old
  // selection must not survive.
  material_table->clearSelection();
  // Set directly because the signal cannot be relied on here: it is blocked while rows are
  // dropped, and clearing an empty selection raises none.
  remove_material_btn->setEnabled(!material_table->selectionModel()->selectedRows().isEmpty());
}

void SmartRoomFloorPlannerLauncherForm::_add_material() {
  // From here on the visible list is what the user wants saved, so the stored document that could
  // not be read is no longer handed back.
  _unrestored_draft.reset();
  _finish_templates.push_back(room_plan::_new_material_template(_finish_templates));
  _refresh();
  // Must follow _refresh(), which creates the new last row and clears the selection.
  material_table->selectRow(material_table->rowCount() - 1);
}

void SmartRoomFloorPlannerLauncherForm::_remove_selected_materials() {
  std::vector<int> rows;
  for (const QModelIndex& index : material_table->selectionModel()->selectedRows()) rows.push_back(index.row());
  // Leaves before anything is reset, so a call with no selection keeps an unread stored draft.
  if (rows.empty()) return;
  // Highest row first, so that erasing one does not shift those still to go. For rows 1 and 3,
  // erasing 1 first would move the old row 3 to 2, and the next erase would hit the old row 4.
  std::sort(rows.rbegin(), rows.rend());
  _unrestored_draft.reset();
  std::set<std::string> removed;
  for (int row : rows) {
    if (row < 0 || row >= static_cast<int>(_finish_templates.size())) continue;
    // The code has to be read before the erase, as it is needed afterwards to clear the rooms that
    // use it.
    removed.insert(trim(_finish_templates[row].template_code));
    _finish_templates.erase(_finish_templates.begin() + row);
  }
  room_plan::_clear_removed_finish_codes(_draft, removed);
  _refresh();
}

// The column is ignored because all three cells of the row are read again, whichever one changed.
void SmartRoomFloorPlannerLauncherForm::_on_material_cell_changed(int row, int) {
  if (row < 0 || row >= static_cast<int>(_finish_templates.size())) return;
  _unrestored_draft.reset();
  _finish_templates[row] = room_plan::_edited_material_template(
      _finish_templates[row], room_plan::_cell_text(material_table, row, kMaterialColumn),
      room_plan::_cell_text(material_table, row, kSizeColumn), room_plan::_cell_text(material_table, row, kWasteColumn));
  // Writes the accepted values back: a blanked name shows the old one again, and a waste of "abc"
  // returns to the stored figure with one decimal.
  populate_material_table();
  // Keeps the edited material selected, so the remove button stays enabled and acts on this row.
  material_table->selectRow(row);
}

}  // namespace kalvoro::ui
