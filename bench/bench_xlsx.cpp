// The workbook layer under load: 50,000 styled cells written and saved, read back, and
// rows inserted into a full sheet.
#include <benchmark/benchmark.h>

#include <string>

#include "core/xlsx/workbook.h"

namespace {

using namespace kalvoro::xlsx;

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

Workbook make_styled_workbook() {
  Workbook book("BESI BETON");
  Worksheet& sheet = book.sheet("BESI BETON");
  const char* formats[kColumns] = {"0", "@", "@", "@", "0", "@", "@", "0.000", "0", "0"};
  for (int row = 1; row <= kRows; ++row) {
    bool alternate = row % 2 == 0;
    for (int column = 1; column <= kColumns; ++column) {
      // Each cell is given its look as a value, as the renderers do; the table keeps
      // every distinct look once.
      sheet.set_style(row, column, body_look(alternate, formats[column - 1]));
      if (column == 2) sheet.set_value(row, column, "B-" + std::to_string(row % 400));
      else if (column == 8) sheet.set_value(row, column, row * 0.125);
      else sheet.set_value(row, column, static_cast<long long>(row * column));
    }
    sheet.set_row_height(row, 20.1);
  }
  sheet.merge_cells(*parse_range("A1:J1"));
  return book;
}

void BM_WriteStyledCells(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    Workbook book = make_styled_workbook();
    std::string file = book.to_bytes();
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["cells"] = kRows * kColumns;
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_WriteStyledCells)->Unit(benchmark::kMillisecond);

void BM_ReadStyledCells(benchmark::State& state) {
  std::string file = make_styled_workbook().to_bytes();
  for (auto _ : state) {
    Workbook book = Workbook::from_bytes(file);
    const Worksheet& sheet = book.sheet_at(0);
    double sum = 0;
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
