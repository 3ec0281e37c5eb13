// Workbooks made to hurt: sheets that share one part, column records that span the whole
// sheet, a hundred thousand merged ranges, cells written out of order or twice, and random
// edits of merges, columns and cells checked against a plain model.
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

// Feeds the reader workbooks built by hand or taken from fixtures, then checks what the sheets
// hold, both in memory and after a save and reopen. The builders below put raw sheet XML into a
// minimal package, so a test can write records the library itself might not produce. The random
// tests apply each edit to the sheet and to a simple model side by side and compare the two; their
// generators have fixed seeds, so a failing round can be repeated.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Used in two ways: as the namespace of the r:id attribute, and as the stem of relationship types,
// by adding "/officeDocument" or "/worksheet".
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
    // The same id goes into the sheet entry and its relationship, which is how a sheet finds its
    // part. Two sheets with equal targets get separate ids that lead to one part.
    const std::string id = "rId" + std::to_string(i + 1);
    list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" + id + "\"/>";
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kRel) + "/worksheet\" Target=\"" +
            sheets[i].second + "\"/>";
  }
  package.put("xl/workbook.xml", "<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + kRel + "\"><sheets>" +
                                     list + "</sheets></workbook>");
  package.put("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  // Part names are given relative to xl/, as the relationship targets are, so one string such as
  // "worksheets/a.xml" serves for both.
  for (const auto& [name, bytes] : parts) package.put("xl/" + name, bytes);
  return package.write();
}

std::string sheet_xml(const std::string& inside) {
  return "<worksheet xmlns=\"" + std::string(kMain) + "\">" + inside + "</worksheet>";
}

// Turns the outcome into text: the message of a format error, or "accepted" when the bytes open.
// Any other exception passes through and fails the test.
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
  // Works on a copy, so the shared fixture cannot be changed by the test.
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
  // All hundred names lead to the same part of about 8 MiB; copying it for each sheet would take
  // some 800 MiB.
  for (int i = 1; i <= 100; ++i) sheets.emplace_back("S" + std::to_string(i), "worksheets/big.xml");
  const std::string message = refusal_of(workbook_of(sheets, {{"worksheets/big.xml", sheet_xml("<sheetData/>" + rows)}}));
  // The message names the first clashing pair, S1 and S2, which are the first two sheets in
  // workbook order.
  EXPECT_NE(message.find("'S1' dan 'S2' memakai isi yang sama"), std::string::npos) << message;

  // Sheets on parts of their own still open.
  const std::string own = sheet_xml("<sheetData/>");
  // The two parts have equal bytes but different names, so this shows that sharing is judged by
  // the part and not by its content.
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
  // Hides one column in the middle of the remaining span; column 41 is checked below to see that
  // the flag does not spread to its neighbours.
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
  // The last column still has its width after the save, so the tail of the split record was
  // written too.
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
  // Two ranges a row make 100,000; a count that is off here would make the later sums meaningless.
  ASSERT_EQ(sheet.merged_ranges().size(), 2u * kRows);
  for (const CellRange range : sheet.merged_ranges()) {
    // Picks the B:C ranges, which start at column 2; the E:G ranges start at column 5 and stay.
    if (range.first_column <= 3) sheet.unmerge_cells(range);
  }
  // The fresh ranges are A:C, one column wider than the B:C ranges removed above.
  for (int row = 1; row <= kRows; ++row) sheet.merge_cells(make_range(row, 1, row, 3));
  // A range over the tops of the others replaces every one it meets.
  sheet.merge_cells(make_range(kRows - 9, 6, kRows, 6));

  Workbook back = Workbook::from_bytes(book.to_bytes());
  const Worksheet& read = back.sheet("Data");
  // The last merge covers F49991:F50000 and meets the E:G range in each of those ten rows: 100,000
  // - 10 + 1 = 99,991.
  EXPECT_EQ(read.merged_ranges().size(), 2u * kRows - 10 + 1);
  EXPECT_EQ(read.merged_range_at(7, 2), make_range(7, 1, 7, 3));
  EXPECT_EQ(read.merged_range_at(7, 6), make_range(7, 5, 7, 7));
  // E50000 lay in an E:G range that was met only at F. The range goes as a whole, so E is no
  // longer merged.
  EXPECT_EQ(read.merged_range_at(kRows, 5), std::nullopt);
  // Row 49997 lies inside the tall range, which must be found from a row other than its first.
  EXPECT_EQ(read.merged_range_at(kRows - 3, 6), make_range(kRows - 9, 6, kRows, 6));
  EXPECT_EQ(read.merged_range_at(7, 4), std::nullopt);
}

// A plain model of merged ranges: a list, searched from end to end.
struct MergeModel {
  // No two ranges in the list overlap, since merge() removes every range it meets before adding
  // its own.
  std::vector<CellRange> ranges;
  void merge(const CellRange& range) {
    std::erase_if(ranges, [&](const CellRange& other) { return other.intersects(range); });
    ranges.push_back(range);
  }
  // Takes the range with the topmost, then leftmost corner if several hold the cell. While the
  // ranges do not overlap there is at most one, and nullopt means the cell is not merged.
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
      // Even rounds make ranges up to 3 rows high and odd ones up to 25; every third round keeps
      // them to 2 columns, the others allow 12. That gives both many small ranges and few large
      // ones that swallow others.
      const CellRange range = make_range(row, column, row + coordinate(round % 2 == 0 ? 3 : 25) - 1,
                                         column + coordinate(round % 3 == 0 ? 2 : 12) - 1);
      // Every fifth step removes a range that is known to exist, so the first unmerge must succeed
      // and the second must find nothing.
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
    // Compared as sets of texts, because the sheet need not list its ranges in the order the model
    // added them.
    std::set<std::string> expected, held;
    for (const CellRange& range : model.ranges) expected.insert(range.text());
    for (const CellRange& range : sheet.merged_ranges()) held.insert(range.text());
    ASSERT_EQ(held, expected) << "round " << round;
    // The furthest a range can reach is row 60 + 25 - 1 = 84 and column 30 + 12 - 1 = 41, so this
    // grid covers every range and a margin of unmerged cells.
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
      // Picked from first upwards, so a record is never reversed; it may cover a single column.
      const int last = pick(first, 90);
      const int width = pick(5, 30);
      cols += "<col min=\"" + std::to_string(first) + "\" max=\"" + std::to_string(last) + "\" width=\"" +
              std::to_string(width) + "\" customWidth=\"1\"/>";
      // Plain overwriting gives the later record the win: after 1-10 at width 8 and 5-6 at width
      // 20, columns 5 and 6 hold 20 and the rest keep 8.
      for (int column = first; column <= last; ++column) widths[column] = width;
    }
    Workbook book = Workbook::from_bytes(workbook_of(
        {{"Data", "worksheets/sheet1.xml"}},
        {{"worksheets/sheet1.xml", sheet_xml("<cols>" + cols + "</cols><sheetData/>")}}));
    Worksheet& sheet = book.sheet("Data");
    std::set<int> hidden;
    for (int k = 0; k < 60; ++k) {
      // Goes up to 100 while the records end at 90 at the latest, so some edits fall on columns
      // without a record.
      const int column = pick(1, 100);
      switch (pick(0, 2)) {
        case 0:
          sheet.set_column_width(column, pick(1, 40) / 2.0);
          // The model takes the width the sheet reports after the call, so the later comparison
          // asks whether that value survives further edits and the save.
          widths[column] = sheet.column_width(column).value();
          break;
        case 1:
          // Setting no width removes the column's own width but leaves its hidden flag, which the
          // model keeps in a separate set.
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
    // Checks the edited sheet and the reopened one against the same model; the pointer tells them
    // apart where their answers differ.
    for (const Worksheet* read : {static_cast<const Worksheet*>(&sheet), &read_back}) {
      for (int column = 1; column <= 110; ++column) {
        auto width = widths.find(column);
        // Either a width or the hidden flag is enough for a column to be written. A column with
        // neither has no width even after reopening.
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

// A sheet of some megabytes is read a slice of rows at a time: no row at the edge of a
// slice may be lost, doubled or cut, whatever the file puts between the rows.
TEST(HostileWorkbooks, ALargeSheetReadsCellForCellAcrossTheSlicesOfItsRows) {
  constexpr int kRows = 40000;
  // Runs once with the main namespace as the default and once bound to the prefix x, so row and
  // cell tags must be recognised as "row" and as "x:row".
  for (const std::string prefix : {"", "x:"}) {
    std::string xml = "<" + prefix + "worksheet xmlns" + (prefix.empty() ? "" : ":x") + "=\"" + kMain + "\"><" +
                      prefix + "sheetData>";
    for (int r = 1; r <= kRows; ++r) {
      const std::string n = std::to_string(r);
      const std::string row = prefix + "row";
      const std::string c = prefix + "c";
      const std::string v = prefix + "v";
      // A bare ">" is legal inside an attribute value, so the row's start tag does not end at the
      // first one.
      xml += "<" + row + " r=\"" + n + "\" note=\"a>b\">";
      xml += "<" + c + " r=\"A" + n + "\"><" + v + ">" + n + "</" + v + "></" + c + ">";
      xml += "<" + c + " r=\"B" + n + "\" t=\"inlineStr\"><" + prefix + "is><" + prefix + "t>row &lt;" + n + "&gt;</" +
             prefix + "t></" + prefix + "is></" + c + ">";
      // The cached value sits in a CDATA section and must still be read as a number.
      xml += "<" + c + " r=\"C" + n + "\"><" + prefix + "f>A" + n + "*2</" + prefix + "f><" + v + "><![CDATA[" +
             std::to_string(2 * r) + "]]></" + v + "></" + c + ">";
      xml += "</" + row + ">";
      // Every thousandth row is followed by a comment that contains the closing tag of sheetData;
      // taking it for the real end would lose the rows after it.
      if (r % 1000 == 0) xml += "<!-- </" + prefix + "sheetData> -->\n";
    }
    xml += "</" + prefix + "sheetData></" + prefix + "worksheet>";
    // Guards the test itself: the sheet must be over 4 MiB, or it might not be large enough to be
    // read in slices.
    ASSERT_GT(xml.size(), size_t{4} << 20);
    Workbook book = Workbook::from_bytes(workbook_of({{"Data", "worksheets/sheet1.xml"}}, {{"worksheets/sheet1.xml", xml}}));
    const Worksheet& sheet = book.sheet("Data");
    ASSERT_EQ(sheet.last_row(), kRows) << prefix;
    size_t cells = 0;
    // Counts every cell held, which catches doubled or extra cells that the lookups by address
    // below would not notice.
    sheet.for_each_cell([&](int, int, const CellValue&) { ++cells; });
    EXPECT_EQ(cells, size_t{3} * kRows) << prefix;
    for (int r = 1; r <= kRows; ++r) {
      ASSERT_EQ(sheet.value(r, 1), CellValue(static_cast<long long>(r))) << prefix << r;
      ASSERT_EQ(sheet.value(r, 2), CellValue("row <" + std::to_string(r) + ">")) << prefix << r;
      ASSERT_EQ(sheet.value(r, 3), CellValue(static_cast<long long>(2 * r))) << prefix << r;
      ASSERT_EQ(sheet.formula(r, 3), "A" + std::to_string(r) + "*2") << prefix << r;
    }
  }
}

TEST(HostileWorkbooks, CellsOutOfOrderOrTwiceReadAsASpreadsheetProgramShowsThem) {
  struct Case {
    const char* name;
    const char* rows;
    std::vector<std::pair<std::string, CellValue>> cells;  // every cell, in sheet order
    std::vector<std::pair<std::string, std::string>> formulas;
  };
  const Case cases[] = {
      {"columns backwards",
       "<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>",
       {{"A1", std::string("a")}, {"C1", 3LL}},
       {}},
      {"one column twice, the later wins", "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>",
       {{"B1", 2LL}},
       {}},
      {"a formula overwritten by a later text",
       "<row r=\"1\"><c r=\"B1\"><f>1+1</f><v>2</v></c><c r=\"A1\"><v>5</v></c>"
       "<c r=\"B1\" t=\"str\"><v>x</v></c><c r=\"C1\"><f>A1*2</f><v>10</v></c></row>",
       {{"A1", 5LL}, {"B1", std::string("x")}, {"C1", 10LL}},
       {{"C1", "A1*2"}}},
      {"one row twice", "<row r=\"2\"><c r=\"B2\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>7</v></c><c r=\"B2\"><v>8</v></c></row>",
       {{"A2", 7LL}, {"B2", 8LL}},
       {}},
      {"a cell without its address follows the one before",
       "<row r=\"1\"><c r=\"D1\"><v>4</v></c><c><v>5</v></c><c r=\"B1\" t=\"e\"><v>#N/A</v></c></row>",
       {{"B1", CellError{"#N/A"}}, {"D1", 4LL}, {"E1", 5LL}},
       {}},
  };
  for (const Case& c : cases) {
    Workbook book = Workbook::from_bytes(
        workbook_of({{"Data", "worksheets/sheet1.xml"}},
                    {{"worksheets/sheet1.xml", sheet_xml(std::string("<sheetData>") + c.rows + "</sheetData>")}}));
    Workbook back = Workbook::from_bytes(book.to_bytes());
    // The reopened workbook must give the same cells, so the order and the winners settled on
    // reading are also what gets written.
    for (const Workbook* read : {&book, &back}) {
      const Worksheet& sheet = read->sheet("Data");
      std::vector<std::pair<std::string, CellValue>> held;
      // Collected in the order of the visit, so the comparison checks the order of the cells as
      // well as their values.
      sheet.for_each_cell([&](int row, int column, const CellValue& value) {
        held.emplace_back(cell_ref_text(row, column), value);
      });
      EXPECT_EQ(held, c.cells) << c.name << (read == &back ? ", saved and opened" : "");
      for (const auto& [ref, value] : c.cells) {
        CellRef at = *parse_cell_ref(ref);
        // Stays empty unless the case lists a formula for the cell. For B1, whose formula is
        // overwritten by a text, this checks that the old formula is gone.
        std::optional<std::string> formula;
        for (const auto& [formula_ref, text] : c.formulas) {
          if (formula_ref == ref) formula = text;
        }
        EXPECT_EQ(sheet.formula(at.row, at.column), formula) << c.name << " " << ref;
      }
    }
  }
}

TEST(HostileWorkbooks, RandomCellEditsAgreeWithAPlainMap) {
  struct Held {
    CellValue value;
    std::optional<std::string> formula;
  };
  using Model = std::map<std::pair<int, int>, Held>;
  std::mt19937 random(89);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto some_text = [&](int step) {
    // Short texts and texts too long to sit inside a string of their own.
    std::string text = "t" + std::to_string(step);
    // Adds either 0 to 3 or 20 to 60 letters, so edits keep replacing short texts with long ones
    // and the reverse.
    text.append(static_cast<size_t>(pick(0, 1) == 0 ? pick(0, 3) : pick(20, 60)), static_cast<char>('a' + step % 26));
    return text;
  };
  // Moves the entries at or below row from by delta. It builds a new map because map keys cannot
  // be changed in place. With from 5 and delta 2, row 4 stays and row 6 becomes 8.
  auto shift = [](Model& model, int from, int delta) {
    Model moved;
    for (auto& [at, held] : model) {
      moved[{at.first >= from ? at.first + delta : at.first, at.second}] = std::move(held);
    }
    model = std::move(moved);
  };
  // Compares extent, presence, value and formula with the model. The extent is worked out from the
  // model's own entries, so an empty model expects 0 for both.
  auto agree = [](const Worksheet& sheet, const Model& model, const std::string& where) {
    int last_row = 0, last_column = 0;
    for (const auto& [at, held] : model) {
      last_row = std::max(last_row, at.first);
      last_column = std::max(last_column, at.second);
    }
    ASSERT_EQ(sheet.last_row(), last_row) << where;
    ASSERT_EQ(sheet.last_column(), last_column) << where;
    for (int row = 1; row <= 60; ++row) {
      // Column 13 is never edited and must stay empty; the last column is included because some
      // edits go there.
      for (int column : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, kMaxColumn}) {
        auto held = model.find({row, column});
        const std::string cell = where + " " + cell_ref_text(row, column);
        ASSERT_EQ(sheet.has_cell(row, column), held != model.end()) << cell;
        ASSERT_EQ(sheet.value(row, column), held != model.end() ? held->second.value : CellValue{}) << cell;
        ASSERT_EQ(sheet.formula(row, column), held != model.end() ? held->second.formula : std::nullopt) << cell;
      }
    }
  };
  for (int round = 0; round < 12; ++round) {
    Workbook book;
    Worksheet& sheet = book.sheet_at(0);
    Model model;
    for (int step = 0; step < 600; ++step) {
      const int row = pick(1, 40);
      // About one edit in twenty-one goes to the last column, the others to the first twelve, so
      // rows hold cells with a wide gap between them.
      const int column = pick(0, 20) == 0 ? kMaxColumn : pick(1, 12);
      // Indexing adds an empty entry if the cell was not in the model. Every case below has to
      // fill that entry or take it out again, or the model would claim a cell the sheet lacks.
      Held& held = model[{row, column}];
      switch (pick(0, 10)) {
        case 0:
        case 1:
          held = {some_text(step), std::nullopt};
          sheet.set_value(row, column, held.value);
          break;
        case 2:
          held = {static_cast<long long>(pick(-1000, 1000)), std::nullopt};
          sheet.set_value(row, column, held.value);
          break;
        case 3:
          held = {pick(-1000, 1000) / 8.0, std::nullopt};
          sheet.set_value(row, column, held.value);
          break;
        case 4:
          held = {pick(0, 1) == 1, std::nullopt};
          sheet.set_value(row, column, held.value);
          break;
        case 5:
          held = {CellError{pick(0, 1) == 0 ? "#N/A" : "#DIV/0!"}, std::nullopt};
          sheet.set_value(row, column, held.value);
          break;
        case 6: {
          // A third of the formulas have no cached value; the rest split evenly between a text and
          // a number.
          const CellValue cached = pick(0, 2) == 0 ? CellValue{} : pick(0, 1) == 0 ? CellValue(some_text(step))
                                                                                  : CellValue(static_cast<long long>(step));
          held = {cached, "SUM(A1:A" + std::to_string(step + 1) + ")"};
          // Given with a leading "=", but the model holds the formula without it, since that is
          // how the sheet returns it.
          sheet.set_formula(row, column, "=" + *held.formula, cached);
          break;
        }
        case 7:
          held = {};
          sheet.clear_value(row, column);
          // Clearing may leave an empty cell behind; the model follows whichever the sheet
          // reports.
          if (!sheet.has_cell(row, column)) model.erase({row, column});
          break;
        case 8:
          model.erase({row, column});
          sheet.remove_cell(row, column);
          break;
        case 9: {
          // Drops the entry that the lookup above may have added, before the rows move; otherwise
          // shift() would carry along a cell that never existed.
          if (!sheet.has_cell(row, column)) model.erase({row, column});
          const int count = pick(1, 3);
          sheet.insert_rows(row, count);
          shift(model, row, count);
          break;
        }
        default: {
          if (!sheet.has_cell(row, column)) model.erase({row, column});
          const int count = pick(1, 3);
          sheet.delete_rows(row, count);
          // The deleted rows must leave the model before the shift, or the rows moving up would
          // collide with them. Deleting 2 rows at 5 erases rows 5 and 6, then row 7 becomes 5.
          for (int gone = row; gone < row + count; ++gone) {
            for (auto it = model.begin(); it != model.end();) it = it->first.first == gone ? model.erase(it) : std::next(it);
          }
          shift(model, row + count, -count);
        }
      }
      // Compares after steps 49, 99 and so on up to 599, so a mismatch is narrowed to fifty edits
      // without checking the whole grid each time.
      if (step % 50 == 49) agree(sheet, model, "round " + std::to_string(round) + " step " + std::to_string(step));
    }
    // Saved once at the end of the round, when the sheet has been through all 600 edits.
    Workbook back = Workbook::from_bytes(book.to_bytes());
    agree(back.sheet_at(0), model, "round " + std::to_string(round) + ", saved and opened");
  }
}

}  // namespace
}  // namespace kalvoro::xlsx
