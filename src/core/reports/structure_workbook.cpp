/*
 * Turns calculation results into a filled structural workbook, either from a template or over a
 * workbook the project is already linked to. Both entry points reject an empty item list, open
 * their source, hand it to one shared rendering step and finish in one shared save. Rendering
 * computes the quantities into a StructureWorkbookData first and then fills the sheets from it,
 * SUMMARY ahead of the detail sheets and procurement last. The layout of SUMMARY is settled here:
 * it may be replaced from a reference workbook, grown to its longest list and dressed in the look
 * of another workbook.
 */
#include "core/reports/structure_workbook.h"

#include <QDateTime>

#include <set>
#include <string>
#include <system_error>
#include <tuple>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/engine/aggregation.h"
#include "core/engine/export_items.h"
#include "core/reports/report_files.h"
#include "core/reports/structure_workbook_cells.h"
#include "core/xlsx/file_access.h"

namespace kalvoro::reports {

namespace fs = std::filesystem;
using xlsx::CellStyle;
using xlsx::Workbook;
using xlsx::Worksheet;

namespace {

// The template's SUMMARY body runs from row 7 to row 12. The model row is the last of those six
// rows, 7 + 6 - 1 = 12, so these three values have to change together.
constexpr int kSummaryFirstBodyRow = 7;
constexpr int kSummaryModelRow = 12;
constexpr int kSummaryTemplateBodyRows = 6;
constexpr int kColumnG = 7;

// One label and value pair of a SUMMARY list; decimals sets both the rounding and the number
// format of the value cell.
struct SummaryEntry {
  std::string label;
  double value = 0.0;
  int decimals = 2;
};

std::string locked_message(const fs::path& path) {
  return "File Excel sedang terbuka atau terkunci:\n" + path.string() + "\n\nTutup file tersebut lalu coba lagi.";
}

std::string project_text(const Json& project, const char* key, const char* fallback) {
  return export_utils::_safe_text(find_key(project, key), fallback);
}

// Text and empty fields count as 0, so a row without a numeric weight adds nothing to a sum
// instead of stopping it.
double number_of(const RowValue& value) {
  if (const auto* whole = std::get_if<long long>(&value)) return static_cast<double>(*whole);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  return 0.0;
}

// Changes only the two placements and keeps the rest of the style, whereas _set_cell_alignment
// replaces the whole alignment.
void centre_both(Worksheet& sheet, int row, int column) {
  CellStyle style = sheet.style(row, column);
  style.alignment.horizontal = "center";
  style.alignment.vertical = "center";
  sheet.set_style(row, column, style);
}

// The look workbook lends widths, two row heights and the looks of its header and body rows;
// returns the columns whose widths it set.
std::set<int> apply_summary_look(Worksheet& sheet, const fs::path& look_path, int last_body_row) {
  std::set<int> widened;
  Workbook look_book = Workbook::open(look_path, xlsx::OpenMode::read_only);
  const Worksheet* look = look_book.find_sheet("SUMMARY");
  // Without a SUMMARY sheet in the look workbook the sheet keeps its present look, and the empty
  // set means no column is widened on its account.
  if (look == nullptr) return widened;
  for (int column = kColumnB; column <= kColumnG; ++column) {
    if (auto width = look->column_width(column)) {
      sheet.set_column_width(column, width);
      widened.insert(column);
    }
  }
  // Row 4 of the look workbook is its header and row 5 its body model; they land on row 6 and on
  // every row from 7 to last_body_row. The fallback heights apply when the look rows carry none.
  sheet.set_row_height(6, look->row_height(4).value_or(32.25));
  double body_height = look->row_height(5).value_or(20.1);
  for (int row = kSummaryFirstBodyRow; row <= last_body_row; ++row) sheet.set_row_height(row, body_height);
  for (int column = kColumnB; column <= kColumnG; ++column) {
    _copy_visual_cell_style(*look, 4, column, sheet, 6, column);
    // Has to follow the copy, which brings the look's own alignment along. Body cells are not
    // centred again, so they keep the alignment of look row 5.
    centre_both(sheet, 6, column);
    for (int row = kSummaryFirstBodyRow; row <= last_body_row; ++row) {
      _copy_visual_cell_style(*look, 5, column, sheet, row, column);
    }
  }
  return widened;
}

// Last pass over SUMMARY. It has to run after the look is applied, because the title band borrows
// the fill, border and font colour that the header row has by then.
void finalize_summary_sheet(Worksheet& sheet, int last_body_row, const std::set<int>& widen) {
  _set_cell_value(sheet, 1, kColumnB, std::string("SUMMARY"));
  CellStyle header = sheet.style(6, kColumnB);
  CellStyle title = sheet.style(1, kColumnB);
  title.fill = header.fill;
  title.border = header.border;
  title.alignment.horizontal = "center";
  title.alignment.vertical = "center";
  title.font.bold = true;
  // A header font without a colour leaves the title its own colour.
  if (header.font.color.is_set()) title.font.color = header.font.color;
  sheet.set_style(1, kColumnB, title);

  for (int column : widen) {
    // Widens by a fifth, so 20 becomes 24, and stops at 255, the widest column Excel accepts.
    // Columns without a width of their own are passed over.
    if (auto width = sheet.column_width(column)) sheet.set_column_width(column, std::min(255.0, *width * 1.2));
  }

  int last = sheet.last_row();
  // Rows below the body may still hold values, fills and borders of an earlier, longer table. They
  // are emptied and stripped here, while their fonts stay.
  for (int row = last_body_row + 1; row <= last; ++row) {
    sheet.set_row_height(row, 20.1);
    for (int column = kColumnB; column <= kColumnG; ++column) {
      if (sheet.has_cell(row, column)) sheet.clear_value(row, column);
      CellStyle style = sheet.style(row, column);
      style.fill = xlsx::Fill{};
      style.border = xlsx::Border{};
      style.alignment.horizontal = "center";
      style.alignment.vertical = "center";
      sheet.set_style(row, column, style);
    }
  }
}

}  // namespace

// Two views of the results are used side by side: the concrete, steel and formwork rows come from
// the expanded items, while totals and procurement come from the items as given. Procurement takes
// the totals and the concrete materials as input, so it has to be built after both.
StructureWorkbookData _build_structure_workbook_data(const std::vector<engine::CalculationResult>& items,
                                                     const engine::LossFactors& loss,
                                                     const engine::ReuseFactors& reuse) {
  StructureWorkbookData data;
  auto expanded = export_utils::_expand_items_for_export(items);
  data.totals = engine::aggregate_project_data(items, loss, reuse);
  data.concrete = _build_concrete_rows(expanded, loss);
  data.schedule = _build_steel_rows(expanded);
  data.formwork = _build_formwork_rows(expanded, loss);
  data.procurement = _build_structure_procurement_rows(items, loss, reuse, data.totals, data.concrete.materials);
  // Index 7 is the WEIGHT field. Adding up the schedule's own rows makes the nett weight in
  // SUMMARY agree with what BESI BETON lists.
  for (const auto& row : data.schedule) data.steel_nett_weight += number_of(row.at(7));
  for (const auto& [dia, steel] : data.totals.steel_by_dia) data.steel_weight_with_loss += steel.total_weight_with_loss;
  return data;
}

void _rebuild_summary_sheet_from_reference(Workbook& workbook, const fs::path& reference_path) {
  Workbook reference_book = Workbook::open(reference_path, xlsx::OpenMode::read_only);
  const Worksheet* reference = reference_book.find_sheet("SUMMARY");
  // Returns before anything is removed, so a reference without SUMMARY leaves the workbook's own
  // sheet in place.
  if (reference == nullptr) return;
  // The old sheet has to go first, since two sheets of a workbook cannot share a name.
  if (workbook.has_sheet("SUMMARY")) workbook.remove_sheet("SUMMARY");
  workbook.add_sheet("SUMMARY", 0).copy_cells_and_layout_from(*reference);
}

// Writes the project block to rows 2 to 5 and then three lists side by side from row 7: concrete
// in B and C, steel in D and E, formwork in F and G. The longest list sets the body length, and
// the steps after that depend on last_body_row.
void _fill_summary_sheet(Worksheet& sheet, const Json& project, const StructureWorkbookData& data,
                         const std::optional<fs::path>& look_path, bool widen_all_columns) {
  _set_cell_value(sheet, 2, 3, project_text(project, "name", "Project"));
  _set_cell_value(sheet, 3, 3, project_text(project, "location", "-"));
  _set_cell_value(sheet, 4, 3, project_text(project, "date", "-"));
  // The local time of this rendering, stored as text and not as an Excel date.
  _set_cell_value(sheet, 5, 3, to_utf8(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm")));

  const auto& totals = data.totals;
  const auto& materials = data.concrete.materials;
  std::vector<SummaryEntry> concrete = {{"Beton Nett (m3)", totals.volume_nett, 3},
                                        {"Beton + Loss (m3)", totals.volume_with_loss, 3},
                                        {"Jumlah Pasir (m3)", materials.sand, 3},
                                        {"Jumlah Batu Split (m3)", materials.split, 3},
                                        {"Jumlah Semen (Sak @50kg)", materials.cement, 2}};
  std::vector<SummaryEntry> steel = {{"Besi Nett / BBS (kg)", data.steel_nett_weight, 2},
                                     {"Besi + Loss / Procurement (kg)", data.steel_weight_with_loss, 2}};
  for (const auto& [dia, line] : totals.steel_by_dia) {
    // A bar count with 0 decimals is stored as a whole number. The list gains one line for each
    // diameter in the totals.
    steel.push_back({"D" + std::to_string(dia) + " (btg)", static_cast<double>(line.bars_std), 0});
  }
  std::vector<SummaryEntry> formwork = {
      {"Bekisting Nett (m2)", totals.formwork_nett, 2},
      {"Bekisting + Loss (m2)", totals.formwork_with_loss, 2},
      {"Luas Plywood (m2)", totals.formwork_by_type.plywood_with_loss, 2},
      {"Jumlah Plywood (lbr)", static_cast<double>(totals.plywood.to_buy), 0},
      {"Luas Batako (m2)", totals.formwork_by_type.batako_with_loss, 2},
      {"Jumlah Batako (pcs)", static_cast<double>(totals.batako.pieces), 0}};

  // The formwork list has six entries, so the body never falls below the template's six rows. With
  // seven diameters steel has 2 + 7 = 9 entries: last_body_row is 6 + 9 = 15, and three rows are
  // inserted at row 13.
  int body = static_cast<int>(std::max({concrete.size(), steel.size(), formwork.size()}));
  int last_body_row = kSummaryFirstBodyRow - 1 + body;
  if (body > kSummaryTemplateBodyRows) {
    int extra = body - kSummaryTemplateBodyRows;
    int at = kSummaryModelRow + 1;
    sheet.insert_rows(at, extra);
    for (int row = at; row < at + extra; ++row) {
      _copy_row_style(sheet, kSummaryModelRow, row, kColumnB, kColumnG);
      sheet.set_row_height(row, 20.1);
    }
  }
  // Clears down to the sheet's last row, not just the body, so that labels of an earlier, longer
  // list do not remain under a shorter one. It has to come before the lists are written.
  _clear_values(sheet, kSummaryFirstBodyRow, sheet.last_row(), kColumnB, kColumnG);

  auto write_list = [&](const std::vector<SummaryEntry>& entries, int label_column) {
    int row = kSummaryFirstBodyRow;
    for (const auto& entry : entries) {
      _set_cell_value(sheet, row, label_column, entry.label);
      _set_numeric_cell_value(sheet, row, label_column + 1, entry.value, entry.decimals);
      ++row;
    }
  };
  write_list(concrete, 2);
  write_list(steel, 4);
  write_list(formwork, 6);
  for (int row = kSummaryFirstBodyRow; row <= last_body_row; ++row) {
    _set_cell_alignment(sheet, row, kColumnB, "left", "center");
    for (int column = 3; column <= kColumnG; ++column) _set_cell_alignment(sheet, row, column);
  }

  // A set, so a column named by both the look workbook and widen_all_columns is still widened only
  // once.
  std::set<int> widen;
  // Runs after the alignments above and replaces them with those of the look workbook where there
  // is one.
  if (look_path) widen = apply_summary_look(sheet, *look_path, last_body_row);
  if (widen_all_columns) {
    for (int column = kColumnB; column <= kColumnG; ++column) widen.insert(column);
  }
  finalize_summary_sheet(sheet, last_body_row, widen);
  _fit_print_area_rows(sheet, 6, last_body_row);
}

namespace {

constexpr int kPaperA4 = 9;

// Every sheet prints on A4 in its own orientation; SUMMARY one page wide, as many pages
// tall as it needs, so that its title band and the project name stay on one page across.
void set_print_pages(Workbook& workbook) {
  for (size_t i = 0; i < workbook.sheet_count(); ++i) {
    Worksheet& sheet = workbook.sheet_at(i);
    xlsx::PageSetup page = sheet.page_setup();
    xlsx::PageSetup wanted = page;
    wanted.paper_size = kPaperA4;
    if (sheet.name() == "SUMMARY") {
      wanted.fit_to_width = 1;
      wanted.fit_to_height = 0;
    }
    // Sheets whose setup already matches are not written to.
    if (wanted != page) sheet.set_page_setup(wanted);
  }
}

}  // namespace

void _render_project_excel_workbook(Workbook& workbook, const Json& project,
                                    const std::vector<engine::CalculationResult>& items,
                                    const engine::LossFactors& loss, const engine::ReuseFactors& reuse,
                                    RenderSource source) {
  std::vector<std::string> missing;
  for (const auto& name : REQUIRED_EXCEL_SHEETS) {
    if (!workbook.has_sheet(name)) missing.push_back(name);
  }
  // Checked before anything is changed, and the names are gathered first so that one message lists
  // every missing sheet.
  if (!missing.empty()) throw InvalidInputError("Template tidak valid. Sheet hilang: " + join(missing, ", "));

  // The rows are made before any sheet is read, so that the copies of the project they are
  // made from are gone before the cells of a large workbook take their place.
  StructureWorkbookData data = _build_structure_workbook_data(items, loss, reuse);
  bool rebuilt = false;
  if (auto reference = _resolve_summary_style_template_path()) {
    _rebuild_summary_sheet_from_reference(workbook, *reference);
    rebuilt = true;
  }
  workbook.sheet("BESI BETON").set_column_width(7, 40.0);

  // Fetched only after the rebuild, which may have removed the earlier SUMMARY; a reference taken
  // before it would point to a sheet that is gone.
  Worksheet& summary = workbook.sheet("SUMMARY");
  // A linked workbook that was not rebuilt already has widened columns. Widening all of them at
  // every update would take a width of 20 to 24, then 28.8, and so on.
  _fill_summary_sheet(summary, project, data, _resolve_architecture_summary_style_template_path(),
                      rebuilt || source == RenderSource::template_copy);
  // Each sheet's rows go once they are in their cells, so that they never all meet the
  // cells of every sheet.
  _fill_beton_sheet(workbook.sheet("BETON"), data);
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  std::vector<ReportRow>().swap(data.concrete.rows);
  Worksheet& schedule = workbook.sheet("BESI BETON");
  int first_schedule_row = _fill_besi_beton_sheet(schedule, data);
  std::vector<ReportRow>().swap(data.schedule);
  _fill_formwork_sheet(workbook.sheet("FORMWORK"), data);
  std::vector<ReportRow>().swap(data.formwork);
  // Read after the fill, when the schedule has its final length. Columns I, J, K and M are then
  // centred from the first data row down.
  int last = schedule.last_row();
  for (int row = first_schedule_row; row <= last; ++row) {
    for (int column : {9, 10, 11, 13}) _set_cell_alignment(schedule, row, column);
  }
  _build_structure_procurement_sheet(workbook, project, data.procurement, summary);
  // Comes last so that the procurement sheet, built just before, gets its paper size too.
  set_print_pages(workbook);
}

// Folder creation sits inside the same try as the write, so a folder that cannot be made is also
// reported as an OperationError naming the path.
fs::path _save_workbook_safe(Workbook& workbook, const fs::path& path) {
  try {
    // A bare file name has no parent path, and there is then no folder to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    workbook.save(path);
  } catch (const xlsx::FileLockedError&) {
    throw OperationError(locked_message(path));
  } catch (const std::exception& error) {
    throw OperationError("Gagal menyimpan file Excel ke path berikut:\n" + path.string() + "\n\n" + error.what());
  }
  return path;
}

fs::path export_project_excel(const fs::path& file_path, const Json& project,
                              const std::vector<engine::CalculationResult>& items, const engine::LossFactors& loss,
                              const engine::ReuseFactors& reuse, const std::optional<fs::path>& template_path) {
  if (items.empty()) throw InvalidInputError("Tidak ada item untuk diexport.");
  fs::path source = template_path ? *template_path : _resolve_template_path();
  // Opened outside any try, so a failure to load the template reaches the caller with its own type
  // and text.
  Workbook workbook = Workbook::open(source);
  _render_project_excel_workbook(workbook, project, items, loss, reuse, RenderSource::template_copy);
  return _save_workbook_safe(workbook, file_path);
}

fs::path update_project_excel(const fs::path& file_path, const Json& project,
                              const std::vector<engine::CalculationResult>& items, const engine::LossFactors& loss,
                              const engine::ReuseFactors& reuse) {
  if (items.empty()) throw InvalidInputError("Tidak ada item untuk diupdate ke Excel.");
  std::error_code error;
  // The error_code overload does not throw, so a path that cannot be examined is reported as not
  // found as well.
  if (!fs::exists(file_path, error)) throw NotFoundError("Workbook linked tidak ditemukan:\n" + file_path.string());
  // An optional lets the workbook be opened inside the try and used after it. Errors from
  // rendering thus keep their own type instead of being reported as a failure to open.
  std::optional<Workbook> workbook;
  try {
    workbook.emplace(Workbook::open(file_path));
  } catch (const xlsx::FileLockedError&) {
    throw OperationError(locked_message(file_path));
  } catch (const std::exception& failure) {
    throw OperationError("Gagal membuka workbook linked:\n" + file_path.string() + "\n\n" + failure.what());
  }
  _render_project_excel_workbook(*workbook, project, items, loss, reuse, RenderSource::linked_workbook);
  return _save_workbook_safe(*workbook, file_path);
}

}  // namespace kalvoro::reports
