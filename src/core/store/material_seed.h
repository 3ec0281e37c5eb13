#pragma once
// The architecture material library's seed files: tab-separated tables shipped beside
// the program, read once into the store when its library is empty.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

namespace kalvoro::store {

// One product row of a seed file, fields trimmed.
struct MaterialSeedRow {
  std::string product_name;  // "Tipe Produk"
  std::string brand;         // "Brand"
  std::string package;       // "Kemasan"
  std::string coverage;      // "Coverage"
  std::string thickness;     // "Ketebalan"
  std::string notes;         // "Keterangan"
  std::string source_file;   // the seed file's name
};

// Records of tab-separated text: fields split on tabs, a field opened by a double
// quote runs to its closing quote (tabs, line breaks and doubled quotes inside kept),
// records end at \n, \r\n or \r; empty lines give no record.
std::vector<std::vector<std::string>> parse_tab_separated(std::string_view text);

// The usable rows of one seed file in file order: UTF-8 (a leading byte-order mark is
// skipped), header line naming the columns, rows without a product name or a brand
// skipped. A missing or unreadable file gives no rows and a debug line.
std::vector<MaterialSeedRow> _load_architecture_material_rows_from_file(const std::filesystem::path& path);

// Fills an empty library from the seed files in seed_dir, inside the caller's
// transaction; a library that holds any row is left as it is.
void _seed_architecture_material_library(SQLite::Database& db, const std::filesystem::path& seed_dir);

}  // namespace kalvoro::store
