/*
 * Computes part names and relationship targets as plain text, with "/" as separator, and rewrites
 * sheet names in formulas. resolve_part and relative_target are counterparts: one turns a target
 * into a full part name, the other writes a target for a part. The renaming scans a formula once
 * from left to right and copies whatever is not a reference to the old sheet.
 */
#include "core/xlsx/package_paths.h"

#include <vector>

#include "core/xlsx/cell_ref.h"

namespace kalvoro::xlsx::detail {

namespace {

// The result keeps its final slash, so a name can be appended directly; a part without a folder
// gives an empty view.
std::string_view folder_of(std::string_view part) {
  auto slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

bool is_name_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c >= 0x80;
}

}  // namespace

std::string resolve_part(std::string_view source_part, std::string_view target) {
  std::string joined;
  if (!target.empty() && target.front() == '/') joined = std::string(target.substr(1));
  else joined = std::string(folder_of(source_part)) + std::string(target);
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t slash = joined.find('/', start);
    std::string segment = joined.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (segment == "..") {
      // A ".." above the root is dropped: "../../a.xml" seen from "xl/workbook.xml" gives "a.xml".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) out += '/';
    out += segments[i];
  }
  return out;
}

std::string rels_part_of(std::string_view part) {
  std::string_view folder = folder_of(part);
  std::string_view name = part.substr(folder.size());
  return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

std::string relative_target(std::string_view source_part, std::string_view part) {
  std::string_view folder = folder_of(source_part);
  if (!folder.empty() && part.substr(0, folder.size()) == folder) return std::string(part.substr(folder.size()));
  // A part outside the source's folder gets a target from the package root, whose leading slash
  // resolve_part takes off again.
  return "/" + std::string(part);
}

std::string rename_sheet_reference(const std::string& text, std::string_view old_name, std::string_view new_name) {
  std::string out;
  out.reserve(text.size());
  std::string replacement = quote_sheet_name(new_name);
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {  // a text constant is copied as it stands
      size_t end = i + 1;
      while (end < text.size()) {
        if (text[end] == '"') {
          // A doubled quote stands for a quote inside the constant and does not end it.
          if (end + 1 < text.size() && text[end + 1] == '"') {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      // Without a closing quote, end + 1 passes the end of the text; append then copies only what
      // is left, and the outer loop stops.
      out.append(text, i, end + 1 - i);
      i = end + 1;
      continue;
    }
    if (c == '\'') {
      std::string name;
      size_t end = i + 1;
      while (end < text.size()) {
        if (text[end] == '\'') {
          if (end + 1 < text.size() && text[end + 1] == '\'') {
            // Doubled apostrophes are collected as one, so 'It''s'! is compared as It's, the plain
            // form in which old_name is given.
            name.push_back('\'');
            end += 2;
            continue;
          }
          break;
        }
        name.push_back(text[end]);
        ++end;
      }
      // Quoted text is a sheet reference only with "!" right after the closing apostrophe;
      // otherwise it is copied with its quotes.
      if (end + 1 < text.size() && text[end + 1] == '!' && name == old_name) {
        out += replacement;
      } else {
        out.append(text, i, std::min(text.size(), end + 1) - i);
      }
      i = end + 1;
      continue;
    }
    bool starts_name = is_name_char(static_cast<unsigned char>(c)) &&
                       (i == 0 || !is_name_char(static_cast<unsigned char>(text[i - 1])));
    if (starts_name) {
      size_t end = i;
      while (end < text.size() && is_name_char(static_cast<unsigned char>(text[end]))) ++end;
      // The whole run of name characters is compared, so renaming Old leaves MyOld!A1 alone. Bytes
      // from 0x80 up count as name characters, which keeps UTF-8 names in one piece.
      std::string_view run(text.data() + i, end - i);
      if (end < text.size() && text[end] == '!' && run == old_name) out += replacement;
      else out.append(run);
      i = end;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace kalvoro::xlsx::detail
