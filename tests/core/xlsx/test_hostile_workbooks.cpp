// Workbooks made to hurt: sheets that share one part, column records that span the whole
// sheet, a hundred thousand merged ranges, and random edits of merges and columns checked
// against a plain model.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "core/xlsx/workbook.h"
#include "core/xlsx/zip_package.h"
#include "support/test_env.h"

namespace kalvoro::xlsx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook whose sheets point at the given parts (several may share one).
std::string workbook_of(const std::vector<std::pair<std::string, std::string>>& sheets,
                        const std::map<std::string, std::string>& parts) {
  const std::string rels_ns = "http://schemas.openxmlformats.org/package/2006/relationships";
  detail::ZipPackage package;
  package.put("[Content_Types].xml",
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
  package.put("_rels/.rels", "<Relationships xmlns=\"" + rels_ns + "\"><Relationship Id=\"rId1\" Type=\"" +
                                 std::string(kRel) + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  std::string list;
  std::string rels = "<Relationships xmlns=\"" + rels_ns + "\">";
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string id = "rId" + std::to_string(i + 1);
    list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" + id + "\"/>";
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kRel) + "/worksheet\" Target=\"" +
            sheets[i].second + "\"/>";
  }
  package.put("xl/workbook.xml", "<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + kRel + "\"><sheets>" +
                                     list + "</sheets></workbook>");
  package.put("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  for (const auto& [name, bytes] : parts) package.put("xl/" + name, bytes);
  return package.write();
}

std::string sheet_xml(const std::string& inside) {
  return "<worksheet xmlns=\"" + std::string(kMain) + "\">" + inside + "</worksheet>";
}

std::string refusal_of(const std::string& bytes) {
  try {
    Workbook::from_bytes(bytes);
  } catch (const WorkbookFormatError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(HostileWorkbooks, SheetsSharingOnePartAreRefusedAndTheFileIsLeftAsItWas) {
  const fs::path folder = test::make_temp_dir("shared-part");
  const fs::path file = folder / "linked.xlsx";
  fs::copy_file(test::fixture_file("xlsx/shared_sheet_part.xlsx"), file);
  const std::string before = test::read_file(file);
  try {
    Workbook::open(file);
    FAIL() << "a workbook whose sheets share a part was opened";
  } catch (const WorkbookFormatError& error) {
    EXPECT_EQ(std::string(error.what()),
              "File bukan workbook Excel (.xlsx) yang valid: sheet 'SUMMARY' dan 'CEILING' memakai isi yang sama");
  }
  EXPECT_EQ(test::read_file(file), before);

  // A hundred sheets on one large part are refused the same way, before any is copied.
  const std::string rows(8u << 20, ' ');
  std::vector<std::pair<std::string, std::string>> sheets;
  for (int i = 1; i <= 100; ++i) sheets.emplace_back("S" + std::to_string(i), "worksheets/big.xml");
  const std::string message = refusal_of(workbook_of(sheets, {{"worksheets/big.xml", sheet_xml("<sheetData/>" + rows)}}));
  EXPECT_NE(message.find("'S1' dan 'S2' memakai isi yang sama"), std::string::npos) << message;

  // Sheets on parts of their own still open.
  const std::string own = sheet_xml("<sheetData/>");
  Workbook fine = Workbook::from_bytes(
      workbook_of({{"A", "worksheets/a.xml"}, {"B", "worksheets/b.xml"}}, {{"worksheets/a.xml", own}, {"worksheets/b.xml", own}}));
  EXPECT_EQ(fine.sheet_count(), 2u);
}

TEST(HostileWorkbooks, ColumnRecordsOverTheWholeSheetStayRecordsThroughAnUpdate) {
  Workbook book = Workbook::open(test::fixture_file("xlsx/column_records.xlsx"));
  Worksheet& sheet = book.sheet("Data");
  EXPECT_EQ(sheet.column_width(1), 10.0);
  EXPECT_EQ(sheet.column_width(kMaxColumn), 10.0);
  // An update gives a few columns widths of their own, as the architecture update does.
  for (int column = 2; column <= 33; ++column) sheet.set_column_width(column, 12.5);
  sheet.set_column_hidden(40, true);
  sheet.set_value(2, 2, 2LL);

  Workbook back = Workbook::from_bytes(book.to_bytes());
  const Worksheet& read = back.sheet("Data");
  EXPECT_EQ(read.column_width(1), 10.0);
  EXPECT_EQ(read.column_width(2), 12.5);
  EXPECT_EQ(read.column_width(33), 12.5);
  EXPECT_EQ(read.column_width(34), 10.0);
  EXPECT_TRUE(read.column_hidden(40));
  EXPECT_FALSE(read.column_hidden(41));
  EXPECT_EQ(read.column_width(kMaxColumn), 10.0);
  EXPECT_EQ(read.value(1, 1), CellValue(1LL));
  EXPECT_EQ(read.value(2, 2), CellValue(2LL));
}

TEST(HostileWorkbooks, AHundredThousandMergesAreRewrittenInPlace) {
  // Two merged cells a row in columns B:C and E:G, 50,000 rows: one update unmerges every
  // range it meets and merges the fresh ones, as the architecture update does.
  constexpr int kRows = 50'000;
  std::string merges;
  for (int row = 1; row <= kRows; ++row) {
    const std::string r = std::to_string(row);
    merges += "<mergeCell ref=\"B" + r + ":C" + r + "\"/><mergeCell ref=\"E" + r + ":G" + r + "\"/>";
  }
  Workbook book = Workbook::from_bytes(workbook_of(
      {{"Data", "worksheets/sheet1.xml"}},
      {{"worksheets/sheet1.xml", sheet_xml("<sheetData/><mergeCells>" + merges + "</mergeCells>")}}));
  Worksheet& sheet = book.sheet("Data");
  ASSERT_EQ(sheet.merged_ranges().size(), 2u * kRows);
  for (const CellRange range : sheet.merged_ranges()) {
    if (range.first_column <= 3) sheet.unmerge_cells(range);
  }
  for (int row = 1; row <= kRows; ++row) sheet.merge_cells(make_range(row, 1, row, 3));
  // A range over the tops of the others replaces every one it meets.
  sheet.merge_cells(make_range(kRows - 9, 6, kRows, 6));

  Workbook back = Workbook::from_bytes(book.to_bytes());
  const Worksheet& read = back.sheet("Data");
  EXPECT_EQ(read.merged_ranges().size(), 2u * kRows - 10 + 1);
  EXPECT_EQ(read.merged_range_at(7, 2), make_range(7, 1, 7, 3));
  EXPECT_EQ(read.merged_range_at(7, 6), make_range(7, 5, 7, 7));
  EXPECT_EQ(read.merged_range_at(kRows, 5), std::nullopt);
  EXPECT_EQ(read.merged_range_at(kRows - 3, 6), make_range(kRows - 9, 6, kRows, 6));
  EXPECT_EQ(read.merged_range_at(7, 4), std::nullopt);
}

// A plain model of merged ranges: a list, searched from end to end.
struct MergeModel {
  std::vector<CellRange> ranges;
  void merge(const CellRange& range) {
    std::erase_if(ranges, [&](const CellRange& other) { return other.intersects(range); });
    ranges.push_back(range);
  }
  std::optional<CellRange> at(int row, int column) const {
    std::optional<CellRange> found;
    for (const CellRange& range : ranges) {
      if (range.contains(row, column) &&
          (!found || std::tie(range.first_row, range.first_column) < std::tie(found->first_row, found->first_column))) {
        found = range;
      }
    }
    return found;
  }
};

TEST(HostileWorkbooks, RandomMergesAndUnmergesAgreeWithAPlainList) {
  std::mt19937 random(83);
  for (int round = 0; round < 20; ++round) {
    Workbook book;
    Worksheet& sheet = book.sheet_at(0);
    MergeModel model;
    auto coordinate = [&](int limit) { return std::uniform_int_distribution<int>(1, limit)(random); };
    for (int step = 0; step < 400; ++step) {
      const int row = coordinate(60);
      const int column = coordinate(30);
      const CellRange range = make_range(row, column, row + coordinate(round % 2 == 0 ? 3 : 25) - 1,
                                         column + coordinate(round % 3 == 0 ? 2 : 12) - 1);
      if (step % 5 == 4 && !model.ranges.empty()) {
        const CellRange gone = model.ranges[static_cast<size_t>(coordinate(static_cast<int>(model.ranges.size())) - 1)];
        ASSERT_TRUE(sheet.unmerge_cells(gone));
        std::erase(model.ranges, gone);
        EXPECT_FALSE(sheet.unmerge_cells(gone));
      } else if (!range.is_single_cell()) {
        sheet.merge_cells(range);
        model.merge(range);
      }
    }
    std::set<std::string> expected, held;
    for (const CellRange& range : model.ranges) expected.insert(range.text());
    for (const CellRange& range : sheet.merged_ranges()) held.insert(range.text());
    ASSERT_EQ(held, expected) << "round " << round;
    for (int row = 1; row <= 90; ++row) {
      for (int column = 1; column <= 45; ++column) {
        ASSERT_EQ(sheet.merged_range_at(row, column), model.at(row, column)) << cell_ref_text(row, column);
      }
    }
  }
}

TEST(HostileWorkbooks, RandomColumnRecordsAndEditsAgreeWithAPlainMap) {
  std::mt19937 random(87);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 30; ++round) {
    // Records over one another, as a file may hold them; the later wins.
    std::string cols;
    std::map<int, double> widths;
    for (int k = 0; k < 40; ++k) {
      const int first = pick(1, 80);
      const int last = pick(first, 90);
      const int width = pick(5, 30);
      cols += "<col min=\"" + std::to_string(first) + "\" max=\"" + std::to_string(last) + "\" width=\"" +
              std::to_string(width) + "\" customWidth=\"1\"/>";
      for (int column = first; column <= last; ++column) widths[column] = width;
    }
    Workbook book = Workbook::from_bytes(workbook_of(
        {{"Data", "worksheets/sheet1.xml"}},
        {{"worksheets/sheet1.xml", sheet_xml("<cols>" + cols + "</cols><sheetData/>")}}));
    Worksheet& sheet = book.sheet("Data");
    std::set<int> hidden;
    for (int k = 0; k < 60; ++k) {
      const int column = pick(1, 100);
      switch (pick(0, 2)) {
        case 0:
          sheet.set_column_width(column, pick(1, 40) / 2.0);
          widths[column] = sheet.column_width(column).value();
          break;
        case 1:
          sheet.set_column_width(column, std::nullopt);
          widths.erase(column);
          break;
        default:
          sheet.set_column_hidden(column, k % 2 == 0);
          if (k % 2 == 0) hidden.insert(column);
          else hidden.erase(column);
      }
    }
    Workbook back = Workbook::from_bytes(book.to_bytes());
    const Worksheet& read_back = back.sheet("Data");
    for (const Worksheet* read : {static_cast<const Worksheet*>(&sheet), &read_back}) {
      for (int column = 1; column <= 110; ++column) {
        auto width = widths.find(column);
        const bool has_record = width != widths.end() || hidden.count(column) > 0;
        // A hidden column without a width of its own is written with the default width.
        const std::optional<double> expected = width != widths.end() ? std::optional<double>(width->second)
                                               : read == &sheet || !has_record ? std::nullopt
                                                                               : std::optional<double>(8.43);
        ASSERT_EQ(read->column_width(column), expected) << "round " << round << " column " << column;
        ASSERT_EQ(read->column_hidden(column), hidden.count(column) > 0) << "round " << round << " column " << column;
      }
    }
  }
}

}  // namespace
}  // namespace kalvoro::xlsx
