#include "core/store/project_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "core/common/atomic_file.h"
#include "core/common/errors.h"

namespace kalvoro {

namespace fs = std::filesystem;

namespace {
struct TooDeep {};
}  // namespace

Json read_project_file(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw NotFoundError("File project tidak ditemukan:\n" + path.string());
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  if (in) buffer << in.rdbuf();
  if (!in || in.bad()) throw OperationError("File project tidak bisa dibaca:\n" + path.string());
  std::string text = buffer.str();
  if (text.starts_with("\xEF\xBB\xBF")) {
    throw InvalidInputError("File project bukan JSON yang valid: diawali byte-order mark (BOM).");
  }
  try {
    Json::parser_callback_t limit_depth = [](int depth, Json::parse_event_t, Json&) {
      if (depth > kProjectFileMaxDepth) throw TooDeep{};
      return true;
    };
    return Json::parse(text, limit_depth);
  } catch (const TooDeep&) {
    throw InvalidInputError("File project bukan JSON yang valid: susunan data terlalu dalam.");
  } catch (const Json::exception& parse_error) {
    // Keep the parser's position and reason, without its internal tag.
    std::string detail = parse_error.what();
    if (detail.starts_with("[json.exception.")) {
      size_t end = detail.find("] ");
      if (end != std::string::npos) detail.erase(0, end + 2);
    }
    throw InvalidInputError("File project bukan JSON yang valid: " + detail);
  }
}

bool is_project_file_payload(const Json& payload) {
  return payload.is_object() && payload.contains("project") && payload.contains("items");
}

std::string project_file_text(const Json& payload) {
  return payload.dump(2, ' ', false, Json::error_handler_t::replace);
}

fs::path write_project_file(const fs::path& path, const Json& payload) {
  std::error_code error;
  fs::path folder = path.parent_path();
  if (!folder.empty()) fs::create_directories(folder, error);
  if (error) throw OperationError("Folder tidak bisa dibuat: " + folder.string() + " (" + error.message() + ")");
  atomic_write_file(path, project_file_text(payload));
  return path;
}

}  // namespace kalvoro
