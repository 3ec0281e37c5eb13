/*
 * Shows calculation results in a tabbed window, one page per entry of TAB_SPECS, each page holding
 * a summary card above a read-only table. The constructor builds the pages without rows and
 * records each page's widgets and tab index in _tabs under the spec's key. set_items later finds
 * them by that key and refills table, card and tab caption from the same item list. The rows and
 * summary texts are computed by the architecture functions; the code here converts them to Qt
 * strings and displays them.
 */
#include "ui/architecture/architecture_calculation_bank_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/common/text.h"
#include "ui/kit/dialog_ui_helpers.h"
#include "ui/kit/table_ui_helpers.h"

namespace kalvoro::ui {

namespace {

constexpr const char* kTabStyle =
    "QTabWidget::pane { border: 1px solid #d0d9e6; border-radius: 14px; background: #ffffff; top: -1px; }"
    "QTabBar::tab { background: #edf2fa; color: #203a63; border: 1px solid #d0d9e6; border-bottom: none;"
    " padding: 8px 14px; min-width: 110px; font-weight: 700; border-top-left-radius: 10px;"
    " border-top-right-radius: 10px; margin-right: 4px; }"
    "QTabBar::tab:selected { background: #203a63; color: #ffffff; }";

// A tab text shows "&" as itself only doubled; a single one would mark a shortcut letter.
QString tab_text(const std::string& title) { return to_qstring(title).replace("&", "&&"); }

QStringList headers_of(const architecture::CalcBankSpec& spec) {
  QStringList headers;
  for (const std::string& header : spec.headers) headers << to_qstring(header);
  return headers;
}

}  // namespace

QTableWidget* _create_calc_bank_table(const QStringList& headers, QWidget* parent) {
  QTableWidget* table = create_readonly_table(headers, parent);
  std::map<int, QHeaderView::ResizeMode> modes;
  // The bound keeps the loop within narrow tables: with one header only column 0 gets a mode, with
  // none the map stays empty.
  for (int column = 0; column < std::min<int>(2, table->columnCount()); ++column) {
    modes[column] = QHeaderView::ResizeToContents;
  }
  set_table_resize_modes(*table, modes, QHeaderView::Stretch);
  return table;
}

void _configure_calc_bank_table(QTableWidget& table, const std::string& key) {
  // The empty map leaves every column to the Stretch fallback, replacing the modes set at
  // creation, so this has to run after _create_calc_bank_table.
  if (key == "masonry_wall") set_table_resize_modes(table, {}, QHeaderView::Stretch);
}

void _populate_calc_bank_table(QTableWidget& table, const std::vector<architecture::CalcBankRow>& rows) {
  QList<QStringList> texts;
  for (const architecture::CalcBankRow& row : rows) {
    QStringList cells;
    for (const std::string& cell : row) cells << to_qstring(cell);
    texts << cells;
  }
  populate_readonly_table(table, texts);
}

ArchitectureCalculationBankDialog::ArchitectureCalculationBankDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Calculation Bank - Architecture");
  // The size the window falls back to when the user leaves the maximised state that showEvent
  // sets.
  resize(1280, 720);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);
  add_dialog_header_block(*layout, "Calculation Bank Architecture",
                          "Ringkasan hasil kalkulasi semua elemen architecture tampil di sini tanpa perlu membuka Excel.");

  tabs = new QTabWidget(this);
  tabs->setDocumentMode(true);
  tabs->setStyleSheet(kTabStyle);
  for (const architecture::CalcBankSpec& spec : TAB_SPECS) {
    auto* page = new QWidget;
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(10, 10, 10, 10);
    page_layout->setSpacing(8);
    Tab tab;
    tab.card = create_dual_line_summary_card(page);
    // Hidden until set_items finds a summary text to put in it.
    tab.card.card->hide();
    page_layout->addWidget(tab.card.card);
    tab.table = _create_calc_bank_table(headers_of(spec), page);
    _configure_calc_bank_table(*tab.table, spec.key);
    page_layout->addWidget(tab.table, 1);
    // addTab takes ownership of the parentless page. The returned index is kept for setTabText, so
    // it holds only while tabs are not moved, inserted or removed.
    tab.index = tabs->addTab(page, tab_text(spec.title));
    _tabs[spec.key] = tab;
  }
  layout->addWidget(tabs, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  close_button = new QPushButton("Tutup", this);
  connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close_button);
  layout->addLayout(buttons);
}

std::vector<architecture::CalcBankRow> ArchitectureCalculationBankDialog::_rows_for_element(
    const std::string& key, const std::vector<architecture::ArchitectureItemResult>& items) {
  return architecture::build_architecture_calc_bank_rows(key, items);
}

void ArchitectureCalculationBankDialog::set_items(const std::vector<architecture::ArchitectureItemResult>& items) {
  for (const architecture::CalcBankSpec& spec : TAB_SPECS) {
    // The constructor filled _tabs from the same TAB_SPECS; a key it had not seen would get a
    // fresh Tab here with a null table.
    Tab& tab = _tabs[spec.key];
    const std::vector<architecture::CalcBankRow> rows = _rows_for_element(spec.key, items);
    _populate_calc_bank_table(*tab.table, rows);
    const std::map<std::string, std::string> summary = architecture::build_architecture_calc_bank_summary(spec.key, items);
    // A missing entry and one of only spaces both come out empty, so the card treats them alike.
    const auto text_of = [&summary](const char* name) {
      const auto found = summary.find(name);
      return found == summary.end() ? QString() : to_qstring(found->second).trimmed();
    };
    const QString primary = text_of("primary");
    const QString secondary = text_of("secondary");
    // One text is enough to show the card; the second line is hidden when only the primary text
    // exists.
    if (!primary.isEmpty() || !secondary.isEmpty()) {
      tab.card.first_line->setText(primary);
      tab.card.second_line->setText(secondary);
      tab.card.second_line->setVisible(!secondary.isEmpty());
      tab.card.card->show();
    } else {
      tab.card.first_line->clear();
      tab.card.second_line->clear();
      tab.card.card->hide();
    }
    // Built from the spec's title, not the current caption, so counts don't pile up: "Walls" with
    // 12 rows, then 5, reads "Walls (5)", not "Walls (12) (5)".
    tabs->setTabText(tab.index, QString("%1 (%2)").arg(tab_text(spec.title)).arg(rows.size()));
  }
}

void ArchitectureCalculationBankDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (_shown_once) return;
  _shown_once = true;
  // OR-ing adds the maximised flag and keeps the other window state flags.
  setWindowState(windowState() | Qt::WindowMaximized);
}

}  // namespace kalvoro::ui
