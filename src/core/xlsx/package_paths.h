#pragma once
// Part names inside a workbook package. Internal to the workbook layer.
#include <string>
#include <string_view>

namespace kalvoro::xlsx::detail {

// The part a relationship target names, seen from the part that holds the relationship
// ("worksheets/sheet1.xml" from "xl/workbook.xml" is "xl/worksheets/sheet1.xml").
std::string resolve_part(std::string_view source_part, std::string_view target);
// The relationships part of a part ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels").
std::string rels_part_of(std::string_view part);
// A target for a part as written in the relationships of source_part.
std::string relative_target(std::string_view source_part, std::string_view part);

// Replaces references to a sheet in a formula or defined name ('Old Name'!A1, Old!A1).
std::string rename_sheet_reference(const std::string& text, std::string_view old_name, std::string_view new_name);

}  // namespace kalvoro::xlsx::detail
