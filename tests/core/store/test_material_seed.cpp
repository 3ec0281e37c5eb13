// The material library's seed files: reading the tab-separated tables, seeding once,
// and the shipped seed files beside the program.
#include <set>

#include "core/store/material_seed.h"
#include "store_fixture.h"

namespace kalvoro::test {
namespace {

namespace fs = std::filesystem;
using store::_load_architecture_material_rows_from_file;
using store::parse_tab_separated;

const std::string kHeader = "Tipe Produk\tBrand\tKemasan\tCoverage\tKetebalan\tKeterangan\n";

// A field is quoted only when the quote is its first character. Inside quotes, tabs and line
// breaks are text and a doubled quote stands for one.
TEST(TabSeparated, RecordsAndQuotedFields) {
  using Records = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    std::string text;
    Records expected;
  };
  // Two tabs after "a" make three fields, the last two empty, whereas a line with nothing on it,
  // ended by LF or CRLF, gives no record. In 5" tile the quote comes after the 5, so it stays a
  // plain character.
  const Case cases[] = {
      {"plain", "a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
      {"crlf and no final break", "a\tb\r\nc\td", {{"a", "b"}, {"c", "d"}}},
      {"blank lines give no record", "a\n\n\r\nb\n", {{"a"}, {"b"}}},
      {"empty fields kept", "a\t\t\n\tb\n", {{"a", "", ""}, {"", "b"}}},
      {"quoted tab and line break", "\"x\ty\"\t\"line1\nline2\"\n", {{"x\ty", "line1\nline2"}}},
      {"doubled quote inside quotes", "\"say \"\"hi\"\"\"\tz\n", {{"say \"hi\"", "z"}}},
      {"quote inside a bare field is literal", "5\" tile\tz\n", {{"5\" tile", "z"}}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_tab_separated(c.text), c.expected);
  }
}

TEST(SeedFile, RowsAreTrimmedFilteredAndKeptInOrder) {
  fs::path path = make_temp_dir("seed") / "Acian.txt";
  // The first three bytes are the UTF-8 byte order mark, which must go before the header is
  // compared, or the first column name would not match. The seventh field has no column and is
  // ignored, and the row that ends after its brand is kept.
  write_file(path, "\xEF\xBB\xBF" + kHeader +
                       " Acian A \t Merek A \tSak 25 kg\t± 12 m²\t2 mm\tcatatan\textra\n"
                       "\tMerek B\tSak\t\t\tproduct missing\n"
                       "Acian C\t\tSak\t\t\tbrand missing\n"
                       "Acian D\tMerek D\n");
  std::vector<store::MaterialSeedRow> rows = _load_architecture_material_rows_from_file(path);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].product_name, "Acian A");
  EXPECT_EQ(rows[0].brand, "Merek A");
  EXPECT_EQ(rows[0].package, "Sak 25 kg");
  EXPECT_EQ(rows[0].coverage, "± 12 m²");
  EXPECT_EQ(rows[0].thickness, "2 mm");
  EXPECT_EQ(rows[0].notes, "catatan");
  EXPECT_EQ(rows[0].source_file, "Acian.txt");
  EXPECT_EQ(rows[1].product_name, "Acian D");
  EXPECT_EQ(rows[1].package, "");  // missing fields are empty
}

TEST(SeedFile, UnusableFilesGiveNoRows) {
  fs::path folder = make_temp_dir("seed-bad");
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no file
  };
  // A file is refused as a whole: the one with bytes that are not UTF-8 has a correct header and
  // still gives no rows. Header names must match in letter case too. None of these cases throws.
  const Case cases[] = {
      {"missing", std::nullopt},
      {"header in another case", "tipe produk\tbrand\nA\tB\n"},
      {"not UTF-8", kHeader + "Acian \xff\xfe\tMerek\n"},
      {"header only", kHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = folder / (std::string(c.name) + ".txt");
    if (c.bytes) write_file(path, *c.bytes);
    EXPECT_TRUE(_load_architecture_material_rows_from_file(path).empty());
  }
}

TEST(SeedLibrary, OneFileWithTwoTargetsFillsBothInOrder) {
  fs::path seeds = make_temp_dir("seed-ht");
  // The row without a product is dropped, which leaves two, and this file feeds two usage scopes:
  // 2 x 2 = 4 library rows. The other seed files are absent from the folder, and that stops
  // nothing.
  write_file(seeds / "perekat HT.txt", kHeader + "HT 1\tMerek A\n\tno product\nHT 2\tMerek B\n");
  Database db((make_temp_dir("seed-ht-db") / "dvk.db").string(), seeds);
  std::vector<MaterialLibraryRecord> rows = db.list_architecture_material_library();
  ASSERT_EQ(rows.size(), 4u);
  // Ordered by group, then sort order: floor rows 1 and 2, then wall rows 3 and 4.
  const std::pair<const char*, const char*> expected[] = {
      {"floor_finish", "HT 1"}, {"floor_finish", "HT 2"}, {"wall_finish", "HT 1"}, {"wall_finish", "HT 2"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].usage_scope, expected[i].first);
    EXPECT_EQ(rows[i].product_name, expected[i].second);
    EXPECT_EQ(rows[i].material_group, "ht_adhesive");
    // The numbering runs on from one target to the next, so the wall rows get 3 and 4 rather than
    // starting at 1 again. The dropped row uses up no number.
    EXPECT_EQ(rows[i].sort_order, static_cast<long long>(i + 1));
    EXPECT_EQ(rows[i].source_file, "perekat HT.txt");
  }
}

TEST(SeedLibrary, FilledOnceWhenTheFilesAppearAndNeverRefreshed) {
  fs::path seeds = make_temp_dir("seed-late");
  std::string path = (make_temp_dir("seed-late-db") / "dvk.db").string();
  {
    // An opening that finds no seed files does not count as the one fill, so the next opening
    // tries again.
    Database db(path, seeds);
    EXPECT_TRUE(db.list_architecture_material_library().empty());
  }
  write_file(seeds / "Acian.txt", kHeader + "Acian 1\tMerek\n");
  {
    Database db(path, seeds);
    ASSERT_EQ(db.list_architecture_material_library().size(), 1u);
  }
  // With the library filled, neither a new row in a known file nor a whole new file is taken in at
  // the next opening: the one row stays.
  write_file(seeds / "Acian.txt", kHeader + "Acian 1\tMerek\nAcian 2\tMerek\n");
  write_file(seeds / "Plasteran.txt", kHeader + "Plester\tMerek\n");
  Database db(path, seeds);
  std::vector<MaterialLibraryRecord> rows = db.list_architecture_material_library();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].product_name, "Acian 1");
}

TEST(SeedLibrary, ShippedFilesSeedEveryTargetBesideTheProgram) {
  Database db((make_temp_dir("seed-shipped") / "dvk.db").string());
  std::set<std::pair<std::string, std::string>> targets;
  std::set<std::string> files;
  long long previous_order = 0;
  std::vector<MaterialLibraryRecord> rows = db.list_architecture_material_library();
  for (const MaterialLibraryRecord& row : rows) {
    targets.emplace(row.usage_scope, row.material_group);
    files.insert(row.source_file);
    EXPECT_FALSE(row.brand.empty());
    EXPECT_FALSE(row.product_name.empty());
    previous_order = std::max(previous_order, row.sort_order);
  }
  // previous_order ends as the highest sort order met. It equals the row count when one numbering
  // from 1 runs over all files and targets.
  EXPECT_EQ(previous_order, static_cast<long long>(rows.size()));
  std::set<std::pair<std::string, std::string>> expected_targets;
  for (const MaterialSource& source : Database::ARCHITECTURE_MATERIAL_SOURCES) {
    EXPECT_TRUE(files.contains(std::string(source.file_name))) << source.file_name;
    for (const auto& [scope, group] : source.targets) expected_targets.emplace(scope, group);
  }
  // Comparing the sets works both ways: a declared target with no rows fails, and so does a row
  // for a target nobody declared.
  EXPECT_EQ(targets, expected_targets);
}

TEST(MaterialLibrary, FiltersMatchTrimmedValuesExactly) {
  Database db((make_temp_dir("library-filter") / "dvk.db").string());
  // The filters are usage scope, then material group. Spaces around a value are trimmed away, but
  // letter case counts: "WALL_FINISH" finds nothing further down.
  std::vector<MaterialLibraryRecord> masonry = db.list_architecture_material_library(" masonry_wall ");
  ASSERT_FALSE(masonry.empty());
  for (const auto& row : masonry) EXPECT_EQ(row.material_group, "aac_adhesive");

  std::vector<MaterialLibraryRecord> granite =
      db.list_architecture_material_library("wall_finish", "granite_adhesive");
  ASSERT_FALSE(granite.empty());
  for (const auto& row : granite) EXPECT_EQ(row.usage_scope, "wall_finish");

  EXPECT_TRUE(db.list_architecture_material_library("WALL_FINISH").empty());
  EXPECT_EQ(db.list_architecture_material_library("", "").size(), db.list_architecture_material_library().size());

  // Groups ascending, then sort order within a group.
  std::vector<MaterialLibraryRecord> all = db.list_architecture_material_library();
  // Comparing neighbours is enough to prove the whole order. The strict < within a group also
  // rules out two rows with the same sort order.
  for (size_t i = 1; i < all.size(); ++i) {
    bool ordered = all[i - 1].material_group < all[i].material_group ||
                   (all[i - 1].material_group == all[i].material_group && all[i - 1].sort_order < all[i].sort_order);
    EXPECT_TRUE(ordered) << i;
  }
}

}  // namespace
}  // namespace kalvoro::test
