#pragma once
// Internal: lays a story out page by page on one libharu document.
#include <hpdf.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/pdf/document.h"
#include "core/pdf/hpdf_handle.h"
#include "core/pdf/text_layout.h"

namespace kalvoro::pdf::detail {

class Renderer {
 public:
  Renderer(const DocumentSettings& settings, const PageCallback& on_page);

  void place(const Flowable& flowable);
  // Finishes the document (at least one page) and returns its bytes.
  std::string finish();
  int page_count() const { return page_number_; }

  // Used by PageCanvas.
  const DocumentSettings& settings() const { return settings_; }
  HPDF_Page page() const { return page_; }
  HPDF_Font font(std::string_view name);
  double measure(HPDF_Font font, double size, std::string_view encoded) const;
  void draw_encoded(double x, double baseline, std::string_view encoded, HPDF_Font font, double size,
                    const Colour& colour, double word_space = 0.0);
  void stroke_segments(const std::vector<std::array<double, 4>>& segments, const LineStyle& style);
  void fill_rect(double x, double y, double width, double height, const Colour& colour);
  // Drawing between the two is cut to the rectangle.
  void begin_clip(double x, double y, double width, double height);
  void end_clip();
  HpdfHandle& handle() { return handle_; }

  // A paragraph broken into lines for a width, with what drawing it needs.
  struct SetText {
    std::vector<TextLine> lines;
    HPDF_Font font = nullptr;
    const ParagraphStyle* style = nullptr;
    double height() const;
  };
  SetText set_text(const Paragraph& paragraph, double width);
  // Draws the lines of `text` from `top` down, aligned within [x, x + width].
  void draw_set_text(const SetText& text, double x, double top, double width, size_t first_line = 0,
                     size_t line_count = static_cast<size_t>(-1));

 private:
  void new_page();
  void ensure_page();
  double frame_bottom() const { return settings_.margins.bottom; }
  double frame_top() const { return settings_.page_size.height - settings_.margins.top; }
  double frame_left() const { return settings_.margins.left; }
  double frame_width() const;
  double remaining() const { return cursor_ - frame_bottom(); }

  void place_paragraph(const Paragraph& paragraph);
  void place_spacer(const Spacer& spacer);
  void place_page_break();
  void place_table(const Table& table);  // in table_render.cpp

  const DocumentSettings& settings_;
  const PageCallback& on_page_;
  HpdfHandle handle_;
  std::map<std::string, HPDF_Font, std::less<>> fonts_;
  HPDF_Page page_ = nullptr;
  int page_number_ = 0;
  double cursor_ = 0.0;  // top of the free space on the current page
  bool page_has_content_ = false;
};

// Tolerance for "fits": layout sums of reals must not push a row that exactly fills the
// frame onto the next page.
inline constexpr double kFitTolerance = 1e-6;

}  // namespace kalvoro::pdf::detail
