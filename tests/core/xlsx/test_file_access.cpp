// Saving workbooks where the file system is in the way: names as long as it allows, and
// files it protects from any change.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/xlsx/workbook.h"
#include "support/test_env.h"

namespace kalvoro::xlsx {
namespace {

namespace fs = std::filesystem;

// Saves workbooks to a real folder and checks both the outcome and what is left beside the file.
// One test saves twice under names up to 255 characters long and reads both values back; the other
// saves over a file marked immutable and expects the matching error, with the old bytes untouched.
// Both count the folder's entries at the end, so a leftover working file fails them.
TEST(WorkbookFileAccess, EveryNameTheFileSystemAcceptsCanBeSavedAndSavedOver) {
  const fs::path folder = test::make_temp_dir("workbook-long-names");
  for (size_t length : {240u, 250u, 255u}) {
    // Takes off the five characters of ".xlsx", so the whole file name has the given length.
    const fs::path target = folder / (std::string(length - 5, 'w') + ".xlsx");
    Workbook book("SUMMARY");
    book.sheet("SUMMARY").set_value(1, 1, static_cast<long long>(length));
    book.save(target);
    book.sheet("SUMMARY").set_value(1, 2, std::string("lagi"));
    book.save(target);
    const Workbook back = Workbook::open(target);
    EXPECT_EQ(back.sheet("SUMMARY").value(1, 1), CellValue(static_cast<long long>(length)));
    EXPECT_EQ(back.sheet("SUMMARY").value(1, 2), CellValue(std::string("lagi")));
  }
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  // One file per length, although each was saved twice.
  EXPECT_EQ(entries, 3u);
}

TEST(WorkbookFileAccess, AFileTheSystemProtectsIsNotReportedAsOpenElsewhere) {
  const fs::path folder = test::make_temp_dir("workbook-immutable");
  const fs::path target = folder / "linked.xlsx";
  Workbook book("SUMMARY");
  book.save(target);
  const std::string before = test::read_file(target);
  // The mark is set after the first save, which has to create the file.
  test::ScopedImmutableFile immutable(target);
  if (!immutable.active()) GTEST_SKIP() << "this file system or user cannot mark files immutable";
  book.sheet("SUMMARY").set_value(1, 1, 1LL);
  try {
    book.save(target);
    FAIL() << "an immutable workbook was replaced";
  } catch (const FileLockedError& error) {
    // This handler stands before the one for FileAccessError because handlers are tried in order.
    FAIL() << "reported as locked: " << error.what();
  } catch (const FileAccessError& error) {
    EXPECT_EQ(std::string(error.what()),
              "File tidak bisa ditulis: " + target.string() + " (file dilindungi dari perubahan oleh sistem berkas)");
  }
  EXPECT_EQ(test::read_file(target), before);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace kalvoro::xlsx
