/*
 * Runs the editor window for one column's vertical stack: the base class builds the widgets, adds
 * and deletes rows and saves, while the shape's class supplies the steps that fill, read, check
 * and summarise the table. The table holds the working state during editing. Each change is read
 * back from it to refresh the side panel, and the entry is written only when a save passes
 * validation. A derived constructor prepares its texts and headers, then calls build, which ends
 * by loading the entry.
 */
#include "ui/forms/column_stack_editor_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/column_stack_rows.h"
#include "core/geometry/column_stack_table.h"
#include "core/geometry/column_values.h"
#include "ui/forms/column_form.h"
#include "ui/forms/column_form_validation.h"
#include "ui/forms/column_stack_table.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {
namespace stack_keys = column_stack_keys;

QStringList StackEditorDialog::two_line_headers(const std::vector<column_stack::StackColumn>& columns, bool all_pairs) {
  // The headings are recognised by their exact text, so one reworded in the column list falls
  // through here and stays on one line.
  QStringList headers = stack_headers(columns);
  for (QString& header : headers) {
    // "Jarak Kait" over the zone, itself on two lines where the columns are narrow.
    if (header == "Jarak Kait Sup") header = "Jarak\nKait\nSupport";
    else if (header == "Jarak Kait Mid") header = "Jarak\nKait\nMiddle";
    else if (all_pairs && (header == "Stirrup Sup" || header == "Jarak Sup" || header == "Stirrup Mid" ||
                           header == "Jarak Mid")) {
      // "Stirrup Sup" becomes "Stirrup" above "Sup". Callers that pass all_pairs as false keep
      // these four on one line.
      header.replace(' ', '\n');
    }
  }
  return headers;
}

// The button is created without a parent; it gets one, and with it an owner, once the layout
// holding it is attached to the dialog's main layout.
QPushButton* _create_stack_toolbar_button(const QString& text) {
  auto* button = new QPushButton(text);
  button->setMinimumHeight(36);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      "QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #3f6aa8, stop:1 #284a79); "
      "color: white; font-weight: bold; font-size: 12px; border: 1px solid #28456f; border-radius: 10px; "
      "padding: 6px 14px; }"
      "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #4875b5, stop:1 #305586); }"
      "QPushButton:pressed { background: #284a79; }");
  return button;
}

QPushButton* _create_stack_footer_button(const QString& text, bool is_primary) {
  auto* button = new QPushButton(text);
  button->setMinimumHeight(36);
  button->setMinimumWidth(124);
  button->setCursor(Qt::PointingHandCursor);
  const QString background = is_primary ? "#284a79" : "#7b8da7";
  const QString border = is_primary ? "#28456f" : "#607187";
  const QString hover = is_primary ? "#305586" : "#8a9ab1";
  // The three colours fill %1 to %3 in order, so background, border and hover must keep their
  // places in the arg call.
  button->setStyleSheet(QString("QPushButton { background: %1; border: 1px solid %2; color: white; font-weight: bold; "
                                "font-size: 12px; border-radius: 10px; padding: 6px 14px; }"
                                "QPushButton:hover { background: %3; }")
                            .arg(background, border, hover));
  return button;
}

// Without an explicit parent the dialog belongs to the form. The constructor only stores its
// arguments: build is left to the derived constructor, because the shape's own overrides cannot be
// reached while the base part is still being constructed.
StackEditorDialog::StackEditorDialog(ColumnForm* owner_form, const std::string& id, const Json& edited,
                                     QWidget* parent)
    : QDialog(parent ? parent : static_cast<QWidget*>(owner_form)), owner(owner_form), column_id(id), entry(edited) {}

void StackEditorDialog::build(const Look& look, const std::string& base_mark, int family_count) {
  setWindowTitle(look.title);
  resize(1280, 820);
  setWindowState(windowState() | Qt::WindowMaximized);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);
  auto* intro = new QLabel(look.intro, this);
  intro->setWordWrap(true);
  intro->setStyleSheet("font-size: 13px; font-weight: 600; color: #1f3558;");
  layout->addWidget(intro);
  QString note = look.family_note;
  // A usage count of 0 is shown as 1, since the column being edited uses the template itself.
  note.replace("{base}", to_qstring(base_mark)).replace("{count}", QString::number(std::max(1, family_count)));
  auto* family = new QLabel(note, this);
  family->setWordWrap(true);
  family->setStyleSheet("font-size: 12px; font-weight: 600; color: #4a6488;");
  layout->addWidget(family);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  add_row_btn = _create_stack_toolbar_button("Tambah Baris");
  delete_row_btn = _create_stack_toolbar_button("Hapus Baris");
  actions->addWidget(add_row_btn);
  actions->addWidget(delete_row_btn);
  actions->addStretch();
  layout->addLayout(actions);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(10);
  stack_table = _create_stack_segments_table(look.headers, 380, this);
  // A look can ask for a taller header but not a shorter one: a height of 48 still gives 58.
  stack_table->horizontalHeader()->setMinimumHeight(std::max(look.header_height, 58));
  // Sixteen stretching columns: narrow header padding keeps the texts whole.
  stack_table->setStyleSheet(stack_table->styleSheet() + " QHeaderView::section:horizontal { padding: 6px 1px; }");
  for (int column = 0; column < stack_table->columnCount(); ++column) {
    stack_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
  }
  const StackAuxPanel panel = _create_stack_aux_panel(120, 192, 192, this);
  preview = panel.preview;
  summary = panel.summary;
  warnings = panel.warnings;
  // The stretch factors 3 and 1 give the table about three quarters of the width and the side
  // panel the rest.
  body->addWidget(stack_table, 3);
  body->addWidget(panel.panel, 1);
  layout->addLayout(body, 1);

  auto* footer = new QHBoxLayout;
  footer->setSpacing(8);
  footer->addStretch();
  cancel_btn = _create_stack_footer_button("Batal", false);
  save_btn = _create_stack_footer_button("Simpan", true);
  footer->addWidget(cancel_btn);
  footer->addWidget(save_btn);
  layout->addLayout(footer);

  connect(add_row_btn, &QPushButton::clicked, this, [this] { _add_row(); });
  connect(delete_row_btn, &QPushButton::clicked, this, [this] { _delete_selected_row(); });
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_btn, &QPushButton::clicked, this, [this] { _save(); });
  // Every cell edit redraws the side panel. Code that fills cells itself must therefore block the
  // table's signals and refresh once at the end.
  connect(stack_table, &QTableWidget::itemChanged, this, [this] { _refresh_aux_views(); });
  // Comes last because loading writes to the table and then to the preview, summary and warnings,
  // which must all exist by now.
  _load_entry(entry);
}

// The position in the column list is also the table column, so this list and the headers given to
// build must follow the same order. A key missing from the segment is formatted from an empty
// string, so its cell is still written. The row must already exist in the table.
void StackEditorDialog::write_formatted_row(int row, const Json& segment, bool round) {
  const auto& columns = round ? column_stack::_round_stack_columns() : column_stack::_stack_columns();
  for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
    const std::string& key = columns[column].key;
    const Json value = Json(column_stack::_format_stack_cell_value(key, segment.value(key, Json(""))));
    if (round) {
      _set_round_stack_cell_on_table(stack_table, row, column, value);
    } else {
      _set_stack_cell_on_table(stack_table, row, column, value);
    }
  }
}

void StackEditorDialog::_load_entry(const Json& source) {
  const Json segments = column_values::map_entries(find_key(source, "segments"));
  {
    // Without the blocker each cell written would fire itemChanged and refresh the side panel from
    // a half-filled table. The inner scope ends the block before a row is selected.
    const QSignalBlocker blocker(stack_table);
    if (!segments.empty()) {
      fill_table(segments);
    } else {
      // An entry with no segments opens with a seed row, so the user has something to edit; old
      // rows are cleared first so the seed stands alone.
      stack_table->setRowCount(0);
      append_seed_row(default_seed());
    }
  }
  if (stack_table->rowCount() > 0) stack_table->selectRow(0);
  // Needed even after a full load, as the signals that would have triggered it were blocked.
  _refresh_aux_views();
}

void StackEditorDialog::_refresh_aux_views() { update_side_panel(); }

// Adds a row on top of the stack by copying the last one, so sizes, bars and spacings carry over
// and only the levels differ. After a row from LT1 to LT2, the new row starts at LT2 with its To
// level blank, which keeps the level chain joined. The user must fill that blank before a save can
// pass. An empty table gets the default seed row instead.
void StackEditorDialog::_add_row() {
  const Json segments = read_table();
  {
    const QSignalBlocker blocker(stack_table);
    if (segments.empty()) {
      append_seed_row(default_seed());
    } else {
      Json row = segments.back();
      // The To level is read before the lines below overwrite it in the same object. If it is
      // blank, the copied From level is used, and if that is blank too, LT1.
      std::string from = trim(value_text(row, stack_keys::to_level));
      if (from.empty()) from = trim(value_text(row, stack_keys::from_level));
      row[stack_keys::from_level] = from.empty() ? std::string("LT1") : from;
      row[stack_keys::to_level] = "";
      const int index = stack_table->rowCount();
      // The row has to be inserted before its cells can be set. The index is taken from the
      // table's own row count, so the new row lands at the end.
      stack_table->insertRow(index);
      write_row(index, row);
    }
  }
  // Both branches append, so the last row is the new one.
  stack_table->selectRow(stack_table->rowCount() - 1);
  _refresh_aux_views();
}

void StackEditorDialog::_delete_selected_row() {
  const int count = stack_table->rowCount();
  if (count == 0) return;
  int row = stack_table->currentRow();
  // With no current row, the last one is deleted.
  if (row < 0 || row >= count) row = count - 1;
  stack_table->removeRow(row);
  // Selects the row that moved into the gap, or the new last row: deleting index 2 of three rows
  // leaves two, and min(2, 1) selects index 1. The table may become empty; saving is then refused
  // and adding a row starts from the seed.
  if (stack_table->rowCount() > 0) stack_table->selectRow(std::min(row, stack_table->rowCount() - 1));
  // Removing a row does not emit itemChanged, so the side panel is refreshed by hand.
  _refresh_aux_views();
}

// Validation comes before any write to the entry, so after a fault the dialog stays open with the
// user's rows in the table and the entry as it was. Cancelling skips this method and leaves the
// entry alone too.
void StackEditorDialog::_save() {
  const Json segments = read_table();
  const std::string prefix = column_form::fault_prefix(value_text(entry, mark_key()));
  if (const std::optional<std::string> fault = stack_fault(segments, prefix)) {
    themed_warning(this, "Validasi Error", to_qstring(*fault));
    return;
  }
  entry["segments"] = segments;
  set_entry_sizes(segments);
  accept();
}

// ---- rectangular ---------------------------------------------------------------------------------

ColumnStackEditorDialog::ColumnStackEditorDialog(ColumnForm* owner_form, const std::string& id, const Json& edited,
                                                 QWidget* parent)
    : StackEditorDialog(owner_form, id, edited, parent) {
  Look look;
  look.title = "Edit Pembesian / Vertical Stack Column";
  look.intro =
      "Editor detail vertical stack kolom. Tambah atau hapus segmen per lantai dari window ini, lalu simpan untuk "
      "mengembalikan hasilnya ke tabel utama dan canvas.";
  look.family_note =
      "Template grup aktif: {base} | Dipakai oleh {count} kolom. Perubahan detail di window ini akan diterapkan ke "
      "semua kolom dengan base mark yang sama.";
  // The headers come from the form's column list, while the cells follow the list used by
  // write_formatted_row, so the two must agree in order.
  look.headers = two_line_headers(owner_form->_stack_columns, true);
  look.header_height = 48;
  // The base mark is worked out once and used both for the note's text and for counting the
  // columns that share it.
  const std::string base = owner_form->_column_base_mark(edited, 0);
  build(look, base, owner_form->_column_group_usage_count(base));
}

void ColumnStackEditorDialog::fill_table(const Json& segments) { _populate_stack_table(stack_table, segments); }

Json ColumnStackEditorDialog::read_table() const {
  return stack_segments_json(_collect_stack_segments_from_table(stack_table));
}

Json ColumnStackEditorDialog::default_seed() const { return owner->_default_stack_seed(); }

void ColumnStackEditorDialog::append_seed_row(const Json& seed) { _append_stack_seed_row(stack_table, seed); }

void ColumnStackEditorDialog::write_row(int row, const Json& segment) {
  write_formatted_row(row, segment, false);
}

void ColumnStackEditorDialog::update_side_panel() {
  // Reads the table as it stands, without validating it, so the panel also has to cope with rows
  // that are still incomplete.
  _update_stack_aux_views(_collect_stack_segments_from_table(stack_table), preview, summary, warnings);
}

std::optional<std::string> ColumnStackEditorDialog::stack_fault(const Json& segments, const std::string& prefix) const {
  return column_form::column_segments_fault(segments, prefix);
}

// Width and depth are each the largest over all rows, taken separately: rows of 400 x 600 and 500
// x 500 give 500 x 600, a size no single row has. It runs after validation, so there is at least
// one row and both results are above 0.
void ColumnStackEditorDialog::set_entry_sizes(const Json& segments) {
  double width = 0.0;
  double depth = 0.0;
  for (const Json& segment : segments) {
    width = std::max(width, value_double(segment, stack_keys::width));
    depth = std::max(depth, value_double(segment, stack_keys::depth));
  }
  entry[stack_keys::width] = width;
  entry[stack_keys::depth] = depth;
  entry["total_height"] = column_values::positive_height_sum(segments);
}

}  // namespace kalvoro::ui
