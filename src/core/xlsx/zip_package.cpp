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

ZipPackage ZipPackage::read(std::string_view bytes, const PackageLimits& limits) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
  if (!source) {
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    bad_package(text);
  }
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
  if (!archive) {
    zip_error_fini(&error);
    bad_package("bukan arsip zip");
  }
  source.release();  // now owned by the archive
  zip_error_fini(&error);

  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<size_t>(count) > limits.max_entries) bad_package("jumlah isi arsip tidak wajar");

  ZipPackage package;
  size_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) bad_package("isi arsip rusak");
    std::string name = stat.name;
    if (!name.empty() && name.back() == '/') continue;  // folder entries carry nothing
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limits.max_entry_bytes) bad_package("bagian terlalu besar: " + name);
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), i, 0));
    if (!file) bad_package("bagian tidak terbaca: " + name);
    std::string content;
    if (stat.valid & ZIP_STAT_SIZE) content.reserve(static_cast<size_t>(stat.size));
    char buffer[1 << 16];
    while (true) {
      zip_int64_t n = zip_fread(file.get(), buffer, sizeof(buffer));
      if (n < 0) bad_package("bagian tidak terbaca: " + name);
      if (n == 0) break;
      // The declared size is not trusted: the limits hold on what really comes out.
      if (content.size() + static_cast<size_t>(n) > limits.max_entry_bytes ||
          total + static_cast<size_t>(n) > limits.max_total_bytes) {
        bad_package("isi arsip terlalu besar");
      }
      content.append(buffer, static_cast<size_t>(n));
      total += static_cast<size_t>(n);
    }
    if (package.parts_.count(name) == 0) package.order_.push_back(name);
    package.parts_[name] = std::move(content);
  }
  return package;
}

bool ZipPackage::has(std::string_view name) const { return parts_.find(name) != parts_.end(); }

const std::string& ZipPackage::get(std::string_view name) const {
  auto it = parts_.find(name);
  if (it == parts_.end()) bad_package("bagian hilang: " + std::string(name));
  return it->second;
}

const std::string* ZipPackage::find(std::string_view name) const {
  auto it = parts_.find(name);
  return it == parts_.end() ? nullptr : &it->second;
}

void ZipPackage::put(const std::string& name, std::string bytes) {
  auto it = parts_.find(name);
  if (it == parts_.end()) {
    order_.push_back(name);
    parts_.emplace(name, std::move(bytes));
  } else {
    it->second = std::move(bytes);
  }
}

void ZipPackage::remove(std::string_view name) {
  auto it = parts_.find(name);
  if (it == parts_.end()) return;
  parts_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), name), order_.end());
}

std::string ZipPackage::write() const {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) {
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    throw FileAccessError("Gagal menyusun workbook: " + text);
  }
  zip_source_keep(buffer.get());  // the bytes are read back after the archive closes
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (!archive) {
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    throw FileAccessError("Gagal menyusun workbook: " + text);
  }
  zip_error_fini(&error);

  std::vector<std::string> order;
  if (has("[Content_Types].xml")) order.push_back("[Content_Types].xml");
  for (const auto& name : order_) {
    if (name != "[Content_Types].xml") order.push_back(name);
  }
  for (const auto& name : order) {
    const std::string& content = parts_.find(name)->second;
    zip_source_t* part = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!part) {
      zip_discard(archive);
      throw FileAccessError("Gagal menyusun workbook: " + name);
    }
    zip_int64_t index = zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(part);
      zip_discard(archive);
      throw FileAccessError("Gagal menyusun workbook: " + name);
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
  }
  if (zip_close(archive) != 0) {
    std::string text = zip_strerror(archive);
    zip_discard(archive);
    throw FileAccessError("Gagal menyusun workbook: " + text);
  }

  std::string out;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(buffer.get(), &stat) != 0 || zip_source_open(buffer.get()) != 0) {
    throw FileAccessError("Gagal menyusun workbook");
  }
  out.resize(static_cast<size_t>(stat.size));
  zip_int64_t got = zip_source_read(buffer.get(), out.data(), out.size());
  zip_source_close(buffer.get());
  if (got < 0 || static_cast<size_t>(got) != out.size()) throw FileAccessError("Gagal menyusun workbook");
  return out;
}

}  // namespace kalvoro::xlsx::detail
