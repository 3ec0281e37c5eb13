#pragma once
// A workbook (.xlsx) read from a file or made new, edited in memory and saved
// atomically. Parts of the file this layer does not model (drawings, comments, themes,
// defined names it does not touch, sheets that are never changed) are written back as
// they were read.
//
//   auto book = xlsx::Workbook::open(path);              // edit
//   auto& sheet = book.sheet("BETON");
//   sheet.set_value(5, 2, 1LL);
//   book.save(path);                                      // temporary file, then rename
//
//   auto names = xlsx::Workbook::open(path, xlsx::OpenMode::read_only).sheet_names();
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/xlsx/file_access.h"
#include "core/xlsx/style.h"
#include "core/xlsx/worksheet.h"

namespace kalvoro::xlsx {

enum class OpenMode {
  edit,
  // For reading values and the sheet list: sheets are parsed only when asked for, and
  // the workbook cannot be saved.
  read_only,
};

class Workbook {
 public:
  // A new workbook with one empty sheet.
  explicit Workbook(const std::string& first_sheet_name = "Sheet1");
  ~Workbook();
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Reads a workbook. Throws FileLockedError when the system refuses access,
  // FileAccessError for other file failures (a missing file included) and
  // WorkbookFormatError when the file is not a workbook.
  static Workbook open(const std::filesystem::path& path, OpenMode mode = OpenMode::edit);
  static Workbook from_bytes(std::string_view bytes, OpenMode mode = OpenMode::edit);

  // Writes the workbook to a temporary file beside the target and renames it over the
  // target (an existing file is replaced only once the new one is complete). Missing
  // parent folders are created. Throws FileLockedError when the system refuses access,
  // FileAccessError otherwise, OperationError for a read-only workbook.
  void save(const std::filesystem::path& path);
  // The workbook as the bytes of an .xlsx file.
  std::string to_bytes();
  bool read_only() const;

  // --- sheets ---
  std::vector<std::string> sheet_names() const;
  size_t sheet_count() const;
  // Names compare exactly: "summary" is not "SUMMARY".
  bool has_sheet(std::string_view name) const;
  Worksheet* find_sheet(std::string_view name);
  const Worksheet* find_sheet(std::string_view name) const;
  // Throws NotFoundError when there is no such sheet.
  Worksheet& sheet(std::string_view name);
  const Worksheet& sheet(std::string_view name) const;
  Worksheet& sheet_at(size_t index);
  const Worksheet& sheet_at(size_t index) const;
  std::optional<size_t> sheet_index(std::string_view name) const;

  // Adds an empty sheet at the position (0 first), or after all others. Throws
  // InvalidInputError for a name a spreadsheet program refuses or that is taken.
  Worksheet& add_sheet(const std::string& name, std::optional<size_t> position = std::nullopt);
  // Removes a sheet with everything only it refers to (its drawings, comments,
  // print settings). Throws NotFoundError when missing, InvalidInputError for the last sheet.
  void remove_sheet(std::string_view name);
  void rename_sheet(std::string_view name, const std::string& new_name);
  void move_sheet(std::string_view name, size_t position);
  size_t active_sheet_index() const;
  Worksheet& active_sheet();
  void set_active_sheet(std::string_view name);

  // --- looks ---
  // The number of a look in this workbook, added when new (for Worksheet::set_style_id).
  StyleId style_id(const CellStyle& style);
  CellStyle style(StyleId id) const;
  // RGB (six hex digits) of any colour: indexed colours through the palette, theme
  // colours through the workbook's theme with their tint; nothing when unknown.
  std::optional<std::string> resolve_rgb(const Color& color) const;

 private:
  struct Impl;
  explicit Workbook(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The reason a sheet name cannot be used, or nothing when it can. Names are compared
// with the workbook's other names without regard to case, as spreadsheet programs do.
std::optional<std::string> sheet_name_problem(std::string_view name);

}  // namespace kalvoro::xlsx
