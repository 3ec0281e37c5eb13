#include "core/xlsx/zip_package.h"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "core/xlsx/file_access.h"

namespace kalvoro::xlsx::detail {

namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const {
    if (archive) zip_discard(archive);
  }
};
struct FileCloser {
  void operator()(zip_file_t* file) const {
    if (file) zip_fclose(file);
  }
};
struct SourceFree {
  void operator()(zip_source_t* source) const {
    if (source) zip_source_free(source);
  }
};

[[noreturn]] void bad_package(const std::string& detail) {
  throw WorkbookFormatError("File bukan workbook Excel (.xlsx) yang valid: " + detail);
}

std::string zip_error_text(zip_error_t* error) {
  const char* text = zip_error_strerror(error);
  return text ? text : "zip error";
}

}  // namespace

// The archive that was read: its bytes and the open archive over them, kept so that
// parts are inflated on demand and copied compressed on write.
struct ZipPackage::Source {
  std::string bytes;
  std::unique_ptr<zip_t, ArchiveCloser> archive;
};

namespace {

// Deflating is half the cost of writing a workbook. Level 3 takes some two thirds of the
// time of the usual level 6 for a file about a tenth larger, which no one notices at the
// size of a report; saving is what the user waits for.
constexpr zip_uint32_t kDeflateLevel = 3;

[[noreturn]] void cannot_write(const std::string& detail) { throw FileAccessError("Gagal menyusun workbook" + detail); }

// An empty archive in memory to write parts into; buffer keeps its bytes after it closes.
zip_t* open_archive_in_memory(std::unique_ptr<zip_source_t, SourceFree>& buffer) {
  zip_error_t error;
  zip_error_init(&error);
  buffer.reset(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) {
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    cannot_write(": " + text);
  }
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (!archive) {
    // A failed open leaves the buffer with us alone, and the holder frees it.
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    cannot_write(": " + text);
  }
  zip_error_fini(&error);
  // The archive now holds the buffer too; keep our own reference, since the bytes are read
  // back after the archive closes.
  zip_source_keep(buffer.get());
  return archive;
}

// Closes an archive opened by open_archive_in_memory and hands back its bytes.
std::string close_archive_in_memory(zip_t* archive, zip_source_t* buffer) {
  if (zip_close(archive) != 0) {
    std::string text = zip_strerror(archive);
    zip_discard(archive);
    cannot_write(": " + text);
  }
  std::string out;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) cannot_write("");
  out.resize(static_cast<size_t>(stat.size));
  zip_int64_t got = zip_source_read(buffer, out.data(), out.size());
  zip_source_close(buffer);
  if (got < 0 || static_cast<size_t>(got) != out.size()) cannot_write("");
  return out;
}

// Adds a part held in memory to an archive being written, to be deflated on close.
void add_deflated(zip_t* archive, const std::string& name, const std::string& bytes) {
  zip_source_t* part = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (!part) {
    zip_discard(archive);
    cannot_write(": " + name);
  }
  zip_int64_t index = zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(part);
    zip_discard(archive);
    cannot_write(": " + name);
  }
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel);
}

}  // namespace

ZipPackage::ZipPackage() = default;
ZipPackage::~ZipPackage() = default;
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;

std::shared_ptr<ZipPackage::Source> ZipPackage::open_source(std::string bytes) {
  auto source = std::make_shared<Source>();
  source->bytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> buffer(
      zip_source_buffer_create(source->bytes.data(), source->bytes.size(), 0, &error));
  if (!buffer) {
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    bad_package(text);
  }
  source->archive.reset(zip_open_from_source(buffer.get(), ZIP_RDONLY, &error));
  zip_error_fini(&error);
  // A failed open leaves the buffer with us, and the holder frees it.
  if (!source->archive) bad_package("bukan arsip zip");
  buffer.release();  // now owned by the archive
  return source;
}

ZipPackage ZipPackage::read(std::string bytes, const PackageLimits& limits) {
  std::shared_ptr<Source> source = open_source(std::move(bytes));
  zip_int64_t count = zip_get_num_entries(source->archive.get(), 0);
  if (count < 0 || static_cast<size_t>(count) > limits.max_entries) bad_package("jumlah isi arsip tidak wajar");

  ZipPackage package;
  package.limits_ = limits;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(source->archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
      bad_package("isi arsip rusak");
    }
    std::string name = stat.name;
    if (!name.empty() && name.back() == '/') continue;  // folder entries carry nothing
    Part part;
    part.from_source = true;
    part.index = i;
    part.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    part.compressed_size = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    if (package.parts_.count(name) == 0) package.order_.push_back(name);
    package.parts_[name] = std::move(part);
  }
  package.source_ = std::move(source);
  return package;
}

std::string ZipPackage::inflate(const std::string& name, const Part& part) const {
  // The declared sizes refuse a bomb before anything is inflated...
  const auto ratio_cap = [&](uint64_t compressed) {
    return std::max<uint64_t>(limits_.ratio_free_bytes, compressed * limits_.max_ratio);
  };
  const size_t others = inflated_total_ - part.inflated_bytes;
  if (part.size > limits_.max_entry_bytes) bad_package("bagian terlalu besar: " + name);
  if (others + part.size > limits_.max_total_bytes) bad_package("isi arsip terlalu besar");
  // A part deflated here is no bomb, however well it compressed.
  const bool ours = part.own != nullptr;
  if (!ours && part.size > ratio_cap(part.compressed_size)) bad_package("bagian memuai tidak wajar: " + name);
  const Source& source = part.own ? *part.own : *source_;
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(source.archive.get(), part.index, 0));
  if (!file) bad_package("bagian tidak terbaca: " + name);
  std::string content;
  content.reserve(static_cast<size_t>(part.size));
  char buffer[1 << 16];
  while (true) {
    zip_int64_t n = zip_fread(file.get(), buffer, sizeof(buffer));
    if (n < 0) bad_package("bagian tidak terbaca: " + name);
    if (n == 0) break;
    // ...and since declared sizes can lie, the limits hold on what really comes out.
    const size_t grown = content.size() + static_cast<size_t>(n);
    if (grown > limits_.max_entry_bytes || others + grown > limits_.max_total_bytes) {
      bad_package("isi arsip terlalu besar");
    }
    if (!ours && grown > ratio_cap(part.compressed_size)) bad_package("bagian memuai tidak wajar: " + name);
    content.append(buffer, static_cast<size_t>(n));
  }
  inflated_total_ = others + content.size();
  part.inflated_bytes = content.size();
  return content;
}

bool ZipPackage::has(std::string_view name) const { return parts_.find(name) != parts_.end(); }

const std::string& ZipPackage::get(std::string_view name) const {
  const std::string* bytes = find(name);
  if (!bytes) bad_package("bagian hilang: " + std::string(name));
  return *bytes;
}

const std::string* ZipPackage::find(std::string_view name) const {
  auto it = parts_.find(name);
  if (it == parts_.end()) return nullptr;
  const Part& part = it->second;
  if (!part.bytes) part.bytes = inflate(it->first, part);
  return &*part.bytes;
}

bool ZipPackage::is_inflated(std::string_view name) const {
  auto it = parts_.find(name);
  return it != parts_.end() && it->second.bytes.has_value();
}

ZipPackage::Part& ZipPackage::entry(const std::string& name) {
  auto it = parts_.find(name);
  if (it == parts_.end()) {
    order_.push_back(name);
    it = parts_.emplace(name, Part{}).first;
  }
  return it->second;
}

// A part replaced no longer holds what was inflated of it: it leaves the limits' total.
void ZipPackage::forget_inflated(Part& part) {
  inflated_total_ -= part.inflated_bytes;
  part.inflated_bytes = 0;
}

void ZipPackage::put(const std::string& name, std::string bytes) {
  Part& part = entry(name);
  forget_inflated(part);
  part = Part{};
  part.bytes = std::move(bytes);
}

void ZipPackage::put_deflated(const std::string& name, std::string bytes) {
  std::unique_ptr<zip_source_t, SourceFree> buffer;
  zip_t* archive = open_archive_in_memory(buffer);
  add_deflated(archive, name, bytes);
  std::string deflated = close_archive_in_memory(archive, buffer.get());
  const size_t size = bytes.size();
  std::string().swap(bytes);
  std::shared_ptr<Source> own;
  try {
    own = open_source(std::move(deflated));
  } catch (const WorkbookFormatError&) {
    cannot_write(": " + name);
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(own->archive.get(), 0, 0, &stat) != 0) cannot_write(": " + name);
  Part& part = entry(name);
  forget_inflated(part);
  part = Part{};
  part.from_source = true;
  part.index = 0;
  part.size = size;
  part.compressed_size = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
  part.own = std::move(own);
}

void ZipPackage::release(std::string_view name) {
  auto it = parts_.find(name);
  if (it == parts_.end() || !it->second.from_source) return;
  it->second.bytes.reset();
}

void ZipPackage::remove(std::string_view name) {
  auto it = parts_.find(name);
  if (it == parts_.end()) return;
  parts_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), name), order_.end());
}

std::string ZipPackage::write() const {
  std::unique_ptr<zip_source_t, SourceFree> buffer;
  zip_t* archive = open_archive_in_memory(buffer);
  std::vector<std::string> order;
  if (has("[Content_Types].xml")) order.push_back("[Content_Types].xml");
  for (const auto& name : order_) {
    if (name != "[Content_Types].xml") order.push_back(name);
  }
  for (const auto& name : order) {
    const Part& entry = parts_.find(name)->second;
    if (entry.bytes || !entry.from_source) {
      add_deflated(archive, name, *entry.bytes);
      continue;
    }
    const Source& source = entry.own ? *entry.own : *source_;
    zip_source_t* part = zip_source_zip(archive, source.archive.get(), entry.index, 0, 0, -1);
    if (!part) {
      zip_discard(archive);
      cannot_write(": " + name);
    }
    if (zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(part);
      zip_discard(archive);
      cannot_write(": " + name);
    }
  }
  return close_archive_in_memory(archive, buffer.get());
}

}  // namespace kalvoro::xlsx::detail
