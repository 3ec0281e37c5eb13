// The rows of a sheet part cut into slices: every row lands in exactly one slice whatever
// the slice size, each slice parses as the whole part would read it, and a part the light
// look cannot vouch for is left to the parser whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xlsx/file_access.h"
#include "core/xlsx/sheet_data_slices.h"
#include "core/xlsx/xml_util.h"

namespace kalvoro::xlsx::detail {
namespace {

// These tests hold a quick text scan for row boundaries against a full XML parse. The scan returns
// byte offsets, and each stretch between two offsets is parsed alone; the rows gathered that way
// must equal those of the whole part. Where the scan gives no result the caller is meant to parse
// everything at once, and broken XML inside a slice must raise the same error type as the full
// parse.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The text of every row, each as the parser gives it back, in document order.
std::vector<std::string> rows_of(const pugi::xml_node& parent) {
  std::vector<std::string> rows;
  for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
    // Names are compared without their prefix, so x:row counts as a row. Comments and stray text
    // between rows are passed over.
    if (local_name(row) == "row") rows.push_back(node_text(row));
  }
  return rows;
}

TEST(SheetDataSlices, EveryRowLandsInOneSliceAsTheWholePartReadsIt) {
  // The text is full of traps for a scan that only looks for angle brackets: a bare > in an
  // attribute, a row tag inside a comment, an empty row, single quotes, and CDATA holding <1>.
  const std::string plain = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"") + kMain +
                            "\"><dimension ref=\"A1:C4\"/><sheetData>"
                            "<row r=\"1\" note=\"a&gt;b > c\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\">"
                            "<is><t xml:space=\"preserve\"> x &lt; y </t></is></c></row>\n"
                            "<!-- a comment with <row r=\"99\"> inside -->"
                            "<row r=\"2\"/>"
                            "<row r='3' spans='1:3'><c r=\"C3\"><f>A1&amp;\"&gt;\"</f><v><![CDATA[<1>]]></v></c></row>"
                            "  <row r=\"4\"><c r=\"A4\" t=\"s\"><v>0</v></c></row>"
                            "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells></worksheet>";
  // Here a byte order mark comes first and every element has a prefix, so neither the start of the
  // text nor plain tag names can be relied on.
  const std::string prefixed = std::string("\xEF\xBB\xBF<x:worksheet xmlns:x=\"") + kMain +
                               "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>2</x:v></x:c></x:row>"
                               "<x:row r=\"2\"><x:c r=\"A2\"><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>";
  for (const std::string& part : {plain, prefixed}) {
    pugi::xml_document whole;
    parse_part(whole, part, "sheet");
    pugi::xml_node sheet_data = child_named(whole.document_element(), "sheetData");
    const std::vector<std::string> expected = rows_of(sheet_data);
    // Two empty lists would be equal as well and prove nothing.
    ASSERT_FALSE(expected.empty());
    // The sizes run from one byte, smaller than any row, to 1,048,576 bytes, larger than either
    // part.
    for (size_t slice_bytes : {size_t{1}, size_t{7}, size_t{64}, size_t{1} << 20}) {
      auto slices = find_sheet_data_slices(part, slice_bytes);
      ASSERT_TRUE(slices) << slice_bytes;
      // The content ends exactly where the closing tag of sheetData begins.
      EXPECT_EQ(part.compare(slices->content_end, 2, "</"), 0);
      ASSERT_FALSE(slices->cuts.empty());
      EXPECT_EQ(slices->cuts.back(), slices->content_end);
      std::vector<std::string> read;
      size_t from = slices->content_begin;
      for (size_t cut : slices->cuts) {
        // Cuts are end offsets and must rise strictly. An equal one would make an empty slice, and
        // a smaller one would wrap the unsigned length in the next call.
        ASSERT_GT(cut, from) << slice_bytes;
        pugi::xml_document piece;
        // A slice may hold several rows side by side without a common root element, which is why
        // it has its own parse function.
        parse_part_slice(piece, std::string_view(part).substr(from, cut - from), "sheet");
        for (const auto& row : rows_of(piece)) read.push_back(row);
        from = cut;
      }
      // A row that was lost, read twice or cut in two would make the lists differ.
      EXPECT_EQ(read, expected) << "slices of " << slice_bytes << " bytes";
    }
  }
}

TEST(SheetDataSlices, APartTheLookCannotVouchForIsParsedWhole) {
  const std::string rows = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
  const std::string body = std::string("<worksheet xmlns=\"") + kMain + "\">" + rows + "</worksheet>";
  std::string utf16;
  // A zero byte after each ASCII character gives little-endian UTF-16, here without the mark that
  // would announce it.
  for (char c : body) {
    utf16 += c;
    utf16 += '\0';
  }
  const struct {
    const char* label;
    std::string part;
  } cases[] = {
      {"UTF-16 without a byte order mark", utf16},
      {"an encoding other than UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body},
      {"a document type declaration", "<!DOCTYPE worksheet [<!ENTITY x \"y\">]>" + body},
      {"a processing instruction among the rows",
       std::string("<worksheet><sheetData><?pi here?><row r=\"1\"/></sheetData></worksheet>")},
      {"rows never closed", std::string("<worksheet><sheetData><row r=\"1\"><c>")},
      {"a tag never closed", std::string("<worksheet><sheetData><row r=\"1")},
      {"a comment never closed", std::string("<worksheet><sheetData><!-- <row/>")},
      {"no rows at all", std::string("<worksheet><sheetData/></worksheet>")},
      {"sheetData deeper than the root's child", std::string("<worksheet><x><sheetData><row/></sheetData></x></worksheet>")},
      {"text before the first tag", "  " + body},
  };
  // No result is a refusal to slice, not an error. The label tells which case was sliced after
  // all.
  for (const auto& item : cases) EXPECT_FALSE(find_sheet_data_slices(item.part, 1)) << item.label;
  // The unaltered body is accepted, so the refusals of the cases built on it come from what each
  // one adds.
  EXPECT_TRUE(find_sheet_data_slices(body, 1));
}

TEST(SheetDataSlices, ABrokenSliceIsRefusedAsTheWholePartWouldBe) {
  // The v and c tags close in the wrong order, but the row itself has its opening and closing tag.
  const std::string part = std::string("<worksheet xmlns=\"") + kMain +
                           "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</c></v></row></sheetData></worksheet>";
  pugi::xml_document whole;
  EXPECT_THROW(parse_part(whole, part, "sheet"), WorkbookFormatError);
  auto slices = find_sheet_data_slices(part, 1);
  // The scan does not check the nesting inside a row, so it still finds slices. The fault comes
  // out when the slice is parsed.
  ASSERT_TRUE(slices);
  pugi::xml_document piece;
  EXPECT_THROW(parse_part_slice(piece,
                                std::string_view(part).substr(slices->content_begin,
                                                              slices->cuts.front() - slices->content_begin),
                                "sheet"),
               WorkbookFormatError);
}

}  // namespace
}  // namespace kalvoro::xlsx::detail
