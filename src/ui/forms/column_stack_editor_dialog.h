#pragma once
// The stack editor of one sketched column: one table row per level segment, the side
// panel (preview, summary, light warnings), "Tambah Baris" / "Hapus Baris", and "Simpan",
// which validates the stack and accepts with the edited entry; the column form then
// spreads it over the column's family. StackEditorDialog is the frame both twins share;
// ColumnStackEditorDialog is the rectangular one, RoundColumnStackEditorDialog (its own
// file) the round one.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include "core/common/json.h"
#include "core/engine/column_payload.h"
#include "core/geometry/column_stack_table.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTextBrowser;

namespace kalvoro::ui {

class ColumnForm;

// A blue toolbar button and a footer button (primary: navy, else grey), at least 36 px high.
QPushButton* _create_stack_toolbar_button(const QString& text);
QPushButton* _create_stack_footer_button(const QString& text, bool is_primary);

class StackEditorDialog : public QDialog {
  Q_OBJECT

 public:
  QPointer<ColumnForm> owner;
  std::string column_id;
  Json entry;  // the edited entry; after an accepted save, the result

  QPushButton* add_row_btn = nullptr;
  QPushButton* delete_row_btn = nullptr;
  QPushButton* cancel_btn = nullptr;
  QPushButton* save_btn = nullptr;
  QTableWidget* stack_table = nullptr;
  QTextBrowser* preview = nullptr;
  QLabel* summary = nullptr;
  QLabel* warnings = nullptr;

  void _load_entry(const Json& source);
  void _refresh_aux_views();
  void _add_row();
  void _delete_selected_row();
  void _save();

 protected:
  // The twin's texts and sizes.
  struct Look {
    QString title;
    QString intro;
    QString family_note;  // with {base} and {count}
    QStringList headers;
    int header_height = 48;
  };
  StackEditorDialog(ColumnForm* owner, const std::string& column_id, const Json& entry, QWidget* parent);
  // Builds the window; called by each twin's constructor once its look is known.
  void build(const Look& look, const std::string& base_mark, int family_count);

  // The twin's table operations: segments as maps, bottom first.
  virtual void fill_table(const Json& segments) = 0;
  virtual Json read_table() const = 0;
  virtual Json default_seed() const = 0;
  virtual void append_seed_row(const Json& seed) = 0;
  virtual void write_row(int row, const Json& segment) = 0;
  virtual void update_side_panel() = 0;
  virtual std::optional<std::string> stack_fault(const Json& segments, const std::string& prefix) const = 0;
  virtual std::string mark_key() const = 0;
  // Sets the entry's sizes from the saved segments.
  virtual void set_entry_sizes(const Json& segments) = 0;
  // The headers of a column list; the cross-tie spacings (and, with all_pairs, the
  // stirrup pairs) on two lines.
  static QStringList two_line_headers(const std::vector<column_stack::StackColumn>& columns, bool all_pairs);
  // Writes a record into a row, each value formatted for its column.
  void write_formatted_row(int row, const Json& segment, bool round);
};

class ColumnStackEditorDialog : public StackEditorDialog {
  Q_OBJECT

 public:
  ColumnStackEditorDialog(ColumnForm* owner, const std::string& column_id, const Json& entry,
                          QWidget* parent = nullptr);

 protected:
  void fill_table(const Json& segments) override;
  Json read_table() const override;
  Json default_seed() const override;
  void append_seed_row(const Json& seed) override;
  void write_row(int row, const Json& segment) override;
  void update_side_panel() override;
  std::optional<std::string> stack_fault(const Json& segments, const std::string& prefix) const override;
  std::string mark_key() const override { return std::string(engine::column_keys::mark.key); }
  void set_entry_sizes(const Json& segments) override;
};

}  // namespace kalvoro::ui
