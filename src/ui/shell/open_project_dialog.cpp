/*
 * Shows the stored projects in a table and lets the user pick one to open or, where allowed,
 * delete. The constructor settles the options, builds the widgets and then fills the table from
 * the database. Each row carries its project id in its cells, and opening, deleting and button
 * states all read the id of the current row from there. Opening stores the id in
 * selected_project_id and accepts the dialog; loading the project is left to the caller. Deleting
 * keeps the dialog open and reloads the list.
 */
#include "ui/shell/open_project_dialog.h"

#include <QDateTime>
#include <QTimeZone>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/common/text.h"
#include "core/store/database.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/branding.h"
#include "ui/kit/button_looks.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

// Table positions, used as plain ints. The order must match the header texts in build_ui and the
// value list in load_projects; a change in one place needs the same change in the others.
enum Column { kName = 0, kScope, kLocation, kDate, kItems, kUpdate };

// The "#" selectors match the object names set in build_ui. Renaming an object there without
// changing this text drops its style silently.
const char* const kDialogStyle = R"(
QDialog#OpenProjectDialog { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #071833, stop:1 #132b4f); }
QDialog#OpenProjectDialog QLabel { color: #f0f5ff; background: transparent; }
QDialog#OpenProjectDialog QLabel#OpenProjectTitle { color: #e4c86f; font-size: 16px; font-weight: bold; }
QDialog#OpenProjectDialog QLabel#OpenProjectSubtitle { color: #dbe6f7; font-size: 10px; }
QTableWidget {
  background: #f5f8fd; border: 1px solid #cad4e3; border-radius: 16px; color: #22395a;
  gridline-color: #d5ddeb; selection-background-color: #2f5ea8; selection-color: white; font-size: 10px;
}
QHeaderView::section {
  background: #203d67; color: white; font-weight: bold; padding: 8px; border: none; border-right: 1px solid #35557e;
}
QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b77a6, stop:0.45 #466897, stop:1 #355884);
  color: white; font-size: 10px; font-weight: bold; border-radius: 13px; padding: 8px 18px; min-width: 92px;
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6b87b6, stop:0.45 #5376a8, stop:1 #3c628f); }
)";

}  // namespace

// Builds a read-only table in which whole rows are selected, one at a time. It starts without rows
// and takes its column count from the headers.
QTableWidget* _create_selection_list_table(const QStringList& headers, QWidget* parent, bool alternating_rows) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setAlternatingRowColors(alternating_rows);
  table->verticalHeader()->setVisible(false);
  return table;
}

OpenProjectDialog::OpenProjectDialog(Database& db, QWidget* parent, OpenProjectDialogOptions options)
    : QDialog(parent), db_(db), options_(std::move(options)) {
  // Deleting is offered in the active list only: an archived project is restored, not removed.
  if (options_.show_archived) options_.allow_delete = false;
  // The options must be final by now, because build_ui creates the delete button only when
  // deletion is allowed. Loading comes last, since it needs the table and the open button.
  build_ui();
  load_projects();
}

void OpenProjectDialog::build_ui() {
  setObjectName("OpenProjectDialog");
  setWindowTitle(options_.title_text + " - Kalvoro");
  setWindowIcon(create_brand_icon());
  setMinimumSize(780, 600);
  resize(900, 660);
  setStyleSheet(kDialogStyle + disabled_button_rules());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(14);
  layout->addWidget(create_full_logo_label(273, 166, this, BrandBackground::dark), 0, Qt::AlignHCenter);

  auto* title = new QLabel(options_.title_text, this);
  title->setObjectName("OpenProjectTitle");
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* subtitle = new QLabel(options_.subtitle_text, this);
  subtitle->setObjectName("OpenProjectSubtitle");
  subtitle->setAlignment(Qt::AlignCenter);
  subtitle->setWordWrap(true);
  layout->addWidget(subtitle);

  project_table = _create_selection_list_table({"Nama Proyek", "Scope", "Lokasi", "Tanggal", "Items", "Update"}, this);
  QHeaderView* header = project_table->horizontalHeader();
  // Name and location share the spare width, while the other columns stay as wide as their
  // contents.
  for (int column : {kName, kLocation}) header->setSectionResizeMode(column, QHeaderView::Stretch);
  for (int column : {kScope, kDate, kItems, kUpdate}) header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  layout->addWidget(project_table, 1);

  auto* buttons = new QDialogButtonBox(this);
  // Without permission to delete, delete_btn stays null, which is why refresh_buttons tests it
  // before use.
  if (options_.allow_delete) {
    delete_btn = create_danger_button("Delete", this);
    buttons->addButton(delete_btn, QDialogButtonBox::DestructiveRole);
    connect(delete_btn, &QPushButton::clicked, this, [this] { on_delete_clicked(); });
  }
  open_btn = buttons->addButton(options_.action_text, QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton("Batal", QDialogButtonBox::RejectRole);
  connect(open_btn, &QPushButton::clicked, this, [this] { on_open_clicked(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons, 0, Qt::AlignRight);

  // Both signals are needed: the id is read from the current row, which can change separately from
  // the selection. They are connected after open_btn exists because refresh_buttons uses it
  // without a test.
  connect(project_table, &QTableWidget::itemSelectionChanged, this, [this] { refresh_buttons(); });
  connect(project_table, &QTableWidget::currentCellChanged, this, [this] { refresh_buttons(); });
  connect(project_table, &QTableWidget::cellDoubleClicked, this, [this](int, int) { on_open_clicked(); });
}

namespace {

// The store keeps its own times in UTC ("YYYY-MM-DD HH:MM:SS"); the user reads local time.
// A text of another form is shown as it is.
QString local_time_text(const QString& utc_text) {
  QDateTime time = QDateTime::fromString(utc_text, "yyyy-MM-dd HH:mm:ss");
  if (!time.isValid()) return utc_text;
  // The parsed time has no zone of its own. setTimeZone keeps the clock reading and declares it
  // UTC, and only toLocalTime shifts it: "2024-03-01 20:30:00" becomes "2024-03-02 03:30:00" at
  // UTC+7.
  time.setTimeZone(QTimeZone::utc());
  return time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
}

}  // namespace

void OpenProjectDialog::load_projects() {
  const std::vector<ProjectRecord> projects =
      options_.show_archived ? db_.list_projects(true, true) : db_.list_projects(false, false);
  project_table->clearContents();
  project_table->setRowCount(static_cast<int>(projects.size()));
  int row = 0;
  for (const ProjectRecord& project : projects) {
    const QString name = to_qstring(project.name);
    const QStringList values = {
        name.isEmpty() ? QString("-") : name,
        scope_display_name(to_qstring(project.scope)),
        to_qstring(project.location),
        to_qstring(project.date),
        QString::number(project.item_count.value_or(0)),
        local_time_text(to_qstring(project.updated_at)),
    };
    for (int column = 0; column < values.size(); ++column) {
      auto* item = new QTableWidgetItem(values[column]);
      // The id goes into each cell of the row, though get_selected_project_id reads it from the
      // name cell. The displayed texts can therefore change freely without affecting which project
      // is meant.
      item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(project.id));
      project_table->setItem(row, column, item);
    }
    ++row;
  }
  // Selecting the first row makes the open button usable at once. An empty list selects nothing,
  // so the explicit refresh below is what disables the buttons.
  if (project_table->rowCount() > 0) project_table->selectRow(0);
  refresh_buttons();
}

// Returns no value when there is no current row, no name cell or no numeric id. Callers therefore
// need a single test before they act.
std::optional<long long> OpenProjectDialog::get_selected_project_id() const {
  const int row = project_table->currentRow();
  if (row < 0 || row >= project_table->rowCount()) return std::nullopt;
  const QTableWidgetItem* item = project_table->item(row, kName);
  if (!item) return std::nullopt;
  bool ok = false;
  const long long id = item->data(Qt::UserRole).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return id;
}

// The fallback covers both a missing cell and an empty one, so the delete question has no gaps in
// its text.
QString OpenProjectDialog::cell_text(int row, int column, const QString& fallback) const {
  const QTableWidgetItem* item = project_table->item(row, column);
  if (!item || item->text().isEmpty()) return fallback;
  return item->text();
}

void OpenProjectDialog::refresh_buttons() {
  const bool has_selection = get_selected_project_id().has_value();
  open_btn->setEnabled(has_selection);
  if (delete_btn) delete_btn->setEnabled(has_selection);
}

void OpenProjectDialog::on_open_clicked() {
  const std::optional<long long> id = get_selected_project_id();
  // A double click also ends up here without passing through the button's enabled state, so the
  // selection is tested again.
  if (!id) {
    themed_information(this, options_.title_text, "Pilih project terlebih dahulu.");
    return;
  }
  // Stored before accept(), so the id is already in place when the caller sees the dialog
  // accepted.
  selected_project_id = *id;
  accept();
}

void OpenProjectDialog::on_delete_clicked() {
  const std::optional<long long> id = get_selected_project_id();
  if (!id) {
    themed_information(this, "Delete Project", "Pilih project terlebih dahulu.");
    return;
  }
  // The project open in the window cannot be deleted from under it. When the caller gives no
  // current project, this test does not apply.
  if (options_.current_project_id && *options_.current_project_id == *id) {
    themed_information(this, "Delete Project",
                       "Project yang sedang aktif dibuka tidak bisa dihapus dari daftar ini. "
                       "Buka project lain terlebih dahulu.");
    return;
  }
  // Row, name and count are taken before the deletion, because the reload replaces the cells they
  // come from.
  const int row = project_table->currentRow();
  const QString name = cell_text(row, kName, "-");
  const QString count = cell_text(row, kItems, "0");
  const QString question = QString(
                               "Hapus project '%1'?\n\nSemua data project di database akan dihapus permanen.\n"
                               "Total item: %2\n\nFile Excel eksternal tidak akan dihapus.")
                               .arg(name, count);
  if (themed_warning(this, "Delete Project", question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // If the deletion fails, the list and its selection stay as they were.
  if (!run_user_action(this, [&] { db_.delete_project(*id); }, "Delete Project Gagal", "Gagal menghapus project:\n")) {
    return;
  }
  selected_project_id.reset();
  const bool reloaded = run_user_action(
      this, [&] { load_projects(); }, "Delete Project Gagal", "Gagal memuat ulang daftar project:\n");
  if (!reloaded) {
    // The project is already gone but the list could not be read again. Emptying the table keeps
    // the deleted row from being opened, and the refresh then disables the buttons.
    project_table->setRowCount(0);
    refresh_buttons();
    return;
  }
  const int rows = project_table->rowCount();
  // The reload selected row 0; this returns to the old position. Deleting row 4 of 5 leaves 4
  // rows, so min(4, 3) picks row 3, the new last one; deleting row 1 selects the project that
  // moved up into row 1.
  if (rows > 0) project_table->selectRow(std::min(row, rows - 1));
  refresh_buttons();
  themed_information(this, "Delete Project", QString("Project '%1' berhasil dihapus.").arg(name));
}

}  // namespace kalvoro::ui
