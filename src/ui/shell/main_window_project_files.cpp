// Project files: the default file name, the save prompt, writing a project's file and
// keeping its link, opening a file (the linked project, or an import), backups and imports.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QVector>

#include <exception>
#include <filesystem>
#include <system_error>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/runtime_paths.h"
#include "core/common/text.h"
#include "core/store/project_file.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/main_window.h"

namespace kalvoro::ui {

namespace fs = std::filesystem;

namespace {

// Moves projects between the database and files on disk. A save turns the chosen path into one
// absolute spelling, then _write_project_file builds the payload, writes it and stores the link,
// so a link is stored only after the write has returned. Opening reads and checks the file, then
// loads the project already linked to it or imports a new one and links that. Backup and import
// use the same reading and writing but set no link. Exports read the store, not the forms, so the
// current project's drafts are saved before its payload is built.
constexpr const char* kProjectFileFilter = "Bex Project File (*.dvk);;JSON Files (*.json)";
constexpr const char* kOpenProjectFileFilter = "Bex Project File (*.dvk *.json);;All Files (*.*)";
constexpr const char* kBackupSaveFilter = "Bex Project Backup (*.dvk);;JSON Files (*.json)";
constexpr const char* kBackupOpenFilter = "Bex Project Backup (*.dvk *.json);;All Files (*.*)";
constexpr int kFileReportMs = 2600;

QString local_time_text(const QDateTime& time) { return time.toString("yyyy-MM-dd HH:mm:ss"); }

// The file's modification time as the link records it; now when it cannot be read.
QString file_modified_text(const QString& path) {
  const QDateTime modified = QFileInfo(path).lastModified();
  return local_time_text(modified.isValid() ? modified : QDateTime::currentDateTime());
}

// Compares in lower case, so "Plan.DVK" counts as having a suffix, while "plan.v2" does not and
// gets ".dvk" added by the callers.
bool has_project_file_suffix(const QString& path) {
  const QString lower = path.toLower();
  return lower.endsWith(".dvk") || lower.endsWith(".json");
}

QString documents_folder() { return to_qstring(documents_dir().string()); }


}  // namespace

// Keeps letters and digits of any script, "-" and "_", and turns each other character, spaces
// included, into one "_". "Gudang A/B (2)" becomes "Gudang_A_B__2_" and, once the outer
// underscores are trimmed, "Gudang_A_B__2".
QString WindowTexts::_safe_project_file_stem(const QString& project_name) {
  QString safe;
  // Goes through whole code points: a letter stored as a surrogate pair is tested once, where its
  // two halves would each fail the letter test and become "_".
  for (const char32_t code : project_name.toUcs4()) {
    if (QChar::isLetterOrNumber(code) || code == U'-' || code == U'_') {
      safe += QString::fromUcs4(&code, 1);
    } else {
      safe += '_';
    }
  }
  // A name made only of symbols, such as "///", closes this range to nothing, and the empty text
  // then leads to the "Project" fallback at the end.
  int start = 0;
  int end = static_cast<int>(safe.size());
  while (start < end && safe[start] == '_') ++start;
  while (end > start && safe[end - 1] == '_') --end;
  // Cut by characters, never inside a surrogate pair.
  const QVector<uint> codes = safe.mid(start, end - start).toUcs4();
  // The limit counts code points, so a name of 60 or fewer passes whole, and the result can still
  // take up to 120 UTF-16 units.
  const QString cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()),
                                        std::min<qsizetype>(codes.size(), 60));
  return cut.isEmpty() ? QString("Project") : cut;
}

// Gives a path one absolute spelling, for use as a file target and as the text a link is stored
// and looked up by. weakly_canonical accepts a path whose last parts do not exist yet, which a new
// save target needs. If either filesystem step fails, the trimmed and home-expanded text comes
// back instead of an exception.
QString WindowTexts::_normalize_project_file_path(const QString& path) {
  QString expanded = path.trimmed();
  // mid(1) drops only the "~", so "~/a.dvk" becomes the home path followed by "/a.dvk". A form
  // such as "~name" is not expanded and is taken as an ordinary relative path.
  if (expanded == "~" || expanded.startsWith("~/")) expanded = QDir::homePath() + expanded.mid(1);
  std::error_code error;
  const fs::path absolute = fs::absolute(fs::path(to_utf8(expanded)), error);
  if (error) return expanded;
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  if (error) return expanded;
  return to_qstring(resolved.string());
}

// A blank name is replaced before the stem is made, and a name that loses all its characters gets
// the same "Project" from the stem itself, so the result is never a bare ".dvk".
QString WindowTexts::_default_project_file_name(const QString& project_name) {
  const QString name = project_name.trimmed().isEmpty() ? QString("Project") : project_name;
  return _safe_project_file_stem(name) + ".dvk";
}

// Describes the link of the project passed in, or of the current one when none is given. All four
// keys are set before the first return, so a caller can read them without testing that they are
// there.
Json MainWindow::_get_project_file_link_info(const std::optional<ProjectRecord>& project) const {
  const std::optional<ProjectRecord>& record = project ? project : current_project();
  Json info = Json::object();
  info["path"] = nullptr;
  info["name"] = nullptr;
  info["last_saved"] = nullptr;
  info["exists"] = false;
  if (!record) return info;
  if (record->project_file_name) info["name"] = *record->project_file_name;
  if (record->project_file_last_saved) info["last_saved"] = *record->project_file_last_saved;
  // A blank stored path counts as no link and leaves "path" null, which is what makes save_project
  // ask for a location. "exists" is tested on disk at each call, so it can be false for a path
  // that is still linked.
  if (record->project_file_path && !trim(*record->project_file_path).empty()) {
    const QString path = _normalize_project_file_path(to_qstring(*record->project_file_path));
    info["path"] = to_utf8(path);
    info["exists"] = QFileInfo(path).isFile();
  }
  return info;
}

// An empty result means the user cancelled or the window runs non-interactively, where no dialog
// is opened. Callers treat both as a cancelled save.
std::optional<QString> MainWindow::_prompt_project_file_save_path(const QString& project_name, const QString& title) {
  if (_is_noninteractive_ui_mode()) return std::nullopt;
  const QString default_path = QDir(documents_folder()).filePath(_default_project_file_name(project_name));
  QString chosen = themed_get_save_file_name(this, title, default_path, kProjectFileFilter).first;
  if (chosen.trimmed().isEmpty()) return std::nullopt;
  if (!has_project_file_suffix(chosen)) chosen += ".dvk";
  return _normalize_project_file_path(chosen);
}

// Throws instead of returning an empty payload, so that _write_project_file stops before it
// touches the disk.
Json MainWindow::_build_project_file_payload(long long project_id) {
  if (project_id <= 0) throw InvalidInputError("Project ID tidak valid untuk disimpan ke file.");
  // The forms on screen belong to the current project only; another project's file (a
  // project just handed to the other workspace, for one) carries what the store holds.
  if (current_project_id() && *current_project_id() == project_id) _save_project_drafts(project_id);
  std::optional<Json> payload = db->export_project_to_json(project_id);
  if (!payload) throw NotFoundError("Data project tidak ditemukan saat membuat file project.");
  return std::move(*payload);
}

// The store is updated first, then the session is reopened with a record read back from it;
// otherwise current_project() would keep the old link. For a project that is not current only the
// store changes, and if the record cannot be read back the session stays as it was.
void MainWindow::_store_project_file_link(long long project_id, const QString& path, const QString& last_saved) {
  db->set_project_file_link(project_id, to_utf8(path), to_utf8(QFileInfo(path).fileName()), to_utf8(last_saved));
  if (current_project_id() && *current_project_id() == project_id) {
    if (std::optional<ProjectRecord> refreshed = db->get_project(project_id)) session_.open(project_id, std::move(refreshed));
  }
}

QString MainWindow::_write_project_file(long long project_id, const QString& path) {
  const QString target = _normalize_project_file_path(path);
  // Built before the write, so a project that cannot be exported leaves an existing file at the
  // target as it was.
  const Json payload = _build_project_file_payload(project_id);
  const fs::path written = write_project_file(fs::path(to_utf8(target)), payload);
  const QString written_path = to_qstring(written.string());
  // Links the path that write_project_file returned, not the one asked for, and reads the
  // modification time after the write so that the link carries the time of the new file.
  _store_project_file_link(project_id, written_path, file_modified_text(written_path));
  return written_path;
}

// Returns the id of the project the file led to, and throws on a missing file or an unknown
// format, so callers need a guard such as run_user_action. With prefer_existing off, the lookup is
// skipped and the file is imported even if a project is already linked to it.
long long MainWindow::open_project_file_from_path(const QString& path, bool prefer_existing, bool show_success) {
  const QString file_path = _normalize_project_file_path(path);
  if (!QFileInfo(file_path).isFile()) throw NotFoundError("File project tidak ditemukan:\n" + to_utf8(file_path));
  const Json payload = read_project_file(fs::path(to_utf8(file_path)));
  if (!is_project_file_payload(payload)) throw InvalidInputError("Format file project tidak dikenali.");
  const bool report = show_success && !_is_noninteractive_ui_mode();

  if (prefer_existing) {
    // A linked project is loaded from the database as it stands there; the payload just read is
    // not imported, which keeps one file from producing a second project each time it is opened.
    if (const std::optional<ProjectRecord> linked = db->find_project_by_file_path(to_utf8(file_path))) {
      load_project(linked->id);
      if (report) {
        // load_project may have handed the project to another window, so the message goes to the
        // window that shows it, and nowhere if none does.
        if (MainWindow* shown = _window_showing_project(linked->id)) {
          shown->_show_operation_success("Project file berhasil dibuka",
                                         "Project dimuat dari file: " + QFileInfo(file_path).fileName(),
                                         kFileReportMs);
        }
      }
      return linked->id;
    }
  }

  const long long project_id =
      db->import_project_from_payload(payload, fs::path(to_utf8(QFileInfo(file_path).absolutePath())));
  // Linked before the load, so the record that load_project reads into the session already carries
  // the link.
  db->set_project_file_link(project_id, to_utf8(file_path), to_utf8(QFileInfo(file_path).fileName()),
                            to_utf8(file_modified_text(file_path)));
  load_project(project_id);
  if (report) {
    // The name comes from the payload, or else from the file without its last suffix:
    // "Gudang.v2.dvk" is reported as "Gudang.v2".
    QString name = to_qstring(trim(value_text(payload["project"], "name")));
    if (name.isEmpty()) name = QFileInfo(file_path).completeBaseName();
    if (MainWindow* shown = _window_showing_project(project_id)) {
      shown->_show_operation_success("Project file berhasil dibuka", "Project dimuat dari file: " + name, kFileReportMs);
    }
  }
  return project_id;
}

void MainWindow::open_project_file_dialog() {
  const QString chosen = themed_get_open_file_name(this, "Open Project File", documents_folder(), kOpenProjectFileFilter).first;
  if (chosen.trimmed().isEmpty()) return;
  run_user_action(this, [&] {
    open_project_file_from_path(chosen, true, true);
  }, "Open Project File Gagal", "Gagal membuka file project:\n");
}

void MainWindow::backup_project_to_file() {
  if (!current_project_id() || !current_project()) {
    themed_information(this, "Backup Project", "Belum ada project aktif untuk dibackup.");
    return;
  }
  const long long project_id = *current_project_id();
  // The export reads the store, so what is still only in the forms has to be saved first or the
  // backup would lack it.
  _save_project_drafts(project_id);
  const std::optional<Json> payload = db->export_project_to_json(project_id);
  if (!payload) {
    themed_warning(this, "Backup Project", "Data project tidak ditemukan.");
    return;
  }
  // A project named "Gudang 1/2" is offered as "Gudang_1_2_Backup_", eight date digits and ".dvk",
  // so a second backup on the same day is offered the same name.
  const QString file_name = _safe_project_file_stem(to_qstring(current_project()->name)) + "_Backup_" +
                            QDate::currentDate().toString("yyyyMMdd") + ".dvk";
  QString chosen = themed_get_save_file_name(this, "Backup Project to File", QDir(documents_folder()).filePath(file_name),
                                             kBackupSaveFilter)
                       .first;
  if (chosen.trimmed().isEmpty()) return;
  if (!has_project_file_suffix(chosen)) chosen += ".dvk";
  run_user_action(this, [&] {
    // A backup is a copy: the project's own file link stays as it is.
    const fs::path written = write_project_file(fs::path(to_utf8(_normalize_project_file_path(chosen))), *payload);
    _show_operation_success("Backup project selesai", "Project dibackup ke file: " + to_qstring(written.string()),
                            kFileReportMs);
  }, "Backup Project Gagal", "Gagal membuat backup project:\n");
}

// Goes from file to database without looking for a project already linked to the path, unlike
// open_project_file_from_path with prefer_existing.
void MainWindow::import_project_from_file() {
  const QString chosen =
      themed_get_open_file_name(this, "Import Project from File", documents_folder(), kBackupOpenFilter).first;
  if (chosen.trimmed().isEmpty()) return;
  Json payload;
  const QString file_path = _normalize_project_file_path(chosen);
  // The payload is filled inside the guard, which reports a failed read itself. False then ends
  // the import before anything reaches the database.
  const bool read = run_user_action(
      this, [&] { payload = read_project_file(fs::path(to_utf8(file_path))); }, "Import Project Gagal",
      "File backup tidak bisa dibaca:\n");
  if (!read) return;
  if (!is_project_file_payload(payload)) {
    themed_warning(this, "Import Project", "Format file backup tidak dikenali.");
    return;
  }
  QString name = to_qstring(trim(value_text(payload["project"], "name")));
  if (name.isEmpty()) name = "Imported Project";
  run_user_action(this, [&] {
    // Imported, not linked: the first Save Project asks where the project's file goes.
    const long long project_id =
        db->import_project_from_payload(payload, fs::path(to_utf8(QFileInfo(file_path).absolutePath())));
    load_project(project_id);
    MainWindow* shown = _window_showing_project(project_id);
    (shown ? shown : this)
        ->_show_operation_success("Project berhasil diimport", "Project diimport dari file: " + name, kFileReportMs);
  }, "Import Project Gagal", "Gagal mengimport project:\n");
}

}  // namespace kalvoro::ui
