/*
 * Keeps a process-wide map from font names to TrueType files and turns UTF-8 text into single-byte
 * Windows-1252. Registration refuses bad names, checks the file's structure, has libharu load it
 * into a throwaway document and only then stores the path; the font data itself is not kept. The
 * store and the lookups share one mutex, while the file checks run outside it. Text conversion
 * decodes one sequence at a time and touches no shared state.
 */
#include "core/pdf/fonts.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "core/common/errors.h"
#include "core/pdf/hpdf_handle.h"

namespace kalvoro::pdf {

namespace {

constexpr std::array<std::string_view, 14> kStandardFonts = {
    "Courier",      "Courier-Bold",     "Courier-Oblique",      "Courier-BoldOblique",
    "Helvetica",    "Helvetica-Bold",   "Helvetica-Oblique",    "Helvetica-BoldOblique",
    "Times-Roman",  "Times-Bold",       "Times-Italic",         "Times-BoldItalic",
    "Symbol",       "ZapfDingbats"};

struct Registry {
  std::mutex mutex;
  // The transparent comparator lets find() take a string_view without building a std::string.
  std::map<std::string, std::filesystem::path, std::less<>> files;
};

// The function-local static is built on first use, and the language makes that initialisation
// thread-safe.
Registry& registry() {
  static Registry instance;
  return instance;
}

// Unicode code points of Windows-1252 bytes 0x80..0x9F (0 where the byte is unused).
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII and U+00A0..U+00FF map to themselves; the rest is searched in the table, where the index
// gives the byte: U+2013 sits at index 22, so it becomes 0x96. Code points U+0080..U+009F are not
// in the table and end as "?".
char win_ansi_byte(char32_t code) {
  if (code < 0x80) return static_cast<char>(code);
  if (code >= 0xA0 && code <= 0xFF) return static_cast<char>(code);
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == code) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Decodes one UTF-8 sequence at text[at]; returns its length, 0 when it is broken.
size_t decode_utf8(std::string_view text, size_t at, char32_t& code) {
  auto byte = static_cast<unsigned char>(text[at]);
  // The lead byte's high bits give the length; a stray continuation byte (0x80..0xBF) matches no
  // pattern and yields 0.
  size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  if (length == 1) {
    code = byte;
    return 1;
  }
  // The mask keeps the lead byte's payload bits: for E2 82 AC, 0xE2 & 0x0F is 2, then 0x82, then
  // 0x20AC, the euro sign.
  code = byte & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  return length;
}

// Big-endian read without a bounds check: callers must first make sure that at + width lies within
// the bytes.
uint32_t read_be(const std::vector<unsigned char>& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

// libharu reads a font's table directory without checking it against the file's size, so a
// short or cut-off file crashes it. Only a file whose directory and tables lie wholly inside
// it reaches the library.
bool has_whole_truetype_directory(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kHeaderSize = 12;
  constexpr size_t kRecordSize = 16;
  if (bytes.size() < kHeaderSize) return false;
  const uint32_t version = read_be(bytes, 0, 4);
  if (version != 0x00010000u && version != 0x74727565u /* "true" */) return false;
  const size_t tables = read_be(bytes, 4, 2);
  if (tables == 0 || kHeaderSize + tables * kRecordSize > bytes.size()) return false;
  for (size_t i = 0; i < tables; ++i) {
    const size_t record = kHeaderSize + i * kRecordSize;
    // Held in 64 bits so the sum below cannot wrap: offset 0xFFFFFFF0 plus length 0x20 would come
    // to 0x10 in 32 bits and pass.
    const uint64_t offset = read_be(bytes, record + 8, 4);
    const uint64_t length = read_be(bytes, record + 12, 4);
    if (offset + length > bytes.size()) return false;
  }
  return true;
}

}  // namespace

bool is_standard_font(std::string_view name) {
  for (auto standard : kStandardFonts) {
    if (standard == name) return true;
  }
  return false;
}

void register_truetype_font(const std::string& name, const std::filesystem::path& file) {
  if (name.empty() || is_standard_font(name)) {
    throw InvalidInputError("Nama font TrueType tidak valid: \"" + name + "\".");
  }
  // With the error_code overload a file system error counts as "not a regular file" and ends in
  // OperationError rather than a filesystem exception.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    throw OperationError("File font tidak ditemukan: " + file.string());
  }
  if (!has_whole_truetype_directory(file)) {
    throw OperationError("File font TrueType tidak dapat dibaca: " + file.string());
  }
  {
    // Read it once now, so a broken file fails here and not in the middle of a report.
    detail::HpdfHandle probe;
    const char* loaded = HPDF_LoadTTFontFromFile(probe.get(), file.string().c_str(), HPDF_TRUE);
    if (loaded == nullptr || probe.failed()) {
      throw OperationError("File font TrueType tidak dapat dibaca: " + file.string());
    }
  }
  // Locked only after all checks have passed, so slow file reads do not hold up lookups and a
  // throw leaves the map untouched.
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.files[name] = file;
}

bool is_font_registered(std::string_view name) {
  return is_standard_font(name) || registered_font_file(name).has_value();
}

// Returns a copy made under the lock, so a later re-registration cannot change it. Standard fonts
// have no file and give nullopt.
std::optional<std::filesystem::path> registered_font_file(std::string_view name) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto found = reg.files.find(name);
  if (found == reg.files.end()) return std::nullopt;
  return found->second;
}

std::string to_win_ansi(std::string_view utf8) {
  std::string out;
  // Enough for any input: each step consumes at least one byte and writes at most one.
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t code = 0;
    size_t length = decode_utf8(utf8, at, code);
    if (length == 0) {
      out.push_back('?');
      ++at;
      continue;
    }
    at += length;
    if (code == '\t') {
      out.push_back(' ');
    } else if (code == '\n') {
      out.push_back('\n');
    } else if (code < 0x20 || code == 0x7F) {
      continue;
    } else {
      out.push_back(win_ansi_byte(code));
    }
  }
  return out;
}

}  // namespace kalvoro::pdf
