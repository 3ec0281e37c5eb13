/*
 * Exports calculated items to real .xlsx files in a temporary folder, reopens them and checks
 * sheets, cells and styles. An export needs the masonry and the summary template, which the
 * fixture puts in place before each test. An update works on a file that an earlier export marked
 * as linked: it rewrites the generated columns and leaves the user's own sheets and cells alone.
 * Failures are checked twice, by their message and by the target's bytes, which must not change.
 * The last test takes a fresh export of the same results as the measure for an updated file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/architecture/architecture_workbook.h"
#include "core/architecture/architecture_workbook_templates.h"
#include "core/xlsx/file_access.h"
#include "output_fixture.h"
#include "workbook_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;
namespace fs = std::filesystem;
using xlsx::CellValue;
using xlsx::Workbook;

// The order counts: UpdateKeepsWhatTheUserAdded pairs these names by index with its list of last
// columns, and kSheets[1] stands for the masonry sheet in several places.
const std::vector<std::string> kSheets = {"SUMMARY", "MASONRY WALL & WALL FINISH", "PROCUREMENT",
                                          "CEILING", "PAINT",   "OPENING"};

// folder_ is initialised before the constructor body runs, so the templates can be put into it
// there. GoogleTest builds a new fixture for each test, so files written by one test do not reach
// the next.
class ArchitectureWorkbook : public ::testing::Test {
 protected:
  ArchitectureWorkbook() {
    folder_.put(kMasonryTemplate);
    folder_.put(kSummaryTemplate);
  }
  fs::path path(const std::string& name) const { return folder_.root() / name; }
  TemplateFolder folder_{"arch-workbook"};
  const Json project_{{"name", "Rumah A"}};
};

TEST_F(ArchitectureWorkbook, ExportHoldsTheSixSheetsInOrder) {
  const auto items = computed(sample_project_items());
  // Neither of the two folders exists yet; the export has to create them.
  const fs::path target = path("baru/folder/arsitek.xlsx");
  EXPECT_EQ(export_architecture_excel(target, project_, items, Json::array({"Keramik"}), Json::array()), target);
  Workbook back = Workbook::open(target);
  EXPECT_EQ(back.sheet_names(), kSheets);
  EXPECT_EQ(back.active_sheet().name(), "SUMMARY");
  // The marker in A1 is what validate_architecture_excel_workbook looks for at the end of this
  // test.
  EXPECT_EQ(back.sheet("SUMMARY").value("A1"), CellValue(ARCHITECTURE_WORKBOOK_MARKER));
  // Headers stand in row 4 of these sheets, so the first item is in row 5. With a single ceiling,
  // the print area also ends at row 5.
  EXPECT_EQ(xlsx::text_of(back.sheet("CEILING").value("B5")), "CL-01");
  EXPECT_EQ(xlsx::text_of(back.sheet("PAINT").value("B5")), "PT-01");
  EXPECT_EQ(xlsx::text_of(back.sheet("OPENING").value("B5")), "D-01");
  EXPECT_EQ(back.sheet("CEILING").print_area(), xlsx::parse_range("B1:AD5"));
  // With masonry rows, the centring of the masonry sheet's T..AG reaches the same columns.
  const xlsx::Alignment centred = back.sheet("CEILING").style(5, 20).alignment;
  EXPECT_EQ(centred.horizontal, "center");
  EXPECT_FALSE(centred.wrap_text);
  EXPECT_EQ(validate_architecture_excel_workbook(target), target);
}

TEST_F(ArchitectureWorkbook, EmptySheetsShowTheirEmptyStates) {
  const auto ceilings = computed(Json::array({road_item(1, "ceiling", {{"ceilLength", 2}, {"ceilWidth", 2}})}));
  Workbook only_ceilings = _build_architecture_export_workbook(project_, ceilings);
  EXPECT_EQ(only_ceilings.sheet_names(), kSheets);
  // The masonry sheet starts its data one row lower than the simple sheets, so its empty state is
  // in B6 and not in B5.
  EXPECT_EQ(xlsx::text_of(only_ceilings.sheet(kSheets[1]).value("B6")), "Belum ada data.");
  for (const char* sheet : {"PAINT", "OPENING"}) {
    EXPECT_EQ(xlsx::text_of(only_ceilings.sheet(sheet).value("B5")), "Belum ada data.") << sheet;
    EXPECT_EQ(xlsx::text_of(only_ceilings.sheet(sheet).value("B4")), "Mark") << sheet;
  }
  Json wall = block_wall("MW-01", "1", 3.0);
  // An opening drawn in a wall's sketch gets its own row on the OPENING sheet, under a mark that
  // begins with the wall's mark, although the project has no opening item.
  wall["mwSketchOpenings"] = Json::array({{{"segment_index", 0}, {"width_m", 1}, {"height_m", 2}}});
  Workbook only_walls = _build_architecture_export_workbook(project_, computed(Json::array({road_item(1, "masonry_wall", wall)})));
  EXPECT_EQ(only_walls.sheet_names(), kSheets);
  EXPECT_EQ(xlsx::text_of(only_walls.sheet("CEILING").value("B5")), "Belum ada data.");
  EXPECT_EQ(xlsx::text_of(only_walls.sheet("OPENING").value("B5")), "MW-01-1-OP1");
}

TEST_F(ArchitectureWorkbook, FailuresAndTheFileLeftAsItWas) {
  const auto items = computed(sample_project_items());
  const fs::path target = path("ada.xlsx");
  // These bytes are no workbook, so an export that touched the target before failing would show in
  // the comparison further down.
  test::write_file(target, "earlier bytes");
  {
    TemplateFolder empty("arch-workbook-no-templates");
    // Declared after the folder, so it is destroyed first and the working folder is left before
    // the folder goes.
    test::ScopedWorkingFolder cwd(empty.root());  // the tests may run where the templates lie
    // Templates are absent here as well, yet the error is about the items: the empty list is
    // checked before the templates are looked for.
    EXPECT_EQ(message_of<InvalidInputError>([&] { export_architecture_excel(target, project_, {}); }),
              "Tidak ada item architecture untuk diexport.");
    const std::string missing = message_of<NotFoundError>([&] { export_architecture_excel(target, project_, items); });
    // rfind with position 0 only tests the start of the text; the paths listed after it depend on
    // the machine. The masonry template is asked for first, and only once it is there does the
    // summary template get reported.
    EXPECT_EQ(missing.rfind("Template export architecture tidak ditemukan. Path yang dicek:\n", 0), 0u) << missing;
    empty.put(kMasonryTemplate);
    const std::string no_summary = message_of<NotFoundError>([&] { export_architecture_excel(target, project_, items); });
    EXPECT_EQ(no_summary.rfind("Template summary architecture tidak ditemukan. Path yang dicek:\n", 0), 0u);
  }
  EXPECT_EQ(test::read_file(target), "earlier bytes");

  // An update checks the file first, then the results.
  EXPECT_EQ(message_of<InvalidInputError>([&] { update_architecture_excel(path("ada.xlsm"), project_, {}); }),
            "File workbook harus berformat .xlsx:\n" + path("ada.xlsm").string());
  const fs::path linked = path("linked.xlsx");
  export_architecture_excel(linked, project_, items);
  const std::string before = test::read_file(linked);
  EXPECT_EQ(message_of<InvalidInputError>([&] { update_architecture_excel(linked, project_, {}); }),
            "Tidak ada item architecture untuk diexport.");
  {
    xlsx::SimulatedFileLock lock(linked);
    EXPECT_EQ(message_of<OperationError>([&] { update_architecture_excel(linked, project_, items); }),
              "Workbook Excel sedang terbuka atau terkunci:\n" + linked.string() +
                  "\n\nTutup file tersebut lalu coba lagi.");
  }
  EXPECT_EQ(test::read_file(linked), before);
  {
    // A file the system protects from change is no lock that closing a program lifts.
    test::ScopedImmutableFile immutable(linked);
    // Where the protection could not be set, the message cannot be tested and the check is
    // skipped. The bytes are compared either way.
    if (immutable.active()) {
      EXPECT_EQ(message_of<OperationError>([&] { update_architecture_excel(linked, project_, items); }),
                "Gagal menyimpan file Excel ke path berikut:\n" + linked.string() + "\n\nFile tidak bisa ditulis: " +
                    linked.string() + " (file dilindungi dari perubahan oleh sistem berkas)");
    }
  }
  EXPECT_EQ(test::read_file(linked), before);

  // Two sheets on one part would each be written back to it, the last winning.
  const fs::path shared = path("shared-part.xlsx");
  // Works on a copy, so that an update that wrongly went through could not alter the fixture.
  fs::copy_file(test::fixture_file("xlsx/shared_sheet_part.xlsx"), shared);
  const std::string shared_bytes = test::read_file(shared);
  EXPECT_EQ(message_of<OperationError>([&] { update_architecture_excel(shared, project_, items); }),
            "Gagal membaca workbook Excel:\n" + shared.string() +
                "\n\nFile bukan workbook Excel (.xlsx) yang valid: sheet 'SUMMARY' dan 'CEILING' memakai isi yang sama");
  EXPECT_EQ(test::read_file(shared), shared_bytes);

  // A structural workbook is refused and stays byte for byte.
  const fs::path structural = path("struktur.xlsx");
  fs::copy_file(test::bin_data_file("format revisi.xlsx"), structural);
  const std::string structural_bytes = test::read_file(structural);
  EXPECT_EQ(message_of<InvalidInputError>([&] { update_architecture_excel(structural, project_, items); }),
            "Workbook ini bukan file linked Architecture dari Kalvoro.");
  EXPECT_EQ(test::read_file(structural), structural_bytes);
}

TEST_F(ArchitectureWorkbook, UpdateKeepsWhatTheUserAdded) {
  const fs::path linked = path("linked-user.xlsx");
  export_architecture_excel(linked, project_, computed(sample_project_items()));
  {
    Workbook user = Workbook::open(linked);
    user.add_sheet("CATATAN").set_value(1, 1, std::string("catatan saya"));
    // Column 35 is AI, two beyond AG, the last generated column of the masonry sheet.
    user.sheet(kSheets[1]).set_value(6, 35, std::string("di AI"));  // beside the generated columns
    // The only ceiling is in row 5, so row 9 lies below the data but within the generated columns,
    // where the update has to empty it.
    user.sheet("CEILING").set_value(9, 3, std::string("typed over"));  // inside them
    user.sheet("SUMMARY").set_value(30, 1, std::string("stale"));
    user.save(linked);
  }
  Json changed = sample_project_items();
  // Must come before the erase, which moves the ceiling from index 2 to index 1.
  changed[2]["data"]["ceilMark"] = "CL-09";
  changed.erase(1);  // the sketched wall is gone
  const auto items = computed(changed);
  EXPECT_EQ(update_architecture_excel(linked, {{"name", "Rumah B"}}, items), linked);

  Workbook updated = Workbook::open(linked);
  std::vector<std::string> expected = kSheets;
  expected.push_back("CATATAN");
  EXPECT_EQ(updated.sheet_names(), expected);
  EXPECT_EQ(updated.active_sheet().name(), "SUMMARY");
  EXPECT_EQ(xlsx::text_of(updated.sheet("CATATAN").value("A1")), "catatan saya");
  EXPECT_EQ(xlsx::text_of(updated.sheet(kSheets[1]).value(6, 35)), "di AI");
  EXPECT_TRUE(xlsx::is_empty(updated.sheet("CEILING").value(9, 3)));
  EXPECT_TRUE(xlsx::is_empty(updated.sheet("SUMMARY").value(30, 1)));

  // The generated columns equal a fresh export of the same results.
  const fs::path fresh_path = path("fresh.xlsx");
  export_architecture_excel(fresh_path, {{"name", "Rumah B"}}, items);
  Workbook fresh = Workbook::open(fresh_path);
  // One entry per sheet in the order of kSheets: 33 is AG on the masonry sheet, 29 is AC on
  // CEILING.
  const int last_columns[] = {7, 33, 7, 29, 11, 12};
  for (size_t s = 0; s < kSheets.size(); ++s) {
    const xlsx::Worksheet& got = updated.sheet(kSheets[s]);
    const xlsx::Worksheet& want = fresh.sheet(kSheets[s]);
    // SUMMARY is compared from column A, which holds the marker and the stale text typed above;
    // the other sheets are compared from column B.
    const int first = s == 0 ? 1 : 2;
    // Taking the longer sheet catches leftovers. The updated file has one wall less than before,
    // so its old last row must now match the fresh export in value and style.
    const int rows = std::max(got.last_row(), want.last_row());
    for (int row = 1; row <= rows; ++row) {
      for (int column = first; column <= last_columns[s]; ++column) {
        // ASSERT stops at the first cell that differs, where EXPECT could print thousands of
        // lines.
        ASSERT_EQ(got.value(row, column), want.value(row, column)) << kSheets[s] << " " << row << "," << column;
        ASSERT_EQ(got.style(row, column), want.style(row, column)) << kSheets[s] << " " << row << "," << column;
      }
    }
    EXPECT_EQ(got.merged_ranges().size(), want.merged_ranges().size()) << kSheets[s];
    EXPECT_EQ(got.print_area(), want.print_area()) << kSheets[s];
    EXPECT_EQ(got.frozen_panes(), want.frozen_panes()) << kSheets[s];
  }
  EXPECT_EQ(xlsx::text_of(updated.sheet("CEILING").value("B5")), "CL-09");
  EXPECT_EQ(xlsx::text_of(updated.sheet("SUMMARY").value("B2")), "Rumah B");
}

}  // namespace
}  // namespace kalvoro::architecture
