// The report file services: JSON written atomically, where templates are found, which
// workbooks may be linked, and the backup made before a relink.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/reports/report_files.h"
#include "core/xlsx/workbook.h"
#include "support/test_env.h"

namespace kalvoro::reports {
namespace {

namespace fs = std::filesystem;
using test::ScopedWorkingFolder;
using test::make_temp_dir;
using test::read_file;
using test::write_file;

// Folders are listed as well as files. The names are sorted because directory_iterator promises no
// order; comparing the whole list also reveals a temporary file left behind.
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The first name goes to the constructor and the rest are added in the given order. The list must
// hold at least one name, as front() on an empty vector is undefined.
void save_workbook(const fs::path& path, const std::vector<std::string>& sheets) {
  xlsx::Workbook book(sheets.front());
  for (size_t i = 1; i < sheets.size(); ++i) book.add_sheet(sheets[i]);
  book.save(path);
}

// Checks the kind and the text of an error in one comparison. An Error, or a type derived from it,
// gives its plain message; another standard exception gives a marked text that shows what came
// instead; no exception gives "no error". The handler for Error must stand first, because
// std::exception would catch it too.
template <typename Error>
std::string message_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  } catch (const std::exception& error) {
    return std::string("wrong kind of error: ") + error.what();
  }
  return "no error";
}

// --- atomic_write_json_file ---

TEST(AtomicJsonWrite, WritesIndentedUtf8InInsertionOrder) {
  fs::path dir = make_temp_dir("json");
  // The folder "baru" does not exist yet, so the write has to create it.
  fs::path target = dir / "baru" / "proyek.dvk";
  Json payload = Json::object();
  // The keys are deliberately not in alphabetical order: sorted, "drafts" would come first. The
  // text expected below therefore proves that insertion order is kept.
  payload["format"] = "dvk_project_backup";
  payload["version"] = 2;
  payload["project"] = {{"name", "Gedung Sekolah Ciamis — Tahap Ü"}, {"location", "Jl. Merdeka №5"}};
  payload["items"] = Json::array();
  payload["drafts"] = Json::object();
  payload["ratio"] = 1.0;

  EXPECT_EQ(atomic_write_json_file(target, payload), target);
  // The exact text also fixes smaller rules: empty arrays and objects stay on one line, 1.0 keeps
  // its decimal, letters beyond ASCII are written as they are, and no line feed follows the last
  // brace.
  EXPECT_EQ(read_file(target),
            "{\n"
            "  \"format\": \"dvk_project_backup\",\n"
            "  \"version\": 2,\n"
            "  \"project\": {\n"
            "    \"name\": \"Gedung Sekolah Ciamis — Tahap Ü\",\n"
            "    \"location\": \"Jl. Merdeka №5\"\n"
            "  },\n"
            "  \"items\": [],\n"
            "  \"drafts\": {},\n"
            "  \"ratio\": 1.0\n"
            "}");
  EXPECT_EQ(files_in(target.parent_path()), std::vector<std::string>{"proyek.dvk"});

  atomic_write_json_file(target, Json{{"name", "Ü"}}, 4, true);
  EXPECT_EQ(read_file(target), "{\n    \"name\": \"\\u00dc\"\n}");
}

TEST(AtomicJsonWrite, APayloadThatCannotBeWrittenLeavesTheOldFileAndNoTemporaryFile) {
  fs::path dir = make_temp_dir("json-bad");
  fs::path target = dir / "proyek.dvk";
  atomic_write_json_file(target, Json{{"ok", true}});
  std::string before = read_file(target);
  // The bytes FF and FE occur nowhere in UTF-8, so the payload fails when it is turned into text.
  Json broken = {{"name", std::string("\xff\xfe broken")}};  // not UTF-8
  try {
    atomic_write_json_file(target, broken);
    // ADD_FAILURE records the failure without leaving the test, so the checks on the old file and
    // the folder still run.
    ADD_FAILURE() << "a text that is not UTF-8 was written";
  } catch (const InvalidInputError& error) {
    EXPECT_EQ(std::string(error.what()),
              "File tidak bisa ditulis: " + target.string() + " (ada teks yang bukan UTF-8 yang valid).");
  }
  EXPECT_EQ(read_file(target), before);
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"proyek.dvk"});
}

TEST(AtomicJsonWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  fs::path dir = make_temp_dir("json-locked");
  fs::path target = dir / "proyek.dvk";
  atomic_write_json_file(target, Json{{"ok", true}});
  std::string before = read_file(target);
  {
    // The lock object lives only inside this block, so the folder case below is tried after it is
    // gone.
    xlsx::SimulatedFileLock lock(target);
    EXPECT_THROW(atomic_write_json_file(target, Json{{"ok", false}}), xlsx::FileLockedError);
  }
  // A folder in the target's place cannot be replaced by a file. It must be reported as an access
  // error, and the folder must survive, as the sorted list at the end shows.
  fs::create_directories(dir / "folder.dvk");
  EXPECT_THROW(atomic_write_json_file(dir / "folder.dvk", Json::object()), xlsx::FileAccessError);
  EXPECT_EQ(read_file(target), before);
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{"folder.dvk", "proyek.dvk"}));
}

// --- template search ---

struct TemplateFolders {
  // Members are initialised in the order they are declared, so root has to stay first: program and
  // work are built from it.
  fs::path root = make_temp_dir("templates");
  fs::path program = root / "program";
  fs::path work = root / "work";
  TemplateFolders() {
    fs::create_directories(program / "templates");
    fs::create_directories(work);
  }
};

TEST(TemplateSearch, FoldersInOrderEachOnce) {
  TemplateFolders folders;
  ScopedProgramFolder program(folders.program);
  {
    ScopedWorkingFolder work(folders.work);
    // The order is the program folder, its "templates" subfolder, its parent and last the working
    // folder.
    EXPECT_EQ(_runtime_template_search_dirs(),
              (std::vector<fs::path>{folders.program, folders.program / "templates", folders.root, folders.work}));
  }
  // With the working folder equal to the program folder, the path keeps its first place and is not
  // added again at the end, which leaves three entries.
  ScopedWorkingFolder work(folders.program);
  EXPECT_EQ(_runtime_template_search_dirs(),
            (std::vector<fs::path>{folders.program, folders.program / "templates", folders.root}));
}

TEST(TemplateSearch, AnEarlierNameInALaterFolderWins) {
  TemplateFolders folders;
  ScopedProgramFolder program(folders.program);
  ScopedWorkingFolder work(folders.work);
  // The less preferred name lies in the first folder searched and the preferred one in the last.
  // The preferred name still wins, so all folders are tried for one name before the next name is
  // tried.
  write_file(folders.program / "Format export excel.xlsx", "x");
  write_file(folders.work / "format revisi.xlsx", "x");
  EXPECT_EQ(_resolve_template_path(), folders.work / "format revisi.xlsx");
  fs::remove(folders.work / "format revisi.xlsx");
  fs::create_directories(folders.root / "format revisi.xlsx");  // a folder is not a template
  EXPECT_EQ(_resolve_template_path(), folders.program / "Format export excel.xlsx");
}

TEST(TemplateSearch, NoTemplateAnywhere) {
  TemplateFolders folders;
  ScopedProgramFolder program(folders.program);
  ScopedWorkingFolder work(folders.work);
  // The folders exist but are empty, so both names fail in all of them, and the error carries a
  // message for the user.
  EXPECT_EQ(message_of<NotFoundError>([] { _resolve_template_path(); }),
            "Template Excel default tidak ditemukan. Pastikan file bawaan aplikasi 'Format export excel.xlsx' "
            "tersedia atau reinstall Kalvoro.");
}

TEST(TemplateSearch, ReferenceWorkbooksAreOptionalAndSearchedInTheirOwnOrder) {
  TemplateFolders folders;
  ScopedProgramFolder program(folders.program);
  ScopedWorkingFolder work(folders.work);
  // A missing reference workbook gives an empty result instead of an error, unlike the main
  // template.
  EXPECT_FALSE(_resolve_summary_style_template_path());
  EXPECT_FALSE(_resolve_architecture_summary_style_template_path());

  // Files are added from the lowest rank to the highest and none is removed, so each new one must
  // win over those already there: the working folder, then "dvk_desktop" beside the program
  // folder, then the program's "templates".
  write_file(folders.work / SUMMARY_STYLE_TEMPLATE_NAME, "x");
  EXPECT_EQ(_resolve_summary_style_template_path(), folders.work / SUMMARY_STYLE_TEMPLATE_NAME);
  fs::create_directories(folders.root / "dvk_desktop");
  write_file(folders.root / "dvk_desktop" / SUMMARY_STYLE_TEMPLATE_NAME, "x");
  EXPECT_EQ(_resolve_summary_style_template_path(), folders.root / "dvk_desktop" / SUMMARY_STYLE_TEMPLATE_NAME);
  write_file(folders.program / "templates" / SUMMARY_STYLE_TEMPLATE_NAME, "x");
  EXPECT_EQ(_resolve_summary_style_template_path(), folders.program / "templates" / SUMMARY_STYLE_TEMPLATE_NAME);

  write_file(folders.program / ARCHITECTURE_SUMMARY_STYLE_TEMPLATE_NAME, "x");
  EXPECT_EQ(_resolve_architecture_summary_style_template_path(),
            folders.program / ARCHITECTURE_SUMMARY_STYLE_TEMPLATE_NAME);
  // For this workbook the parent folder ranks above the program folder, the reverse of the general
  // search order.
  write_file(folders.root / ARCHITECTURE_SUMMARY_STYLE_TEMPLATE_NAME, "x");
  EXPECT_EQ(_resolve_architecture_summary_style_template_path(),
            folders.root / ARCHITECTURE_SUMMARY_STYLE_TEMPLATE_NAME);
}

TEST(TemplateSearch, TheShippedTemplatesLieBesideTheProgram) {
  ScopedProgramFolder program(test::bin_data_file("format revisi.xlsx").parent_path());
  EXPECT_EQ(_resolve_template_path().filename(), "format revisi.xlsx");
  EXPECT_TRUE(_resolve_summary_style_template_path());
  EXPECT_TRUE(_resolve_architecture_summary_style_template_path());
  for (const char* name : {"format revisi.xlsx", "Format export excel.xlsx"}) {
    // The templates must pass the same check as a workbook that a user links, so both hold the
    // required sheets.
    EXPECT_NO_THROW(validate_project_excel_workbook(test::bin_data_file(name))) << name;
  }
}

// --- the shipped templates hold the layout the renderer relies on ---

// The first row whose column B holds the text (trimmed, any case), as the renderer finds
// its anchors; 0 when none.
int anchor_row(const xlsx::Worksheet& sheet, const std::string& text) {
  // Rows and columns count from 1, so column 2 is B. The test for text comes before std::get,
  // which throws when the cell holds a number or nothing. Only ASCII letters are compared without
  // regard to case.
  for (int row = 1; row <= sheet.last_row(); ++row) {
    xlsx::CellValue value = sheet.value(row, 2);
    if (xlsx::is_text(value) && iequals_ascii(trim(std::get<std::string>(value)), text)) return row;
  }
  return 0;
}

std::vector<std::string> row_texts(const xlsx::Worksheet& sheet, int row, int first_column, int last_column) {
  std::vector<std::string> texts;
  for (int column = first_column; column <= last_column; ++column) texts.push_back(xlsx::text_of(sheet.value(row, column)));
  return texts;
}

// Shared by the main templates and one reference workbook: the title in B1, labels in rows 2 to 5,
// filled captions in row 6 and a bordered grid from B7 to G12.
void expect_summary_layout(const xlsx::Worksheet& summary) {
  EXPECT_EQ(xlsx::text_of(summary.value("B1")), "SUMMARY");
  for (int row = 2; row <= 5; ++row) EXPECT_FALSE(xlsx::text_of(summary.value(row, 2)).empty()) << row;
  for (const auto& caption : row_texts(summary, 6, 2, 7)) EXPECT_FALSE(caption.empty());
  for (int row = 7; row <= 12; ++row) {
    for (int column = 2; column <= 7; ++column) {
      EXPECT_TRUE(summary.style(row, column).border.left.is_set()) << xlsx::cell_ref_text(row, column);
    }
  }
  EXPECT_TRUE(summary.style(6, 2).fill.is_solid());
}

TEST(ShippedTemplates, MainTemplatesHoldTheRequiredLayout) {
  for (const char* name : {"format revisi.xlsx", "Format export excel.xlsx"}) {
    SCOPED_TRACE(name);
    xlsx::Workbook book = xlsx::Workbook::open(test::bin_data_file(name), xlsx::OpenMode::read_only);
    expect_summary_layout(book.sheet("SUMMARY"));

    const xlsx::Worksheet& beton = book.sheet("BETON");
    int header = anchor_row(beton, "NO");
    ASSERT_GT(header, 0);
    EXPECT_EQ(row_texts(beton, header, 2, 11),
              (std::vector<std::string>{"NO", "ELEMENT", "AS/GRID", "MUTU", "VOLUME NETT (m3)", "VOLUME + LOSS (m3)",
                                        "SEMEN (zak)", "PASIR (m3)", "BATU SPLIT (m3)", "B0(M3)"}));
    int total = anchor_row(beton, "TOTAL");
    // Leaves at least one row between the header and TOTAL, the model row whose format is checked
    // next. Column 6 is F, the nett volume.
    EXPECT_GT(total, header + 1);
    EXPECT_EQ(beton.style(header + 1, 6).number_format, "0.000");

    const xlsx::Worksheet& besi = book.sheet("BESI BETON");
    header = anchor_row(besi, "NO");
    ASSERT_GT(header, 0);
    EXPECT_EQ(row_texts(besi, header, 2, 9),
              (std::vector<std::string>{"NO", "ELEMENT", "AS/GRID", "DIMENSI (mm)", "L BENTANG (mm)", "SUB-ELEMENT",
                                        "DIAMETER", "BAR BENDING SCHEDULE"}));
    EXPECT_EQ(row_texts(besi, header + 1, 9, 15),
              (std::vector<std::string>{"WEIGHT (Kg)", "BATANG (PCS)", "CUTTING (mm)", "SIZE STIRRUP (mm)",
                                        "JUMLAH STIRRUP (Pcs)", "SISA POTONGAN", "TERPAKE"}));
    // Nothing but model rows below the two header rows.
    for (int row = header + 2; row <= besi.last_row(); ++row) {
      for (int column = 1; column <= besi.last_column(); ++column) {
        EXPECT_TRUE(xlsx::is_empty(besi.value(row, column))) << xlsx::cell_ref_text(row, column);
      }
    }
    // Without this check the loop above would pass on a sheet that ends at its headers, as it
    // would have no rows to look at.
    EXPECT_GE(besi.last_row(), header + 2);

    const xlsx::Worksheet& formwork = book.sheet("FORMWORK");
    header = anchor_row(formwork, "NO");
    ASSERT_GT(header, 0);
    EXPECT_EQ(row_texts(formwork, header, 2, 7),
              (std::vector<std::string>{"NO", "ELEMENT", "TYPE", "FORMWORK NETT (m2)", "FORMWORK + LOSS (m2)",
                                        "JENIS FORMWORK"}));
    int heading = anchor_row(formwork, "RINGKASAN FORMWORK");
    EXPECT_GT(heading, header + 1);
    for (const char* label : {"Luas Formwork Total (m2)", "Luas Plywood (m2)", "Jumlah Plywood (lbr)",
                              "Luas Batako (m2)", "Jumlah Batako (pcs)", "Mortar Batako (m3)"}) {
      // anchor_row gives 0 for a label it does not find, so this comparison catches a missing
      // label as well as one above the heading.
      EXPECT_GT(anchor_row(formwork, label), heading) << label;
    }
    EXPECT_FALSE(book.has_sheet("PROCUREMENT"));
  }
  xlsx::Workbook masonry = xlsx::Workbook::open(test::bin_data_file("Format export excel.xlsx"));
  const xlsx::Worksheet& wall = masonry.sheet("MASONRY WALL");
  EXPECT_EQ(xlsx::text_of(wall.value("N4")), "KOLOM PRAKTIS (KP)");
  EXPECT_EQ(xlsx::text_of(wall.value("X4")), "BASE FINISH ON MASONRY");
  // The height is an optional value: the check asks that the row sets one of its own, whatever it
  // is. The same goes for row 6.
  EXPECT_TRUE(wall.row_height(5));
  EXPECT_TRUE(wall.row_height(6));
  EXPECT_TRUE(wall.style(6, 33).border.left.is_set());
}

TEST(ShippedTemplates, ReferenceWorkbooksHoldTheirSummarySheets) {
  xlsx::Workbook content = xlsx::Workbook::open(test::bin_data_file(SUMMARY_STYLE_TEMPLATE_NAME));
  expect_summary_layout(content.sheet("SUMMARY"));

  // This workbook has a layout of its own, with the filled header in row 4 and not in row 6, so
  // expect_summary_layout does not apply to it.
  xlsx::Workbook look = xlsx::Workbook::open(test::bin_data_file(ARCHITECTURE_SUMMARY_STYLE_TEMPLATE_NAME));
  const xlsx::Worksheet& summary = look.sheet("SUMMARY");
  for (int column = 2; column <= 7; ++column) {
    EXPECT_TRUE(summary.column_width(column)) << column;
    EXPECT_TRUE(summary.style(4, column).fill.is_solid()) << column;
    EXPECT_TRUE(summary.style(5, column).border.bottom.is_set()) << column;
  }
  EXPECT_EQ(summary.row_height(4), std::optional<double>(32.25));
  EXPECT_EQ(summary.row_height(5), std::optional<double>(20.1));
  // Panes frozen at B5 keep rows 1 to 4 and column A in view, so the header row stays visible
  // while scrolling.
  EXPECT_EQ(summary.frozen_panes(), xlsx::parse_cell_ref("B5"));
}

// --- validate_project_excel_workbook ---

TEST(ValidateWorkbook, SuffixIsCheckedInLowerCaseBeforeAnythingElse) {
  fs::path dir = make_temp_dir("validate-suffix");
  fs::path upper = dir / "PROYEK.XLSX";
  save_workbook(upper, {"SUMMARY", "BETON", "BESI BETON", "FORMWORK"});
  EXPECT_EQ(validate_project_excel_workbook(upper), upper);
  for (const char* name : {"proyek.xlsm", "proyek.xls", "proyek.csv", "proyek"}) {
    // None of these files exists. The error still speaks of the suffix, which shows that it is
    // checked before the file is looked for.
    fs::path path = dir / name;
    EXPECT_EQ(message_of<InvalidInputError>([&] { validate_project_excel_workbook(path); }),
              "File workbook harus berformat .xlsx:\n" + path.string())
        << name;
  }
}

TEST(ValidateWorkbook, MissingUnreadableAndLockedFiles) {
  fs::path dir = make_temp_dir("validate-files");
  fs::path missing = dir / "hilang.xlsx";
  EXPECT_EQ(message_of<NotFoundError>([&] { validate_project_excel_workbook(missing); }),
            "Workbook Excel tidak ditemukan:\n" + missing.string());

  fs::path text = dir / "bukan.xlsx";
  write_file(text, "NO;ELEMENT\n");
  std::string unreadable = message_of<OperationError>([&] { validate_project_excel_workbook(text); });
  // rfind with position 0 matches only at the start, so this asks whether the message begins with
  // the given text. The size check below asks that some reason follows it, without fixing the
  // reader's own wording.
  EXPECT_EQ(unreadable.rfind("Gagal membaca workbook Excel:\n" + text.string() + "\n\n", 0), 0u) << unreadable;
  EXPECT_GT(unreadable.size(), ("Gagal membaca workbook Excel:\n" + text.string() + "\n\n").size());

  fs::path locked = dir / "terbuka.xlsx";
  save_workbook(locked, {"SUMMARY", "BETON", "BESI BETON", "FORMWORK"});
  // The workbook itself is valid, so the lock is the only thing that can make the check fail.
  xlsx::SimulatedFileLock lock(locked);
  EXPECT_EQ(message_of<OperationError>([&] { validate_project_excel_workbook(locked); }),
            "Workbook Excel sedang terbuka atau terkunci:\n" + locked.string() +
                "\n\nTutup file tersebut lalu coba lagi.");
}

TEST(ValidateWorkbook, MissingSheetsAreNamedInOrderAndCompareExactly) {
  fs::path dir = make_temp_dir("validate-sheets");
  struct Case {
    std::vector<std::string> sheets;
    std::string missing;
  };
  // An empty "missing" stands for a valid workbook. The cases show that extra sheets and a
  // different order do no harm, that missing names follow the required order and not the file's,
  // and that "summary" does not count as "SUMMARY".
  const Case cases[] = {
      {{"SUMMARY", "BESI BETON", "Catatan"}, "BETON, FORMWORK"},
      {{"summary", "BETON", "BESI BETON", "FORMWORK"}, "SUMMARY"},
      {{"FORMWORK", "BESI BETON", "BETON", "SUMMARY", "PROCUREMENT"}, ""},
  };
  for (const auto& item : cases) {
    fs::path path = dir / "linked.xlsx";
    save_workbook(path, item.sheets);
    if (item.missing.empty()) {
      EXPECT_EQ(validate_project_excel_workbook(path), path);
    } else {
      EXPECT_EQ(message_of<InvalidInputError>([&] { validate_project_excel_workbook(path); }),
                "Workbook Excel linked tidak valid. Sheet wajib hilang: " + item.missing);
    }
  }
}

// --- create_relink_backup ---

TEST(RelinkBackup, ReasonsAreCleaned) {
  struct Case {
    const char* reason;
    const char* expected;
  };
  // Read from the table: a character that is not a letter, digit, hyphen or underscore becomes one
  // underscore, and runs are not merged, so "a..b" gives "a__b". Underscores at the ends are then
  // cut, so "hello world!" gives "hello_world" and "!!!" leaves nothing, for which "relink" stands
  // in. Letters beyond ASCII are kept.
  const Case cases[] = {
      {"relink", "relink"},       {"hello world!", "hello_world"}, {"!!!", "relink"},    {"", "relink"},
      {"_ganti-link_", "ganti-link"}, {"revisi ñandú 2", "revisi_ñandú_2"}, {"a..b", "a__b"}, {"日本語", "日本語"},
  };
  for (const auto& item : cases) EXPECT_EQ(_safe_backup_reason(item.reason), item.expected) << item.reason;
}

TEST(RelinkBackup, RepeatedBackupsWithinOneSecondAreNumbered) {
  // The names carry a time in whole seconds, and a number is needed only when two backups share
  // it. Up to three tries are made, in case a second ends between the first and the third copy.
  for (int attempt = 0; attempt < 3; ++attempt) {
    fs::path dir = make_temp_dir("backup");
    fs::path source = dir / "Proyek A.xlsx";
    save_workbook(source, {"SUMMARY"});
    std::vector<fs::path> backups;
    for (int i = 0; i < 3; ++i) backups.push_back(create_relink_backup(source));
    std::smatch match;
    // The name needs a variable of its own: std::smatch keeps iterators into the searched string,
    // so that string must outlive the match.
    std::string first = backups[0].filename().string();
    ASSERT_TRUE(std::regex_match(first, match, std::regex(R"(Proyek A__backup_before_relink_(\d{8}_\d{6})\.xlsx)")))
        << first;
    std::string stamp = match[1];
    std::string base = "Proyek A__backup_before_relink_" + stamp;
    if (backups[2].filename().string().find(stamp) == std::string::npos) continue;  // a second went by; retry
    EXPECT_EQ(backups[0], dir / "excel_backups" / (base + ".xlsx"));
    EXPECT_EQ(backups[1], dir / "excel_backups" / (base + "_2.xlsx"));
    EXPECT_EQ(backups[2], dir / "excel_backups" / (base + "_3.xlsx"));
    EXPECT_EQ(read_file(backups[2]), read_file(source));
    // A round within one second ends the test here; the failure below is reached only when all
    // three tries were cut by the clock.
    return;
  }
  FAIL() << "the clock kept crossing a second boundary";
}

TEST(RelinkBackup, KeepsContentsTimesAndPermissions) {
  fs::path dir = make_temp_dir("backup-times");
  fs::path source = dir / "linked.xlsx";
  save_workbook(source, {"SUMMARY"});
  // Owner read and write with group read only differs from the usual mode of a new file, so equal
  // permissions below are unlikely to arise by chance.
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  // Two days back, so a copy stamped with the current time would fail the comparison. The time is
  // set after the workbook is saved, since saving would renew it.
  auto old_time = fs::last_write_time(source) - std::chrono::hours(48);
  fs::last_write_time(source, old_time);
  fs::path backup = create_relink_backup(source, "ganti workbook!");
  // The reason is cleaned before it enters the name: "ganti workbook!" becomes "ganti_workbook".
  EXPECT_NE(backup.filename().string().find("__backup_before_ganti_workbook_"), std::string::npos);
  EXPECT_EQ(read_file(backup), read_file(source));
  EXPECT_EQ(fs::last_write_time(backup), old_time);
  EXPECT_EQ(fs::status(backup).permissions(), fs::status(source).permissions());
}

TEST(RelinkBackup, MissingAndLockedSources) {
  fs::path dir = make_temp_dir("backup-fail");
  fs::path missing = dir / "hilang.xlsx";
  EXPECT_EQ(message_of<NotFoundError>([&] { create_relink_backup(missing); }),
            "Workbook sumber backup tidak ditemukan:\n" + missing.string());
  fs::path locked = dir / "terbuka.xlsx";
  save_workbook(locked, {"SUMMARY"});
  xlsx::SimulatedFileLock lock(locked);
  EXPECT_EQ(message_of<OperationError>([&] { create_relink_backup(locked); }),
            "Workbook Excel tidak bisa dibackup karena sedang terbuka atau terkunci:\n" + locked.string());
  // The folder is made before the copy is tried, and the failed copy leaves nothing in it.
  // is_empty throws when the path does not exist, so the check also proves that the folder is
  // there.
  EXPECT_TRUE(fs::is_empty(dir / "excel_backups"));
}

TEST(RelinkBackup, OtherCopyFailuresCarryTheSystemError) {
  fs::path dir = make_temp_dir("backup-other");
  fs::path source = dir / "folder.xlsx";
  // A folder passes the test for existence and fails only at the copy, which leads to the general
  // error and not to the one for missing or locked files.
  fs::create_directories(source);  // exists, but cannot be read as a file
  std::string message = message_of<OperationError>([&] { create_relink_backup(source); });
  EXPECT_EQ(message.rfind("Gagal membuat backup workbook Excel:\n" + source.string() + "\n\n", 0), 0u) << message;
}

}  // namespace
}  // namespace kalvoro::reports
