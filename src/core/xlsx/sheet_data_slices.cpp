/*
 * Scans the raw text of a worksheet once, without building a tree, and notes where the content of
 * sheetData begins, ends and may be cut between rows. The scan jumps from one "<" to the next and
 * counts open elements, so the root is at depth 1 and sheetData at depth 2. The offsets count from
 * the start of the text given, byte order mark included. Anything the scan does not follow ends it
 * with no result.
 */
#include "core/xlsx/sheet_data_slices.h"

#include "core/common/text.h"

namespace kalvoro::xlsx::detail {

namespace {

constexpr auto npos = std::string_view::npos;

// The encoding a leading XML declaration names is UTF-8, or it names none.
bool declares_utf8(std::string_view declaration) {
  size_t key = declaration.find("encoding");
  if (key == npos) return true;
  size_t open = declaration.find_first_of("\"'", key);
  if (open == npos) return false;
  size_t close = declaration.find(declaration[open], open + 1);
  if (close == npos) return false;
  return iequals_ascii(declaration.substr(open + 1, close - open - 1), "UTF-8");
}

std::string_view tag_local_name(std::string_view tag) {
  // The search starts at 1 to pass the "<", so a tag opening with x:sheetData has its name cut at
  // the first blank, slash or ">" and then gives sheetData.
  size_t end = tag.find_first_of(" \t\r\n/>", 1);
  std::string_view name = tag.substr(1, end == npos ? npos : end - 1);
  size_t colon = name.find(':');
  return colon == npos ? name : name.substr(colon + 1);
}

}  // namespace

std::optional<SheetDataSlices> find_sheet_data_slices(std::string_view xml, size_t slice_bytes) {
  size_t at = starts_with(xml, "\xEF\xBB\xBF") ? 3 : 0;
  // Text in UTF-16 or UTF-32 without a byte order mark starts "<" and a zero byte.
  if (at + 1 >= xml.size() || xml[at] != '<' || xml[at + 1] == '\0') return std::nullopt;
  if (starts_with(xml.substr(at), "<?xml")) {
    size_t end = xml.find("?>", at);
    if (end == npos || !declares_utf8(xml.substr(at, end - at))) return std::nullopt;
    at = end + 2;
  }
  SheetDataSlices slices;
  bool inside = false;
  int depth = 0;
  size_t slice_start = 0;
  while ((at = xml.find('<', at)) != npos) {
    if (at + 1 >= xml.size()) return std::nullopt;
    const char kind = xml[at + 1];
    std::string_view rest = xml.substr(at);
    if (kind == '!') {
      const bool comment = starts_with(rest, "<!--");
      if (!comment && !starts_with(rest, "<![CDATA[")) return std::nullopt;
      // The search starts behind the opening mark, 4 or 9 bytes long, so that its own characters
      // cannot count as part of the closing one.
      size_t end = xml.find(comment ? "-->" : "]]>", at + (comment ? 4 : 9));
      if (end == npos) return std::nullopt;
      at = end + 3;
    } else if (kind == '?') {
      if (inside) return std::nullopt;
      size_t end = xml.find("?>", at + 2);
      if (end == npos) return std::nullopt;
      at = end + 2;
      continue;
    } else {
      // A tag ends at the first ">" outside quotes: attribute values may hold one.
      size_t end = at + 1;
      for (char quote = 0; end < xml.size(); ++end) {
        const char c = xml[end];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (end >= xml.size()) return std::nullopt;
      const size_t tag_end = end + 1;
      if (kind == '/') {
        if (depth == 0) return std::nullopt;
        --depth;
        // Depth has just dropped from 2 to 1, so this end tag closes sheetData itself and not a
        // row.
        if (inside && depth == 1) {
          slices.content_end = at;
          // The last cut must lie at content_end; it is left out when a row ending right here has
          // already made it.
          if (slices.cuts.empty() || slices.cuts.back() < at) slices.cuts.push_back(at);
          return slices;
        }
      } else if (xml[end - 1] != '/') {
        ++depth;
        if (!inside && depth == 2 && tag_local_name(rest) == "sheetData") {
          inside = true;
          slices.content_begin = slice_start = tag_end;
        }
      }
      at = tag_end;
    }
    // Depth 2 means between two rows. With slice_bytes at 100 and rows of 60 bytes, the first cut
    // comes after the second row, at 120.
    if (inside && depth == 2 && at - slice_start >= slice_bytes) {
      slices.cuts.push_back(at);
      slice_start = at;
    }
  }
  return std::nullopt;
}

}  // namespace kalvoro::xlsx::detail
