/*
 * Shows a project's reference files in a table and lets the user add, open, unlink or mark one as
 * primary. The constructor builds the widgets and then loads the list. Each change goes to the
 * store through run_store_change, after which load_references reads everything again and rebuilds
 * both `references` and the table, so the two stay in step. The buttons follow the current row,
 * which is traced back to its record by the id kept in the row's first cell.
 */
#include "ui/shell/project_references_dialog.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

#include "core/common/runtime_paths.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/branding.h"
#include "ui/kit/button_looks.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/open_project_dialog.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

// Title of the messages and file actions; the window itself has a longer one.
constexpr const char* kTitle = "Referensi Gambar";

// The "#" selectors match the object names set in build_ui, so a name changed in one place must
// change in the other or the style is lost.
const char* const kDialogStyle = R"(
QDialog#ProjectReferencesDialog { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #eef3fb, stop:1 #dfe7f4); }
QLabel#DialogTitle { color: #203b63; font-size: 14px; font-weight: 800; }
QLabel#DialogSubtitle { color: #48637f; font-size: 10px; font-weight: 600; }
QTableWidget {
  background: white; border: 1px solid #c7d1e0; border-radius: 12px; gridline-color: #dde4ef; color: #1e3250;
  selection-background-color: #2f5ea8; selection-color: white; font-size: 10px;
}
QHeaderView::section {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f9fd, stop:1 #e6edf7); color: #203b63;
  font-weight: 700; border: none; border-bottom: 1px solid #c7d1e0; padding: 6px;
}
QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #355884, stop:1 #27456d); color: white;
  border: 1px solid #244263; border-radius: 11px; padding: 7px 14px; font-size: 10px; font-weight: 700; min-width: 112px;
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #426998, stop:1 #30527e); }
)";

// The order must match the header list given to the table in build_ui. The kPrimary cell also
// carries the reference id.
enum Column { kPrimary = 0, kFile, kType, kStatus, kLocation };

}  // namespace

// build_ui has to come first, because load_references fills the table and sets the state of the
// buttons made there.
ProjectReferencesDialog::ProjectReferencesDialog(Database& store, long long id, const QString& name,
                                                 QWidget* parent)
    : QDialog(parent), db(store), project_id(id), project_name(name) {
  build_ui();
  load_references();
}

void ProjectReferencesDialog::build_ui() {
  setObjectName("ProjectReferencesDialog");
  setWindowTitle("Kelola Referensi Gambar - Kalvoro");
  setWindowIcon(create_brand_icon());
  setModal(true);
  setMinimumSize(800, 500);
  resize(860, 540);
  setStyleSheet(kDialogStyle + disabled_button_rules());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 16);
  layout->setSpacing(12);

  auto* heading = new QLabel("Kelola Referensi Gambar", this);
  heading->setObjectName("DialogTitle");
  heading->setAlignment(Qt::AlignCenter);
  layout->addWidget(heading);
  auto* subtitle = new QLabel(QString("Project: %1. Simpan file acuan PDF/DWG/JPG/PNG yang dipakai untuk "
                                      "menghitung quantity.")
                                  .arg(project_name),
                              this);
  subtitle->setObjectName("DialogSubtitle");
  subtitle->setAlignment(Qt::AlignCenter);
  subtitle->setWordWrap(true);
  layout->addWidget(subtitle);

  // The last argument turns off the alternating row colours.
  reference_table = _create_selection_list_table({"Utama", "File", "Tipe", "Status", "Lokasi File"}, this, false);
  QHeaderView* header = reference_table->horizontalHeader();
  // The short columns take the width of their content, which leaves the remaining width to the
  // file path.
  for (int column : {kPrimary, kFile, kType, kStatus}) header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kLocation, QHeaderView::Stretch);
  layout->addWidget(reference_table, 1);

  auto* buttons = new QHBoxLayout;
  add_btn = new QPushButton("Tambah File", this);
  open_btn = new QPushButton("Buka File", this);
  primary_btn = new QPushButton("Jadikan Utama", this);
  remove_btn = create_danger_button("Hapus Link", this);
  close_btn = new QPushButton("Tutup", this);
  for (QPushButton* button : {add_btn, open_btn, primary_btn, remove_btn}) buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(close_btn);
  layout->addLayout(buttons);

  connect(add_btn, &QPushButton::clicked, this, [this] { add_references(); });
  connect(open_btn, &QPushButton::clicked, this, [this] { open_selected_reference(); });
  connect(primary_btn, &QPushButton::clicked, this, [this] { set_primary_reference(); });
  connect(remove_btn, &QPushButton::clicked, this, [this] { delete_selected_reference(); });
  connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
  // Qt tracks the selection and the current cell separately, and the buttons depend on the current
  // row, so both signals are followed. They can also fire while load_references refills the table,
  // when a row may not have its cells yet.
  connect(reference_table, &QTableWidget::itemSelectionChanged, this, [this] { _sync_buttons(); });
  connect(reference_table, &QTableWidget::currentCellChanged, this, [this] { _sync_buttons(); });
  connect(reference_table, &QTableWidget::cellDoubleClicked, this, [this](int, int) { open_selected_reference(); });
}

// `what` is UTF-8 text without a colon; "Gagal membaca referensi project" becomes that text
// followed by ":" and a line break. Callers take false to mean that the change did not go through.
bool ProjectReferencesDialog::run_store_change(const char* what, const std::function<void()>& change) {
  return run_user_action(this, change, kTitle, QString::fromUtf8(what) + ":\n");
}

void ProjectReferencesDialog::load_references() {
  std::vector<ReferenceRecord> loaded;
  if (!run_store_change("Gagal membaca referensi project",
                        [&] { loaded = db.list_project_references(project_id); })) {
    // A failed read shows an empty table instead of rows that may no longer match the store.
    loaded.clear();
  }
  references = std::move(loaded);
  reference_table->clearContents();
  reference_table->setRowCount(static_cast<int>(references.size()));
  int row = 0;
  for (const ReferenceRecord& reference : references) {
    const QString path = to_qstring(reference.file_path);
    // Checked on the disk at each load, so the status shown is as old as the last load.
    // open_selected_reference checks again for that reason.
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    auto* primary = new QTableWidgetItem(reference.is_primary ? "YA" : "-");
    primary->setTextAlignment(Qt::AlignCenter);
    // The id ties the row to its record, so finding the selected one does not rely on the row
    // number matching the index in `references`.
    primary->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(reference.id));
    reference_table->setItem(row, kPrimary, primary);
    reference_table->setItem(row, kFile, new QTableWidgetItem(to_qstring(reference.file_name)));
    reference_table->setItem(row, kType, new QTableWidgetItem(to_qstring(reference.file_type)));
    auto* status = new QTableWidgetItem(exists ? "Tersedia" : "Tidak ditemukan");
    if (!exists) status->setForeground(QBrush(QColor("#b64a4a")));
    reference_table->setItem(row, kStatus, status);
    reference_table->setItem(row, kLocation, new QTableWidgetItem(path));
    ++row;
  }
  // Each reload starts again at the first row, so the selection moves there after every add,
  // removal or change of primary.
  if (reference_table->rowCount() > 0) reference_table->selectRow(0);
  // Called directly because an empty table, or a row that was already current, may raise no
  // signal, and the buttons would keep an outdated state.
  _sync_buttons();
}

// Gives back a copy of the record, so callers can go on using it after a reload has replaced
// `references`.
std::optional<ReferenceRecord> ProjectReferencesDialog::_selected_reference() const {
  // The current row is -1 when there is none, as in an empty table.
  const int row = reference_table->currentRow();
  if (row < 0) return std::nullopt;
  const QTableWidgetItem* cell = reference_table->item(row, kPrimary);
  // During a refill a row can exist before its first cell does; that counts as no selection.
  if (!cell) return std::nullopt;
  const long long id = cell->data(Qt::UserRole).toLongLong();
  for (const ReferenceRecord& reference : references) {
    if (reference.id == id) return reference;
  }
  return std::nullopt;
}

void ProjectReferencesDialog::_sync_buttons() {
  const std::optional<ReferenceRecord> selected = _selected_reference();
  open_btn->setEnabled(selected.has_value());
  remove_btn->setEnabled(selected.has_value());
  // A reference that is already primary has nothing to gain, so its button stays off. The record
  // is read only after has_value() holds.
  primary_btn->setEnabled(selected.has_value() && !selected->is_primary);
}

void ProjectReferencesDialog::add_references() {
  const QStringList chosen =
      themed_get_open_file_names(this, "Pilih File Referensi", to_qstring(documents_dir().string()), SUPPORTED_FILTER)
          .first;
  // Nothing chosen means no reload and no message, so the current selection stays.
  if (chosen.isEmpty()) return;
  QSet<QString> known;
  for (const ReferenceRecord& reference : references) known.insert(to_qstring(reference.file_path));
  int added = 0;
  for (const QString& raw : chosen) {
    if (raw.trimmed().isEmpty()) continue;
    // Brings paths to one form before they are compared and stored. On Windows "C:/a/../b/x.pdf"
    // becomes "C:\b\x.pdf", so the same file reached by another spelling of the folder is
    // recognised.
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(raw));
    if (known.contains(path)) continue;
    const QFileInfo info(path);
    // Only the part after the last dot counts: "denah.rev2.pdf" gives "PDF", and a name without an
    // extension is stored as "FILE".
    const QString suffix = info.suffix().toUpper();
    ReferenceDetails details;
    details.file_name = to_utf8(info.fileName());
    details.file_type = suffix.isEmpty() ? std::string("FILE") : to_utf8(suffix);
    if (!run_store_change("Gagal menambahkan file referensi",
                          [&] { db.add_project_reference(project_id, to_utf8(path), details); })) {
      // The first failure ends the batch. Files added before it stay linked, and the reload and
      // the count below still cover them.
      break;
    }
    // Keeps a file that appears twice in one choice from being added twice.
    known.insert(path);
    ++added;
  }
  // Runs before the message, so the new rows are already in the table when it appears, and also
  // when no file was added.
  load_references();
  if (added > 0) themed_information(this, kTitle, QString("%1 file referensi berhasil ditambahkan.").arg(added));
}

void ProjectReferencesDialog::open_selected_reference() {
  const std::optional<ReferenceRecord> selected = _selected_reference();
  if (!selected) return;
  const QString path = to_qstring(selected->file_path);
  // The file may have gone since the table was loaded, so the status in the row is not relied on
  // here.
  if (path.isEmpty() || !QFileInfo::exists(path)) {
    themed_warning(this, kTitle, "File referensi tidak ditemukan:\n" + path);
    return;
  }
  // Declining ends the action before anything is handed to an external program.
  if (!confirm_reference_opening(this, kTitle, path)) return;
  run_user_action(this, [&] {
    open_external_file(path);
  }, kTitle, "Gagal membuka file referensi:\n");
}

void ProjectReferencesDialog::set_primary_reference() {
  const std::optional<ReferenceRecord> selected = _selected_reference();
  if (!selected) return;
  run_store_change("Gagal menjadikan file referensi utama",
                   [&] { db.set_primary_project_reference(project_id, selected->id); });
  // Reloads whether or not the change went through, so the "YA" marks show what the store holds,
  // including on the row that was primary before.
  load_references();
}

void ProjectReferencesDialog::delete_selected_reference() {
  const std::optional<ReferenceRecord> selected = _selected_reference();
  if (!selected) return;
  // Only an explicit Yes goes on; any other answer keeps the link.
  if (themed_warning(this, "Hapus Link Referensi",
                     "Hapus link referensi ini?\n\n" + to_qstring(selected->file_name),
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // The lambda uses the copy in `selected`, and the list is read again only afterwards, so the id
  // stays valid throughout.
  run_store_change("Gagal menghapus link referensi", [&] { db.delete_project_reference(selected->id); });
  load_references();
}

}  // namespace kalvoro::ui
