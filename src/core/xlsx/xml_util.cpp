/*
 * Reads package parts into pugixml trees, looks up names in them regardless of namespace prefix,
 * and turns nodes, text and numbers back into XML. Both parse functions share one set of flags and
 * the same checks, so a broken part or one with a DOCTYPE ends in WorkbookFormatError before a
 * caller sees the tree. Cell text has a second layer of "_xHHHH_" escapes beneath the XML one:
 * append_cell_text writes both layers, while decode_cell_text undoes the inner one after the
 * parser has undone the outer. The functions keep no state between calls.
 */
#include "core/xlsx/xml_util.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sstream>

#include "core/common/numbers.h"
#include "core/xlsx/file_access.h"

namespace kalvoro::xlsx::detail {

namespace {

// parse_ws_pcdata_single keeps text made of blanks alone when it is an element's sole content, so
// `<t> </t>` does not lose its space. parse_doctype puts a DOCTYPE into the tree as a node;
// without it the parser would skip the declaration silently and refuse_doctype would find nothing.
constexpr unsigned kPartFlags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;

void check_parsed(const pugi::xml_parse_result& result, std::string_view part_name) {
  if (!result) {
    throw WorkbookFormatError("File bukan workbook Excel (.xlsx) yang valid: XML rusak di " + std::string(part_name) +
                              " (" + result.description() + ")");
  }
}

void refuse_doctype(const pugi::xml_document& doc, std::string_view part_name) {
  for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_doctype) {
      throw WorkbookFormatError("File bukan workbook Excel (.xlsx) yang valid: deklarasi DOCTYPE tidak diizinkan di " +
                                std::string(part_name));
    }
  }
}

}  // namespace

void parse_part_slice(pugi::xml_document& doc, std::string_view bytes, std::string_view part_name) {
  // parse_fragment lets the slice hold several top-level elements, or none, where a full document
  // needs one. The encoding is fixed because a slice carries neither byte order mark nor
  // declaration to detect it from.
  check_parsed(doc.load_buffer(bytes.data(), bytes.size(), kPartFlags | pugi::parse_fragment, pugi::encoding_utf8),
               part_name);
  refuse_doctype(doc, part_name);
}

void parse_part(pugi::xml_document& doc, std::string_view bytes, std::string_view part_name) {
  check_parsed(doc.load_buffer(bytes.data(), bytes.size(), kPartFlags, pugi::encoding_auto), part_name);
  refuse_doctype(doc, part_name);
}

// The result is a view into the given name, valid no longer than that name itself.
std::string_view local_name(const char* name) {
  std::string_view text(name);
  auto colon = text.find(':');
  return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

std::string_view local_name(const pugi::xml_node& node) { return local_name(node.name()); }

// The colon stays on so that a caller can put the prefix straight before a local name; without a
// prefix the same code yields the bare name.
std::string prefix_of(const pugi::xml_node& node) {
  std::string_view text(node.name());
  auto colon = text.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(text.substr(0, colon + 1));
}

pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view local) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && local_name(child) == local) return child;
  }
  return {};
}

pugi::xml_attribute attribute_named(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
    if (std::string_view(attr.name()) == local) return attr;
  }
  // Runs after the exact names have failed: with `r:id="a" id="b"`, asking for "id" gives "b", and
  // "a" only if the plain id is absent. Namespace declarations are passed over, or `xmlns:r` would
  // answer to "r".
  for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
    std::string_view name(attr.name());
    if (name.substr(0, 6) == "xmlns:") continue;
    if (local_name(attr.name()) == local) return attr;
  }
  return {};
}

std::string node_text(const pugi::xml_node& node) {
  std::ostringstream out;
  // Raw format adds no indentation or line breaks, which could otherwise end up as text in the
  // file.
  node.print(out, "", pugi::format_raw);
  return out.str();
}

std::string document_text(const pugi::xml_document& doc) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
    // The declaration was already written above, and a second one would make the XML malformed.
    if (node.type() == pugi::node_declaration) continue;
    node.print(out, "", pugi::format_raw);
  }
  return out.str();
}

void append_escaped_text(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // A bare carriage return would be read back as a line feed under XML's line-end rules, so it
      // goes out as a reference.
      case '\r': out += "&#13;"; break;
      default:
        // Control characters other than tab and line feed cannot stand in XML 1.0.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') break;
        out.push_back(c);
    }
  }
}

void append_escaped_attribute(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Line breaks and tabs standing bare in an attribute are read back as spaces, hence the
      // references. Other control characters are dropped.
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) break;
        out.push_back(c);
    }
  }
}

std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped_text(out, text);
  return out;
}

namespace {

// Tells whether seven characters of the form "_xHHHH_" start at i, with hex digits of either case.
// The length test comes first and guards the indexing after it, so an i near or at the end is
// allowed.
bool is_escape_at(std::string_view text, size_t i) {
  if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return false;
  for (size_t k = i + 2; k < i + 6; ++k) {
    if (!std::isxdigit(static_cast<unsigned char>(text[k]))) return false;
  }
  return true;
}

// Encodes one code point in one to four bytes: 0x20AC gives E2 82 AC. It does not look for
// surrogates, so decode_cell_text replaces lone ones before calling.
void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Call only where is_escape_at is true: the four digits are then known to parse, and the result is
// at most 0xFFFF.
unsigned escape_code(std::string_view text, size_t i) {
  unsigned code = 0;
  std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
  return code;
}

}  // namespace

void append_cell_text(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // An underscore is escaped only where it would start an escape: the literal text "_x000D_"
    // becomes "_x005F_x000D_", which decodes to the original instead of a carriage return. The
    // codes here are below 0x80, so the seven characters and their terminator fill the buffer
    // exactly.
    if ((c < 0x20 && c != '\t' && c != '\n') || (c == '_' && is_escape_at(text, i))) {
      char buffer[8];
      std::snprintf(buffer, sizeof(buffer), "_x%04X_", static_cast<unsigned>(c));
      out += buffer;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(static_cast<char>(c));
    }
  }
}

std::string decode_cell_text(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (!is_escape_at(text, i)) {
      out.push_back(text[i]);
      continue;
    }
    unsigned code = escape_code(text, i);
    // Leaves i on the closing underscore, so the loop's own step moves past it and i + 1 is where
    // a second escape would begin.
    i += 6;
    // Characters beyond the first plane are written as two escapes, one per UTF-16 half.
    if (code >= 0xD800 && code <= 0xDBFF && is_escape_at(text, i + 1)) {
      unsigned low = escape_code(text, i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. If the second escape is
        // no low half, i stays put and that escape is decoded by itself in the next round.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 7;
      }
    }
    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;  // half a pair is no character
    append_utf8(out, code);
  }
  return out;
}

std::pair<size_t, size_t> count_start_tags(std::string_view xml, std::string_view first, size_t first_limit,
                                           std::string_view second, size_t second_limit) {
  size_t firsts = 0;
  size_t seconds = 0;
  // The test against the limits is "at most", so counting stops at limit + 1: with a limit of 2, a
  // result of 3 tells the caller it was exceeded.
  for (size_t at = xml.find('<'); at != std::string_view::npos && firsts <= first_limit && seconds <= second_limit;
       at = xml.find('<', at + 1)) {
    size_t end = at + 1;
    while (end < xml.size() && (std::isalnum(static_cast<unsigned char>(xml[end])) || xml[end] == ':' ||
                                xml[end] == '_' || xml[end] == '-' || xml[end] == '.')) {
      ++end;
    }
    std::string_view name = xml.substr(at + 1, end - at - 1);
    size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    // End tags, declarations and comments have no name character after "<" and are skipped here.
    // The one-name overload depends on this too: it passes an empty second name, which an empty
    // tag name would match.
    if (name.empty()) continue;
    if (name == first) ++firsts;
    else if (name == second) ++seconds;
  }
  return {firsts, seconds};
}

size_t count_start_tags(std::string_view xml, std::string_view local, size_t limit) {
  return count_start_tags(xml, local, limit, {}, limit).first;
}

// Takes the direct t and r children in document order and ignores others. Decoding comes after
// joining, so two halves of a UTF-16 pair split over two runs still form one character.
std::string rich_plain_text(const pugi::xml_node& node) {
  std::string out;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    std::string_view name = local_name(child);
    if (name == "t") {
      out += child.child_value();
    } else if (name == "r") {
      pugi::xml_node t = child_named(child, "t");
      if (t) out += t.child_value();
    }
  }
  return decode_cell_text(out);
}

// Unlike append_real, a whole value gets no ".0": 15.0 gives "15". Infinities and NaN, which have
// no form here, become "0".
std::string xml_number(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

double attribute_double(const pugi::xml_node& node, const char* name, double fallback) {
  pugi::xml_attribute attr = node.attribute(name);
  if (!attr) return fallback;
  auto value = parse_number(attr.value());
  return value ? *value : fallback;
}

int attribute_int(const pugi::xml_node& node, const char* name, int fallback) {
  pugi::xml_attribute attr = node.attribute(name);
  if (!attr) return fallback;
  auto value = parse_number(attr.value());
  // Converting a double too large for int is undefined, so anything beyond 2e9 either way takes
  // the fallback. Fractions are cut toward zero: 3.7 gives 3.
  if (!value || std::fabs(*value) > 2e9) return fallback;
  return static_cast<int>(*value);
}

// Also accepts "on" and "off". The match is case-sensitive, so "TRUE" gives the fallback.
bool attribute_bool(const pugi::xml_node& node, const char* name, bool fallback) {
  pugi::xml_attribute attr = node.attribute(name);
  if (!attr) return fallback;
  std::string_view value(attr.value());
  if (value == "1" || value == "true" || value == "on") return true;
  if (value == "0" || value == "false" || value == "off") return false;
  return fallback;
}

namespace {

// Position is meaning here: the index of a name is its rank, and Worksheet::write carries some of
// these indexes as plain numbers. Inserting or moving a name shifts the ranks after it.
constexpr const char* kWorksheetChildOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst",
};

}  // namespace

int worksheet_child_rank(std::string_view local) {
  for (size_t i = 0; i < std::size(kWorksheetChildOrder); ++i) {
    if (local == kWorksheetChildOrder[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace kalvoro::xlsx::detail

