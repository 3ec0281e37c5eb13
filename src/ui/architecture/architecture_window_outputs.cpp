// The output commands of the architecture window: Export PDF, Export Excel (or the Floor
// Finish tab's own workbook), Update Excel, Open Excel, Change Linked Excel File and
// WhatsApp. They write the architecture report, workbook and share text from the
// window's results through the shared outputs controller, and reuse the base window's
// link checks, save dialog, backup and question boxes with their own texts.
//
// Export PDF and WhatsApp reload first; the workbook commands use the last load, which
// every commit and project load refreshes.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QTabWidget>

#include <exception>
#include <filesystem>

#include "core/architecture/architecture_pdf.h"
#include "core/architecture/architecture_share_text.h"
#include "core/architecture/architecture_workbook.h"
#include "core/architecture/architecture_workbook_templates.h"
#include "core/common/convert.h"
#include "core/common/errors.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/custom_excel_export.h"
#include "ui/forms/base_form.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/external_links.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

namespace fs = std::filesystem;

// Goes through UTF-16 both ways, because a path built from narrow text is read in the system's
// code page on Windows and would spoil letters outside it.
fs::path fs_path(const QString& path) { return fs::path(path.toStdU16String()); }
QString q_path(const fs::path& path) { return QString::fromStdU16String(path.u16string()); }

}  // namespace

// Hands the outputs controller one function for each kind of output. Each ignores the results and
// factors it is given and asks the window for its items when it runs, so an output reflects the
// latest load. The functions hold the window's pointer and must not be called after it is gone.
ProjectOutputs::Writers ArchitectureMainWindow::_architecture_writers() {
  return {
      .pdf = [this](const fs::path& path, const Json& project, const ProjectOutputs::Results&, const OutputFactors&) {
        return architecture::export_architecture_pdf(path, project, architecture_items());
      },
      .new_workbook = [this](const fs::path& path, const Json& project, const ProjectOutputs::Results&,
                             const OutputFactors&) {
        return architecture::export_architecture_excel(path, project, architecture_items());
      },
      .update_workbook = [this](const fs::path& path, const Json& project, const ProjectOutputs::Results&,
                                const OutputFactors&) {
        return architecture::update_architecture_excel(path, project, architecture_items());
      },
      .share_text = [this](const Json& project, const ProjectOutputs::Results&, const OutputFactors&, const Json&) {
        return architecture::build_architecture_whatsapp_message(project, architecture_items());
      },
  };
}

// Saves drafts, reloads the items and answers whether there is anything to put out. It is false
// without a project and also when the load ends with no items, so callers show a single message
// for both.
bool ArchitectureMainWindow::_refresh_architecture_items_before_output() {
  if (!current_project_id() || !current_project()) return false;
  try {
    _save_project_drafts();
  } catch (const std::exception&) {
    // A draft that cannot be saved must not stop the output of what is stored.
  }
  // Items that fail to load do not stop the output. They are counted in the status line, for
  // example "Project: A | Items: 3 | Warning: 1 item gagal dimuat".
  const QStringList issues = load_items();
  const QString name = current_project()->name.empty() ? QString("Project") : to_qstring(current_project()->name);
  QString status = QString("Project: %1 | Items: %2").arg(name).arg(architecture_items().size());
  if (!issues.isEmpty()) status += QString(" | Warning: %1 item gagal dimuat").arg(issues.size());
  if (status_bar) status_bar->showMessage(status, 5000);
  return !architecture_items().empty();
}

// Runs the base window's link check first and then, unless told not to, the architecture workbook
// check. An empty result means the caller should just stop.
std::optional<QString> ArchitectureMainWindow::_get_valid_architecture_linked_excel_path(const QString& action_title,
                                                                                         bool validate_marker) {
  const std::optional<QString> path = _get_valid_linked_excel_path(action_title, false);
  if (!path || !validate_marker) return path;
  // A failed check is turned into a warning with its reason and an empty result, so no exception
  // reaches the callers, which run this outside their own guard.
  try {
    architecture::validate_architecture_excel_workbook(fs_path(*path));
  } catch (const std::exception& error) {
    themed_warning(this, action_title,
                   "Workbook linked tidak valid untuk workspace Architecture:\n\n" + to_qstring(error.what()) +
                       "\n\nGunakan Change Linked Excel File atau Export Excel.");
    return std::nullopt;
  }
  return path;
}

// Writes the workbook, refreshes the project data and only then reports success. A failed write
// leaves as an exception before the later steps, and the caller's guard reports it.
QString ArchitectureMainWindow::_run_architecture_excel_export_to_path(const QString& file_path,
                                                                       const QString& toast_text,
                                                                       const QString& extra_details) {
  const QString saved = outputs().write_new_workbook(file_path);
  _refresh_current_project_metadata();
  QString status = "Architecture workbook saved: " + saved;
  // The details may span lines, but the status text is a single line, so each line break becomes a
  // separator.
  if (!extra_details.isEmpty()) status += " | " + QString(extra_details).replace("\n", " | ");
  _show_operation_success(toast_text, status, 2800);
  return saved;
}

// Works like the export but on an existing workbook, with the same order: nothing is reported as
// updated unless the writer has returned.
QString ArchitectureMainWindow::_run_architecture_excel_update(const QString& file_path, const QString& toast_text) {
  const QString saved = outputs().update_workbook(file_path);
  _refresh_current_project_metadata();
  _show_operation_success(toast_text, "Architecture workbook updated: " + saved, 2600);
  return saved;
}

void ArchitectureMainWindow::export_pdf() {
  if (!current_project()) {
    themed_information(this, "Export PDF", "Belum ada proyek architecture aktif.");
    return;
  }
  // Reloads before the file dialog opens, so a project with nothing to export is turned away
  // before the user picks a name.
  if (!_refresh_architecture_items_before_output()) {
    themed_information(this, "Export PDF", "Belum ada output architecture untuk diexport.");
    return;
  }
  const auto [chosen, filter] = themed_get_save_file_name(
      this, "Export PDF - Architecture", outputs().default_output_path(".pdf", "Architecture"), "PDF Files (*.pdf)");
  if (chosen.isEmpty()) return;
  // "report" becomes "report.pdf", while "Report.PDF" stays as typed because the test ignores
  // case.
  const QString path = chosen.toLower().endsWith(".pdf") ? chosen : chosen + ".pdf";
  run_user_action(this, [&] {
    const QString saved = outputs().write_pdf(path);
    _show_operation_success("PDF architecture berhasil dibuat", "Architecture PDF exported: " + saved, 2600);
  }, "Export PDF Gagal", "Gagal export PDF architecture:\n");
}

void ArchitectureMainWindow::export_excel() {
  // -1 stands for no tabs or no current tab and skips the form's own export below.
  const int index = element_tabs ? element_tabs->currentIndex() : -1;
  if (index >= 0 && index < static_cast<int>(tab_names.size())) {
    // The cast gives null when the tab's form does not offer its own export, and also when there
    // is no form yet, so both cases fall through to the architecture workbook. This comes before
    // the project check, so such a form can export without stored items.
    auto* form = dynamic_cast<CustomExcelExport*>(created_form(tab_names[index].key));
    if (form && form->supports_custom_excel_export()) {
      run_user_action(this, [&] {
        const std::optional<QString> saved = form->export_excel(this);
        // No path back means no workbook was saved, so no success is shown.
        if (!saved) return;
        _show_operation_success("Workbook Deziv Adev Ozazi Rirevud berhasil dibuat",
                                "Smart Room planner workbook exported: " + *saved, 2600);
      }, "Export Excel Gagal", "Gagal export workbook Deziv Adev Ozazi Rirevud:\n");
      return;
    }
  }
  if (!current_project() || architecture_items().empty()) {
    themed_information(this, "Export Excel", "Belum ada output architecture untuk diexport.");
    return;
  }
  run_user_action(this, [&] {
    const ExcelLinkInfo info = _get_excel_link_info();
    // With a linked workbook the user may be sent to update it instead, and update_excel then
    // makes its own checks. Cancelling ends here, before a path is asked for or a file is touched.
    const LinkedExportChoice choice = _ask_export_over_link(
        info, "Export Excel - Architecture", "Project ini sudah memiliki workbook Excel architecture linked.");
    if (choice == LinkedExportChoice::update_linked) {
      update_excel();
      return;
    }
    if (choice == LinkedExportChoice::cancel) return;
    const std::optional<QString> chosen = _prompt_excel_save_path("Export Excel - Architecture", _build_default_excel_path());
    if (!chosen) return;
    std::optional<QString> backup;
    // The old linked workbook is backed up only if the file is still there, and before the new one
    // is written, so an exception from the backup stops the export while the old file is still as
    // it was.
    if (info.linked() && info.exists) backup = _backup_linked_excel_before_relink(info.path);
    _run_architecture_excel_export_to_path(*chosen, "Workbook architecture berhasil dibuat",
                                           backup ? "Backup workbook lama:\n" + *backup : QString());
  }, "Export Excel Gagal", "Gagal export workbook architecture:\n");
}

// Does not reload; it works from the items of the last load. The link check stays outside the
// guard because it shows its own warnings.
void ArchitectureMainWindow::update_excel() {
  if (!current_project() || architecture_items().empty()) {
    themed_information(this, "Update Excel", "Belum ada output architecture untuk diupdate.");
    return;
  }
  const std::optional<QString> path = _get_valid_architecture_linked_excel_path("Update Excel");
  if (!path) return;
  run_user_action(this, [&] { _run_architecture_excel_update(*path, "Workbook architecture berhasil diupdate"); },
                  "Update Excel Gagal", "Gagal update workbook architecture:\n");
}

void ArchitectureMainWindow::open_excel() {
  if (!current_project()) {
    themed_information(this, "Open Excel", "Belum ada project aktif.");
    return;
  }
  // Passing false skips the architecture check, so the user can open a linked file even when it
  // would be refused for an update. Items are not needed either, just an open project.
  const std::optional<QString> path = _get_valid_architecture_linked_excel_path("Open Excel", false);
  if (!path) return;
  run_user_action(this, [&] {
    open_external_file(*path);
    if (status_bar) status_bar->showMessage("Opened architecture workbook: " + *path, 4000);
  }, "Open Excel Gagal", "Gagal membuka workbook architecture:\n");
}

void ArchitectureMainWindow::change_linked_excel_file() {
  if (!current_project_id() || !current_project()) {
    themed_information(this, "Change Linked Excel File", "Belum ada project aktif.");
    return;
  }
  const ExcelLinkInfo info = _get_excel_link_info();
  // The file dialog starts in the folder of the present link, or in the user's Documents folder
  // when nothing is linked.
  const QString start = info.path.isEmpty() ? QDir(QDir::homePath()).filePath("Documents")
                                            : QFileInfo(info.path).absolutePath();
  const auto [chosen, filter] =
      themed_get_open_file_name(this, "Change Linked Architecture Excel File", start, "Excel Files (*.xlsx)");
  if (chosen.isEmpty()) return;
  run_user_action(this, [&] {
    // The chosen workbook is checked before the user is asked to confirm, and the path returned by
    // the check is the one stored. A file that fails the check throws, and the present link stays.
    const QString validated = q_path(architecture::validate_architecture_excel_workbook(fs_path(chosen)));
    if (!_confirm_relink(info, validated, "Change Linked Excel File",
                         "Ganti linked workbook architecture project ini?\n\nWorkbook baru:\n")) {
      return;
    }
    // The file's change time is stored with the link as local time to the second, in the form
    // 2000-01-31 08:05:00.
    const QString modified = QFileInfo(validated).lastModified().toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    _store_excel_link(validated, modified);
    _show_operation_success("Linked workbook architecture diperbarui", "Linked workbook diganti: " + validated, 2600);
  }, "Change Linked Excel File Gagal", "Gagal mengganti linked workbook architecture:\n");
}

void ArchitectureMainWindow::export_whatsapp() {
  if (!current_project()) {
    themed_information(this, "Export WhatsApp", "Belum ada proyek architecture aktif.");
    return;
  }
  // Reloads as the PDF export does, so the shared text matches what is stored now.
  if (!_refresh_architecture_items_before_output()) {
    themed_information(this, "Export WhatsApp", "Belum ada output architecture untuk dibagikan.");
    return;
  }
  run_user_action(this, [&] {
    const QString message = to_qstring(outputs().share_text(Json::array()));
    // The text goes to the clipboard before WhatsApp is tried, since the error message below tells
    // the user that it is already there to paste.
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(message);
    if (!open_whatsapp_share(message)) {
      // Thrown so that the guard around this block shows it with the same title as other failures;
      // the closing status message is then skipped.
      throw OperationError(
          "WhatsApp tidak bisa dibuka otomatis dari sistem ini.\n\nRingkasan architecture sudah disalin ke clipboard "
          "dan bisa Anda paste manual.");
    }
    if (status_bar) {
      status_bar->showMessage(
          "Ringkasan WhatsApp architecture siap dibagikan. Teks juga sudah disalin ke clipboard.", 6000);
    }
  }, "Export WhatsApp Gagal", "Gagal menyiapkan pesan WhatsApp architecture:\n");
}

}  // namespace kalvoro::ui
