#pragma once
// XML helpers of the workbook layer: safe parsing, names without their namespace
// prefix, and escaping for the parts written as text. Internal to the layer.
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <utility>

namespace kalvoro::xlsx::detail {

// Parses a package part. A document type declaration is refused (no entities of the
// file's own are ever expanded); broken XML throws WorkbookFormatError naming the part.
void parse_part(pugi::xml_document& doc, std::string_view bytes, std::string_view part_name);
// Parses a run of whole elements cut from a UTF-8 part (no declaration, no document type),
// as parse_part would read them inside the part.
void parse_part_slice(pugi::xml_document& doc, std::string_view bytes, std::string_view part_name);

// "x:sheetData" -> "sheetData".
std::string_view local_name(const pugi::xml_node& node);
std::string_view local_name(const char* name);
// The namespace prefix of an element with its colon ("x:"), or empty.
std::string prefix_of(const pugi::xml_node& node);

// The first child element with the given local name.
pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view local);
// An attribute by local name ("r:id" matches "id" only when asked for with its prefix
// stripped); exact names are tried first.
pugi::xml_attribute attribute_named(const pugi::xml_node& node, std::string_view local);

// The node and its subtree as compact XML text.
std::string node_text(const pugi::xml_node& node);
// The whole document with an XML declaration.
std::string document_text(const pugi::xml_document& doc);

void append_escaped_text(std::string& out, std::string_view text);
void append_escaped_attribute(std::string& out, std::string_view text);
std::string escape_text(std::string_view text);

// Cell text as the file format stores it: characters XML cannot hold (control characters
// other than tab and line feed, and carriage returns) as "_xHHHH_", and an underscore that
// would read as such an escape as "_x005F_"; then escaped for XML.
void append_cell_text(std::string& out, std::string_view text);
// The reverse of the "_xHHHH_" escapes.
std::string decode_cell_text(std::string_view text);

// How many start tags with this local name (any prefix) the raw text holds, counted up to
// limit + 1 only: a cheap look at a part's size before it is parsed.
size_t count_start_tags(std::string_view xml, std::string_view local, size_t limit);
// The same for two names in one pass, each counted up to its limit + 1 (the look stops once
// either passes it).
std::pair<size_t, size_t> count_start_tags(std::string_view xml, std::string_view first, size_t first_limit,
                                           std::string_view second, size_t second_limit);

// The text of a <t> element or the joined runs of a rich text (<r><t>..</t></r>).
std::string rich_plain_text(const pugi::xml_node& node);

// A number as the file format writes it.
std::string xml_number(double value);
// Reads a number attribute; the fallback when absent or not a number.
double attribute_double(const pugi::xml_node& node, const char* name, double fallback);
int attribute_int(const pugi::xml_node& node, const char* name, int fallback);
// "1"/"true" and "0"/"false"; the fallback otherwise.
bool attribute_bool(const pugi::xml_node& node, const char* name, bool fallback);

// The place of a worksheet's child element in the order the file format requires, or -1
// for an element it does not list.
int worksheet_child_rank(std::string_view local);

}  // namespace kalvoro::xlsx::detail
