/*
 * Lists stored item records in a table and gives back a copy of the one the user picks. The base
 * class builds the window, table and buttons, while the masonry and ceiling pickers supply the
 * texts and turn each record into cell texts. A double click and the load button both end in
 * _accept_selection, which finds the record through an index kept in the row's first cell, copies
 * it and accepts. Cancelling leaves the selection empty.
 */
#include "ui/architecture/saved_item_picker_dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/architecture/ceiling_payload.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/common/convert.h"
#include "core/common/text.h"
#include "ui/kit/dialog_ui_helpers.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace {

constexpr int kRecordRole = Qt::UserRole;

// Data that is not an object and a missing key both give an empty text. Trimming makes a value of
// blanks empty too, so the callers' fallbacks apply to it.
QString text_of(const Json& data, std::string_view key) {
  const auto found = data.is_object() ? data.find(key) : data.end();
  if (!data.is_object() || found == data.end()) return {};
  return to_qstring(to_text(*found)).trimmed();
}

QString dash_if_empty(const QString& text) { return text.isEmpty() ? QString("-") : text; }

// Counts from one and pads to at least two digits: row 0 gives "01", row 11 gives "12" and row 99
// gives "100".
QString number_of_row(int row_index) { return QString("%1").arg(row_index + 1, 2, 10, QChar('0')); }

// A missing key or a value that is not an array counts as 0, so a record without a sketch still
// gets a readable cell.
long long count_of(const Json& data, std::string_view key) {
  if (!data.is_object() || !data.contains(key) || !data[key].is_array()) return 0;
  return static_cast<long long>(data[key].size());
}

// Only "interactive_sketch", in any letter case and with blanks around it dropped, counts as
// sketched. A missing, blank or different source counts as manual.
bool sketched_masonry(const Json& data) {
  QString source = text_of(data, architecture::masonry_keys::geometry_source.key.data()).toLower();
  if (!data.is_object() || !data.contains(architecture::masonry_keys::geometry_source.key.data())) source = "manual";
  return source == "interactive_sketch";
}

}  // namespace

QTableWidget* _create_saved_item_picker_table(const QStringList& headers, const std::set<int>& stretch_columns,
                                              QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->setAlternatingRowColors(true);
  // Columns are numbered from 0: with the masonry set {0, 2}, "Item" and "Zone / Room" share the
  // spare width. A number beyond the last header has no effect.
  for (int column = 0; column < table->columnCount(); ++column) {
    table->horizontalHeader()->setSectionResizeMode(
        column, stretch_columns.count(column) ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
  return table;
}

_BaseSavedItemPickerDialog::_BaseSavedItemPickerDialog(std::vector<ItemRecord> items, SavedItemPickerTexts picker_texts,
                                                       QWidget* parent)
    : QDialog(parent), _items(std::move(items)), texts(std::move(picker_texts)) {
  // The parameters have been moved from by now, so the body must read the members texts and
  // _items.
  setWindowTitle(texts.window_title);
  resize(760, 420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);
  DialogTitleStyle title_style;
  title_style.font_size = 13;
  title_style.weight = 700;
  add_dialog_header_block(*layout, texts.title_text, texts.note_text, title_style);
  table = _create_saved_item_picker_table(texts.headers, texts.stretch_columns, this);
  layout->addWidget(table, 1);
  // The clicked position is not needed, because the press has already made that row the current
  // one.
  connect(table, &QTableWidget::cellDoubleClicked, this, [this](int, int) { _accept_selection(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  load_button = new QPushButton("Muat ke Form", this);
  cancel_button = new QPushButton("Batal", this);
  // As the default button it also answers Enter, which loads the selected row.
  load_button->setDefault(true);
  connect(load_button, &QPushButton::clicked, this, [this] { _accept_selection(); });
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(load_button);
  buttons->addWidget(cancel_button);
  layout->addLayout(buttons);
}

void _BaseSavedItemPickerDialog::_populate_table() {
  // The rows must exist before setItem can place cells in them; the table then owns the cells.
  table->setRowCount(static_cast<int>(_items.size()));
  for (int row = 0; row < static_cast<int>(_items.size()); ++row) {
    const QStringList values = _row_values(_items[row], row);
    for (int column = 0; column < table->columnCount(); ++column) {
      // Missing values become blank cells and values beyond the last header are dropped, so a row
      // of the wrong length cannot break the table.
      auto* cell = new QTableWidgetItem(column < values.size() ? values[column] : QString());
      // Ties the table row to its place in _items. _accept_selection reads it back, so _items must
      // not be reordered or shortened after this.
      if (column == 0) cell->setData(kRecordRole, row);
      table->setItem(row, column, cell);
    }
  }
  // Preselecting the first row lets the user load it at once. With no items the current row stays
  // -1 and _accept_selection only shows its message.
  if (!_items.empty()) table->selectRow(0);
}

void _BaseSavedItemPickerDialog::_accept_selection() {
  const int row = table->currentRow();
  if (row < 0) {
    themed_information(this, texts.empty_selection_title, "Pilih item yang ingin dimuat ke form terlebih dahulu.");
    return;
  }
  const QTableWidgetItem* cell = table->item(row, 0);
  bool readable = false;
  // A missing cell gives -1 and a value that is not a number clears readable; both end in the
  // warning below. Each refusal returns without closing, so the user can choose again.
  const int index = cell ? cell->data(kRecordRole).toInt(&readable) : -1;
  if (!readable || index < 0 || index >= static_cast<int>(_items.size())) {
    themed_warning(this, texts.invalid_selection_title, "Data item yang dipilih tidak valid.");
    return;
  }
  // Copied before accept, so the caller finds the record as soon as the modal run returns.
  _selected_item = _items[index];
  accept();
}

std::optional<ItemRecord> _BaseSavedItemPickerDialog::get_selected_item() const { return _selected_item; }

// ---- masonry --------------------------------------------------------------------------------------

SavedItemPickerTexts MasonrySavedItemPickerDialog::TEXTS() {
  // The values follow the field order of SavedItemPickerTexts. The headers must stay in step with
  // _row_values, and the stretch numbers refer to positions in the headers.
  return {"Pilih Masonry Wall & Wall Finish Tersimpan",
          "Pilih item Masonry Wall & Wall Finish yang ingin direvisi sketch-nya.",
          "Item yang dipilih akan dimuat kembali ke form Masonry Wall & Wall Finish. Setelah direvisi, klik Input + "
          "untuk mengupdate item yang sama.",
          {"Item", "Floor", "Zone / Room", "Geometry", "Sketch", "Created"},
          {0, 2},
          "Masonry Wall & Wall Finish",
          "Masonry Wall & Wall Finish"};
}

MasonrySavedItemPickerDialog::MasonrySavedItemPickerDialog(std::vector<ItemRecord> items, QWidget* parent)
    : _BaseSavedItemPickerDialog(std::move(items), TEXTS(), parent) {
  // The call belongs here and not in the base constructor, where _row_values is still pure
  // virtual.
  _populate_table();
}

QString MasonrySavedItemPickerDialog::_item_display_name(const ItemRecord& item, int row_index) const {
  const QString mark = text_of(item.data, architecture::masonry_keys::mark.key.data());
  if (!mark.isEmpty()) return mark;
  // The number is the position in this list, not a stored id: an unmarked sketched item in the
  // third row shows as "Input by Sketch-03".
  return (sketched_masonry(item.data) ? QString("Input by Sketch-") : QString("Masonry Wall & Wall Finish-")) +
         number_of_row(row_index);
}

// One text per header, in the order of TEXTS. The segment count does not depend on the geometry
// source, so a manual item without segments reads "0 seg".
QStringList MasonrySavedItemPickerDialog::_row_values(const ItemRecord& item, int row_index) const {
  return {_item_display_name(item, row_index),
          dash_if_empty(text_of(item.data, architecture::masonry_keys::floor.key.data())),
          dash_if_empty(text_of(item.data, architecture::masonry_keys::zone.key.data())),
          sketched_masonry(item.data) ? QString("Sketch") : QString("Manual"),
          QString("%1 seg").arg(count_of(item.data, architecture::masonry_keys::sketch_segments.key.data())),
          dash_if_empty(to_qstring(item.created_at).trimmed())};
}

// ---- ceiling --------------------------------------------------------------------------------------

SavedItemPickerTexts CeilingSavedItemPickerDialog::TEXTS() {
  return {"Pilih Ceiling Tersimpan",
          "Pilih item Ceiling yang ingin direvisi sketch-nya.",
          "Item yang dipilih akan dimuat kembali ke form Ceiling. Setelah direvisi, klik UPDATE CEILING KE PROYEK "
          "untuk menyimpan revisinya.",
          {"Item", "Floor", "Sketch", "Created"},
          {0},
          "Ceiling",
          "Ceiling"};
}

CeilingSavedItemPickerDialog::CeilingSavedItemPickerDialog(std::vector<ItemRecord> items, QWidget* parent)
    : _BaseSavedItemPickerDialog(std::move(items), TEXTS(), parent) {
  _populate_table();
}

// The item's own mark wins; without one the second row becomes "Ceiling Sketch-02", whatever the
// source of its geometry.
QString CeilingSavedItemPickerDialog::_item_display_name(const ItemRecord& item, int row_index) const {
  const QString mark = text_of(item.data, architecture::ceiling_keys::mark.key);
  return mark.isEmpty() ? "Ceiling Sketch-" + number_of_row(row_index) : mark;
}

// Four texts for the four ceiling headers. An item with three stored segments shows "3 edge".
QStringList CeilingSavedItemPickerDialog::_row_values(const ItemRecord& item, int row_index) const {
  return {_item_display_name(item, row_index), dash_if_empty(text_of(item.data, architecture::ceiling_keys::floor.key)),
          QString("%1 edge").arg(count_of(item.data, architecture::ceiling_keys::sketch_segments.key)),
          dash_if_empty(to_qstring(item.created_at).trimmed())};
}

}  // namespace kalvoro::ui
