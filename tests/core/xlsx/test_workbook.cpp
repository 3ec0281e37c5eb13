// Workbooks as files: create, save, reopen, sheets and their order, and the failures a
// caller must tell apart.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/xlsx/workbook.h"
#include "core/xlsx/workbook_state.h"
#include "core/xlsx/zip_package.h"
#include "core/xlsx/package_paths.h"
#include "core/xlsx/package_reader.h"
#include "support/test_env.h"

namespace kalvoro::xlsx {
namespace {

namespace fs = std::filesystem;
using test::make_temp_dir;

// These tests take workbooks through memory or temporary files and look at what comes back. Most
// build a workbook, change it, save it and check the reopened copy; this helper does that through
// bytes, so what is compared has been written and read once. Others assemble zip archives by hand,
// some of them damaged or oversized, and expect an exception of a given type. The later package
// tests also count inflated bytes against limits, so their sizes and the order of their calls
// matter.
Workbook reopen(Workbook& book, OpenMode mode = OpenMode::edit) { return Workbook::from_bytes(book.to_bytes(), mode); }

TEST(WorkbookValues, EveryKindOfValueSurvivesSaveAndOpen) {
  fs::path dir = make_temp_dir("values");
  Workbook book("DATA");
  Worksheet& sheet = book.sheet("DATA");
  sheet.set_value(1, 1, 2LL);
  // A whole number stored as a double must come back as a double. Its text below is "123.0", while
  // the integer in A1 gives "2".
  sheet.set_value(1, 2, 123.0);
  sheet.set_value(1, 3, 0.1);
  sheet.set_value(2, 1, std::string("Beton K225 & <Pasir> \"Split\""));
  // Spaces at the edges belong to the text and must not be trimmed on the way.
  sheet.set_value(2, 2, std::string("  spasi di tepi  "));
  sheet.set_value(2, 3, std::string("Baris satu\nBaris dua"));
  sheet.set_value(3, 1, true);
  sheet.set_value(3, 2, CellError{"#N/A"});
  // The caller supplies the result along with the formula: 125.0 is 2 plus 123. The leading equals
  // sign is dropped, so the formula reads back as A1+B1.
  sheet.set_formula(3, 3, "=A1+B1", 125.0);
  sheet.set_formula(4, 1, "CONCATENATE(\"a\",\"b\")", std::string("ab"));
  sheet.set_value(4, 2, std::string("Ünïcödé Jalan Cikini"));
  // A string literal is a pointer, and C++ prefers turning a pointer into a bool over building a
  // std::string from it. Without care in the overloads the cell would hold true.
  sheet.set_value(4, 3, "literal text");  // not a truth value
  sheet.set_value(4, 4, 7);               // a whole number
  book.save(dir / "values.xlsx");

  Workbook loaded = Workbook::open(dir / "values.xlsx");
  const Worksheet& back = loaded.sheet("DATA");
  EXPECT_EQ(back.value(1, 1), CellValue(2LL));
  EXPECT_EQ(back.value(1, 2), CellValue(123.0));
  EXPECT_EQ(back.value(1, 3), CellValue(0.1));
  EXPECT_EQ(back.value("A2"), CellValue(std::string("Beton K225 & <Pasir> \"Split\"")));
  EXPECT_EQ(back.value("B2"), CellValue(std::string("  spasi di tepi  ")));
  EXPECT_EQ(back.value("C2"), CellValue(std::string("Baris satu\nBaris dua")));
  EXPECT_EQ(back.value("A3"), CellValue(true));
  EXPECT_EQ(back.value("B3"), CellValue(CellError{"#N/A"}));
  EXPECT_EQ(back.formula(3, 3), std::optional<std::string>("A1+B1"));
  EXPECT_EQ(back.value(3, 3), CellValue(125.0));
  EXPECT_EQ(back.value(4, 1), CellValue(std::string("ab")));
  EXPECT_EQ(back.value(4, 2), CellValue(std::string("Ünïcödé Jalan Cikini")));
  EXPECT_EQ(back.value(4, 3), CellValue(std::string("literal text")));
  EXPECT_EQ(back.value(4, 4), CellValue(7LL));
  // Reading a cell that was never set gives an empty value and does not throw.
  EXPECT_TRUE(is_empty(back.value(9, 9)));
  EXPECT_EQ(text_of(back.value(1, 2)), "123.0");
  EXPECT_EQ(text_of(back.value(1, 1)), "2");
}

TEST(WorkbookValues, ControlCharactersAndEscapeLookalikesSurvive) {
  Workbook book;
  // Each text would change if written plainly: XML parsers turn \r\n into \n, XML 1.0 does not
  // allow the character 1, and _x0041_ would be read as an escape for the letter A. The literal
  // with \x01 is split because the b would otherwise count as one more hex digit.
  const std::vector<std::string> texts = {"baris\r\nbaru", std::string("a\x01" "b"), "kode _x0041_ tetap", "_x"};
  for (size_t i = 0; i < texts.size(); ++i) book.sheet_at(0).set_value(static_cast<int>(i) + 1, 1, texts[i]);
  // The text result of a formula must survive in the same way as a plain text cell.
  book.sheet_at(0).set_formula(9, 1, "A1", texts[0]);
  Workbook back = reopen(book);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(back.sheet_at(0).value(static_cast<int>(i) + 1, 1), CellValue(texts[i])) << i;
  }
  EXPECT_EQ(back.sheet_at(0).value(9, 1), CellValue(texts[0]));
}

TEST(WorkbookValues, RepeatedTextIsStoredOnce) {
  fs::path dir = make_temp_dir("sst");
  Workbook book;
  // Odd rows get one word and even rows the other, so 200 cells share two different texts.
  for (int row = 1; row <= 200; ++row) book.sheet_at(0).set_value(row, 1, std::string(row % 2 ? "ganjil" : "genap"));
  book.save(dir / "sst.xlsx");
  auto parts = test::read_zip_parts(dir / "sst.xlsx");
  auto sst = test::parse_zip_part(parts, "xl/sharedStrings.xml");
  // Only the si entries are counted. One entry per cell would give 200.
  EXPECT_EQ(std::distance(sst->document_element().children("si").begin(), sst->document_element().children("si").end()),
            2);
}

TEST(WorkbookValues, NonFiniteNumbersAndBadAddressesAreRefused) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  // A cell has no way to hold infinity as a number, so it is refused when set, not when saved.
  EXPECT_THROW(sheet.set_value(1, 1, std::numeric_limits<double>::infinity()), InvalidInputError);
  // Rows count from 1, so row 0 is outside, just as "B0" is in its text form below.
  EXPECT_THROW(sheet.set_value(0, 1, 1LL), InvalidInputError);
  EXPECT_THROW(sheet.set_value(1, kMaxColumn + 1, 1LL), InvalidInputError);
  EXPECT_THROW(sheet.set_value("B0", 1LL), InvalidInputError);
  // Once the leading equals sign is taken off, no formula is left.
  EXPECT_THROW(sheet.set_formula(1, 1, "="), InvalidInputError);
}

TEST(WorkbookSheets, AddInsertRenameMoveAndRemoveKeepTheOrder) {
  Workbook book("BETON");
  book.add_sheet("FORMWORK");
  book.add_sheet("SUMMARY", 0);
  // Positions count from 0 and refer to the order at the time of the call. SUMMARY, BETON,
  // FORMWORK takes the new sheet at 2, in front of FORMWORK.
  book.add_sheet("BESI BETON", 2);
  EXPECT_EQ(book.sheet_names(), (std::vector<std::string>{"SUMMARY", "BETON", "BESI BETON", "FORMWORK"}));
  book.add_sheet("PROCUREMENT");
  // The sheet was appended as the fifth and moves to position 1, which pushes BETON and those
  // after it back by one.
  book.move_sheet("PROCUREMENT", 1);
  EXPECT_EQ(book.sheet_index("PROCUREMENT"), std::optional<size_t>(1));
  // The ampersand in the new name also checks that names are escaped in the XML.
  book.rename_sheet("PROCUREMENT", "MASONRY WALL & WALL FINISH");
  book.remove_sheet("BETON");

  Workbook back = reopen(book);
  EXPECT_EQ(back.sheet_names(),
            (std::vector<std::string>{"SUMMARY", "MASONRY WALL & WALL FINISH", "BESI BETON", "FORMWORK"}));
}

TEST(WorkbookSheets, NamesCompareExactlyButClashWithoutRegardToCase) {
  Workbook book("SUMMARY");
  EXPECT_TRUE(book.has_sheet("SUMMARY"));
  EXPECT_FALSE(book.has_sheet("summary"));
  EXPECT_THROW(book.sheet("summary"), NotFoundError);
  // Looking up a sheet needs the exact case, yet a new name that differs only in case is refused,
  // because spreadsheet programs take both for the same sheet.
  EXPECT_THROW(book.add_sheet("summary"), InvalidInputError);
}

TEST(WorkbookSheets, NamesASpreadsheetProgramRefusesAreRefused) {
  Workbook book;
  // The names cover the empty and the blank one, forbidden characters, a leading apostrophe, the
  // name Excel reserves, and a text of 38 characters where Excel allows 31.
  for (const char* name : {"", "   ", "A/B", "A:B", "A?B", "A*B", "[A]", "'kutip", "History",
                           "Nama sheet yang terlalu panjang sekali"}) {
    EXPECT_THROW(book.add_sheet(name), InvalidInputError) << name;
  }
  EXPECT_NO_THROW(book.add_sheet("Ruang Tamu & Dapur (2)"));
  EXPECT_THROW(book.rename_sheet("Sheet1", "Bad/Name"), InvalidInputError);
}

TEST(WorkbookSheets, LastSheetCannotBeRemoved) {
  Workbook book("ONLY");
  EXPECT_THROW(book.remove_sheet("ONLY"), InvalidInputError);
  // An unknown name is reported as not found even when one sheet is left, so the lookup comes
  // before the rule about the last sheet.
  EXPECT_THROW(book.remove_sheet("MISSING"), NotFoundError);
}

TEST(WorkbookSheets, ActiveSheetIsTheTabShownFirst) {
  Workbook book("ROOM SCHEDULE");
  book.add_sheet("ROOM ADJACENCY");
  book.add_sheet("SUMMARY", 0);
  book.set_active_sheet("SUMMARY");
  Workbook back = reopen(book);
  EXPECT_EQ(back.active_sheet_index(), 0u);
  EXPECT_EQ(back.active_sheet().name(), "SUMMARY");

  // The active sheet is the third here. Once the first sheet is removed it is the second, so the
  // stored position has to move along with the sheet.
  back.set_active_sheet("ROOM ADJACENCY");
  back.remove_sheet("SUMMARY");
  Workbook again = reopen(back);
  EXPECT_EQ(again.active_sheet().name(), "ROOM ADJACENCY");
}

TEST(WorkbookPrintArea, FollowsItsSheetWhenSheetsAreAddedRemovedOrRenamed) {
  Workbook book("SUMMARY");
  book.add_sheet("BETON");
  book.add_sheet("PROCUREMENT");
  book.sheet("BETON").set_print_area(parse_range("B1:K20"));
  book.sheet("PROCUREMENT").set_print_area(parse_range("B1:H5"));

  // These steps leave the order SUMMARY, EXTRA, BETON, PROCUREMENT & BELANJA. The two sheets with
  // print areas end at positions 2 and 3, counted from 0.
  book.remove_sheet("SUMMARY");
  book.add_sheet("SUMMARY", 0);
  book.add_sheet("EXTRA", 1);
  book.rename_sheet("PROCUREMENT", "PROCUREMENT & BELANJA");
  Workbook back = reopen(book);

  EXPECT_EQ(back.sheet("BETON").print_area(), parse_range("B1:K20"));
  EXPECT_EQ(back.sheet("PROCUREMENT & BELANJA").print_area(), parse_range("B1:H5"));
  EXPECT_FALSE(back.sheet("SUMMARY").print_area());
  EXPECT_FALSE(back.sheet("EXTRA").print_area());

  // The defined names carry the sheets' new positions and the quoted new name.
  auto doc = std::make_unique<pugi::xml_document>();
  fs::path dir = make_temp_dir("print");
  back.save(dir / "p.xlsx");
  auto parts = test::read_zip_parts(dir / "p.xlsx");
  auto workbook = test::parse_zip_part(parts, "xl/workbook.xml");
  std::map<std::string, std::string> by_sheet;
  // A print area is tied to its sheet by localSheetId, the sheet's position in the workbook, so
  // each change of order has to renumber it.
  for (pugi::xml_node name : workbook->document_element().child("definedNames").children("definedName")) {
    by_sheet[name.attribute("localSheetId").value()] = name.child_value();
  }
  EXPECT_EQ(by_sheet["2"], "BETON!$B$1:$K$20");
  // A name with spaces or an ampersand needs apostrophes in a reference. BETON does without them.
  EXPECT_EQ(by_sheet["3"], "'PROCUREMENT & BELANJA'!$B$1:$H$5");
}

TEST(WorkbookPrintArea, OfARemovedSheetGoesWithIt) {
  Workbook book("A");
  book.add_sheet("B");
  book.sheet("A").set_print_area(parse_range("A1:B2"));
  // B now takes position 0, which was A's. A defined name left behind with that number would turn
  // up as the print area of B.
  book.remove_sheet("A");
  Workbook back = reopen(book);
  EXPECT_FALSE(back.sheet("B").print_area());
}

TEST(WorkbookFiles, SaveReplacesAnExistingFileAndCreatesFolders) {
  fs::path dir = make_temp_dir("save");
  // Neither of the two folders exists yet, so the first save has to create both.
  fs::path target = dir / "baru" / "lagi" / "out.xlsx";
  Workbook first("ONE");
  first.save(target);
  Workbook second("TWO");
  second.save(target);
  EXPECT_EQ(Workbook::open(target).sheet_names(), std::vector<std::string>{"TWO"});
  // After the second save the folder may hold the target alone. Any other name is a file left over
  // from the saving.
  for (const auto& entry : fs::directory_iterator(target.parent_path())) {
    EXPECT_EQ(entry.path().filename(), "out.xlsx") << "left behind: " << entry.path();
  }
}

TEST(WorkbookFiles, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  fs::path dir = make_temp_dir("failsave");
  fs::path target = dir / "keep.xlsx";
  Workbook("OLD").save(target);
  // The bytes are kept so that the old file can be shown to be unchanged after both failed saves.
  std::string before = test::read_file(target);
  {
    // The lock lasts for this block only, so the save after it fails for another reason.
    SimulatedFileLock lock(target);
    Workbook other("NEW");
    EXPECT_THROW(other.save(target), FileLockedError);
  }
  // A folder where the file should go cannot be replaced by a file.
  fs::create_directories(dir / "is_a_folder.xlsx");
  EXPECT_THROW(Workbook("X").save(dir / "is_a_folder.xlsx"), FileAccessError);
  EXPECT_EQ(test::read_file(target), before);
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++entries;
  }
  // The two entries are keep.xlsx and the folder. A forgotten temporary file would make three.
  EXPECT_EQ(entries, 2u);
}

TEST(WorkbookFiles, LockedFileIsToldApartFromOtherFailures) {
  fs::path dir = make_temp_dir("locked");
  fs::path path = dir / "open.xlsx";
  Workbook("S").save(path);
  {
    SimulatedFileLock lock(path);
    // The error is caught by hand because the path it carries is checked as well.
    try {
      Workbook::open(path, OpenMode::read_only);
      FAIL() << "opened a locked file";
    } catch (const FileLockedError& error) {
      EXPECT_EQ(error.path(), path);
    }
  }
  // With the lock gone the same file opens, so the lock alone was the cause.
  EXPECT_NO_THROW(Workbook::open(path, OpenMode::read_only));
  EXPECT_THROW(Workbook::open(dir / "missing.xlsx"), FileAccessError);
  // EXPECT_THROW would also accept a class derived from FileAccessError. This second attempt
  // catches FileLockedError first, to rule it out.
  try {
    Workbook::open(dir / "missing.xlsx");
  } catch (const FileLockedError&) {
    FAIL() << "a missing file is not a locked file";
  } catch (const FileAccessError&) {
  }
}

TEST(WorkbookFiles, ReadOnlyWorkbookListsSheetsAndValuesButIsNotSaved) {
  Workbook book("SUMMARY");
  book.sheet("SUMMARY").set_value("A1", std::string("DRAVIK_ARCHITECTURE_WORKBOOK_V1"));
  book.add_sheet("BETON");
  Workbook read = Workbook::from_bytes(book.to_bytes(), OpenMode::read_only);
  EXPECT_TRUE(read.read_only());
  EXPECT_EQ(read.sheet_names(), (std::vector<std::string>{"SUMMARY", "BETON"}));
  EXPECT_EQ(read.sheet("SUMMARY").value("A1"), CellValue(std::string("DRAVIK_ARCHITECTURE_WORKBOOK_V1")));
  // A workbook opened for reading only refuses to be turned into bytes, and with an error type
  // different from those for bad files.
  EXPECT_THROW(read.to_bytes(), OperationError);
}

// One input that must be refused, with a label that names it when a check fails.
struct NotAWorkbookCase {
  const char* label;
  std::string bytes;
};

// Packs the given parts into an archive as they are. Nothing checks that they form a workbook,
// which is what the refusal tests need.
std::string zip_of(std::initializer_list<std::pair<std::string, std::string>> parts) {
  detail::ZipPackage package;
  for (const auto& [name, content] : parts) package.put(name, content);
  return package.write();
}

TEST(WorkbookFiles, FilesThatAreNotWorkbooksAreRefusedClearly) {
  const std::string types = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  const std::string root_rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  // The cases get further into the reader one after another: no archive at all, an archive without
  // a workbook, a relationship to an absent part, then workbook parts that are broken, declare
  // entities or list no sheets.
  std::vector<NotAWorkbookCase> cases = {
      {"empty file", ""},
      {"plain text", "NO,ELEMENT\n1,B-01\n"},
      {"zip without workbook", zip_of({{"hello.txt", "hi"}})},
      {"workbook part missing", zip_of({{"[Content_Types].xml", types}, {"_rels/.rels", root_rels}})},
      {"broken workbook XML",
       zip_of({{"[Content_Types].xml", types}, {"_rels/.rels", root_rels}, {"xl/workbook.xml", "<workbook><sheets>"}})},
      {"entity declarations",
       zip_of({{"[Content_Types].xml", types},
               {"_rels/.rels", root_rels},
               {"xl/workbook.xml",
                "<?xml version=\"1.0\"?><!DOCTYPE workbook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                "<workbook><sheets/></workbook>"}})},
      {"workbook without sheets",
       zip_of({{"[Content_Types].xml", types},
               {"_rels/.rels", root_rels},
               {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"}})},
  };
  for (const auto& item : cases) {
    try {
      Workbook::from_bytes(item.bytes);
      ADD_FAILURE() << item.label << " was accepted";
    } catch (const WorkbookFormatError& error) {
      // The message has to contain this phrase whatever the cause, so the user is told the same
      // thing for each kind of bad file.
      EXPECT_NE(std::string(error.what()).find("bukan workbook Excel"), std::string::npos) << item.label;
    } catch (const std::exception& error) {
      // Another exception type is recorded with its label and the loop goes on to the next case.
      ADD_FAILURE() << item.label << ": unexpected " << error.what();
    }
  }
}

TEST(WorkbookFiles, OversizedPartsAreRefused) {
  // A megabyte of one letter shrinks to about a thousandth, so the archive itself is small and
  // only the inflated size is large.
  std::string big(1 << 20, 'a');
  std::string bytes = zip_of({{"big.bin", big}});
  detail::PackageLimits limits;
  limits.max_entry_bytes = 1000;
  EXPECT_THROW(detail::ZipPackage::read(bytes, limits).get("big.bin"), WorkbookFormatError);
  // Resetting to the defaults before each change leaves one lowered limit at a time, so each check
  // exercises its own.
  limits = {};
  limits.max_total_bytes = 1000;
  EXPECT_THROW(detail::ZipPackage::read(bytes, limits).get("big.bin"), WorkbookFormatError);
  // A part that inflates far beyond what its compressed size honestly holds.
  limits = {};
  limits.ratio_free_bytes = 1000;
  EXPECT_THROW(detail::ZipPackage::read(bytes, limits).get("big.bin"), WorkbookFormatError);
}

TEST(WorkbookFiles, APartLetGoAndInflatedAgainCountsOnceAgainstTheLimits) {
  const std::string text(100000, 'x');
  const std::string bytes = zip_of({{"a.xml", text}, {"b.xml", text}});
  detail::PackageLimits limits;
  // The limit is 200,010 bytes, room for both parts once and ten bytes more.
  limits.max_total_bytes = 2 * text.size() + 10;
  detail::ZipPackage package = detail::ZipPackage::read(bytes, limits);
  // Three rounds inflate 300,000 bytes in all. Counted each time they would break the limit in the
  // third round; counted once they take 100,000.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(package.get("a.xml"), text) << round;
    package.release("a.xml");
    EXPECT_FALSE(package.is_inflated("a.xml"));
  }
  EXPECT_EQ(package.get("b.xml"), text);
  // Let go, the part is copied as it came.
  detail::ZipPackage back = detail::ZipPackage::read(package.write());
  EXPECT_EQ(back.get("a.xml"), text);
  EXPECT_EQ(back.get("b.xml"), text);
  // The limit still holds on all parts together.
  limits.max_total_bytes = 2 * text.size() - 10;
  detail::ZipPackage small = detail::ZipPackage::read(bytes, limits);
  small.get("a.xml");
  small.release("a.xml");
  EXPECT_THROW(small.get("b.xml"), WorkbookFormatError);
}

TEST(WorkbookFiles, APartReplacedNoLongerCountsWhatWasInflatedOfItAgainstTheLimits) {
  const std::string text(100000, 'x');
  const std::string bytes = zip_of({{"a.xml", text}, {"b.xml", text}});
  detail::PackageLimits limits;
  limits.max_total_bytes = 2 * text.size() + 10;
  // Both ways of replacing a part are tried, since each has to take the old content out of the
  // count.
  for (const bool deflated : {false, true}) {
    detail::ZipPackage package = detail::ZipPackage::read(bytes, limits);
    EXPECT_EQ(package.get("a.xml"), text);
    if (deflated) {
      package.put_deflated("a.xml", text);
    } else {
      package.put("a.xml", text);
    }
    EXPECT_EQ(package.get("a.xml"), text) << deflated;
    // In the deflated round the old a.xml, the new one read back and b.xml would come to 300,000
    // bytes, over the limit of 200,010. Without the old one it is 200,000.
    EXPECT_EQ(package.get("b.xml"), text) << deflated << ": the old a.xml was counted still";
  }
}

TEST(WorkbookFiles, APartPutDeflatedReadsBackAndLandsInTheArchiveWhole) {
  std::string sheet;
  // The rows add up to about 3.3 million bytes, so the part is far from a trivial one to compress
  // and read back.
  for (int i = 0; i < 200000; ++i) sheet += "<row r=\"" + std::to_string(i) + "\"/>";
  detail::ZipPackage package = detail::ZipPackage::read(zip_of({{"[Content_Types].xml", "<Types/>"}, {"keep.xml", "<k/>"}}));
  package.put_deflated("sheet.xml", sheet);
  package.put_deflated("keep.xml", "<k2/>");
  // The part is held compressed from the start and is inflated only when it is asked for.
  EXPECT_FALSE(package.is_inflated("sheet.xml"));
  EXPECT_EQ(package.get("sheet.xml"), sheet);
  // The replaced keep.xml stays in its old place and the new part goes to the end.
  EXPECT_EQ(package.names(), (std::vector<std::string>{"[Content_Types].xml", "keep.xml", "sheet.xml"}));
  detail::ZipPackage back = detail::ZipPackage::read(package.write());
  EXPECT_EQ(back.names(), package.names());
  EXPECT_EQ(back.get("sheet.xml"), sheet);
  EXPECT_EQ(back.get("keep.xml"), "<k2/>");
}

// The smallest workbook around one sheet part, with an optional shared strings part and
// further parts the workbook layer does not model.
std::string workbook_around(const std::string& sheet_xml, const std::string& strings_xml = "",
                            const std::vector<std::pair<std::string, std::string>>& extra = {}) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string rels_ns = "http://schemas.openxmlformats.org/package/2006/relationships";
  detail::ZipPackage package;
  package.put("[Content_Types].xml",
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
  package.put("_rels/.rels", "<Relationships xmlns=\"" + rels_ns + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                 "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  package.put("xl/workbook.xml",
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel +
                  "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  // The relationships are put together step by step, because the one for shared strings is added
  // only when there is such a part.
  std::string workbook_rels = "<Relationships xmlns=\"" + rels_ns + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                              "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  // An empty text means no shared strings: neither the part nor a relationship to it is written.
  if (!strings_xml.empty()) {
    workbook_rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    package.put("xl/sharedStrings.xml", strings_xml);
  }
  package.put("xl/_rels/workbook.xml.rels", workbook_rels + "</Relationships>");
  package.put("xl/worksheets/sheet1.xml", sheet_xml);
  // The extra parts go in without any relationship that points to them, so the reader meets them
  // only as names in the archive.
  for (const auto& [name, bytes] : extra) package.put(name, bytes);
  return package.write();
}

// The rows are inserted as given, without escaping, so a test can pass any markup it needs.
std::string sheet_with_rows(const std::string& rows) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
         "</sheetData></worksheet>";
}

// Rewrites the uncompressed size that the archive states for one part, in its local and
// central headers, as a hostile file would.
void claim_size(std::string& zip, const std::string& name, uint32_t size) {
  // Walks over each place where the signature occurs and changes the size only where the stored
  // name is exactly the wanted one. The offsets count from the signature.
  auto patch = [&](const char* signature, size_t name_length_at, size_t size_at, size_t name_at) {
    for (size_t at = zip.find(signature, 0, 4); at != std::string::npos; at = zip.find(signature, at + 4, 4)) {
      // The name length is two bytes, low byte first. The casts keep a byte above 127 from turning
      // negative.
      const size_t length = static_cast<unsigned char>(zip[at + name_length_at]) |
                            static_cast<unsigned char>(zip[at + name_length_at + 1]) << 8;
      if (zip.compare(at + name_at, length, name) != 0) continue;
      // The size is written low byte first as well: 1000 megabytes is 0x3E800000 and becomes the
      // bytes 00 00 80 3E.
      for (int k = 0; k < 4; ++k) zip[at + size_at + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
    }
  };
  // In a local header the name length is at 26, the uncompressed size at 22 and the name at 30.
  // The central directory places them at 28, 24 and 46, and both records must make the same claim.
  patch("PK\x03\x04", 26, 22, 30);
  patch("PK\x01\x02", 28, 24, 46);
}

TEST(WorkbookFiles, PartsTheLayerDoesNotModelAreCopiedWithoutBeingInflated) {
  // Sixteen megabytes of zeros compress a thousand times: inflating them would be refused.
  const std::string media(16u << 20, '\0');
  const std::string bytes =
      workbook_around(sheet_with_rows("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), "", {{"xl/media/blob.bin", media}});
  Workbook book = Workbook::from_bytes(bytes);
  // An edit makes sure that the save rewrites the sheet while the media part passes through beside
  // it.
  book.sheet_at(0).set_value("B2", 2.5);
  const std::string saved = book.to_bytes();
  // The result stays under one megabyte, which shows that the 16 megabytes of zeros were kept
  // compressed.
  EXPECT_LT(saved.size(), 1u << 20);
  detail::ZipPackage back = detail::ZipPackage::read(saved);
  ASSERT_TRUE(back.has("xl/media/blob.bin"));
  EXPECT_FALSE(back.is_inflated("xl/media/blob.bin"));
  EXPECT_EQ(Workbook::from_bytes(saved).sheet_at(0).value("B2"), CellValue(2.5));
  // The usual ratio limit would refuse to inflate this part, so it is raised for the one
  // comparison of content.
  detail::PackageLimits generous;
  generous.max_ratio = 100000;
  // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of 16 megabytes.
  EXPECT_TRUE(detail::ZipPackage::read(saved, generous).get("xl/media/blob.bin") == media);
}

// Limits of a small machine for a test's lifetime, so small files reach them.
class ScopedReadLimits {
 public:
  // The override is shared by the whole process, so read_limits() is changed for all code that
  // runs while this object lives.
  explicit ScopedReadLimits(const ReadLimits& limits) { testing_hooks::read_limits_override() = limits; }
  // Runs on a failed assertion or an exception too, so later tests get the normal limits. It
  // clears the override and does not restore an earlier one, so two of these objects must not be
  // nested.
  ~ScopedReadLimits() { testing_hooks::read_limits_override().reset(); }
};

TEST(WorkbookFiles, ReadLimitsFollowTheMachinesMemoryAndStayAboveTheProgramsOwnWorkbooks) {
  const size_t gigabyte = size_t{1} << 30;
  const ReadLimits small = read_limits_for(2 * gigabyte);
  const ReadLimits large = read_limits_for(32 * gigabyte);
  // The structural workbook of 20,000 elements (2,304,171 cells) opens on any desktop.
  EXPECT_GT(small.max_cells, 2 * 2'304'171u);
  EXPECT_GT(small.max_part_bytes, size_t{256} << 20);
  // Half of the memory goes to cells: of 32 GB that is 16 GB, divided by the bytes reckoned for
  // one cell. Rows follow the same rule with their own size.
  EXPECT_EQ(large.max_cells, (size_t{16} << 30) / kBytesPerReadCell);
  EXPECT_EQ(large.max_rows, (size_t{16} << 30) / kBytesPerReadRow);
  // The limit on shared strings does not grow with the memory.
  EXPECT_EQ(large.max_shared_strings, small.max_shared_strings);
  EXPECT_GE(read_limits().max_cells, small.max_cells);
}

TEST(WorkbookFiles, FilesClaimingMoreThanTheyHonestlyHoldAreRefused) {
  ReadLimits limits;
  limits.max_shared_strings = 1000;
  limits.max_rows = 5000;
  limits.max_cells = 20000;
  // The byte limits stay wide at 512 megabytes, so the first three cases run into the counts and
  // not into a size.
  limits.max_file_bytes = limits.max_part_bytes = limits.max_inflated_bytes = size_t{512} << 20;
  const ScopedReadLimits small(limits);
  const size_t kMaxSharedStrings = limits.max_shared_strings;
  const size_t kMaxRows = limits.max_rows;
  const size_t kMaxCells = limits.max_cells;
  std::string strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  // The loop includes its upper bound and so writes 1001 strings, one more than allowed.
  for (size_t i = 0; i <= kMaxSharedStrings; ++i) strings += "<si><t>" + std::to_string(i) + "</t></si>";
  strings += "</sst>";
  std::string rows;
  for (size_t r = 1; r <= kMaxRows + 1; ++r) rows += "<row r=\"" + std::to_string(r) + "\"/>";
  std::string cells;
  // 20,000 / 8 + 1 gives 2501 rows of 8 cells, 20,008 in all. The rows stay below their own limit
  // of 5000, so it must be the cells that are refused.
  for (size_t r = 1; r <= kMaxCells / 8 + 1; ++r) {
    cells += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = 0; c < 8; ++c) cells += "<c><v>" + std::to_string(c) + "</v></c>";
    cells += "</row>";
  }
  // Nine megabytes of spaces after the closing tag compress to very little, which breaks the ratio
  // limit while the XML stays valid.
  std::string bomb = workbook_around(sheet_with_rows("") + std::string(9u << 20, ' '));
  std::string claimed = workbook_around(sheet_with_rows(""));
  // The part is tiny, but its headers now claim 1000 megabytes, above the 512 allowed.
  claim_size(claimed, "xl/worksheets/sheet1.xml", 1000u << 20);
  const struct {
    const char* label;
    std::string bytes;
    const char* message_part;
  } cases[] = {
      {"too many shared strings", workbook_around(sheet_with_rows(""), strings), "teks bersama"},
      {"too many rows", workbook_around(sheet_with_rows(rows)), "baris"},
      {"too many cells", workbook_around(sheet_with_rows(cells)), "sel"},
      {"a part inflating a thousand times", bomb, "memuai"},
      {"a part claiming a thousand megabytes", claimed, "terlalu besar"},
  };
  for (const auto& item : cases) {
    try {
      Workbook::from_bytes(item.bytes);
      ADD_FAILURE() << item.label << " was accepted";
    } catch (const WorkbookFormatError& error) {
      // The word in the message shows which limit was hit. The exception type alone is the same
      // for all five cases.
      EXPECT_NE(std::string(error.what()).find(item.message_part), std::string::npos) << item.label << ": " << error.what();
    }
  }
}

TEST(WorkbookValues, SurrogateEscapesDecodeToValidUtf8) {
  const std::string sheet = sheet_with_rows(
      "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>_xD83D__xDE00_ ok</v></c>"
      "<c r=\"B1\" t=\"str\"><v>_xD83D_ sendiri _xDE00_</v></c></row>");
  Workbook book = Workbook::from_bytes(workbook_around(sheet));
  const Worksheet& data = book.sheet_at(0);
  // D83D and DE00 combine into the code point 1F600, which is F0 9F 98 80 in UTF-8. Encoding each
  // half by itself would give invalid UTF-8.
  EXPECT_EQ(data.value("A1"), CellValue(std::string("\xF0\x9F\x98\x80 ok")));
  // A half without its partner is replaced by the character FFFD, the bytes EF BF BD.
  EXPECT_EQ(data.value("B1"), CellValue(std::string("\xEF\xBF\xBD sendiri \xEF\xBF\xBD")));
}

// A workbook as some generators write it: every element with a namespace prefix, inline
// strings, cells without addresses and no shared strings or styles parts.
std::string prefixed_workbook() {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // The relationship prefix is rel instead of the usual r, and the root target starts with a
  // slash. The first row and its cells have no addresses, while the second row names C2 outright.
  return zip_of({
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"/xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + main + "\" xmlns:rel=\"" + rel +
                              "\"><x:sheets><x:sheet name=\"Data\" sheetId=\"1\" rel:id=\"rId1\"/></x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<x:worksheet xmlns:x=\"" + main + "\"><x:sheetData><x:row>"
       "<x:c t=\"inlineStr\"><x:is><x:t>Judul</x:t></x:is></x:c><x:c><x:v>42</x:v></x:c>"
       "<x:c t=\"str\"><x:f>\"a\"&amp;\"b\"</x:f><x:v>ab</x:v></x:c></x:row>"
       "<x:row><x:c r=\"C2\" t=\"b\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
  });
}

TEST(WorkbookFiles, ReadsAndWritesPrefixedWorkbooksFromOtherGenerators) {
  Workbook book = Workbook::from_bytes(prefixed_workbook());
  Worksheet& data = book.sheet("Data");
  EXPECT_EQ(data.value("A1"), CellValue(std::string("Judul")));
  // Without an address the cell takes the place after its neighbour, so 42 lands in B1 and the
  // formula cell in C1.
  EXPECT_EQ(data.value("B1"), CellValue(42LL));
  EXPECT_EQ(data.formula(1, 3), std::optional<std::string>("\"a\"&\"b\""));
  EXPECT_EQ(data.value("C1"), CellValue(std::string("ab")));
  // The stored 0 of a boolean cell has to read as false, not as the number 0.
  EXPECT_EQ(data.value("C2"), CellValue(false));

  data.set_value("D3", std::string("baru"));
  CellStyle look;
  look.font.bold = true;
  // The workbook came without a styles part, so saving this look has to create one.
  data.set_style(3, 4, look);
  data.merge_cells(*parse_range("A4:B4"));
  data.set_frozen_panes(parse_cell_ref("A2"));
  data.set_print_area(parse_range("A1:D4"));
  book.add_sheet("Kedua");
  Workbook back = reopen(book);
  EXPECT_EQ(back.sheet_names(), (std::vector<std::string>{"Data", "Kedua"}));
  const Worksheet& read = back.sheet("Data");
  EXPECT_EQ(read.value("D3"), CellValue(std::string("baru")));
  EXPECT_TRUE(read.style(3, 4).font.bold);
  // A value that was read and not edited must still be there once its sheet has been rewritten.
  EXPECT_EQ(read.value("A1"), CellValue(std::string("Judul")));
  EXPECT_EQ(read.merged_ranges(), std::vector<CellRange>{*parse_range("A4:B4")});
  EXPECT_EQ(read.frozen_panes(), parse_cell_ref("A2"));
  EXPECT_EQ(read.print_area(), parse_range("A1:D4"));
}

TEST(PackagePaths, TargetsResolveAgainstTheirPart) {
  // A plain target is resolved from the folder of the part that holds the relationship, not from
  // the root of the package.
  EXPECT_EQ(detail::resolve_part("xl/workbook.xml", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
  // The two dots climb from xl/worksheets to xl before drawings is added.
  EXPECT_EQ(detail::resolve_part("xl/worksheets/sheet1.xml", "../drawings/d1.xml"), "xl/drawings/d1.xml");
  // A leading slash starts at the root of the package, so the folder of the source part plays no
  // role.
  EXPECT_EQ(detail::resolve_part("xl/workbook.xml", "/xl/styles.xml"), "xl/styles.xml");
  EXPECT_EQ(detail::rels_part_of("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
}

TEST(PackagePaths, SheetRenamesReachOnlyWholeSheetReferences) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The new name contains a space and so gains apostrophes. XBETON merely ends in the old name,
  // and the BETON inside double quotes is text, so both stay as they are.
  const Case cases[] = {
      {"BETON!$B$1:$K$9", "'BETON LAMA'!$B$1:$K$9"},
      {"'BETON'!A1+XBETON!A1", "'BETON LAMA'!A1+XBETON!A1"},
      {"SUM(BETON!A1:A3,\"BETON!A1\")", "SUM('BETON LAMA'!A1:A3,\"BETON!A1\")"},
      {"OTHER!A1", "OTHER!A1"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(detail::rename_sheet_reference(item.text, "BETON", "BETON LAMA"), item.expected) << item.text;
  }
  // An apostrophe inside a quoted name is doubled, so 'It''s' stands for It's. The new name needs
  // no quoting and loses the apostrophes.
  EXPECT_EQ(detail::rename_sheet_reference("'It''s'!A1", "It's", "Its"), "Its!A1");
}

}  // namespace
}  // namespace kalvoro::xlsx
