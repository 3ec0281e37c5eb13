// The output commands of the structure workspace (Export PDF, Export Sketch PDF, Export
// Excel, Update Excel, Open Excel, Change Linked Excel File, Export WhatsApp), the
// project's linked workbook with its sidebar group "Excel Linked", the enabling of the
// output controls, and the window side of the structure summary.
//
// Every command catches its own failures and shows them in a "<command> Gagal" box; a
// refusal (no project, nothing to output, no usable link) is an information or warning
// box. The link is stored only after the workbook was written.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/engine/element_registry.h"
#include "core/engine/structure_summary.h"
#include "core/reports/report_files.h"
#include "ui/forms/base_form.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/form_styles.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/bex_settings_panel.h"
#include "ui/shell/external_links.h"
#include "ui/shell/main_window.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

QString error_text(const std::exception& error) { return to_qstring(error.what()); }

// Goes through UTF-16 in both directions, so folder and file names outside the local code page
// survive the trip between QString and std::filesystem.
std::filesystem::path fs_path(const QString& path) { return std::filesystem::path(path.toStdU16String()); }
QString q_path(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

QString documents_folder() { return QDir(QDir::homePath()).filePath("Documents"); }

bool has_xlsx_suffix(const QString& path) { return path.toLower().endsWith(".xlsx"); }

// Calls a form's invokable text operation when the form offers it.
void invoke_if_offered(QObject* form, const char* operation, const QString& argument) {
  // indexOfMethod matches the normalised signature text, and normalising drops const and
  // reference, so a method taking const QString& is found as "(QString)". A form without the
  // operation is skipped silently.
  const QByteArray signature = QMetaObject::normalizedSignature(QByteArray(operation) + "(QString)");
  if (form->metaObject()->indexOfMethod(signature.constData()) < 0) return;
  // The direct connection runs the method before this call returns, so the caller's next steps see
  // the form already switched.
  QMetaObject::invokeMethod(form, operation, Qt::DirectConnection, Q_ARG(QString, argument));
}

// Ends the PDF path in ".pdf" (added after any other suffix).
QString with_pdf_suffix(const QString& path) { return path.toLower().endsWith(".pdf") ? path : path + ".pdf"; }

}  // namespace

// ---- Link state --------------------------------------------------------------------------

ExcelLinkInfo MainWindow::_get_excel_link_info() const { return session_.linked_workbook(); }

// Shortens a path in the middle, so both the drive or root and the file name stay readable. With a
// limit of 41, each side keeps (41 - 3) / 2 = 19 characters. The floor of 12 per side means a
// limit of 20 still gives 12 + 3 + 12 = 27. Blank input gives "-".
QString WindowTexts::_format_excel_path_label(const QString& path, int maximum_length) {
  const QString text = path.trimmed();
  if (text.size() <= maximum_length) return text.isEmpty() ? QString("-") : text;
  const int keep = std::max(12, (maximum_length - 3) / 2);
  return text.left(keep) + "..." + text.right(keep);
}

// Turns a stored timestamp into a date line and a time line for the sidebar. It tries the fixed
// patterns first, then Qt's ISO parser, then a plain split at white space, and finally returns the
// text unchanged, so an unknown format is still displayed.
QString WindowTexts::_format_excel_last_export_label(const std::optional<std::string>& value) {
  const QString text = to_qstring(trim(value.value_or("")));
  if (text.isEmpty()) return "-";
  // The patterns work on a copy with a space in place of 'T'; the ISO fallback below still needs
  // the original text.
  QString spaced = text;
  spaced.replace('T', ' ');
  // Static, so the expressions are built once. One- or two-digit months, days and hours are
  // accepted. The fraction is matched but does not reach the label.
  static const QRegularExpression patterns[] = {
      QRegularExpression(R"(^(\d{4})-(\d{1,2})-(\d{1,2}) (\d{1,2}):(\d{1,2}):(\d{1,2})\.(\d{1,6})$)"),
      QRegularExpression(R"(^(\d{4})-(\d{1,2})-(\d{1,2}) (\d{1,2}):(\d{1,2}):(\d{1,2})$)"),
      QRegularExpression(R"(^(\d{4})-(\d{1,2})-(\d{1,2}) (\d{1,2}):(\d{1,2})$)"),
  };
  for (const QRegularExpression& pattern : patterns) {
    const QRegularExpressionMatch match = pattern.match(spaced);
    if (!match.hasMatch()) continue;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The pattern without seconds has five groups, so the sixth is read only when it was captured:
    // "2024-3-7 9:05" becomes "2024-03-07" over "09:05:00".
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.lastCapturedIndex() >= 6 ? match.captured(6).toInt() : 0);
    // Digits that fit a pattern but form no real date, such as month 13, fall through to the later
    // fallbacks.
    if (date.isValid() && time.isValid()) {
      return date.toString("yyyy-MM-dd") + "\n" + time.toString("HH:mm:ss");
    }
  }
  // Catches values with a UTC offset, which the anchored patterns reject. The date and time are
  // shown in the offset of the text, without conversion to local time: "2024-03-07T09:05:00+07:00"
  // shows 09:05:00.
  QString iso = text;
  iso.replace("Z", "+00:00");
  const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (parsed.isValid()) return parsed.date().toString("yyyy-MM-dd") + "\n" + parsed.time().toString("HH:mm:ss");
  // Last attempt for other layouts: the first word becomes the date line, and eight characters of
  // the second are enough for HH:MM:SS, so "07/03/2024 09:05:00.123" loses its fraction.
  const QStringList parts = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  if (parts.size() >= 2) return parts[0] + "\n" + parts[1].left(8);
  return text;
}

// Wraps a path for a narrow label or box. The text is cut into pieces after separators, and the
// pieces are then packed greedily into lines of at most the limit. Text that already fits comes
// back trimmed but otherwise unchanged.
QString WindowTexts::_wrap_long_display_line(const QString& text, int soft_limit) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed.size() <= soft_limit) return trimmed;
  // A limit of at least 1 keeps the chopping loop below moving; with 0, mid(0) would return the
  // same piece forever.
  const int limit = std::max(1, soft_limit);
  QStringList tokens;
  QString token;
  for (const QChar c : trimmed) {
    token += c;
    // The separator stays at the end of its piece, so a line breaks after it: "C:\Data\a.xlsx"
    // splits into "C:\", "Data\", "a." and "xlsx".
    if (c == '\\' || c == '/' || c == '.' || c == '_' || c == '-') {
      tokens << token;
      token.clear();
    }
  }
  if (!token.isEmpty()) tokens << token;

  QStringList lines;
  QString current;
  // Takes the line by value, so removing trailing spaces leaves the caller's string alone. Lines
  // that are blank after that are dropped.
  auto end_line = [&lines](QString line) {
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    if (!line.isEmpty()) lines << line;
  };
  for (QString piece : tokens) {
    // A piece longer than a whole line is cut hard. The pending line is closed first to keep the
    // text in order. With a limit of 38, a piece of 50 gives one full line and a remainder of 12,
    // which can share its line with the following pieces.
    if (piece.size() > limit) {
      if (!current.isEmpty()) {
        end_line(current);
        current.clear();
      }
      while (piece.size() > limit) {
        end_line(piece.left(limit));
        piece = piece.mid(limit);
      }
    }
    // A line may reach the limit exactly; the piece that would exceed it starts the next line.
    if (!current.isEmpty() && current.size() + piece.size() > limit) {
      end_line(current);
      current = piece;
    } else {
      current += piece;
    }
  }
  end_line(current);
  return lines.isEmpty() ? trimmed : lines.join("\n");
}

// Works line by line, so headings and deliberate breaks in the tooltip survive. Lines over 44
// characters are wrapped when they contain a slash or backslash; long prose stays whole.
QString WindowTexts::_format_tooltip_text(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  QStringList lines;
  for (const QString& line : trimmed.split('\n')) {
    if (line.size() > 44 && (line.contains('\\') || line.contains('/'))) lines << _wrap_long_display_line(line, 44);
    else lines << line;
  }
  return lines.join("\n");
}

// Fills the sidebar group for one of three states: no project, linked (file present or missing),
// or not linked. Without the status label nothing is updated, while each of the other labels is
// optional on its own.
void MainWindow::_update_excel_sidebar_state(bool has_project, const ExcelLinkInfo& info) {
  if (!excel_link_status_label) return;
  QString status;
  QString colour;
  QString name = "-";
  QString last_export = "-";
  QString location = "-";
  // Stays empty unless a workbook is linked, which clears the tooltip left by a previous project.
  QString tooltip;
  if (!has_project) {
    status = "Belum ada project aktif";
    colour = "#9a6f12";
  } else if (info.linked()) {
    status = info.exists ? "Linked aktif" : "Linked tidak ditemukan";
    colour = info.exists ? "#1e7b46" : "#b64a4a";
    name = info.name.isEmpty() ? QFileInfo(info.path).fileName() : info.name;
    last_export = _format_excel_last_export_label(info.last_export);
    location = _format_excel_path_label(info.path);
    // The label shows a shortened path, so the tooltip carries the full one.
    tooltip = info.path;
  } else {
    status = "Belum linked";
    colour = "#9a6f12";
    location = "Gunakan Export Excel atau Ganti Link Workbook.";
  }
  excel_link_status_label->setText(status);
  set_style_sheet_if_changed(excel_link_status_label, status_label_style(colour));
  if (excel_link_name_label) excel_link_name_label->setText(name);
  if (excel_link_last_export_label) excel_link_last_export_label->setText(last_export);
  if (excel_link_path_label) {
    excel_link_path_label->setText(location);
    excel_link_path_label->setToolTip(_format_tooltip_text(tooltip));
  }
}

// Without a link the result is empty, so the commands that receive it lose their former tooltip. A
// link whose file is missing still shows its path, with a note added.
QString MainWindow::_linked_workbook_tooltip(const ExcelLinkInfo& info) {
  QString tooltip;
  if (info.linked()) {
    tooltip = "Workbook linked:\n" + info.path;
    if (!info.exists) tooltip += "\n\nCatatan: file linked saat ini tidak ditemukan.";
  }
  return _format_tooltip_text(tooltip);
}

// Derives the enabling, the tooltips and the sidebar from one reading of the project, its items
// and the link, so the three agree with each other.
void MainWindow::_sync_excel_ui_state() {
  const bool has_project = current_project_id().has_value() && current_project().has_value();
  const bool has_items = _has_items();
  // Without a project the session's link is not read; a default ExcelLinkInfo is used for the rest
  // of the method.
  const ExcelLinkInfo info = has_project ? _get_excel_link_info() : ExcelLinkInfo{};
  const bool valid_link = info.valid();

  set_command_enabled(export_excel_action, export_excel_btn, has_project && has_items);
  set_command_enabled(export_whatsapp_action, export_whatsapp_btn, has_project && has_items);
  // Update needs items to write and a valid link. Open needs no items, and Change needs just a
  // project, because it is a way to replace a missing or broken link.
  set_command_enabled(update_excel_action, update_excel_btn, has_project && has_items && valid_link);
  set_command_enabled(open_excel_action, open_excel_btn, has_project && valid_link);
  set_command_enabled(change_excel_link_action, change_excel_link_btn, has_project);

  const QString link_tooltip = _linked_workbook_tooltip(info);
  set_command_tooltip(update_excel_action, update_excel_btn, link_tooltip);
  set_command_tooltip(open_excel_action, open_excel_btn, link_tooltip);
  const QString change_tooltip = info.linked()
                                     ? "Ganti linked workbook.\nSaat ini: " + info.path
                                     : QString("Pilih workbook Excel existing untuk dijadikan file linked project ini.");
  set_command_tooltip(change_excel_link_action, change_excel_link_btn, _format_tooltip_text(change_tooltip));

  _update_excel_sidebar_state(has_project, info);
}

QString MainWindow::_build_default_excel_path() const { return outputs_.default_output_path(".xlsx"); }

// Returns nothing when the dialog is cancelled; otherwise the result ends in ".xlsx". An empty
// default path is replaced by the project's own default.
std::optional<QString> MainWindow::_prompt_excel_save_path(const QString& title, const QString& default_path) {
  const QString start = default_path.isEmpty() ? _build_default_excel_path() : default_path;
  const auto [chosen, filter] = themed_get_save_file_name(this, title, start, "Excel Files (*.xlsx)");
  if (chosen.isEmpty()) return std::nullopt;
  if (has_xlsx_suffix(chosen)) return chosen;
  // Unlike the PDF path, a different suffix is replaced rather than extended: "Lantai1.xls"
  // becomes "Lantai1.xlsx".
  const QFileInfo info(chosen);
  const QString file_name = info.fileName();
  // Just the last suffix goes, so "a.b.c" gives "a.b.xlsx". A name whose sole dot comes first is
  // kept whole: ".data" gives ".data.xlsx".
  const int dot = file_name.lastIndexOf('.');
  const QString stem = dot > 0 ? file_name.left(dot) : file_name;
  // The folder part is cut from the chosen text as it stands, including its final separator, so
  // the pieces can be joined directly.
  const QString folder = chosen.left(chosen.size() - file_name.size());
  return folder + stem + ".xlsx";
}

// Used when an existing workbook is picked as the link. Export and update go through outputs_
// instead and refresh the metadata themselves. Without a project id this does nothing.
void MainWindow::_store_excel_link(const QString& workbook_path, const std::optional<QString>& last_export) {
  if (!current_project_id()) return;
  session_.store_linked_workbook(workbook_path, last_export);
  _refresh_current_project_metadata();
}

// Returns the linked path after the checks pass. Each refusal has already shown its own box, so a
// caller that gets nothing simply returns. Structural validation is optional because opening the
// file in another program does not depend on it.
std::optional<QString> MainWindow::_get_valid_linked_excel_path(const QString& action_title, bool validate_structure) {
  const ExcelLinkInfo info = _get_excel_link_info();
  if (!info.linked()) {
    themed_information(this, action_title,
                       "Project aktif belum memiliki workbook Excel linked. Gunakan Export Excel terlebih dahulu.");
    return std::nullopt;
  }
  // Checked before existence, so a link with the wrong suffix is reported as invalid even when its
  // file is also missing.
  if (!has_xlsx_suffix(info.path)) {
    themed_warning(this, action_title,
                   "Path workbook linked tidak valid:\n" + info.path + "\n\nGunakan Export Excel untuk membuat link baru.");
    return std::nullopt;
  }
  if (!info.exists) {
    themed_warning(this, action_title,
                   "Workbook linked tidak ditemukan:\n" + info.path +
                       "\n\nGunakan Export Excel untuk membuat atau relink workbook baru.");
    return std::nullopt;
  }
  if (validate_structure) {
    // Caught here rather than in the command's guard, so the user gets a warning that says how to
    // replace the link instead of the general failure box.
    try {
      reports::validate_project_excel_workbook(fs_path(info.path));
    } catch (const std::exception& error) {
      themed_warning(this, action_title,
                     "Workbook linked tidak valid untuk proses ini:\n\n" + error_text(error) +
                         "\n\nGunakan Change Linked Excel File atau Export Excel.");
      return std::nullopt;
    }
  }
  return info.path;
}

// Returns the backup path so that the export can mention it in its final status; an empty result
// means there is no backup to report and the status bar is left alone.
std::optional<QString> MainWindow::_backup_linked_excel_before_relink(const QString& linked_path) {
  const std::optional<QString> backup = ProjectOutputs::backup_before_relink(linked_path);
  if (backup && status_bar) status_bar->showMessage("Backup workbook lama dibuat: " + *backup, 6000);
  return backup;
}

// Decides what an export does with the existing link: a present workbook offers update, new or
// cancel; a missing one offers just a new export or cancel, since there is nothing to update; no
// link means a new export without a question.
MainWindow::LinkedExportChoice MainWindow::_ask_export_over_link(const ExcelLinkInfo& info, const QString& title,
                                                                 const QString& linked_question) {
  if (info.linked() && info.exists) {
    auto box = themed_message_box(this);
    box->setWindowTitle(title);
    box->setIcon(QMessageBox::Question);
    box->setText(linked_question);
    box->setInformativeText("Workbook aktif:\n" + _wrap_long_display_line(info.path, 38) +
                            "\n\nPilih 'Update Linked' untuk refresh workbook yang sama, atau 'Export Baru' untuk "
                            "membuat workbook baru dan mengganti link project.");
    QPushButton* update_button = box->addButton("Update Linked", QMessageBox::AcceptRole);
    QPushButton* new_button = box->addButton("Export Baru", QMessageBox::ActionRole);
    QPushButton* cancel_button = box->addButton("Batal", QMessageBox::RejectRole);
    // Enter chooses the update, which keeps the current link, and Escape counts as "Batal".
    box->setDefaultButton(update_button);
    box->setEscapeButton(cancel_button);
    QAbstractButton* clicked = run_message_box(*box);
    if (clicked == update_button) return LinkedExportChoice::update_linked;
    // A result that is neither of the two action buttons, including no button at all, is treated
    // as cancel.
    return clicked == new_button ? LinkedExportChoice::new_export : LinkedExportChoice::cancel;
  }
  if (info.linked()) {
    const auto answer =
        themed_warning(this, title,
                       "Workbook linked project tidak ditemukan:\n" + _wrap_long_display_line(info.path, 38) +
                           "\n\nPilih 'Yes' untuk membuat workbook baru dan mengganti link project.",
                       QMessageBox::Yes | QMessageBox::No);
    return answer == QMessageBox::Yes ? LinkedExportChoice::new_export : LinkedExportChoice::cancel;
  }
  return LinkedExportChoice::new_export;
}

// Asks before the project's link moves to another file. No question is needed when there was no
// link or when both paths lead to the same file.
bool MainWindow::_confirm_relink(const ExcelLinkInfo& info, const QString& chosen, const QString& title,
                                 const QString& question) {
  if (info.path.isEmpty()) return true;
  const QFileInfo old_file(info.path);
  const QFileInfo new_file(chosen);
  // canonicalFilePath resolves symbolic links and ".." but returns an empty string for a missing
  // file, so a missing file is compared by its absolute path. Otherwise two different missing
  // files would compare as equal.
  const QString old_resolved = old_file.exists() ? old_file.canonicalFilePath() : old_file.absoluteFilePath();
  const QString new_resolved = new_file.exists() ? new_file.canonicalFilePath() : new_file.absoluteFilePath();
  if (old_resolved == new_resolved) return true;
  // "No" is the default button, so pressing Enter by reflex keeps the old link.
  return themed_question(this, title, question + chosen, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

// Without a settings panel the default-constructed factors are used.
OutputFactors MainWindow::_output_factors() {
  BexSettingsPanel* panel = bex_settings_panel();
  if (!panel) return {};
  return OutputFactors{panel->get_loss_factors(), panel->get_reuse_factors()};
}

// Refreshes the items, writes the workbook, then reloads the project metadata to pick up the new
// link. An empty result means the refresh refused; write failures leave as exceptions for the
// calling command's guard.
std::optional<QString> MainWindow::_run_excel_export_to_path(const QString& file_path, const QString& toast_text,
                                                             const QString& extra_details) {
  if (!_refresh_items_before_output()) {
    themed_information(this, "Export Excel", "Belum ada output terbaru untuk diexport.");
    return std::nullopt;
  }
  const QString saved = outputs_.write_new_workbook(file_path);
  _refresh_current_project_metadata();
  QString status = "Excel linked workbook saved: " + saved;
  // The status bar has one line, so breaks in the details become separators: a backup note of two
  // lines appears as "... | Backup workbook lama: | <path>".
  if (!extra_details.isEmpty()) status += " | " + QString(extra_details).replace("\n", " | ");
  _show_operation_success(toast_text, status, 2800);
  return saved;
}

// Same sequence as the new export, but it writes into the given workbook. The caller has to
// validate the path first, as this method does not check it.
std::optional<QString> MainWindow::_run_excel_update(const QString& file_path, const QString& toast_text) {
  if (!_refresh_items_before_output()) {
    themed_information(this, "Update Excel", "Belum ada output terbaru untuk diupdate ke Excel.");
    return std::nullopt;
  }
  const QString saved = outputs_.update_workbook(file_path);
  _refresh_current_project_metadata();
  _show_operation_success(toast_text, "Excel linked workbook updated: " + saved, 2600);
  return saved;
}

// ---- Commands ------------------------------------------------------------------------------

void MainWindow::export_pdf() {
  if (!current_project()) {
    themed_information(this, "Export PDF", "Belum ada proyek aktif.");
    return;
  }
  run_user_action(this, [&] {
    // The refresh runs inside the guard, so its exceptions reach the failure box, and before the
    // dialog, so no file name is requested when there is nothing to output.
    if (!_refresh_items_before_output()) {
      themed_information(this, "Export PDF", "Belum ada output untuk diexport.");
      return;
    }
    const QString default_path = outputs_.default_output_path(".pdf");
    const auto [chosen, filter] = themed_get_save_file_name(this, "Export PDF (Compact)", default_path, "PDF Files (*.pdf)");
    if (chosen.isEmpty()) return;
    const QString path = with_pdf_suffix(chosen);
    const QString saved = outputs_.write_pdf(path);
    _show_operation_success("PDF berhasil dibuat", "PDF exported: " + saved, 2600);
  }, "Export PDF Gagal", "Gagal export PDF:\n");
}

void MainWindow::export_sketch_pdf() {
  run_user_action(this, [&] {
    // No project is required here: the sketch comes from the active form, which also asks for the
    // path and writes the file itself.
    BaseForm* form = _get_current_form();
    if (!form || !form->supports_sketch_pdf_export()) {
      themed_information(this, "Export Sketch PDF", "Form aktif tidak memiliki gambar sketch yang bisa diexport.");
      return;
    }
    const std::optional<QString> path = form->export_sketch_pdf(this);
    // No path or a blank one ends the command quietly, without a success message.
    if (!path || path->trimmed().isEmpty()) return;
    _show_operation_success("Sketch PDF berhasil dibuat", "Sketch PDF exported: " + *path, 2600);
  }, "Export Sketch PDF Gagal", "Gagal export sketch PDF:\n");
}

// Runs in the order choice, target path, backup, write. Leaving at the choice or the path dialog
// changes neither the link nor the files.
void MainWindow::export_excel() {
  if (!current_project() || current_items().empty()) {
    themed_information(this, "Export Excel", "Belum ada output untuk diexport.");
    return;
  }
  // Read once, so the question and the backup below refer to the same workbook.
  const ExcelLinkInfo info = _get_excel_link_info();
  run_user_action(this, [&] {
    const LinkedExportChoice choice =
        _ask_export_over_link(info, "Export Excel", "Project ini sudah memiliki workbook Excel linked.");
    if (choice == LinkedExportChoice::update_linked) {
      // The update repeats its own checks and reports under its own title.
      update_excel();
      return;
    }
    if (choice == LinkedExportChoice::cancel) return;
    const std::optional<QString> chosen = _prompt_excel_save_path("Export Excel (Compact)", _build_default_excel_path());
    if (!chosen) return;
    std::optional<QString> backup;
    // Made after the target is known, so a cancelled dialog leaves no stray backup, and before the
    // write, because the chosen target may be the linked workbook itself.
    if (info.linked() && info.exists) backup = _backup_linked_excel_before_relink(info.path);
    _run_excel_export_to_path(*chosen, "Workbook Excel berhasil dibuat",
                              backup ? "Backup workbook lama:\n" + *backup : QString());
  }, "Export Excel Gagal", "Gagal export Excel:\n");
}

void MainWindow::update_excel() {
  if (!current_project() || current_items().empty()) {
    themed_information(this, "Update Excel", "Belum ada output untuk diupdate ke Excel.");
    return;
  }
  run_user_action(this, [&] {
    // The structure is validated because the update writes into this existing workbook; opening it
    // skips that step.
    const std::optional<QString> path = _get_valid_linked_excel_path("Update Excel", true);
    if (!path) return;
    _run_excel_update(*path, "Workbook Excel berhasil diupdate");
  }, "Update Excel Gagal", "Gagal update Excel:\n");
}

void MainWindow::open_excel() {
  if (!current_project()) {
    themed_information(this, "Open Excel", "Belum ada project aktif.");
    return;
  }
  run_user_action(this, [&] {
    const std::optional<QString> path = _get_valid_linked_excel_path("Open Excel", false);
    if (!path) return;
    open_external_file(*path);
    if (status_bar) status_bar->showMessage("Opened Excel workbook: " + *path, 4000);
  }, "Open Excel Gagal", "Gagal membuka workbook Excel:\n");
}

void MainWindow::change_linked_excel_file() {
  if (!current_project_id() || !current_project()) {
    themed_information(this, "Change Linked Excel File", "Belum ada project aktif.");
    return;
  }
  run_user_action(this, [&] {
    const ExcelLinkInfo info = _get_excel_link_info();
    // absolutePath works on the text of the path, so the dialog is given the old folder even when
    // the linked file itself is gone.
    const QString start = info.path.isEmpty() ? documents_folder() : QFileInfo(info.path).absolutePath();
    const auto [chosen, filter] = themed_get_open_file_name(this, "Change Linked Excel File", start, "Excel Files (*.xlsx)");
    if (chosen.isEmpty()) return;
    // An unsuitable workbook throws here and ends in the failure box, before the question and
    // before the stored link is touched. The path returned by the validation is the one compared
    // and stored.
    const QString validated = q_path(reports::validate_project_excel_workbook(fs_path(chosen)));
    if (!_confirm_relink(info, validated, "Change Linked Excel File",
                         "Ganti linked workbook project ini?\n\nWorkbook baru:\n")) {
      return;
    }
    // This workbook was picked, not exported, so its modification time is stored as the last
    // export. The format matches the second pattern of _format_excel_last_export_label and
    // therefore shows as date over time.
    const QString modified = QFileInfo(validated).lastModified().toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    _store_excel_link(validated, modified);
    _show_operation_success("Linked workbook diperbarui", "Linked workbook diganti: " + validated, 2600);
  }, "Change Linked Excel File Gagal", "Gagal mengganti linked workbook:\n");
}

void MainWindow::export_whatsapp() {
  if (!current_project()) {
    themed_information(this, "Export WhatsApp", "Belum ada proyek aktif.");
    return;
  }
  run_user_action(this, [&] {
    if (!_refresh_items_before_output()) {
      themed_information(this, "Export WhatsApp", "Belum ada output untuk dibagikan ke WhatsApp.");
      return;
    }
    // Built after the refresh, so the shared text reflects the refreshed items.
    const Json raw_items = _build_raw_items_for_output();
    const QString message = to_qstring(outputs_.share_text(raw_items));
    // Copied before WhatsApp is opened, because the failure message below tells the user that the
    // text is already on the clipboard.
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(message);
    if (!open_whatsapp_share(message)) {
      // Thrown instead of shown directly, so the guard displays it in the same failure box as
      // other errors of this command.
      throw OperationError(
          "WhatsApp tidak bisa dibuka otomatis dari sistem ini.\n\nRingkasan proyek sudah disalin ke clipboard dan "
          "bisa Anda paste manual.");
    }
    if (status_bar) {
      status_bar->showMessage("Ringkasan WhatsApp siap dibagikan. Teks juga sudah disalin ke clipboard.", 6000);
    }
  }, "Export WhatsApp Gagal", "Gagal menyiapkan pesan WhatsApp:\n");
}

// ---- Structure summary -----------------------------------------------------------------------

void MainWindow::show_summary() {
  if (!current_project()) {
    themed_information(this, "Summary", "Belum ada proyek aktif.");
    return;
  }
  run_user_action(this, [&] {
    if (!_refresh_items_before_output()) {
      themed_information(this, "Summary", "Belum ada item dalam proyek.");
      return;
    }
    // The dialog lives on the stack and runs modally, so its callbacks into this window end with
    // this call. It gets its items and factors before it is shown.
    StructureSummaryDialog dialog(this, _structure_summary_actions());
    const OutputFactors factors = _output_factors();
    dialog.set_items(current_items(), factors.loss, factors.reuse);
    exec_dialog(dialog);
  }, "Error", "Failed to calculate summary: ");
}

// The callbacks capture this and the session is passed by address, so a dialog using them must not
// outlive the window.
StructureSummaryActions MainWindow::_structure_summary_actions() {
  return {
      .session = &session_,
      .focus_row = [this](const QString& key, const engine::StructureSummaryRow& row) {
        focus_structure_summary_row(key, row);
      },
      .delete_item = [this](const engine::StructureSummaryRow& row) { return delete_structure_summary_item(row); },
  };
}

// Opens the tab for a summary row and selects its mark field. Round columns and retaining walls
// have no tab key of their own here: "roundcolumn" uses the "column" form and "retwall" the "wall"
// form, switched to the matching variant.
void MainWindow::focus_structure_summary_row(const QString& element_key, const engine::StructureSummaryRow& row) {
  const QString key = element_key.trimmed().toLower();
  const QString form_key = key == "roundcolumn" ? "column" : key == "retwall" ? "wall" : key;
  for (int index = 0; index < static_cast<int>(tab_names.size()); ++index) {
    if (tab_names[index].key != form_key) continue;
    if (element_tabs) element_tabs->setCurrentIndex(index);
    // The form is looked up after its tab has been loaded. If there is still none, the field is
    // skipped and the tab stays selected.
    load_tab_form(index);
    if (BaseForm* form = get_form(form_key)) {
      // Only forms that offer the shape or wall-type switch are switched.
      if (key == "roundcolumn") invoke_if_offered(form, "set_column_shape", "round");
      if (key == "retwall") invoke_if_offered(form, "set_wall_type", "retwall");
      // Uses the element key, not the form key, so a round column can have a different mark field
      // from a plain column. An empty key or a missing field leaves the focus alone.
      const std::string_view mark_key = engine::element_mark_key(to_utf8(key));
      if (!mark_key.empty()) {
        if (auto* edit = form->field_as<QLineEdit>(to_qstring(mark_key))) {
          edit->setFocus(Qt::OtherFocusReason);
          edit->selectAll();
        }
      }
    }
    break;
  }
  QString title = to_qstring(std::string(engine::structure_summary_title(to_utf8(key))));
  // An element without a registered title shows its key with a capital first letter, so "abc"
  // becomes "Abc"; an empty key stays empty.
  if (title.isEmpty()) title = key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1);
  const QString mark = to_qstring(trim(row.mark)).isEmpty() ? QString("-") : to_qstring(trim(row.mark));
  if (status_bar) {
    // Shown even when no tab matched. The three texts are inserted in a single arg call, so a mark
    // that contains "%3" is not taken for a placeholder.
    status_bar->showMessage(QString("Summary fokus ke tab %1: %2 | %3").arg(title, mark, to_qstring(row.status)), 6000);
  }
}

// The result goes back to the summary dialog through its delete callback. Rows without a source
// item id cannot be deleted, as there is no database record to address.
bool MainWindow::delete_structure_summary_item(const engine::StructureSummaryRow& row) {
  if (!row.source_item_id) {
    themed_warning(this, "Hapus Item", "Item summary ini tidak memiliki referensi database.");
    return false;
  }
  if (!current_project_id()) {
    themed_warning(this, "Hapus Item", "Tidak ada proyek aktif.");
    return false;
  }
  return run_user_action(this, [&] {
    db->delete_item(*row.source_item_id);
    // The item list is reloaded from the database rather than edited in memory. Items that fail to
    // load are counted as a warning in the status text and do not turn the deletion into a
    // failure.
    const QStringList issues = load_items();
    QString status = QString("Project: %1 | Items: %2")
                         .arg(current_project() ? to_qstring(current_project()->name) : QString())
                         .arg(current_items().size());
    if (!issues.isEmpty()) status += QString(" | Warning: %1 item gagal dimuat").arg(issues.size());
    if (status_bar) status_bar->showMessage(status);
    const QString mark = to_qstring(trim(row.mark)).isEmpty() ? QString("-") : to_qstring(trim(row.mark));
    show_success_toast(element_display_name(to_qstring(row.element_key)) + " " + mark + " dihapus", 1800);
  }, "Hapus Item", "Gagal menghapus item:\n");
}

}  // namespace kalvoro::ui
