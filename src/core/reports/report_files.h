#pragma once
// File services around the structural outputs: the atomic JSON write of project files
// and backups, the search for the template workbooks, the check that a workbook is fit to
// be linked or updated, and the backup copy made before a project is linked elsewhere.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::reports {

// The sheets every structural workbook holds, in this order; names compare exactly.
inline const std::array<std::string, 4> REQUIRED_EXCEL_SHEETS = {"SUMMARY", "BETON", "BESI BETON", "FORMWORK"};

// The main template names, in order of preference.
inline const std::array<std::string, 4> TEMPLATE_NAMES = {"format revisi.xlsx", "CONTOH FORM OUTPUT.xlsx",
                                                          "Format export excel.xlsx", "format export excel.xlsx"};
inline const std::string SUMMARY_STYLE_TEMPLATE_NAME = "contoh form khusus summary.xlsx";
inline const std::string ARCHITECTURE_SUMMARY_STYLE_TEMPLATE_NAME = "CONTOH FINAL SUMMARY EXCEL ARSITEK.xlsx";

// Writes any JSON value as UTF-8 text (no byte-order mark), indented by `indent` blanks,
// keys in their insertion order, non-ASCII as itself unless ensure_ascii. The text goes
// to a new temporary file beside the target (".kalvoro-<pid>-<random>.tmp"), is synced, then
// renamed over the target. Missing folders are created. On failure the temporary file is
// removed, the old target is untouched and the error is passed on unchanged.
std::filesystem::path atomic_write_json_file(const std::filesystem::path& file_path, const Json& payload,
                                             int indent = 2, bool ensure_ascii = false);

// The program folder as the template searches see it: program_dir(), or the folder of a
// living ScopedProgramFolder.
std::filesystem::path template_program_dir();

// The folders searched for template workbooks, in order and each once: the program
// folder, its "templates" folder, its parent and the working folder.
std::vector<std::filesystem::path> _runtime_template_search_dirs();

// The main template: every name in order of preference, each tried in every search
// folder; the first regular file wins. Throws NotFoundError when none exists.
std::filesystem::path _resolve_template_path();

// "contoh form khusus summary.xlsx" in the program folder, its "templates" folder,
// "dvk_desktop" beside the program folder, or the working folder; nothing when absent.
std::optional<std::filesystem::path> _resolve_summary_style_template_path();

// "CONTOH FINAL SUMMARY EXCEL ARSITEK.xlsx" in the program folder's parent, the program
// folder or the working folder; nothing when absent.
std::optional<std::filesystem::path> _resolve_architecture_summary_style_template_path();

// The same path when the file is an .xlsx workbook (any case of the suffix) that holds
// every required sheet; otherwise throws with the user message: InvalidInputError for a
// wrong suffix or missing sheets, NotFoundError for a missing file, OperationError when
// the file is locked or cannot be read.
std::filesystem::path validate_project_excel_workbook(const std::filesystem::path& file_path);

// Opens a workbook to be checked, read-only with its last computed values, after its
// suffix (".xlsx", any case) and its existence. Throws InvalidInputError "File workbook
// harus berformat .xlsx:\n{path}", NotFoundError "Workbook Excel tidak ditemukan:\n{path}",
// OperationError "Workbook Excel sedang terbuka atau terkunci:..." when the system refuses
// access and "Gagal membaca workbook Excel:\n{path}\n\n{error}" for any other failure.
xlsx::Workbook _open_workbook_to_check(const std::filesystem::path& file_path);

// Copies the workbook (contents, modification time, permission bits) into "excel_backups"
// beside it as "<stem>__backup_before_<reason>_<YYYYMMDD_HHMMSS><suffix>", adding "_2",
// "_3", ... before the suffix while the name is taken. The reason keeps letters, digits,
// "-" and "_" (others become "_", outer "_" are trimmed; empty gives "relink").
std::filesystem::path create_relink_backup(const std::filesystem::path& file_path,
                                           const std::string& reason = "relink");

// The reason as it appears in a backup name.
std::string _safe_backup_reason(const std::string& reason);

// For tests: while an instance lives, the program folder is the given folder.
class ScopedProgramFolder {
 public:
  explicit ScopedProgramFolder(const std::filesystem::path& folder);
  ~ScopedProgramFolder();
  ScopedProgramFolder(const ScopedProgramFolder&) = delete;
  ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

 private:
  std::optional<std::filesystem::path> previous_;
};

}  // namespace kalvoro::reports
