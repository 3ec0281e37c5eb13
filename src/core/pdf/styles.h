#pragma once
// Page geometry, colours and paragraph styles of the report layout layer.
// Units are PDF points (1/72 inch); the page origin is its bottom-left corner.
#include <string>
#include <string_view>

namespace kalvoro::pdf {

struct Colour {
  double red = 0.0;    // 0..1
  double green = 0.0;
  double blue = 0.0;

  // "#203D67" or "203D67"; the last six hex digits count, so an alpha byte in front
  // is dropped. Anything else throws InvalidInputError.
  static Colour from_hex(std::string_view hex);
  static constexpr Colour black() { return {0.0, 0.0, 0.0}; }
  static constexpr Colour white() { return {1.0, 1.0, 1.0}; }

  friend bool operator==(const Colour&, const Colour&) = default;
};

struct PageSize {
  double width = 0.0;
  double height = 0.0;

  PageSize landscape() const { return width >= height ? *this : PageSize{height, width}; }
  PageSize portrait() const { return width <= height ? *this : PageSize{height, width}; }

  // ISO sizes in portrait, from their millimetres.
  static constexpr PageSize a4() { return {210.0 * 72.0 / 25.4, 297.0 * 72.0 / 25.4}; }
  static constexpr PageSize a3() { return {297.0 * 72.0 / 25.4, 420.0 * 72.0 / 25.4}; }
};

struct Margins {
  double left = 36.0;
  double right = 36.0;
  double top = 36.0;
  double bottom = 36.0;
};

enum class Alignment { left, centre, right, justify };
enum class VerticalAlignment { top, middle, bottom };

// How a paragraph's text is set. `font` names a standard PDF font ("Helvetica",
// "Helvetica-Bold", ...) or a TrueType font registered under that name.
struct ParagraphStyle {
  std::string name;
  std::string font = "Helvetica";
  double size = 10.0;
  double leading = 12.0;  // distance between baselines
  Colour colour = Colour::black();
  Alignment alignment = Alignment::left;
  double space_before = 0.0;  // dropped at the top of a page
  double space_after = 0.0;
};

}  // namespace kalvoro::pdf
