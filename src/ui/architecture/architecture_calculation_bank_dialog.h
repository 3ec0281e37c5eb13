#pragma once
// ArchitectureCalculationBankDialog: the computed architecture results of the open project,
// one read-only table per element family, with the masonry totals above the masonry table.
// The architecture window's answer to Summary; it stays open beside the window and is
// refilled after every reload.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

#include "core/architecture/calc_bank_rows.h"
#include "core/architecture/item_results.h"
#include "ui/kit/info_card_helpers.h"

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kalvoro::ui {

// A read-only table whose first two columns fit their contents and the rest stretch.
QTableWidget* _create_calc_bank_table(const QStringList& headers, QWidget* parent = nullptr);
// Every masonry column stretches; other tables stay as made.
void _configure_calc_bank_table(QTableWidget& table, const std::string& key);
void _populate_calc_bank_table(QTableWidget& table, const std::vector<architecture::CalcBankRow>& rows);

class ArchitectureCalculationBankDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const auto& TAB_SPECS = architecture::ARCHITECTURE_CALC_BANK_SPECS;

  explicit ArchitectureCalculationBankDialog(QWidget* parent = nullptr);

  // Refills every tab; any number of times, shown or hidden.
  void set_items(const std::vector<architecture::ArchitectureItemResult>& items);
  static std::vector<architecture::CalcBankRow> _rows_for_element(
      const std::string& key, const std::vector<architecture::ArchitectureItemResult>& items);

  struct Tab {
    QTableWidget* table = nullptr;
    int index = -1;
    DualLineSummaryCard card;
  };
  std::map<std::string, Tab> _tabs;
  QTabWidget* tabs = nullptr;
  QPushButton* close_button = nullptr;

 protected:
  // Maximised the first time; later shows keep the size the user left.
  void showEvent(QShowEvent* event) override;

 private:
  bool _shown_once = false;
};

}  // namespace kalvoro::ui
