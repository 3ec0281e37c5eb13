/*
 * Shows computed structural elements as one read-only table per element type, and hands a chosen
 * row back to the opener for navigation or deletion. set_items() turns calculation results into
 * sections and caches them by key; _refresh_tables() filters that cache, formats the cells, and
 * keeps the shown rows beside each table. A changed filter, search text or tab runs the same
 * refresh without recalculating. The first cell of a table row carries an index into the kept
 * rows, and that is how a click or the current cell leads back to a full summary row. The tables
 * stay empty until set_items() is called.
 */
#include "ui/shell/structure_summary_dialog.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <set>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "ui/kit/branding.h"
#include "ui/kit/button_looks.h"
#include "ui/kit/dialog_ui_helpers.h"
#include "ui/kit/table_ui_helpers.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/project_session.h"
#include "ui/kit/window_fit.h"

namespace kalvoro::ui {

using engine::StructureSummaryRow;
using engine::StructureSummarySection;

// The order here is the tab order. A key must equal the key of the engine's section, since the
// cache is looked up by it. The column texts are both the visible headers and what _row_values()
// compares against, so a header renamed only here drops to the lookup at the end of that method
// and shows "-" if it is not found there either.
const std::vector<StructureSummaryDialog::TabSpec> StructureSummaryDialog::TAB_SPECS = {
    {"beam", "Beam",
     {"MARK/GROUP", "FLOOR", "GRID", "LENGTH (m)", "WIDTH (m)", "HEIGHT (m)", "QTY", "CONCRETE (m3)", "FORMWORK (m2)",
      "REBAR (kg)", "STATUS", "WARNING"}},
    {"column", "Column",
     {"MARK/GROUP", "FLOOR", "GRID", "WIDTH (m)", "DEPTH (m)", "HEIGHT (m)", "CONCRETE (m3)", "FORMWORK (m2)",
      "REBAR (kg)", "STATUS", "WARNING"}},
    {"roundcolumn", "Kolom Bulat",
     {"MARK/GROUP", "FLOOR", "DIAMETER (m)", "HEIGHT (m)", "CONCRETE (m3)", "FORMWORK (m2)", "REBAR (kg)", "STATUS",
      "WARNING"}},
    {"slab", "Slab",
     {"MARK/GROUP", "FLOOR", "THICKNESS (m)", "AREA (m2)", "QTY", "CONCRETE (m3)", "FORMWORK (m2)", "REBAR (kg)",
      "STATUS", "WARNING"}},
    {"wall", "Wall",
     {"MARK/GROUP", "FLOOR", "LENGTH (m)", "HEIGHT (m)", "THICKNESS (m)", "QTY", "CONCRETE (m3)", "FORMWORK (m2)",
      "REBAR (kg)", "STATUS", "WARNING"}},
    {"stairs", "Stair",
     {"MARK/GROUP", "FLOOR", "GRID", "WIDTH (m)", "SPAN (m)", "STEPS", "QTY", "WAIST (m3)", "STEPS (m3)",
      "CONCRETE (m3)", "FORMWORK (m2)", "REBAR (kg)", "STATUS", "WARNING"}},
    {"retwall", "RetWall",
     {"MARK/GROUP", "FLOOR", "HEIGHT (m)", "BASE WIDTH (m)", "STEM THK (m)", "QTY", "CONCRETE (m3)", "FORMWORK (m2)",
      "REBAR (kg)", "STATUS", "WARNING"}},
    {"footing", "Footing",
     {"MARK/GROUP", "FLOOR", "LENGTH (m)", "WIDTH (m)", "THICKNESS (m)", "CONCRETE (m3)", "FORMWORK (m2)",
      "REBAR (kg)", "STATUS", "WARNING"}},
    {"tiebeam", "Tie Beam / Sloof",
     {"MARK/GROUP", "FLOOR", "GRID", "LENGTH (m)", "BENTANG (m)", "SIZE (MM)", "STIRRUP SIZE (MM)",
      "JUMLAH STIRRUP (PCS)", "CONCRETE (m3)", "FORMWORK (m2)", "REBAR (kg)", "STATUS"}},
};

namespace {

// Item data role on the first cell of a row: the row's position in shown_rows_ for that table.
// _refresh_tables() writes it and _row_at() reads it.
constexpr int ROW_INDEX_ROLE = Qt::UserRole + 1;
// The warning column starts with the room the other columns leave, at least this much.
constexpr int WARNING_MIN_WIDTH = 280;

// The light look of the program's other dialogs (settings, references).
const char* const DIALOG_STYLE = R"(
QDialog#StructureSummaryDialog {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #eef3fb, stop:1 #dfe7f4);
}
QDialog#StructureSummaryDialog QComboBox, QDialog#StructureSummaryDialog QLineEdit {
  background: #ffffff; color: #1e3250; border: 1px solid #b5bfd1; border-radius: 6px; padding: 4px 8px;
  font-size: 11px; font-weight: 600; min-height: 20px;
}
QDialog#StructureSummaryDialog QComboBox:focus, QDialog#StructureSummaryDialog QLineEdit:focus {
  border: 1px solid #5f7eaa;
}
QDialog#StructureSummaryDialog QComboBox QAbstractItemView {
  background: white; color: #1e3250; selection-background-color: #2f5ea8; selection-color: white;
}
QDialog#StructureSummaryDialog QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #355884, stop:1 #27456d); color: white;
  border: 1px solid #244263; border-radius: 11px; padding: 7px 16px; font-size: 11px; font-weight: 700;
  min-width: 92px;
}
QDialog#StructureSummaryDialog QPushButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #426998, stop:1 #30527e);
}
)";

const Json* detail(const StructureSummaryRow& row, const char* key) { return find_key(row.details, key); }

// A missing detail counts as 0 here, so callers that have a fallback test for zero rather than for
// absence.
double detail_number(const StructureSummaryRow& row, const char* key) {
  const Json* value = detail(row, key);
  return _safe_float(value);
}

// Cuts the fraction instead of rounding: 12.9 gives "12".
QString whole_number(double value) { return QString::number(static_cast<long long>(std::trunc(value))); }

// A mark of blanks alone also becomes "-", so the delete question never shows an empty name.
QString mark_or_dash(const std::string& mark) {
  const QString text = to_qstring(trim(mark));
  return text.isEmpty() ? QString("-") : text;
}

QStringList spec_columns(const StructureSummaryDialog::TabSpec& spec) {
  QStringList columns;
  for (const char* column : spec.columns) columns << column;
  return columns;
}

// The pointer refers to an element of the static TAB_SPECS and stays valid after the call; an
// unknown key gives nullptr.
const StructureSummaryDialog::TabSpec* spec_of(const QString& key) {
  for (const auto& spec : StructureSummaryDialog::TAB_SPECS) {
    if (key == spec.key) return &spec;
  }
  return nullptr;
}

}  // namespace

// Builds the widgets first and connects the filter, search and tab signals last. Filling the combo
// box and adding the first tab already emit change signals, and a refresh at that point would look
// up tables that do not exist yet.
StructureSummaryDialog::StructureSummaryDialog(QWidget* parent, StructureSummaryActions actions)
    : QDialog(parent), actions_(std::move(actions)) {
  setObjectName("StructureSummaryDialog");
  setWindowTitle("Summary Structure - Kalvoro");
  setWindowIcon(create_brand_icon());
  setStyleSheet(DIALOG_STYLE + disabled_button_rules("QDialog#StructureSummaryDialog QPushButton"));
  fit_window_to_screen(this, {1360, 760}, {0, 0});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);

  add_dialog_header_block(*layout, "Summary Structure",
                          "Ringkasan hasil hitung elemen structure dan warning ringan tampil di sini, agar audit data "
                          "bisa dilakukan tanpa membuka Excel.");

  auto* filter_row = new QHBoxLayout;
  const QString label_style = "font-size: 11px; font-weight: bold; color: #203a63;";
  auto* filter_label = new QLabel("Filter:", this);
  filter_label->setStyleSheet(label_style);
  status_filter = new QComboBox(this);
  // _filtered_rows() compares these texts in upper case with the row status, so they must match
  // the statuses the engine gives. "Semua" is the exception and lets all rows through.
  status_filter->addItems({"Semua", "OK", "PERLU CEK", "BELUM LENGKAP"});
  status_filter->setMinimumWidth(150);
  auto* search_label = new QLabel("Cari Mark:", this);
  search_label->setStyleSheet(label_style);
  search_input = new QLineEdit(this);
  search_input->setPlaceholderText("Cari Mark/Group...");
  search_input->setMinimumWidth(260);
  filter_row->addWidget(filter_label);
  filter_row->addWidget(status_filter);
  filter_row->addWidget(search_label);
  filter_row->addWidget(search_input);
  filter_row->addStretch(1);
  layout->addLayout(filter_row);

  tabs = new QTabWidget(this);
  tabs->setDocumentMode(true);
  tabs->setStyleSheet(
      "QTabWidget::pane { background: #ffffff; border: 1px solid #d0d9e6; border-radius: 14px; }"
      "QTabBar::tab { min-width: 110px; font-weight: bold; background: #edf2fa; color: #203a63; padding: 7px 14px;"
      " margin-right: 3px; border-top-left-radius: 8px; border-top-right-radius: 8px; }"
      "QTabBar::tab:selected { background: #203a63; color: #ffffff; }");
  for (const TabSpec& spec : TAB_SPECS) {
    // The lambdas below capture this string by value, because they run long after the loop
    // variable is gone.
    const QString key = spec.key;
    auto* page = new QWidget(tabs);
    auto* page_layout = new QVBoxLayout(page);
    QTableWidget* table = _create_structure_summary_table(spec_columns(spec), page);
    auto* totals = new QLabel(EMPTY_TOTALS_TEXT, page);
    totals->setStyleSheet("font-size: 11px; font-weight: bold; color: #35527c;");
    page_layout->addWidget(table, 1);
    page_layout->addWidget(totals);
    _tables[key] = table;
    _totals[key] = totals;
    // _current_key() searches these indexes in reverse to find the element type of the open tab,
    // so they hold only while tabs are neither moved nor removed.
    _tab_indexes[key] = tabs->addTab(page, spec.title);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this, key](int row, int) { _activate_row(key, row); });
    connect(table, &QTableWidget::itemSelectionChanged, this, [this] { _update_remove_button(); });
    // The button state depends on the current cell, which can change without the selection
    // changing, so both signals are needed.
    connect(table, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { _update_remove_button(); });
  }
  layout->addWidget(tabs, 1);

  auto* button_row = new QHBoxLayout;
  remove_btn = create_danger_button("Delete Item", this);
  remove_btn->setMinimumWidth(130);
  // Starts disabled because no row is current yet; _update_remove_button() decides from then on.
  remove_btn->setEnabled(false);
  auto* close_btn = new QPushButton("Tutup", this);
  button_row->addWidget(remove_btn);
  button_row->addStretch(1);
  button_row->addWidget(close_btn);
  layout->addLayout(button_row);

  connect(remove_btn, &QPushButton::clicked, this, [this] { _delete_selected_row(); });
  connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
  // Changing the tab also changes which row counts as selected; the refresh ends by updating the
  // delete button for the new tab.
  connect(tabs, &QTabWidget::currentChanged, this, [this](int) { _refresh_tables(); });
  connect(status_filter, &QComboBox::currentTextChanged, this, [this](const QString&) { _refresh_tables(); });
  connect(search_input, &QLineEdit::textChanged, this, [this](const QString&) { _refresh_tables(); });
}

QTableWidget* StructureSummaryDialog::_create_structure_summary_table(const QStringList& headers, QWidget* parent) {
  ReadonlyTableStyle style;
  style.header_font_size = 11;
  QTableWidget* table = create_readonly_table(headers, parent, style);
  std::map<int, QHeaderView::ResizeMode> modes;
  for (int column = 0; column < headers.size(); ++column) modes[column] = QHeaderView::ResizeToContents;
  // Applied to all columns first, so that the special treatment of the warning column or the last
  // section below comes on top of it.
  set_table_resize_modes(*table, modes);
  // Numbers and headers are never cut: every column fits its contents, and the warning
  // column, which the user can widen, takes the rest of the width. Cut warnings show
  // whole as tooltips.
  const int warning = static_cast<int>(headers.indexOf("WARNING"));
  if (warning >= 0) {
    fill_remaining_width_until_resized(*table, warning, WARNING_MIN_WIDTH);
  } else {
    // Reached when the headers have no "WARNING", as on the tie beam tab: the last column, STATUS,
    // takes the spare width instead.
    table->horizontalHeader()->setStretchLastSection(true);
  }
  show_cut_text_as_tooltip(*table);
  return table;
}

// NaN and infinity are shown as zero, so a failed calculation gives "0.00" with two decimals
// instead of "nan".
QString StructureSummaryDialog::_fmt_num(double value, int decimals) {
  return to_qstring(format_fixed(std::isfinite(value) ? value : 0.0, decimals));
}

QString StructureSummaryDialog::_fmt_num(const Json* value, int decimals) {
  return _fmt_num(_safe_float(value), decimals);
}

// Walks the tab's columns and adds exactly one text for each, whichever branch is taken, so that a
// value's position equals its table column. A new branch must do the same or the later cells
// shift. An unknown key gives an empty list.
QStringList StructureSummaryDialog::_row_values(const QString& key, const StructureSummaryRow& row) {
  const TabSpec* spec = spec_of(key);
  QStringList values;
  if (!spec) return values;
  for (const QString column : spec->columns) {
    if (column == "MARK/GROUP") values << to_qstring(row.mark);
    else if (column == "FLOOR") values << to_qstring(row.floor);
    else if (column == "GRID") values << to_qstring(row.grid);
    else if (column == "QTY") values << QString::number(row.qty);
    else if (column == "CONCRETE (m3)") values << _fmt_num(row.concrete_nett_m3, 3);
    else if (column == "FORMWORK (m2)") values << _fmt_num(row.formwork_nett_m2);
    else if (column == "REBAR (kg)") values << _fmt_num(row.rebar_nett_kg);
    else if (column == "STATUS") values << to_qstring(row.status);
    else if (column == "WARNING") values << (trim(row.warning).empty() ? QString("-") : to_qstring(row.warning));
    else if (column == "HEIGHT (m)" && key == "column") {
      // Columns may carry their height under either name: max_height_m is used when height_m is
      // missing or 0. Other element types read height_m alone, through the lookup at the end.
      double height = detail_number(row, "height_m");
      if (height == 0.0) height = detail_number(row, "max_height_m");
      values << _fmt_num(height);
    } else if (column == "AREA (m2)") {
      // Without a positive stored area it is computed from the sides: length 4 and width 3.5 give
      // "14.00". If a side is missing as well, the result is "0.00".
      double area = detail_number(row, "area_m2");
      if (area <= 0.0) area = detail_number(row, "length_m") * detail_number(row, "width_m");
      values << _fmt_num(area);
    } else if (column == "WAIST (m3)" || column == "STEPS (m3)") {
      // Stair volumes get three decimals, like the concrete column, so that the partial volumes
      // can be compared with it.
      values << _fmt_num(detail(row, column == "WAIST (m3)" ? "waist_m3" : "steps_m3"), 3);
    } else if (column == "STEPS") {
      values << whole_number(detail_number(row, "steps"));
    } else if (column == "SIZE (MM)") {
      // Millimetres rounded half to even (the default rounding mode).
      const auto mm = [&](const char* name) {
        // Rounding matters because a size in metres times 1000 may land just below the whole
        // millimetre, and a plain cast would then lose one. Width 0.25 and height 0.4 give
        // "250X400".
        return QString::number(static_cast<long long>(std::nearbyint(detail_number(row, name) * 1000.0)));
      };
      values << mm("width_m") + "X" + mm("height_m");
    } else if (column == "STIRRUP SIZE (MM)") {
      // Taken over as text and not formatted as a measure; a missing or blank value shows "-".
      const Json* value = detail(row, "stirrup_size_mm");
      const QString text = value ? to_qstring(trim(to_text(*value))) : QString();
      values << (text.isEmpty() ? QString("-") : text);
    } else if (column == "JUMLAH STIRRUP (PCS)") {
      values << whole_number(detail_number(row, "stirrup_count_pcs"));
    } else {
      // Headers that need nothing but a detail value with two decimals. Two headers may share a
      // detail: "SPAN (m)" and "BENTANG (m)" both read span_m.
      static const std::map<QString, const char*> detail_keys = {
          {"LENGTH (m)", "length_m"},       {"WIDTH (m)", "width_m"},        {"HEIGHT (m)", "height_m"},
          {"DEPTH (m)", "depth_m"},         {"THICKNESS (m)", "thickness_m"}, {"DIAMETER (m)", "diameter_m"},
          {"SPAN (m)", "span_m"},           {"BENTANG (m)", "span_m"},        {"BASE WIDTH (m)", "base_width_m"},
          {"STEM THK (m)", "stem_thickness_m"},
      };
      const auto found = detail_keys.find(column);
      // The dash stands for a header without an entry in the map. A known header whose detail is
      // missing shows "0.00" instead.
      values << (found == detail_keys.end() ? QString("-") : _fmt_num(detail(row, found->second)));
    }
  }
  return values;
}

// Sets the background on existing items, so it has to run after the row's cells are filled; empty
// cells are skipped. The status is compared trimmed and in upper case, and an unknown status
// leaves the row uncoloured.
void StructureSummaryDialog::_set_structure_summary_row_style(QTableWidget& table, int row, const QString& status) {
  static const std::map<QString, QString> colours = {
      {"OK", "#eaf6ea"}, {"PERLU CEK", "#fff5da"}, {"BELUM LENGKAP", "#fde8e8"}};
  const auto found = colours.find(status.trimmed().toUpper());
  if (found == colours.end()) return;
  const QBrush brush{QColor(found->second)};
  for (int column = 0; column < table.columnCount(); ++column) {
    if (QTableWidgetItem* item = table.item(row, column)) item->setBackground(brush);
  }
}

void StructureSummaryDialog::set_items(const std::vector<engine::CalculationResult>& items,
                                       const engine::LossFactors& loss, const engine::ReuseFactors& reuse) {
  // The factors are kept because _delete_selected_row() rebuilds the summary without receiving new
  // ones. It passes these same members back in.
  _loss_cache = loss;
  _reuse_cache = reuse;
  const std::vector<engine::CalculationResult> copy = items;
  const engine::StructureSummarySections sections = engine::build_structure_summary_sections(copy, loss, reuse);
  // Emptied first, so that an element type with no section in the new results falls back to the
  // zero totals instead of keeping its old rows.
  _section_cache.clear();
  for (const StructureSummarySection& section : sections) _section_cache[to_qstring(section.key)] = section;
  _refresh_tables();
  _update_remove_button();
}

// Returns copies in section order; a row must pass both the status filter and the search. An
// unknown key gives no rows.
std::vector<StructureSummaryRow> StructureSummaryDialog::_filtered_rows(const QString& key) const {
  std::vector<StructureSummaryRow> rows;
  const auto found = _section_cache.find(key);
  if (found == _section_cache.end()) return rows;
  QString filter = status_filter ? status_filter->currentText().toUpper() : QString();
  if (filter.isEmpty()) filter = "SEMUA";
  const QString search = search_input ? search_input->text().trimmed().toLower() : QString();
  for (const StructureSummaryRow& row : found->second.rows) {
    const bool status_ok = filter == "SEMUA" || to_qstring(row.status).toUpper() == filter;
    // The search matches any part of the mark regardless of case: "b1" finds "B1" and also "B10".
    const bool search_ok = search.isEmpty() || to_qstring(row.mark).toLower().contains(search);
    if (status_ok && search_ok) rows.push_back(row);
  }
  return rows;
}

// Rebuilds all tabs and not just the visible one, because the filter also changes the row counts
// in the other tab titles. For each tab it filters the cached section, fills the table, writes the
// totals and then replaces the kept rows.
void StructureSummaryDialog::_refresh_tables() {
  for (const TabSpec& spec : TAB_SPECS) {
    const QString key = spec.key;
    QTableWidget* table = _tables[key];
    std::vector<StructureSummaryRow> rows = _filtered_rows(key);
    // Deletes the old items, and with them their row indexes and colours, before the table takes
    // its new length.
    table->clearContents();
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const QStringList values = _row_values(key, rows[r]);
      for (int c = 0; c < values.size() && c < table->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(values[c]);
        item->setTextAlignment(Qt::AlignCenter);
        // Removes only the edit flag; the cell can still be selected, which opening and deleting a
        // row depend on.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // One index per row is enough, since _row_at() always reads column 0 whichever cell was
        // clicked.
        if (c == 0) item->setData(ROW_INDEX_ROLE, r);
        table->setItem(r, c, item);
      }
      _set_structure_summary_row_style(*table, r, to_qstring(rows[r].status));
    }
    const auto found = _section_cache.find(key);
    const int index = _tab_indexes[key];
    if (found == _section_cache.end()) {
      _totals[key]->setText(EMPTY_TOTALS_TEXT);
      tabs->setTabText(index, QString("%1 (0)").arg(spec.title));
    } else {
      const StructureSummarySection& section = found->second;
      // The totals come from the whole section and ignore the filter, while the number in the tab
      // title counts the filtered rows. If 3 of 12 rows match, the title shows (3) and the totals
      // stay as they were.
      _totals[key]->setText(QString("Total Item: %1 | Concrete: %2 m3 | Formwork: %3 m2 | Rebar: %4 kg")
                                .arg(section.total_items)
                                .arg(_fmt_num(section.total_concrete_nett_m3, 3), _fmt_num(section.total_formwork_nett_m2),
                                     _fmt_num(section.total_rebar_nett_kg)));
      tabs->setTabText(index, QString("%1 (%2)").arg(to_qstring(section.title)).arg(rows.size()));
    }
    // Moved last, because the row count above still needs the vector. The stored order must equal
    // the table order, as the indexes in the first cells point into it.
    shown_rows_[key] = std::move(rows);
  }
  // Signals raised while the tables were being refilled may have been judged against the previous
  // rows, so the button is settled once more at the end.
  _update_remove_button();
}

// Gives an empty string when no tab matches; no table is stored under that key, so _selected_row()
// then finds nothing.
QString StructureSummaryDialog::_current_key() const {
  const int index = tabs ? tabs->currentIndex() : -1;
  for (const auto& [key, tab_index] : _tab_indexes) {
    if (tab_index == index) return key;
  }
  return {};
}

// Goes from the table row to its first cell, from there to the stored index and then to the kept
// row. Each step may fail, for example while a table is being refilled, and then gives nothing.
// The result is a copy, so it outlives a later refresh.
std::optional<StructureSummaryRow> StructureSummaryDialog::_row_at(const QString& key, int table_row) const {
  const auto table = _tables.find(key);
  const auto shown = shown_rows_.find(key);
  if (table == _tables.end() || shown == shown_rows_.end() || table_row < 0) return std::nullopt;
  QTableWidgetItem* first = table->second->item(table_row, 0);
  if (!first) return std::nullopt;
  const QVariant index = first->data(ROW_INDEX_ROLE);
  if (!index.isValid()) return std::nullopt;
  const int at = index.toInt();
  if (at < 0 || at >= static_cast<int>(shown->second.size())) return std::nullopt;
  return shown->second[at];
}

std::optional<StructureSummaryRow> StructureSummaryDialog::_selected_row() const {
  const QString key = _current_key();
  const auto table = _tables.find(key);
  if (table == _tables.end()) return std::nullopt;
  // Uses the current cell, not the selection. Without one currentRow() is -1, which _row_at()
  // rejects.
  return _row_at(key, table->second->currentRow());
}

void StructureSummaryDialog::_update_remove_button() {
  if (!remove_btn) return;
  const auto row = _selected_row();
  // Deleting works on stored items, so a row that carries no item id leaves the button disabled.
  remove_btn->setEnabled(row.has_value() && row->source_item_id.has_value());
}

// Without a focus_row action a double click does nothing and the dialog stays open. Otherwise the
// opener shows the form first, and the dialog then closes as accepted.
void StructureSummaryDialog::_activate_row(const QString& key, int table_row) {
  const auto row = _row_at(key, table_row);
  if (!row) return;
  if (!actions_.focus_row) return;
  actions_.focus_row(key, *row);
  accept();
}

QString StructureSummaryDialog::_delete_question_text(const StructureSummaryRow& row) const {
  const QString mark = mark_or_dash(row.mark);
  QString text = QString("Hapus item %1 dari proyek?").arg(mark);
  // Must come before the comparison below: two absent ids compare equal, so a row without an id
  // would match all other rows without one.
  if (!row.source_item_id) return text;
  // The stored item is what goes, so name every row it covers (the spans of a sketched
  // beam or tie beam share one stored item).
  QStringList marks;
  // Searches the cached sections and not the shown rows, so rows hidden by the filter are named
  // too. The row itself is among the matches, which is why a count of one needs no extra warning.
  for (const auto& [key, section] : _section_cache) {
    for (const StructureSummaryRow& other : section.rows) {
      if (other.source_item_id == row.source_item_id) marks << mark_or_dash(other.mark);
    }
  }
  if (marks.size() <= 1) return text;
  // The common mark of the whole item if the source data has one, otherwise the mark of the chosen
  // row.
  QString base = to_qstring(trim(value_text(row.source_data, "_export_base_mark")));
  if (base.isEmpty()) base = mark;
  text += QString("\n\nBaris ini bagian dari item tersimpan %1 yang terdiri dari %2 baris (%3). Seluruh item "
                  "tersebut ikut terhapus, bukan hanya baris ini.")
              .arg(base)
              .arg(marks.size())
              .arg(marks.join(", "));
  return text;
}

void StructureSummaryDialog::_delete_selected_row() {
  // This is a copy, so it remains usable while the delete action runs and set_items() replaces the
  // cached rows.
  const auto row = _selected_row();
  if (!row || !row->source_item_id) {
    themed_warning(this, "Hapus Item", "Pilih item summary yang ingin dihapus terlebih dahulu.");
    return;
  }
  // "No" is the default button, so pressing Enter by reflex does not delete anything.
  const auto answer = themed_question(this, "Hapus Item", _delete_question_text(*row),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  if (!actions_.delete_item) {
    themed_warning(this, "Hapus Item", "Handler hapus item belum tersedia.");
    return;
  }
  // The summary is rebuilt only when the action reports success; after a refusal the tables stay
  // as they are. Without a session it is rebuilt from an empty list.
  if (actions_.delete_item(*row)) {
    static const std::vector<engine::CalculationResult> none;
    set_items(actions_.session ? actions_.session->items() : none, _loss_cache, _reuse_cache);
    _update_remove_button();
  }
}

// Maximises the dialog on its first showing only, so a size the user chooses later survives hiding
// and showing it again. The flag is set before the timer starts, so further show events cannot
// queue a second call.
void StructureSummaryDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (_maximized_once) return;
  _maximized_once = true;
  // The zero delay lets the current show event finish before the window state changes. With the
  // dialog as context object, the call is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, this, [this] { showMaximized(); });
}

}  // namespace kalvoro::ui
