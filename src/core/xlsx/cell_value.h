#pragma once
// What a cell holds: nothing, a whole number, a real number, text, a truth value or an
// error code. Whole and real numbers stay apart in memory (2 and 2.0 print differently);
// a file stores both as numbers.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/common/text.h"

namespace kalvoro::xlsx {

struct CellError {
  std::string code;  // "#N/A", "#DIV/0!", ...
  bool operator==(const CellError&) const = default;
};

using CellValue = std::variant<std::monostate, long long, double, std::string, bool, CellError>;

inline bool is_empty(const CellValue& value) { return std::holds_alternative<std::monostate>(value); }
inline bool is_text(const CellValue& value) { return std::holds_alternative<std::string>(value); }
inline bool is_number(const CellValue& value) {
  return std::holds_alternative<long long>(value) || std::holds_alternative<double>(value);
}
// The number of a whole or real value; nothing for anything else.
std::optional<double> number_of(const CellValue& value);
// Text as itself, whole numbers in digits, reals in their shortest form ("1.25", "123.0"),
// truth values "TRUE"/"FALSE", errors their code, nothing as "".
std::string text_of(const CellValue& value);
// The workbook layer checks cell text, formulas and sheet names with the common test.
using kalvoro::is_valid_utf8;

}  // namespace kalvoro::xlsx
