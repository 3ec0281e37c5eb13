#pragma once
// The structure summary: every computed structural element of the project in one tab
// per element type, with its sizes, quantities, a completeness status and a warning, so
// the data can be audited without opening the workbook. Rows can be filtered by status
// and searched by mark; a double click jumps to the element's form and "Delete Item"
// deletes the stored item behind a row.
//
// The dialog knows no window: it reads the results of a session and calls the actions
// its opener hands it.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/engine/records.h"
#include "core/engine/structure_summary.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTabWidget;
class QTableWidget;

namespace kalvoro::ui {

class ProjectSession;

// What the summary may ask of whoever shows it; an action left empty is not offered.
struct StructureSummaryActions {
  // Where the results are read again after a delete.
  const ProjectSession* session = nullptr;
  // Shows the element's form for a row.
  std::function<void(const QString& element_key, const engine::StructureSummaryRow& row)> focus_row;
  // Deletes the stored item behind a row; true when it went.
  std::function<bool(const engine::StructureSummaryRow& row)> delete_item;
};

class StructureSummaryDialog : public QDialog {
  Q_OBJECT

 public:
  struct TabSpec {
    const char* key;
    const char* title;
    std::vector<const char*> columns;
  };
  static const std::vector<TabSpec> TAB_SPECS;
  static constexpr const char* EMPTY_TOTALS_TEXT =
      "Total Item: 0 | Concrete: 0.000 m3 | Formwork: 0.00 m2 | Rebar: 0.00 kg";

  explicit StructureSummaryDialog(QWidget* parent = nullptr, StructureSummaryActions actions = {});

  // Keeps the factors, rebuilds the sections from a copy of the results and refreshes
  // every table and the Delete Item button.
  void set_items(const std::vector<engine::CalculationResult>& items, const engine::LossFactors& loss,
                 const engine::ReuseFactors& reuse);

  // The cell texts of a row under a tab's columns.
  static QStringList _row_values(const QString& key, const engine::StructureSummaryRow& row);
  // A number with fixed decimals, half to even; absent, null or "" counts as 0.
  static QString _fmt_num(const Json* value, int decimals = 2);
  static QString _fmt_num(double value, int decimals = 2);
  // The table the summary shows its rows in.
  static QTableWidget* _create_structure_summary_table(const QStringList& headers, QWidget* parent = nullptr);
  // Colours every cell of a row by its status ("OK", "PERLU CEK", "BELUM LENGKAP").
  static void _set_structure_summary_row_style(QTableWidget& table, int row, const QString& status);

  // The rows of a section that pass the status filter and the mark search.
  std::vector<engine::StructureSummaryRow> _filtered_rows(const QString& key) const;
  void _refresh_tables();
  void _update_remove_button();
  // The selected row of the current tab, or nothing.
  std::optional<engine::StructureSummaryRow> _selected_row() const;
  // The row of a table row (first cell), or nothing.
  std::optional<engine::StructureSummaryRow> _row_at(const QString& key, int table_row) const;
  void _activate_row(const QString& key, int table_row);
  void _delete_selected_row();
  // The delete question for a row: it names every summary row of the same stored item.
  QString _delete_question_text(const engine::StructureSummaryRow& row) const;
  // The key of the current tab.
  QString _current_key() const;

  QComboBox* status_filter = nullptr;
  QLineEdit* search_input = nullptr;
  QTabWidget* tabs = nullptr;
  std::map<QString, QTableWidget*> _tables;
  std::map<QString, QLabel*> _totals;
  std::map<QString, int> _tab_indexes;
  QPushButton* remove_btn = nullptr;
  std::map<QString, engine::StructureSummarySection> _section_cache;
  engine::LossFactors _loss_cache;
  engine::ReuseFactors _reuse_cache;
  bool _maximized_once = false;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  StructureSummaryActions actions_;
  // The rows shown in each table, in table order.
  std::map<QString, std::vector<engine::StructureSummaryRow>> shown_rows_;
};

}  // namespace kalvoro::ui
