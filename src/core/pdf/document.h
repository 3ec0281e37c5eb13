#pragma once
// A PDF document laid out from a story of flowables on libharu: page size and margins,
// title and author, uncompressed page streams unless asked otherwise, and a callback on
// every new page (footers, page numbers). Build the story with add(), then render() or
// save(); each render lays the story out anew.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/pdf/flowables.h"
#include "core/pdf/styles.h"

namespace kalvoro::pdf {

namespace detail {
class Renderer;
}

struct DocumentSettings {
  PageSize page_size = PageSize::a4();
  Margins margins;
  std::string title;
  std::string author;
  bool compress = false;  // page streams stay readable unless this is set
};

// Drawing on one page, in points from the page's bottom-left corner. Text is UTF-8
// placed on its baseline, in a standard or registered font.
class PageCanvas {
 public:
  int page_number() const { return page_number_; }  // from 1
  double width() const;
  double height() const;
  const Margins& margins() const;

  void draw_line(double x1, double y1, double x2, double y2, const LineStyle& style);
  void fill_rect(double x, double y, double width, double height, const Colour& colour);
  void draw_text(double x, double baseline, std::string_view text, std::string_view font, double size,
                 const Colour& colour);
  void draw_text_right(double right, double baseline, std::string_view text, std::string_view font,
                       double size, const Colour& colour);
  double text_width(std::string_view text, std::string_view font, double size);

 private:
  friend class detail::Renderer;
  PageCanvas(detail::Renderer& renderer, int page_number) : renderer_(renderer), page_number_(page_number) {}
  detail::Renderer& renderer_;
  int page_number_;
};

using PageCallback = std::function<void(PageCanvas&)>;

class Document {
 public:
  explicit Document(DocumentSettings settings);

  const DocumentSettings& settings() const { return settings_; }
  // The frame is the page less its margins; tables span its width.
  double frame_width() const;
  double frame_height() const;

  void add(Flowable flowable);
  void on_page(PageCallback callback) { on_page_ = std::move(callback); }

  // The PDF bytes. Throws OperationError when libharu fails and InvalidInputError for a
  // font that is neither standard nor registered.
  std::string render();
  // Renders and writes the file atomically; the folder must exist.
  void save(const std::filesystem::path& path);

  // Pages of the last render (0 before the first).
  int page_count() const { return page_count_; }

 private:
  DocumentSettings settings_;
  std::vector<Flowable> story_;
  PageCallback on_page_;
  int page_count_ = 0;
};

}  // namespace kalvoro::pdf
