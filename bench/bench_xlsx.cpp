// The workbook layer under load: 50,000 styled cells written and saved (looks given by
// value and by id), read back, and rows inserted into a full sheet.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#ifdef KALVORO_BENCH_C_WORKBOOK_WRITER
#include <xlsxwriter.h>
#endif

#include "core/xlsx/workbook.h"
#include "bench_goal.h"
#include "peak_memory.h"

namespace {

using namespace kalvoro::xlsx;

// Builds a sheet of 5,000 rows by 10 columns and times writing it, reading it back and inserting
// rows into it. make_styled_workbook is the common source: the write benchmarks call it inside the
// timed loop with a choice of how looks are passed, while the read and insert benchmarks call it
// once beforehand and start from its saved bytes. With KALVORO_BENCH_C_WORKBOOK_WRITER defined,
// libxlsxwriter writes a matching sheet for comparison.
constexpr int kRows = 5000;
constexpr int kColumns = 10;  // 50,000 cells

CellStyle body_look(bool alternate, const char* format) {
  CellStyle look;
  look.number_format = format;
  look.font.name = "Calibri";
  look.font.size = 10.0;
  look.font.color = Color::from_rgb("1F3657");
  look.border = Border::all(BorderSide{"thin", Color::from_rgb("D6DFEC")});
  look.alignment.horizontal = "center";
  look.alignment.vertical = "center";
  if (alternate) look.fill = Fill::solid(Color::from_rgb("F7FAFE"));
  return look;
}

// One format per column, counted from 0: sheet column 8 takes entry 7, "0.000", for its fractional
// values. The ten entries hold three distinct formats, so with and without the fill the 50,000
// cells share six distinct looks.
const char* const kFormats[kColumns] = {"0", "@", "@", "@", "0", "@", "@", "0.000", "0", "0"};

// Looks given by value, as the renderers give them (each cell's look built afresh and
// handed over; the table keeps every distinct look once); by value but built once, which
// leaves the table's own cost of a look by value; or by id, each look interned once.
enum class Looks { by_value, by_value_built_once, by_id };

Workbook make_styled_workbook(Looks looks = Looks::by_value) {
  Workbook book("BESI BETON");
  Worksheet& sheet = book.sheet("BESI BETON");
  StyleId ids[2][kColumns];
  CellStyle built[2][kColumns];
  for (int alternate = 0; alternate < 2; ++alternate) {
    for (int column = 0; column < kColumns; ++column) {
      built[alternate][column] = body_look(alternate == 1, kFormats[column]);
      // All twenty looks are built and interned whichever way is chosen, so this set-up cost is
      // the same in the three variants.
      ids[alternate][column] = book.style_id(built[alternate][column]);
    }
  }
  for (int row = 1; row <= kRows; ++row) {
    bool alternate = row % 2 == 0;
    for (int column = 1; column <= kColumns; ++column) {
      if (looks == Looks::by_value) {
        sheet.set_style(row, column, body_look(alternate, kFormats[column - 1]));
      } else if (looks == Looks::by_value_built_once) {
        sheet.set_style(row, column, built[alternate ? 1 : 0][column - 1]);
      } else {
        sheet.set_style_id(row, column, ids[alternate ? 1 : 0][column - 1]);
      }
      // The text repeats every 400 rows (row 401 gives "B-1" again), so this column's 5,000 cells
      // hold 400 distinct strings.
      if (column == 2) sheet.set_value(row, column, "B-" + std::to_string(row % 400));
      else if (column == 8) sheet.set_value(row, column, row * 0.125);
      else sheet.set_value(row, column, static_cast<long long>(row * column));
    }
    sheet.set_row_height(row, 20.1);
  }
  // The range spans the ten columns of kColumns; changing that count means changing this range and
  // the one in the C writer's benchmark.
  sheet.merge_cells(*parse_range("A1:J1"));
  return book;
}

// Building the workbook and turning it into bytes are both timed. The file size reported is that
// of the last iteration.
void write_styled_cells(benchmark::State& state, Looks looks) {
  size_t bytes = 0;
  for (auto _ : state) {
    Workbook book = make_styled_workbook(looks);
    std::string file = book.to_bytes();
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["cells"] = kRows * kColumns;
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["peak_rss_mib"] = kalvoro::bench::peak_resident_mib();
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
  // The goal belongs to the by-value case alone; the other two variants show how much of its time
  // goes into building looks and finding them in the table.
  if (looks == Looks::by_value) {
    kalvoro::bench::set_goal(state, "≤ 1.0 × a C workbook writer on the same workbook", "peak memory ≤ 1.2 ×");
  }
}
void BM_WriteStyledCells(benchmark::State& state) { write_styled_cells(state, Looks::by_value); }
void BM_WriteStyledCellsLooksBuiltOnce(benchmark::State& state) {
  write_styled_cells(state, Looks::by_value_built_once);
}
void BM_WriteStyledCellsLooksById(benchmark::State& state) { write_styled_cells(state, Looks::by_id); }
#ifdef KALVORO_BENCH_C_WORKBOOK_WRITER
// The same workbook written by a C workbook writer (libxlsxwriter), the figure the look by
// value is held to: its looks are made once, as its interface asks, and it writes a file.
void BM_WriteStyledCellsWithACWorkbookWriter(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "kalvoro_bench_c_writer.xlsx").string();
  for (auto _ : state) {
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "BESI BETON");
    lxw_format* formats[2][kColumns];
    for (int alternate = 0; alternate < 2; ++alternate) {
      for (int column = 0; column < kColumns; ++column) {
        lxw_format* look = workbook_add_format(book);
        format_set_num_format(look, kFormats[column]);
        format_set_font_name(look, "Calibri");
        format_set_font_size(look, 10.0);
        format_set_font_color(look, 0x1F3657);
        format_set_border(look, LXW_BORDER_THIN);
        format_set_border_color(look, 0xD6DFEC);
        format_set_align(look, LXW_ALIGN_CENTER);
        // Horizontal and vertical alignment are separate settings in libxlsxwriter, so this second
        // call adds to the first instead of replacing it.
        format_set_align(look, LXW_ALIGN_VERTICAL_CENTER);
        if (alternate == 1) {
          format_set_pattern(look, LXW_PATTERN_SOLID);
          format_set_bg_color(look, 0xF7FAFE);
        }
        formats[alternate][column] = look;
      }
    }
    for (int row = 1; row <= kRows; ++row) {
      const int alternate = row % 2 == 0 ? 1 : 0;
      for (int column = 1; column <= kColumns; ++column) {
        lxw_format* look = formats[alternate][column - 1];
        if (column == 2) {
          // libxlsxwriter counts rows and columns from 0, hence the - 1 on both: row 1, column 2
          // here is its cell (0, 1).
          worksheet_write_string(sheet, row - 1, column - 1, ("B-" + std::to_string(row % 400)).c_str(), look);
        } else if (column == 8) {
          worksheet_write_number(sheet, row - 1, column - 1, row * 0.125, look);
        } else {
          worksheet_write_number(sheet, row - 1, column - 1, row * column, look);
        }
      }
      worksheet_set_row(sheet, row - 1, 20.1, nullptr);
    }
    worksheet_merge_range(sheet, 0, 0, 0, 9, "", nullptr);
    // Closing is what writes the file, so it must stay inside the loop to be timed. It also frees
    // the workbook with its sheets and formats; none of those pointers may be used afterwards.
    if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("the C workbook writer failed");
  }
  // Each iteration writes to the same path, so this is the size of the last file, and it has to be
  // read before the file is removed.
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["peak_rss_mib"] = kalvoro::bench::peak_resident_mib();
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteStyledCellsWithACWorkbookWriter)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_WriteStyledCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteStyledCellsLooksBuiltOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteStyledCellsLooksById)->Unit(benchmark::kMillisecond);

void BM_ReadStyledCells(benchmark::State& state) {
  std::string file = make_styled_workbook().to_bytes();
  for (auto _ : state) {
    Workbook book = Workbook::from_bytes(file);
    const Worksheet& sheet = book.sheet_at(0);
    double sum = 0;
    // Only column 8 is summed, 5,000 of the 50,000 cells; a value that is not a number would count
    // as 0. The item count below still covers the whole sheet, since each iteration loads it
    // afresh from the bytes.
    for (int row = 1; row <= kRows; ++row) sum += number_of(sheet.value(row, 8)).value_or(0.0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_ReadStyledCells)->Unit(benchmark::kMillisecond);

void BM_InsertRowsIntoAFullSheet(benchmark::State& state) {
  std::string file = make_styled_workbook().to_bytes();
  for (auto _ : state) {
    state.PauseTiming();
    // The inserts grow the sheet, so each iteration needs a fresh copy: a reused one would start
    // its second round with twenty rows more. The pause keeps this loading out of the result.
    Workbook book = Workbook::from_bytes(file);
    Worksheet& sheet = book.sheet_at(0);
    sheet.value(1, 1);  // parse before timing
    state.ResumeTiming();
    // Twenty single-row inserts near the top, as a renderer growing a block does.
    for (int i = 0; i < 20; ++i) sheet.insert_rows(5, 1);
    benchmark::DoNotOptimize(sheet.last_row());
  }
}
BENCHMARK(BM_InsertRowsIntoAFullSheet)->Unit(benchmark::kMillisecond);

}  // namespace
