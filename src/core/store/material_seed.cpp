/*
 * Fills the material library table from tab-separated product files, but only while that table is
 * empty. The seeding function walks the source list held by Database; each file is read as text,
 * split into records, mapped to rows through its header names, and inserted once per target of its
 * source. A file that is missing or cannot be parsed ends in a debug line and an empty list, so
 * the remaining sources still load. Errors from the database itself are not caught here and reach
 * the caller.
 */
#include "core/store/material_seed.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <SQLiteCpp/Statement.h>

#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "core/store/database.h"

namespace kalvoro::store {

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> parse_tab_separated(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool in_quotes = false;
  bool field_started = false;  // anything seen in the current record

  auto end_field = [&] {
    record.push_back(field);
    field.clear();
  };
  auto end_record = [&] {
    // The flag tells an empty line from a line of empty fields: a line holding one tab gives two
    // empty fields, while a blank line gives no record.
    if (field_started) {
      end_field();
      records.push_back(record);
    }
    record.clear();
    field.clear();
    field_started = false;
  };

  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_quotes) {
      if (c == '"') {
        // A doubled quote stands for one literal quote, so "3"" pipe" reads as 3" pipe. A single
        // quote only leaves quoted mode; the field itself still runs to the next tab or line end.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          in_quotes = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c == '\t') {
      end_field();
      field_started = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      // A quote opens quoted mode only while the field is empty, so an inch mark as in 5" stays
      // ordinary text.
      end_record();
    } else if (c == '"' && field.empty()) {
      in_quotes = true;
      field_started = true;
    } else {
      field += c;
      field_started = true;
    }
  }
  // Stores a last record that has no line end after it; after a final line break this adds
  // nothing.
  end_record();
  return records;
}

namespace {

std::string read_seed_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open file");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw std::runtime_error("read error");
  std::string text = buffer.str();
  // Left in place, the mark would become part of the first header name and the lookup of that
  // column would miss.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (!is_valid_utf8(text)) throw std::runtime_error("file is not valid UTF-8 text");
  return text;
}

}  // namespace

std::vector<MaterialSeedRow> _load_architecture_material_rows_from_file(const fs::path& path) {
  // The error_code form reports a failed check as false instead of throwing, which matters because
  // this call stands outside the try block.
  std::error_code exists_error;
  if (!fs::exists(path, exists_error)) {
    debug_log("[DB] Architecture material source missing: " + path.string());
    return {};
  }
  try {
    std::vector<std::vector<std::string>> records = parse_tab_separated(read_seed_text(path));
    if (records.empty()) return {};
    const std::vector<std::string>& header = records.front();
    std::map<std::string, size_t> column_of;
    // Header names are matched exactly, untrimmed, and a repeated name keeps its last column.
    for (size_t index = 0; index < header.size(); ++index) column_of[header[index]] = index;

    auto field = [&](const std::vector<std::string>& record, const char* column) {
      auto found = column_of.find(column);
      // An absent column or a short record reads as empty: with six columns and a record of four
      // fields, indexes 4 and 5 give empty strings. A file lacking the brand column therefore
      // yields no rows at all.
      if (found == column_of.end() || found->second >= record.size()) return std::string();
      return trim(record[found->second]);
    };

    std::vector<MaterialSeedRow> rows;
    std::string source_file = path.filename().string();
    for (size_t r = 1; r < records.size(); ++r) {
      MaterialSeedRow row;
      row.product_name = field(records[r], "Tipe Produk");
      row.brand = field(records[r], "Brand");
      if (row.product_name.empty() || row.brand.empty()) continue;
      row.package = field(records[r], "Kemasan");
      row.coverage = field(records[r], "Coverage");
      row.thickness = field(records[r], "Ketebalan");
      row.notes = field(records[r], "Keterangan");
      row.source_file = source_file;
      rows.push_back(std::move(row));
    }
    return rows;
  } catch (const std::exception& error) {
    debug_log("[DB ERROR] Failed to parse architecture material source " + path.string() + ": " + error.what());
    return {};
  }
}

void _seed_architecture_material_library(SQLite::Database& db, const fs::path& seed_dir) {
  {
    // The enclosing block destroys this query before the inserts begin, so no read stays open on
    // the table being filled.
    SQLite::Statement any(db, "SELECT 1 FROM architecture_material_library LIMIT 1");
    if (any.executeStep()) return;
  }
  SQLite::Statement insert(db,
                           "INSERT INTO architecture_material_library (usage_scope, material_group, brand, "
                           "product_name, package, coverage, thickness, notes, source_file, sort_order, "
                           "created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
  // Numbering runs on across targets and files: a first source with three rows and two targets
  // takes 1 to 6, and the next source starts at 7.
  long long sort_order = 1;
  for (const MaterialSource& source : Database::ARCHITECTURE_MATERIAL_SOURCES) {
    std::vector<MaterialSeedRow> rows =
        _load_architecture_material_rows_from_file(seed_dir / std::string(source.file_name));
    for (const auto& [usage_scope, material_group] : source.targets) {
      for (const MaterialSeedRow& row : rows) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // has to precede the binds.
        insert.reset();
        insert.bind(1, std::string(usage_scope));
        insert.bind(2, std::string(material_group));
        insert.bind(3, row.brand);
        insert.bind(4, row.product_name);
        insert.bind(5, row.package);
        insert.bind(6, row.coverage);
        insert.bind(7, row.thickness);
        insert.bind(8, row.notes);
        insert.bind(9, row.source_file);
        insert.bind(10, static_cast<int64_t>(sort_order++));
        insert.exec();
      }
    }
  }
}

}  // namespace kalvoro::store
