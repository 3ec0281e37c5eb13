#pragma once
// The saved-sketch pickers: the stored masonry wall or ceiling items of the project in a
// table, of which the user chooses one to load back into its form for a sketch revision.
// A picker lives for one modal run; the caller reads get_selected_item after an accept.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

#include "core/store/store_records.h"

class QPushButton;
class QTableWidget;

namespace kalvoro::ui {

// A table with one column per header, whole single rows selected, nothing editable, no
// row header, alternating rows; the listed columns stretch and the others fit their text.
QTableWidget* _create_saved_item_picker_table(const QStringList& headers, const std::set<int>& stretch_columns,
                                              QWidget* parent = nullptr);

// What a picker shows and says.
struct SavedItemPickerTexts {
  QString window_title;
  QString title_text;
  QString note_text;
  QStringList headers;
  std::set<int> stretch_columns;
  QString empty_selection_title = "Data";
  QString invalid_selection_title = "Data";
};

class _BaseSavedItemPickerDialog : public QDialog {
  Q_OBJECT

 public:
  // A copy of the chosen record, or nothing.
  std::optional<ItemRecord> get_selected_item() const;

  // The cell texts of a row, one per header.
  virtual QStringList _row_values(const ItemRecord& item, int row_index) const = 0;
  virtual QString _item_display_name(const ItemRecord& item, int row_index) const = 0;

  void _accept_selection();

  std::vector<ItemRecord> _items;
  SavedItemPickerTexts texts;
  QTableWidget* table = nullptr;
  QPushButton* load_button = nullptr;
  QPushButton* cancel_button = nullptr;

 protected:
  // Builds the frame; the picker fills it in its own constructor, where its rows apply.
  _BaseSavedItemPickerDialog(std::vector<ItemRecord> items, SavedItemPickerTexts picker_texts, QWidget* parent);
  void _populate_table();

 private:
  std::optional<ItemRecord> _selected_item;
};

class MasonrySavedItemPickerDialog : public _BaseSavedItemPickerDialog {
  Q_OBJECT

 public:
  static SavedItemPickerTexts TEXTS();
  explicit MasonrySavedItemPickerDialog(std::vector<ItemRecord> items, QWidget* parent = nullptr);
  QStringList _row_values(const ItemRecord& item, int row_index) const override;
  QString _item_display_name(const ItemRecord& item, int row_index) const override;
};

class CeilingSavedItemPickerDialog : public _BaseSavedItemPickerDialog {
  Q_OBJECT

 public:
  static SavedItemPickerTexts TEXTS();
  explicit CeilingSavedItemPickerDialog(std::vector<ItemRecord> items, QWidget* parent = nullptr);
  QStringList _row_values(const ItemRecord& item, int row_index) const override;
  QString _item_display_name(const ItemRecord& item, int row_index) const override;
};

}  // namespace kalvoro::ui
