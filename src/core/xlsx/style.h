#pragma once
// The look of a cell as plain values: number format, font, fill, border, alignment and
// protection. A workbook keeps each distinct look once; these values travel between
// workbooks (a template's look copied into another file) and compare by value.
#include <optional>
#include <string>
#include <string_view>

namespace kalvoro::xlsx {

struct Color {
  enum class Kind { none, rgb, theme, indexed, automatic };
  Kind kind = Kind::none;
  std::string rgb;  // ARGB, eight upper-case hex digits, when kind is rgb
  int index = 0;    // theme or indexed colour number
  double tint = 0.0;

  // "203D67", "#203d67" or "FF203D67"; a text that is not six or eight hex digits
  // gives no colour.
  static Color from_rgb(std::string_view hex);
  static Color from_theme(int theme, double tint = 0.0);
  static Color from_indexed(int indexed);
  static Color automatic_color();
  bool is_set() const { return kind != Kind::none; }
  bool operator==(const Color&) const = default;
};

struct Font {
  std::optional<std::string> name;
  std::optional<double> size;  // points
  bool bold = false;
  bool italic = false;
  bool strike = false;
  bool outline = false;
  bool shadow = false;
  bool condense = false;
  bool extend = false;
  std::string underline;   // "", "single", "double", "singleAccounting", "doubleAccounting"
  std::string vert_align;  // "", "superscript", "subscript", "baseline"
  Color color;
  std::optional<int> family;
  std::optional<int> charset;
  std::string scheme;  // "", "minor", "major"
  bool operator==(const Font&) const = default;
};

struct Fill {
  // "none", "solid", "gray125" and the other pattern names of the file format.
  std::string pattern = "none";
  Color foreground;
  Color background;
  // A gradient fill is kept as the file wrote it; empty for pattern fills.
  std::string gradient_xml;

  static Fill solid(const Color& color);
  bool is_solid() const { return gradient_xml.empty() && pattern == "solid"; }
  bool operator==(const Fill&) const = default;
};

struct BorderSide {
  std::string style;  // "" (none), "thin", "medium", "thick", "double", "hair", "dashed", "dotted", ...
  Color color;
  bool is_set() const { return !style.empty(); }
  bool operator==(const BorderSide&) const = default;
};

struct Border {
  BorderSide left;
  BorderSide right;
  BorderSide top;
  BorderSide bottom;
  BorderSide diagonal;
  BorderSide vertical;
  BorderSide horizontal;
  bool diagonal_up = false;
  bool diagonal_down = false;

  // The same line on the left, right, top and bottom.
  static Border all(const BorderSide& side);
  bool operator==(const Border&) const = default;
};

struct Alignment {
  std::string horizontal;  // "", "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"
  std::string vertical;    // "", "top", "center", "bottom", "justify", "distributed"
  bool wrap_text = false;
  bool shrink_to_fit = false;
  bool justify_last_line = false;
  int indent = 0;
  int relative_indent = 0;
  int text_rotation = 0;
  int reading_order = 0;
  bool operator==(const Alignment&) const = default;
};

struct Protection {
  bool locked = true;
  bool hidden = false;
  bool operator==(const Protection&) const = default;
};

struct CellStyle {
  std::string number_format = "General";
  Font font;
  Fill fill;
  Border border;
  Alignment alignment;
  Protection protection;
  bool quote_prefix = false;
  // The named cell style this look derives from, as the workbook numbers them.
  int parent_style = 0;
  bool operator==(const CellStyle&) const = default;
};

// The number of a built-in number format ("0" -> 1, "0.00" -> 2), or nothing.
std::optional<int> builtin_number_format_id(std::string_view code);
// The code of a built-in number format id ("General" for 0), or nothing.
std::optional<std::string> builtin_number_format_code(int id);

// The number format with the given decimals: "0", "0.00", "0.000".
std::string decimals_format(int decimals);

}  // namespace kalvoro::xlsx
