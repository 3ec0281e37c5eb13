/*
 * Reads project JSON from disk into a parsed value and writes such a value back. Reading loads the
 * whole file, refuses a byte-order mark and excessive nesting on the raw text, and only then
 * parses; a parser fault's byte position is turned into a line and column for the message. Whether
 * the result has the keys of a project is a separate test that the reader does not run. Writing
 * makes the folder first and then hands the complete text to the atomic writer.
 */
#include "core/store/project_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "core/common/atomic_file.h"
#include "core/common/errors.h"
#include "core/common/json_depth.h"

namespace kalvoro {

namespace fs = std::filesystem;

namespace {

// Line and column (1-based, the column in characters) of a 1-based byte position.
std::pair<std::size_t, std::size_t> line_and_column(const std::string& text, std::size_t byte) {
  const std::size_t end = std::min(text.size(), byte > 0 ? byte - 1 : 0);
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;  // a character's first byte; UTF-8 continuation bytes add nothing
    }
  }
  return {line, column};
}
}  // namespace

Json read_project_file(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw NotFoundError("File project tidak ditemukan:\n" + path.string());
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  // Inserting an empty file sets the fail bit of `buffer`, not of `in`, so an empty file passes
  // the next test and gets its own message further down.
  if (in) buffer << in.rdbuf();
  if (!in || in.bad()) throw OperationError("File project tidak bisa dibaca:\n" + path.string());
  std::string text = buffer.str();
  if (text.starts_with("\xEF\xBB\xBF")) {
    throw InvalidInputError("File project bukan JSON yang valid: diawali byte-order mark (BOM).");
  }
  if (json_nesting_exceeds(text, kProjectFileMaxDepth)) {
    throw InvalidInputError("File project bukan JSON yang valid: susunan data terlalu dalam.");
  }
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& parse_error) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      throw InvalidInputError("File project bukan JSON yang valid: file kosong.");
    }
    const auto [line, column] = line_and_column(text, parse_error.byte);
    // The parser counts the end of input as one more byte: a 10-byte text that is cut short
    // reports byte 11.
    const bool at_end = parse_error.byte > text.size();
    throw InvalidInputError("File project bukan JSON yang valid: " +
                            std::string(at_end ? "isi file terputus sebelum selesai" : "ada kesalahan") +
                            " pada baris " + std::to_string(line) + ", kolom " + std::to_string(column) + ".");
  } catch (const Json::exception&) {
    // Faults other than syntax, such as a number too large for a double, carry no byte position,
    // so no line is named.
    throw InvalidInputError("File project bukan JSON yang valid: isinya tidak bisa dibaca sebagai JSON.");
  }
}

bool is_project_file_payload(const Json& payload) {
  return payload.is_object() && payload.contains("project") && payload.contains("items");
}

std::string project_file_text(const Json& payload) {
  // Invalid UTF-8 in a string is written as the replacement character; the default handler would
  // throw instead.
  return payload.dump(2, ' ', false, Json::error_handler_t::replace);
}

fs::path write_project_file(const fs::path& path, const Json& payload) {
  std::error_code error;
  fs::path folder = path.parent_path();
  if (!folder.empty()) fs::create_directories(folder, error);
  // For a bare file name the folder is empty, nothing is created and `error` stays clear.
  if (error) throw OperationError("Folder tidak bisa dibuat: " + folder.string() + " (" + error.message() + ")");
  atomic_write_file(path, project_file_text(payload));
  return path;
}

}  // namespace kalvoro
