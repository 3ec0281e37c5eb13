#pragma once
// The parts of a workbook package in their stored order, read from and written to the
// zip container. Internal to the workbook layer.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvoro::xlsx::detail {

// Limits that keep a hostile or broken file from exhausting memory. They hold on the
// parts that are inflated; parts nobody reads are copied compressed, as they came.
struct PackageLimits {
  size_t max_entries = 20000;
  size_t max_entry_bytes = size_t{256} << 20;  // one part, uncompressed
  size_t max_total_bytes = size_t{512} << 20;  // all inflated parts, uncompressed
  // A part may inflate to at most this many times its compressed size once it is larger
  // than ratio_free_bytes: XML compresses some ten to fifty times, a bomb a thousand.
  size_t max_ratio = 100;
  size_t ratio_free_bytes = size_t{8} << 20;
};

class ZipPackage {
 public:
  ZipPackage();
  ~ZipPackage();
  ZipPackage(ZipPackage&&) noexcept;
  ZipPackage& operator=(ZipPackage&&) noexcept;

  // Lists the parts of a zip archive; a part is inflated when it is first asked for.
  // Throws WorkbookFormatError when the bytes are not a zip archive or list too many parts.
  static ZipPackage read(std::string bytes, const PackageLimits& limits = {});

  bool has(std::string_view name) const;
  // The part's bytes, inflated on first use; throws WorkbookFormatError when missing,
  // unreadable, or beyond the limits.
  const std::string& get(std::string_view name) const;
  const std::string* find(std::string_view name) const;
  // Adds or replaces a part; a new part goes after the others.
  void put(const std::string& name, std::string bytes);
  // The same, deflated at once: the text goes now and write() copies the compressed bytes,
  // so that the large parts of a save do not all wait in memory together.
  void put_deflated(const std::string& name, std::string bytes);
  void remove(std::string_view name);
  // Lets go of the inflated bytes of a part read from the archive and never put: it is
  // copied compressed on write, or inflated again when asked for.
  void release(std::string_view name);
  const std::vector<std::string>& names() const { return order_; }
  // Whether a part read from the archive has been inflated (parts put are always held).
  bool is_inflated(std::string_view name) const;

  // The archive, "[Content_Types].xml" first: parts held in memory deflated, parts never
  // inflated copied compressed from the archive that was read.
  std::string write() const;

 private:
  struct Source;
  struct Part {
    mutable std::optional<std::string> bytes;
    bool from_source = false;
    uint64_t index = 0;
    uint64_t size = 0;             // declared, uncompressed
    uint64_t compressed_size = 0;
    std::shared_ptr<Source> own;  // the archive a part put deflated lies in, else that read
    // What its last inflation added to the total: a part let go and inflated again counts once.
    mutable size_t inflated_bytes = 0;
  };
  static std::shared_ptr<Source> open_source(std::string bytes);
  std::string inflate(const std::string& name, const Part& part) const;
  Part& entry(const std::string& name);
  void forget_inflated(Part& part);

  std::shared_ptr<Source> source_;
  PackageLimits limits_;
  mutable size_t inflated_total_ = 0;
  std::vector<std::string> order_;
  std::map<std::string, Part, std::less<>> parts_;
};

}  // namespace kalvoro::xlsx::detail
