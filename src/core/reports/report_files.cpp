/*
 * Finds template workbooks, checks and backs up project workbooks and writes JSON, turning the
 * expected failures into messages for the user. The template searches start from
 * template_program_dir, which reads one process-wide override that ScopedProgramFolder sets and
 * restores. Each search then walks its own folder order and takes the first regular file. The
 * workbook check goes from suffix to existence, opening and sheet list, so the earliest problem is
 * the one reported.
 */
#include "core/reports/report_files.h"

#include <QChar>
#include <QList>
#include <QString>

#include <ctime>

#include "core/common/errors.h"
#include "core/common/runtime_paths.h"
#include "core/common/text.h"
#include "core/xlsx/file_access.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::reports {

namespace fs = std::filesystem;

namespace {

// One optional shared by the whole process, returned by reference so that ScopedProgramFolder can
// write it; empty means program_dir() applies.
std::optional<fs::path>& program_folder_override() {
  static std::optional<fs::path> folder;
  return folder;
}


fs::path working_folder() {
  std::error_code ec;
  fs::path folder = fs::current_path(ec);
  return ec ? fs::path(".") : folder;
}

bool is_existing_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::optional<fs::path> first_existing(const std::vector<fs::path>& folders, const std::string& name) {
  for (const auto& folder : folders) {
    fs::path candidate = folder / name;
    if (is_existing_file(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string local_time_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof(buffer), "%Y%m%d_%H%M%S", &local);
  return buffer;
}

}  // namespace

fs::path template_program_dir() {
  if (program_folder_override()) return *program_folder_override();
  return program_dir();
}

// The current override is saved before the body replaces it, so instances can nest; they must end
// in reverse order of creation to put back the right folder.
ScopedProgramFolder::ScopedProgramFolder(const fs::path& folder) : previous_(program_folder_override()) {
  program_folder_override() = folder;
}

ScopedProgramFolder::~ScopedProgramFolder() { program_folder_override() = previous_; }

fs::path atomic_write_json_file(const fs::path& file_path, const Json& payload, int indent, bool ensure_ascii) {
  // Serialise first: a value that cannot be written leaves nothing behind, and says why
  // in the program's words rather than the JSON library's.
  std::string text;
  try {
    text = payload.dump(indent, ' ', ensure_ascii);
  } catch (const Json::type_error&) {
    throw InvalidInputError("File tidak bisa ditulis: " + file_path.string() +
                            " (ada teks yang bukan UTF-8 yang valid).");
  }
#ifdef _WIN32
  // Line breaks inside JSON strings are escaped by the dump, so only the layout's own breaks
  // change here.
  text = replace_all(std::move(text), "\n", "\r\n");
#endif
  fs::path folder = file_path.parent_path();
  if (!folder.empty()) fs::create_directories(folder);
  xlsx::write_file_atomically(file_path, text);
  return file_path;
}

std::vector<fs::path> _runtime_template_search_dirs() {
  fs::path program = template_program_dir();
  // This build is never a single-file package, so there is no unpack folder to add.
  std::vector<fs::path> candidates = {program, program / "templates", program.parent_path(), working_folder()};
  std::vector<fs::path> folders;
  std::vector<fs::path> seen;
  for (const auto& candidate : candidates) {
    std::error_code ec;
    // Canonical paths make two spellings of one folder compare equal, links included, and the weak
    // form accepts folders that do not exist. The key serves only for comparison; the candidate is
    // returned as it was built. When the working folder is the program folder, the fourth
    // candidate is dropped.
    fs::path key = fs::weakly_canonical(candidate, ec);
    if (ec) key = candidate.lexically_normal();
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    folders.push_back(candidate);
  }
  return folders;
}

fs::path _resolve_template_path() {
  std::vector<fs::path> folders = _runtime_template_search_dirs();
  // Names form the outer loop, so preference beats location: "format revisi.xlsx" in the working
  // folder wins over "CONTOH FORM OUTPUT.xlsx" in the program folder.
  for (const auto& name : TEMPLATE_NAMES) {
    if (auto found = first_existing(folders, name)) return *found;
  }
  throw NotFoundError(
      "Template Excel default tidak ditemukan. Pastikan file bawaan aplikasi 'Format export excel.xlsx' tersedia "
      "atau reinstall Kalvoro.");
}

std::optional<fs::path> _resolve_summary_style_template_path() {
  fs::path program = template_program_dir();
  return first_existing({program, program / "templates", program.parent_path() / "dvk_desktop", working_folder()},
                        SUMMARY_STYLE_TEMPLATE_NAME);
}

std::optional<fs::path> _resolve_architecture_summary_style_template_path() {
  fs::path program = template_program_dir();
  // The parent comes first here, so a copy beside the program folder wins over one inside it.
  return first_existing({program.parent_path(), program, working_folder()}, ARCHITECTURE_SUMMARY_STYLE_TEMPLATE_NAME);
}

xlsx::Workbook _open_workbook_to_check(const fs::path& file_path) {
  const std::string shown = file_path.string();
  // The suffix is tested first, so a missing file called plan.xls is reported for its format, not
  // its absence.
  if (ascii_lower(file_path.extension().string()) != ".xlsx") {
    throw InvalidInputError("File workbook harus berformat .xlsx:\n" + shown);
  }
  std::error_code ec;
  if (!fs::exists(file_path, ec)) throw NotFoundError("Workbook Excel tidak ditemukan:\n" + shown);
  // The lock handler must stay ahead of the general one, which would take a lock error derived
  // from std::exception and lose the advice to close the file.
  try {
    return xlsx::Workbook::open(file_path, xlsx::OpenMode::read_only);
  } catch (const xlsx::FileLockedError&) {
    throw OperationError("Workbook Excel sedang terbuka atau terkunci:\n" + shown +
                         "\n\nTutup file tersebut lalu coba lagi.");
  } catch (const std::exception& error) {
    throw OperationError("Gagal membaca workbook Excel:\n" + shown + "\n\n" + error.what());
  }
}

fs::path validate_project_excel_workbook(const fs::path& file_path) {
  // Only the sheet list is needed; the file is read whole and closed again at once.
  const std::vector<std::string> names = _open_workbook_to_check(file_path).sheet_names();
  std::vector<std::string> missing;
  // Gaps are gathered before throwing, so one message names them all: a workbook with just SUMMARY
  // and BETON yields "BESI BETON, FORMWORK".
  for (const auto& required : REQUIRED_EXCEL_SHEETS) {
    if (std::find(names.begin(), names.end(), required) == names.end()) missing.push_back(required);
  }
  if (!missing.empty()) {
    throw InvalidInputError("Workbook Excel linked tidak valid. Sheet wajib hilang: " + join(missing, ", "));
  }
  return file_path;
}

std::string _safe_backup_reason(const std::string& reason) {
  QString cleaned;
  // Going by code points turns a symbol outside the 16-bit range into one underscore, not one per
  // surrogate half. Letters of any script pass. " pindah file!" becomes "_pindah_file_" and, once
  // trimmed, "pindah_file".
  for (char32_t code : to_qstring(reason).toUcs4()) {
    if (QChar::isLetterOrNumber(code) || code == U'-' || code == U'_') {
      cleaned += QString::fromUcs4(&code, 1);
    } else {
      cleaned += QLatin1Char('_');
    }
  }
  qsizetype start = 0;
  qsizetype end = cleaned.size();
  while (start < end && cleaned[start] == QLatin1Char('_')) ++start;
  while (end > start && cleaned[end - 1] == QLatin1Char('_')) --end;
  std::string result = to_utf8(cleaned.mid(start, end - start));
  // A reason such as "!!!" is all underscores before the trim and empty after it.
  return result.empty() ? "relink" : result;
}

fs::path create_relink_backup(const fs::path& file_path, const std::string& reason) {
  const std::string shown = file_path.string();
  std::error_code ec;
  // Checked before the folder is made, so a wrong path leaves no empty "excel_backups" behind.
  if (!fs::exists(file_path, ec)) throw NotFoundError("Workbook sumber backup tidak ditemukan:\n" + shown);
  fs::path folder = file_path.parent_path() / "excel_backups";
  fs::create_directories(folder);

  std::string base = file_path.stem().string() + "__backup_before_" + _safe_backup_reason(reason) + "_" +
                     local_time_stamp();
  std::string suffix = file_path.extension().string();
  fs::path target = folder / (base + suffix);
  // The stamp resolves to one second, so another backup with the same reason within that second
  // finds its name taken and moves on to "_2".
  for (int number = 2; fs::exists(target, ec); ++number) {
    target = folder / (base + "_" + std::to_string(number) + suffix);
  }
  try {
    xlsx::copy_file_with_times(file_path, target);
  } catch (const xlsx::FileLockedError&) {
    throw OperationError("Workbook Excel tidak bisa dibackup karena sedang terbuka atau terkunci:\n" + shown);
  } catch (const std::exception& error) {
    throw OperationError("Gagal membuat backup workbook Excel:\n" + shown + "\n\n" + error.what());
  }
  return target;
}

}  // namespace kalvoro::reports
