/*
 * Holds the palette and the cell styles that the sheet builders apply, so that the workbooks share
 * one look. make_template_looks builds the set from one base font and one grid border, deriving
 * several styles by copying a finished one and changing a few fields. Callers then pass the set
 * around by const reference and ask body_number for a cell style with a given number format.
 */
#pragma once
// The house look of the shipped template workbooks: navy headers with white bold text,
// light blue-grey grid lines, soft totals and label columns.
#include "core/xlsx/style.h"

namespace kalvoro::tools {

// Colours are six hex digits in red, green, blue order without a leading "#", the form handed to
// Color::from_rgb.
inline constexpr const char* kNavy = "203D67";
inline constexpr const char* kInk = "0B1D3A";
inline constexpr const char* kBodyText = "1F3657";
inline constexpr const char* kGrid = "D6DFEC";
inline constexpr const char* kSoftNavy = "EAF0F8";
inline constexpr const char* kLabelFill = "F3F7FC";
inline constexpr const char* kSubtitle = "4A6382";
inline constexpr const char* kGold = "E2B24B";

struct TemplateLooks {
  xlsx::CellStyle title;
  xlsx::CellStyle subtitle;
  xlsx::CellStyle project_label;
  xlsx::CellStyle project_value;
  xlsx::CellStyle header;
  xlsx::CellStyle group_header;  // a band over several columns
  xlsx::CellStyle body_text;     // left-aligned text cell
  xlsx::CellStyle body_center;   // centred text or number cell
  xlsx::CellStyle total;

  // A centred body cell with a number format.
  xlsx::CellStyle body_number(const char* format) const {
    // Works on a copy, so the shared body_center keeps its own format and one set of looks can
    // serve columns with different formats.
    xlsx::CellStyle look = body_center;
    look.number_format = format;
    return look;
  }
};

inline TemplateLooks make_template_looks() {
  using namespace xlsx;
  // Every bordered style uses this one thin line, so the grid changes in a single place.
  BorderSide grid{"thin", Color::from_rgb(kGrid)};
  Font base;
  base.name = "Calibri";
  base.size = 10.0;
  base.family = 2;
  base.color = Color::from_rgb(kBodyText);

  TemplateLooks looks;
  // Title and subtitle get neither fill nor border, which sets them apart from the table cells.
  looks.title.font = base;
  looks.title.font.size = 16.0;
  looks.title.font.bold = true;
  looks.title.font.color = Color::from_rgb(kInk);
  looks.title.alignment.horizontal = "left";
  looks.title.alignment.vertical = "center";

  looks.subtitle.font = base;
  looks.subtitle.font.size = 9.0;
  looks.subtitle.font.italic = true;
  looks.subtitle.font.color = Color::from_rgb(kSubtitle);
  looks.subtitle.alignment.horizontal = "left";
  looks.subtitle.alignment.vertical = "center";

  looks.project_label.font = base;
  looks.project_label.font.bold = true;
  looks.project_label.font.color = Color::from_rgb("17314F");
  looks.project_label.fill = Fill::solid(Color::from_rgb(kLabelFill));
  looks.project_label.border = Border::all(grid);
  looks.project_label.alignment.horizontal = "left";
  looks.project_label.alignment.vertical = "center";

  // Starts from the finished label style and so keeps its bold font, border and alignment; only
  // the fill and the font colour differ.
  looks.project_value = looks.project_label;
  looks.project_value.fill = Fill::solid(Color::from_rgb("FFFFFF"));
  looks.project_value.font.color = Color::from_rgb(kBodyText);

  looks.header.font = base;
  looks.header.font.bold = true;
  looks.header.font.color = Color::from_rgb("FFFFFF");
  looks.header.fill = Fill::solid(Color::from_rgb(kNavy));
  looks.header.border = Border::all(grid);
  looks.header.alignment.horizontal = "center";
  looks.header.alignment.vertical = "center";
  // Wrapping lets long captions break within narrow columns; the builders give header rows extra
  // height for it.
  looks.header.alignment.wrap_text = true;

  // Copied only after header is complete. A header setting added below this line would not reach
  // the bands.
  looks.group_header = looks.header;
  looks.group_header.font.color = Color::from_rgb(kGold);

  looks.body_text.font = base;
  looks.body_text.border = Border::all(grid);
  looks.body_text.alignment.horizontal = "left";
  looks.body_text.alignment.vertical = "center";
  looks.body_text.alignment.wrap_text = true;

  // The order matters from here on: body_center copies body_text and total copies body_center, so
  // a font, border or wrap change in body_text reaches all three as long as it is made above.
  looks.body_center = looks.body_text;
  looks.body_center.alignment.horizontal = "center";

  looks.total = looks.body_center;
  looks.total.font.bold = true;
  looks.total.font.color = Color::from_rgb(kInk);
  looks.total.fill = Fill::solid(Color::from_rgb(kSoftNavy));
  return looks;
}

}  // namespace kalvoro::tools
