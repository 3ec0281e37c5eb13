#pragma once
// A temporary program folder holding the shipped architecture templates, for the tests of
// the architecture workbook sheets, and the read-back of a workbook built there.
#include <filesystem>
#include <functional>
#include <string>

#include "core/common/errors.h"
#include "core/reports/report_files.h"
#include "core/xlsx/workbook.h"
#include "support/test_env.h"

namespace kalvoro::architecture::testing {

inline const char* const kMasonryTemplate = "Format export excel.xlsx";
inline const char* const kSummaryTemplate = "CONTOH FINAL SUMMARY EXCEL ARSITEK.xlsx";

class TemplateFolder {
 public:
  explicit TemplateFolder(const std::string& name)
      : root_(test::make_temp_dir(name)), program_(make_program(root_)), scope_(program_) {}
  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& program() const { return program_; }
  // Copies a shipped template into the folder (the program folder when none is given).
  std::filesystem::path put(const std::string& name, std::filesystem::path folder = {}) const {
    if (folder.empty()) folder = program_;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(test::bin_data_file(name), folder / name,
                               std::filesystem::copy_options::overwrite_existing);
    return folder / name;
  }

 private:
  static std::filesystem::path make_program(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "app" / "bin");
    return root / "app" / "bin";
  }
  std::filesystem::path root_;
  std::filesystem::path program_;
  reports::ScopedProgramFolder scope_;
};

// Saves the workbook and opens the file again, as a reader of the output would.
inline xlsx::Workbook saved_and_read_back(xlsx::Workbook& book, const std::filesystem::path& path) {
  book.save(path);
  return xlsx::Workbook::open(path);
}

template <typename ErrorType>
std::string message_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErrorType& error) {
    return error.what();
  } catch (const std::exception& error) {
    return std::string("wrong kind of error: ") + error.what();
  }
  return "no error";
}

}  // namespace kalvoro::architecture::testing
