/*
 * Builds colours, fills and borders from short inputs, and translates between the numbers and
 * codes of the built-in number formats. Both directions of that translation search the same small
 * table from the front, so an entry added there serves both.
 */
#include "core/xlsx/style.h"

#include <array>

namespace kalvoro::xlsx {

namespace {

struct BuiltinFormat {
  int id;
  const char* code;
};

// The number formats every spreadsheet program knows by number without writing them.
constexpr std::array<BuiltinFormat, 28> kBuiltinFormats{{
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},
    {14, "mm-dd-yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
}};

// ASCII only, without the C library's locale lookups: colours are built once per cell
// by the renderers.
bool is_hex(std::string_view text) {
  // An empty text passes this loop; from_rgb turns it away by its length instead.
  for (char c : text) {
    bool digit = c >= '0' && c <= '9';
    bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !letter) return false;
  }
  return true;
}

void append_upper(std::string& out, std::string_view text) {
  for (char c : text) out += (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

Color Color::from_rgb(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  Color color;
  if (!is_hex(hex)) return color;
  // Six digits get an opaque alpha in front, so "#203d67" becomes "FF203D67"; eight are taken as
  // ARGB. Any other length leaves the kind at none, which callers see through is_set.
  if (hex.size() == 6 || hex.size() == 8) {
    color.kind = Kind::rgb;
    color.rgb.reserve(8);
    if (hex.size() == 6) color.rgb = "FF";
    append_upper(color.rgb, hex);
  }
  return color;
}

Color Color::from_theme(int theme, double tint) {
  Color color;
  color.kind = Kind::theme;
  color.index = theme;
  color.tint = tint;
  return color;
}

Color Color::from_indexed(int indexed) {
  Color color;
  color.kind = Kind::indexed;
  color.index = indexed;
  return color;
}

Color Color::automatic_color() {
  Color color;
  color.kind = Kind::automatic;
  return color;
}

// Both colours are set alike, so the fill compares equal only to one that also names the
// background.
Fill Fill::solid(const Color& color) {
  Fill fill;
  fill.pattern = "solid";
  fill.foreground = color;
  fill.background = color;
  return fill;
}

Border Border::all(const BorderSide& side) {
  // The diagonal, vertical and horizontal sides stay unset.
  Border border;
  border.left = side;
  border.right = side;
  border.top = side;
  border.bottom = side;
  return border;
}

std::optional<int> builtin_number_format_id(std::string_view code) {
  for (const auto& format : kBuiltinFormats) {
    if (code == format.code) return format.id;
  }
  return std::nullopt;
}

std::optional<std::string> builtin_number_format_code(int id) {
  for (const auto& format : kBuiltinFormats) {
    if (format.id == id) return std::string(format.code);
  }
  return std::nullopt;
}

std::string decimals_format(int decimals) {
  // Zero and negative counts give a whole number format without a point; 3 gives "0." and three
  // zeros.
  if (decimals <= 0) return "0";
  return "0." + std::string(static_cast<size_t>(decimals), '0');
}

}  // namespace kalvoro::xlsx
