/*
 * Turns a cell value into a double or into text by testing the variant's alternatives one after
 * another; a value that no test matches falls to the last return, nullopt or an empty string.
 */
#include "core/xlsx/cell_value.h"

#include "core/common/numbers.h"

namespace kalvoro::xlsx {

std::optional<double> number_of(const CellValue& value) {
  // A double has 53 significant bits, so whole numbers beyond 2^53 in magnitude may be rounded
  // here.
  if (const auto* whole = std::get_if<long long>(&value)) return static_cast<double>(*whole);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  return std::nullopt;
}

std::string text_of(const CellValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* whole = std::get_if<long long>(&value)) return std::to_string(*whole);
  if (const auto* real = std::get_if<double>(&value)) return shortest_real(*real);
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "TRUE" : "FALSE";
  if (const auto* error = std::get_if<CellError>(&value)) return error->code;
  return {};
}

}  // namespace kalvoro::xlsx
