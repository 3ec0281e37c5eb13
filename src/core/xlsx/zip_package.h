#pragma once
// The parts of a workbook package in their stored order, read from and written to the
// zip container. Internal to the workbook layer.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kalvoro::xlsx::detail {

// Limits that keep a hostile or broken file from exhausting memory.
struct PackageLimits {
  size_t max_entries = 20000;
  size_t max_entry_bytes = size_t{512} << 20;  // one part, uncompressed
  size_t max_total_bytes = size_t{1} << 30;    // all parts, uncompressed
};

class ZipPackage {
 public:
  // Reads every part of a zip archive held in memory. Throws WorkbookFormatError when the
  // bytes are not a zip archive or exceed the limits.
  static ZipPackage read(std::string_view bytes, const PackageLimits& limits = {});

  bool has(std::string_view name) const;
  // The part's bytes; throws WorkbookFormatError when missing.
  const std::string& get(std::string_view name) const;
  const std::string* find(std::string_view name) const;
  // Adds or replaces a part; a new part goes after the others.
  void put(const std::string& name, std::string bytes);
  void remove(std::string_view name);
  const std::vector<std::string>& names() const { return order_; }

  // The archive with every part deflated, "[Content_Types].xml" first.
  std::string write() const;

 private:
  std::vector<std::string> order_;
  std::map<std::string, std::string, std::less<>> parts_;
};

}  // namespace kalvoro::xlsx::detail
