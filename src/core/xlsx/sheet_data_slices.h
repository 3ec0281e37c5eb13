#pragma once
// Where the rows of a worksheet part lie in its raw text, cut into slices of whole rows,
// so that a large sheet is parsed a slice at a time: the tree of a whole sheet costs some
// five times its text, that of one slice little. Internal to the workbook layer.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kalvoro::xlsx::detail {

struct SheetDataSlices {
  size_t content_begin = 0;  // just after the <sheetData> start tag
  size_t content_end = 0;    // at its end tag
  // Where each slice ends, ascending, the last at content_end; each slice holds whole
  // children of sheetData.
  std::vector<size_t> cuts;
};

// The slices of about slice_bytes each of the first sheetData element below the root, or
// nothing when the text holds none or anything this light look does not vouch for (an
// encoding other than UTF-8, a document type declaration, a processing instruction among
// the rows, tags that do not balance): such a part is parsed whole, as it always was, and
// the parser gives its verdict.
std::optional<SheetDataSlices> find_sheet_data_slices(std::string_view xml, size_t slice_bytes);

}  // namespace kalvoro::xlsx::detail
