#pragma once
// Reads the parts of a saved workbook straight from the zip file, without the workbook
// layer, so tests check what really landed in the file.
#include <zip.h>

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace kalvoro::test {

inline std::map<std::string, std::string> read_zip_parts(const std::filesystem::path& path) {
  int error = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(path.c_str(), ZIP_RDONLY, &error), &zip_discard);
  if (!archive) throw std::runtime_error("not a zip: " + path.string());
  std::map<std::string, std::string> parts;
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0),
                                                            &zip_fclose);
    std::string content(static_cast<size_t>(stat.size), '\0');
    if (stat.size > 0) zip_fread(file.get(), content.data(), stat.size);
    parts[stat.name] = std::move(content);
  }
  return parts;
}

// Parses one part; fails the calling test when the part is missing or broken.
inline std::unique_ptr<pugi::xml_document> parse_zip_part(const std::map<std::string, std::string>& parts,
                                                         const std::string& name) {
  auto it = parts.find(name);
  if (it == parts.end()) throw std::runtime_error("missing part " + name);
  auto doc = std::make_unique<pugi::xml_document>();
  if (!doc->load_buffer(it->second.data(), it->second.size())) throw std::runtime_error("broken XML in " + name);
  return doc;
}

}  // namespace kalvoro::test
