/*
 * Exports a project as a landscape A4 PDF with three sections: concrete, steel and formwork.
 * export_project_pdf turns the calculation items into rows and totals, the table builders lay
 * these out, and the document receives the tables in reading order before it is rendered to bytes
 * and written to disk. Cell text passes through pdf_cell, where pdf_text formats the value and
 * pdf_style looks up a style by name in one table built on first use. Table areas are given as
 * first column, first row, last column, last row, counted from 0, with -1 for the last.
 */
#include "core/reports/pdf_report.h"

#include <fmt/format.h>

#include <map>
#include <set>

#include "core/common/atomic_file.h"
#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/aggregation.h"
#include "core/engine/export_items.h"
#include "core/pdf/document.h"
#include "core/pdf/fonts.h"

namespace kalvoro::reports {

namespace {

using engine::AggregatedTotals;
using engine::CalculationResult;
using export_utils::_fmt;
using pdf::Alignment;
using pdf::CellPadding;
using pdf::Colour;
using pdf::LineStyle;
using pdf::Paragraph;
using pdf::ParagraphStyle;
using pdf::Table;
using pdf::VerticalAlignment;

const Colour kNavy = Colour::from_hex("#203D67");
const Colour kGrid = Colour::from_hex("#D6DFEC");
const Colour kSoftNavy = Colour::from_hex("#EAF0F8");
const Colour kAlternate = Colour::from_hex("#F7FAFE");
const Colour kProjectLabel = Colour::from_hex("#F3F7FC");
const Colour kFooterLine = Colour::from_hex("#B8C6D9");
const Colour kFooterText = Colour::from_hex("#607796");

constexpr pdf::Margins kMargins{16.0, 16.0, 18.0, 22.0};
// UTF-8 for U+00A0. Line breaking gives no lines for blank text but treats this character as a
// glyph, so a cell holding it keeps one line.
const std::string kNbsp = "\xC2\xA0";

ParagraphStyle make_style(const char* name, std::string_view font, double size, double leading,
                          const char* colour, Alignment alignment, double space_after = 0.0) {
  ParagraphStyle style;
  style.name = name;
  style.font = std::string(font);
  style.size = size;
  style.leading = leading;
  style.colour = Colour::from_hex(colour);
  style.alignment = alignment;
  style.space_after = space_after;
  return style;
}

const std::map<std::string, ParagraphStyle>& styles() {
  using pdf::kHelvetica;
  using pdf::kHelveticaBold;
  // Built once, on the first call, and not changed afterwards, so the references pdf_style returns
  // stay valid.
  static const std::map<std::string, ParagraphStyle> table = [] {
    std::map<std::string, ParagraphStyle> s;
    // The pair copies style.name into its key first and then moves the style into its value. A
    // second style with the same name would be dropped, because emplace keeps the existing entry.
    auto add = [&](ParagraphStyle style) { s.emplace(style.name, std::move(style)); };
    add(make_style("PdfSheetTitle", kHelveticaBold, 16, 18, "#0B1D3A", Alignment::centre, 4));
    add(make_style("PdfSheetSubtitle", kHelvetica, 8.6, 10, "#4A6382", Alignment::centre, 8));
    // The styles with white text belong on rows with the kNavy background; on a white row their
    // text would not show. Change a heading row's style and background together.
    add(make_style("PdfHead", kHelveticaBold, 7.2, 8.6, "#FFFFFF", Alignment::centre));
    add(make_style("PdfHeadLight", kHelveticaBold, 7.0, 8.4, "#FFFFFF", Alignment::centre));
    add(make_style("PdfBandHead", kHelveticaBold, 7.2, 8.6, "#FFFFFF", Alignment::centre));
    add(make_style("PdfSubHead", kHelveticaBold, 6.7, 8.0, "#FFFFFF", Alignment::centre));
    add(make_style("PdfCell", kHelvetica, 6.8, 8.2, "#1F3657", Alignment::centre));
    add(make_style("PdfCellLeft", kHelvetica, 6.8, 8.2, "#1F3657", Alignment::left));
    add(make_style("PdfTotal", kHelveticaBold, 6.8, 8.2, "#0B1D3A", Alignment::centre));
    add(make_style("PdfSummaryLabel", kHelveticaBold, 7.4, 9, "#0B1D3A", Alignment::left));
    add(make_style("PdfSummaryValue", kHelveticaBold, 7.4, 9, "#1F3657", Alignment::centre));
    add(make_style("PdfProjectLabel", kHelveticaBold, 7.3, 9, "#17314F", Alignment::left));
    add(make_style("PdfProjectValue", kHelveticaBold, 7.4, 9, "#1F3657", Alignment::left));
    add(make_style("PdfSteelDiaLabel", kHelveticaBold, 7.0, 8.6, "#FFFFFF", Alignment::centre));
    add(make_style("PdfSteelDiaValue", kHelveticaBold, 7.2, 8.6, "#1F3657", Alignment::centre));
    return s;
  }();
  return table;
}

LineStyle grid_line(double width) { return {width, kGrid}; }
// Copies kGrid, so it has to stay below that definition: objects at namespace scope are
// initialised from top to bottom.
const LineStyle kBox{0.9, kGrid};

Paragraph text_cell(std::string text, const std::string& style_name) {
  return pdf_cell(RowValue(std::move(text)), style_name);
}

// Body rows of a table in the alternate colour: every second body row, counted from the
// first body row at `first_body`.
void alternate_rows(Table& table, int first_body, int body_rows) {
  // With first_body 2 and five body rows, i takes 1 and 3, so rows 3 and 5 are shaded. body_rows
  // must leave out a total row, or the shading could reach it.
  for (int i = 1; i < body_rows; i += 2) table.background({0, first_body + i, -1, first_body + i}, kAlternate);
}

std::string project_text(const Json& project, const char* key, const char* fallback) {
  return export_utils::_safe_text(find_key(project, key), fallback);
}

Table project_info_table(const Json& project) {
  Table table({{text_cell("NAMA PROYEK", "PdfProjectLabel"),
                text_cell(project_text(project, "name", "Project"), "PdfProjectValue")},
               {text_cell("LOKASI", "PdfProjectLabel"), text_cell(project_text(project, "location", "-"), "PdfProjectValue")},
               {text_cell("TANGGAL", "PdfProjectLabel"), text_cell(project_text(project, "date", "-"), "PdfProjectValue")}},
              {12, 28});
  table.background({0, 0, -1, -1}, Colour::white())
      .background({0, 0, 0, -1}, kProjectLabel)
      .grid({0, 0, -1, -1}, grid_line(0.5))
      .box({0, 0, -1, -1}, kBox)
      .padding({6, 6, 4, 4})
      .vertical_alignment({0, 0, -1, -1}, VerticalAlignment::middle);
  return table;
}

Table build_concrete_summary_table(const AggregatedTotals& totals, const MaterialTotals& materials) {
  Table table({{text_cell("SUMMARY VOLUME BETON", "PdfHead")},
               {text_cell("BETON (m3)", "PdfSteelDiaLabel"), text_cell("PASIR (m3)", "PdfSteelDiaLabel"),
                text_cell("SEMEN (zak)", "PdfSteelDiaLabel"), text_cell("BATU SPLIT (m3)", "PdfSteelDiaLabel")},
               {text_cell(_fmt(totals.volume_with_loss, 3), "PdfSteelDiaValue"),
                text_cell(_fmt(materials.sand, 3), "PdfSteelDiaValue"),
                text_cell(_fmt(materials.cement, 2), "PdfSteelDiaValue"),
                text_cell(_fmt(materials.split, 3), "PdfSteelDiaValue")}},
              {1, 1, 1, 1});
  // The title and the column names stay with the values.
  table.keep_with_next(2)
      .span({0, 0, -1, 0})
      .background({0, 0, -1, 1}, kNavy)
      .background({0, 2, -1, 2}, Colour::white())
      .grid({0, 0, -1, -1}, grid_line(0.45))
      .box({0, 0, -1, -1}, kBox)
      .padding({6, 6, 4.5, 4.5})
      .vertical_alignment({0, 0, -1, -1}, VerticalAlignment::middle);
  return table;
}

// Lays out a heading row, one row per entry of concrete.rows, then one total row. The ten
// captions, the ten widths and the cells of each row have to agree in order and number.
Table build_concrete_table(const ConcreteRows& concrete) {
  std::vector<Table::Row> rows;
  Table::Row header;
  for (const char* caption : {"NO", "ELEMENT", "AS/GRID", "MUTU", "VOLUME NETT (m3)", "VOLUME + LOSS (m3)",
                              "SEMEN (zak)", "PASIR (m3)", "BATU SPLIT (m3)", "B0(M3)"}) {
    header.push_back(text_cell(caption, "PdfHead"));
  }
  rows.push_back(std::move(header));
  for (const auto& values : concrete.rows) {
    Table::Row row;
    for (size_t c = 0; c < values.size(); ++c) row.push_back(pdf_cell(values[c], c == 1 ? "PdfCellLeft" : "PdfCell"));
    rows.push_back(std::move(row));
  }
  Table::Row total;
  for (const auto& value : concrete.total) total.push_back(pdf_cell(value, "PdfTotal"));
  rows.push_back(std::move(total));

  Table table(std::move(rows), {5, 13, 10, 8, 12, 12, 10, 10, 12, 8});
  // The table can grow past one page, so its heading row is repeated; the short summary tables use
  // keep_with_next instead.
  table.repeat_rows(1).background({0, 0, -1, 0}, kNavy);
  // Counts concrete.rows because rows has been moved into the table. With four entries, rows 2 and
  // 4 are shaded and the total is row 5, which the background below reaches as -1.
  alternate_rows(table, 1, static_cast<int>(concrete.rows.size()));
  table.background({0, -1, -1, -1}, kSoftNavy)
      .grid({0, 0, -1, -1}, grid_line(0.45))
      .box({0, 0, -1, -1}, kBox)
      .padding({4, 4, 5, 5})
      .vertical_alignment({0, 0, -1, -1}, VerticalAlignment::middle);
  return table;
}

Table build_steel_diameter_summary_table(const AggregatedTotals& totals) {
  std::vector<Table::Row> rows = {
      {text_cell("SUMMARY VOLUME BESI", "PdfHead")},
      {text_cell("DIAMETER", "PdfSteelDiaLabel"), text_cell("PANJANG + LOSS (m)", "PdfSteelDiaLabel"),
       text_cell("JUMLAH BATANG 12M", "PdfSteelDiaLabel"), text_cell("BERAT + LOSS (kg)", "PdfSteelDiaLabel")}};
  for (const auto& [dia, entry] : totals.steel_by_dia) {
    rows.push_back({text_cell("D" + std::to_string(dia), "PdfSteelDiaValue"),
                    text_cell(_fmt(entry.total_length_with_loss, 2), "PdfSteelDiaValue"),
                    text_cell(std::to_string(entry.bars_std), "PdfSteelDiaValue"),
                    text_cell(_fmt(entry.total_weight_with_loss, 2), "PdfSteelDiaValue")});
  }
  // Without steel one placeholder row is added, so the two heading rows tied by keep_with_next
  // have a row to stay with.
  if (totals.steel_by_dia.empty()) {
    rows.push_back({text_cell("-", "PdfSteelDiaValue"), text_cell("-", "PdfSteelDiaValue"),
                    text_cell("0", "PdfSteelDiaValue"), text_cell("0.00", "PdfSteelDiaValue")});
  }
  // Leaves out the two heading rows, and is taken before rows is moved into the table. With three
  // diameters body is 3 and rows 2 and 4 are shaded, so unlike alternate_rows the shading starts
  // on the first body row.
  int body = static_cast<int>(rows.size()) - 2;
  Table table(std::move(rows), {10, 16, 14, 14});
  table.keep_with_next(2).span({0, 0, -1, 0}).background({0, 0, -1, 1}, kNavy);
  // The first, third ... diameter rows.
  for (int i = 0; i < body; i += 2) table.background({0, 2 + i, -1, 2 + i}, kAlternate);
  table.grid({0, 0, -1, -1}, grid_line(0.45))
      .box({0, 0, -1, -1}, kBox)
      .padding({5, 5, 4.5, 4.5})
      .vertical_alignment({0, 0, -1, -1}, VerticalAlignment::middle);
  return table;
}

// The heading has two rows of 14 cells. Row 0 holds seven captions, the band title and six
// fillers; row 1 holds seven fillers and the seven captions under the band. The fillers keep both
// rows at full width, so the column indexes in the spans match.
Table build_steel_table(const std::vector<ReportRow>& schedule) {
  std::vector<Table::Row> rows(2);
  for (const char* caption : {"NO", "ELEMENT", "AS/GRID", "DIMENSI (mm)", "L BENTANG (mm)", "SUB-ELEMENT", "DIAMETER"}) {
    rows[0].push_back(text_cell(caption, "PdfHeadLight"));
    rows[1].push_back(text_cell("", "PdfHeadLight"));
  }
  rows[0].push_back(text_cell("BAR BENDING SCHEDULE", "PdfBandHead"));
  for (int i = 0; i < 6; ++i) rows[0].push_back(text_cell("", "PdfBandHead"));
  for (const char* caption : {"WEIGHT (Kg)", "BATANG (PCS)", "CUTTING (mm)", "SIZE STIRRUP (mm)",
                              "JUMLAH STIRRUP (Pcs)", "SISA POTONGAN", "TERPAKE"}) {
    rows[1].push_back(text_cell(caption, "PdfSubHead"));
  }
  // Columns with left-aligned text, counted from 0: for example 1 is ELEMENT and 10 is SIZE
  // STIRRUP. Moving a caption means changing these indexes, the widths, and the weight index that
  // export_project_pdf reads.
  static const std::set<size_t> left_columns = {1, 3, 5, 10, 12, 13};
  for (const auto& values : schedule) {
    Table::Row row;
    for (size_t c = 0; c < values.size(); ++c) {
      row.push_back(pdf_cell(values[c], left_columns.count(c) ? "PdfCellLeft" : "PdfCell"));
    }
    rows.push_back(std::move(row));
  }
  Table table(std::move(rows), {4, 8, 8, 13, 10, 20, 8, 8, 7, 10, 12, 10, 10, 12});
  table.repeat_rows(2);
  // Columns 0 to 6 each merge their two heading cells downwards; the band title then merges
  // columns 7 to 13 across row 0 only, leaving row 1 for the captions under it.
  for (int c = 0; c < 7; ++c) table.span({c, 0, c, 1});
  table.span({7, 0, 13, 0}).background({0, 0, -1, 1}, kNavy);
  alternate_rows(table, 2, static_cast<int>(schedule.size()));
  table.grid({0, 0, -1, -1}, grid_line(0.4))
      .box({0, 0, -1, -1}, kBox)
      .padding({3.5, 3.5, 4.2, 4.2})
      .vertical_alignment({0, 0, -1, -1}, VerticalAlignment::middle);
  return table;
}

// The two weights are summed separately by the caller, the first from the schedule rows and the
// second from the totals by diameter.
Table build_steel_totals_table(double scheduled_weight, double weight_with_loss) {
  Table table({{text_cell("TOTAL BESI NETT / BBS (kg)", "PdfSummaryLabel"),
                text_cell(_fmt(scheduled_weight, 3), "PdfSummaryValue")},
               {text_cell("TOTAL BESI + LOSS / PROCUREMENT (kg)", "PdfSummaryLabel"),
                text_cell(_fmt(weight_with_loss, 3), "PdfSummaryValue")}},
              {30, 14});
  table.background({0, 0, -1, -1}, kSoftNavy)
      .grid({0, 0, -1, -1}, grid_line(0.45))
      .box({0, 0, -1, -1}, kBox)
      .padding({6, 6, 5, 5});
  return table;
}

Table build_formwork_table(const std::vector<ReportRow>& formwork) {
  std::vector<Table::Row> rows(1);
  for (const char* caption : {"NO", "ELEMENT", "TYPE", "FORMWORK NETT (m2)", "FORMWORK + LOSS (m2)", "JENIS FORMWORK"}) {
    rows[0].push_back(text_cell(caption, "PdfHead"));
  }
  for (const auto& values : formwork) {
    Table::Row row;
    for (size_t c = 0; c < values.size(); ++c) {
      // Columns 1, 2 and 5 (ELEMENT, TYPE and JENIS FORMWORK) are left-aligned, the others
      // centred.
      row.push_back(pdf_cell(values[c], c == 1 || c == 2 || c == 5 ? "PdfCellLeft" : "PdfCell"));
    }
    rows.push_back(std::move(row));
  }
  Table table(std::move(rows), {6, 18, 18, 16, 18, 24});
  table.repeat_rows(1).background({0, 0, -1, 0}, kNavy);
  alternate_rows(table, 1, static_cast<int>(formwork.size()));
  table.grid({0, 0, -1, -1}, grid_line(0.45))
      .box({0, 0, -1, -1}, kBox)
      .padding({4, 4, 5, 5})
      .vertical_alignment({0, 0, -1, -1}, VerticalAlignment::middle);
  return table;
}

Table build_formwork_summary_table(const AggregatedTotals& totals) {
  // Makes one row of label and value. The areas and the mortar volume arrive through _fmt, the two
  // counts through std::to_string, which would print a floating-point count with six decimals.
  auto line = [](const char* label, std::string value) {
    return Table::Row{text_cell(label, "PdfSummaryLabel"), text_cell(std::move(value), "PdfSummaryValue")};
  };
  Table table({{text_cell("RINGKASAN FORMWORK", "PdfHead")},
               line("Luas Formwork Total (m2)", _fmt(totals.formwork_with_loss, 2)),
               line("Luas Plywood (m2)", _fmt(totals.formwork_by_type.plywood_with_loss, 2)),
               line("Jumlah Plywood (lbr)", std::to_string(totals.plywood.to_buy)),
               line("Luas Batako (m2)", _fmt(totals.formwork_by_type.batako_with_loss, 2)),
               line("Jumlah Batako (pcs)", std::to_string(totals.batako.pieces)),
               line("Mortar Batako (m3)", _fmt(totals.batako.mortar, 3))},
              {30, 14});
  // "RINGKASAN FORMWORK" is never left apart from its lines.
  table.keep_with_next(1)
      .span({0, 0, -1, 0})
      .background({0, 0, -1, 0}, kNavy)
      .background({0, 1, -1, -1}, Colour::white())
      .grid({0, 0, -1, -1}, grid_line(0.45))
      .box({0, 0, -1, -1}, kBox)
      .padding({6, 6, 5, 5});
  return table;
}

// Each section calls this first, so the project data stands above its title. Blocks are laid out
// in the order they are added, with spacers between the table, the titles and what follows.
void add_section_header(pdf::Document& document, const Json& project, const char* title, const char* subtitle) {
  document.add(project_info_table(project));
  document.add(pdf::Spacer{7});
  document.add(Paragraph{title, pdf_style("PdfSheetTitle")});
  document.add(Paragraph{subtitle, pdf_style("PdfSheetSubtitle")});
  document.add(pdf::Spacer{8});
}

// Text counts as zero, even text that looks like a number: a cell holding the string "12.5" adds 0
// to a sum. A weight must be a long long or a double to be counted.
double number_or_zero(const RowValue& value) {
  if (const auto* whole = std::get_if<long long>(&value)) return static_cast<double>(*whole);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  return 0.0;
}

// Handed to the document as its on_page callback. The ends of the line follow the page width and
// margins, but the heights 16 and 7 are fixed, so look at them when kMargins changes.
void draw_page(pdf::PageCanvas& canvas) {
  double left = canvas.margins().left;
  double right = canvas.width() - canvas.margins().right;
  canvas.draw_line(left, 16, right, 16, {0.6, kFooterLine});
  canvas.draw_text(left, 7, "Kalvoro Vantor Edition", pdf::kHelvetica, 7.2, kFooterText);
  canvas.draw_text_right(right, 7, fmt::format("Page {}", canvas.page_number()), pdf::kHelvetica, 7.2, kFooterText);
}

}  // namespace

// A value that is neither text nor a number would leave text empty and become kNbsp, as blank text
// does. A numeric 0 prints as 0. The trim only tests for blank text; other text keeps its outer
// blanks.
std::string pdf_text(const RowValue& value) {
  std::string text;
  if (const auto* s = std::get_if<std::string>(&value)) text = *s;
  else if (const auto* whole = std::get_if<long long>(&value)) text = std::to_string(*whole);
  else if (const auto* real = std::get_if<double>(&value)) text = shortest_real(*real);
  return trim(text).empty() ? kNbsp : text;
}

// Returns a reference into the shared table, not a copy. A misspelt name is found only at run time
// and throws, which ends an export before its file is written.
const ParagraphStyle& pdf_style(const std::string& name) {
  auto found = styles().find(name);
  if (found == styles().end()) throw InvalidInputError("Gaya paragraf PDF tidak dikenal: \"" + name + "\".");
  return found->second;
}

Paragraph pdf_cell(const RowValue& value, const std::string& style_name) {
  return Paragraph{pdf_text(value), pdf_style(style_name)};
}

std::filesystem::path export_project_pdf(const std::filesystem::path& file_path, const Json& project,
                                         const std::vector<CalculationResult>& items, const engine::LossFactors& loss,
                                         const engine::ReuseFactors& reuse) {
  if (items.empty()) throw InvalidInputError("Tidak ada item untuk diexport.");
  // A project that is not an object, such as null or a list, is replaced by an empty object, so
  // the key lookups below still have an object to search.
  const Json project_map = project.is_object() ? project : Json::object();

  // The rows of the three tables come from the expanded items, while the totals are aggregated
  // from the items as passed in. _build_steel_rows takes no loss factors; for steel they enter
  // through totals.
  auto expanded = export_utils::_expand_items_for_export(items);
  auto concrete = _build_concrete_rows(expanded, loss);
  auto schedule = _build_steel_rows(expanded);
  auto formwork = _build_formwork_rows(expanded, loss);
  auto totals = engine::aggregate_project_data(items, loss, reuse);

  double scheduled_weight = 0.0;
  // Index 7 is the WEIGHT column of build_steel_table, so each schedule row needs at least eight
  // cells. Rows holding 12.5, blank text and 7.5 add up to 20.
  for (const auto& row : schedule) scheduled_weight += number_or_zero(row[7]);
  double weight_with_loss = 0.0;
  for (const auto& [dia, entry] : totals.steel_by_dia) weight_with_loss += entry.total_weight_with_loss;

  pdf::DocumentSettings settings;
  settings.page_size = pdf::PageSize::a4().landscape();
  settings.margins = kMargins;
  settings.title = "Kalvoro - " + project_text(project_map, "name", "Project");
  settings.author = "Kalvoro";
  pdf::Document document(settings);
  document.on_page(draw_page);

  add_section_header(document, project_map, "OUTPUT BETON (MIX DESIGN SNI 7656:2012)",
                     "Halaman PDF ini mengikuti sheet BETON pada export Excel, termasuk baris TOTAL.");
  document.add(build_concrete_summary_table(totals, concrete.materials));
  document.add(pdf::Spacer{8});
  document.add(build_concrete_table(concrete));

  // A break comes before the second and third sections, so each of them starts on a new page.
  document.add(pdf::PageBreak{});
  add_section_header(document, project_map, "OUTPUT BESI BETON - BAR BENDING SCHEDULE",
                     "Halaman PDF ini mengikuti sheet BESI BETON pada export Excel. Total BBS = nett, sedangkan "
                     "+loss dipakai untuk procurement.");
  document.add(build_steel_diameter_summary_table(totals));
  document.add(pdf::Spacer{8});
  document.add(build_steel_table(schedule));
  document.add(pdf::Spacer{8});
  document.add(build_steel_totals_table(scheduled_weight, weight_with_loss));

  document.add(pdf::PageBreak{});
  add_section_header(document, project_map, "OUTPUT FORMWORK",
                     "Halaman PDF ini mengikuti sheet FORMWORK pada export Excel, lengkap dengan ringkasan bekisting.");
  document.add(build_formwork_table(formwork));
  document.add(pdf::Spacer{8});
  document.add(build_formwork_summary_table(totals));

  // Rendering ends before the file system is touched, so an exception during layout creates no
  // folder and leaves an existing file as it was.
  auto bytes = document.render();
  // A bare file name such as report.pdf has no parent path, so there is no folder to create.
  if (file_path.has_parent_path()) std::filesystem::create_directories(file_path.parent_path());
  atomic_write_file(file_path, bytes);
  return file_path;
}

}  // namespace kalvoro::reports
