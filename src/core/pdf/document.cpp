/*
 * Lays out a story of flowables as PDF pages through libharu and returns the finished file as
 * bytes. Document holds the story and settings; render gives them to a Renderer, which places the
 * items in order and then serialises the result. The placing methods share a cursor that moves
 * down from the frame top, the current page and page_has_content_, which decides whether a page
 * may be left. The drawing methods need a current page, which ensure_page or new_page provides.
 * Text is turned into WinAnsi bytes before it is measured or drawn, so both see the same bytes.
 */
#include "core/pdf/document.h"

#include <algorithm>
#include <cmath>

#include "core/common/atomic_file.h"
#include "core/common/errors.h"
#include "core/pdf/fonts.h"
#include "core/pdf/renderer.h"

namespace kalvoro::pdf {

namespace detail {

namespace {

// PDF document information strings in PDFDocEncoding, which agrees with Latin-1 for the
// letters a title may hold; the rest shows as "?".
std::string info_text(std::string_view utf8) {
  std::string encoded = to_win_ansi(utf8);
  for (char& c : encoded) {
    // Where char is signed, bytes from 0x80 up are negative, so the range test needs the unsigned
    // value.
    auto byte = static_cast<unsigned char>(c);
    // WinAnsi and PDFDocEncoding differ between 0x80 and 0x9F: the euro sign, 0x80 in WinAnsi,
    // would show as a bullet. A line break becomes a blank.
    if (c == '\n' || (byte >= 0x80 && byte < 0xA0)) c = byte >= 0x80 ? '?' : ' ';
  }
  return encoded;
}

}  // namespace

Renderer::Renderer(const DocumentSettings& settings, const PageCallback& on_page)
    : settings_(settings), on_page_(on_page) {
  auto doc = handle_.get();
  // libharu applies the compression mode to a page's content when the page is added, so it has to
  // be set before the first new_page.
  HPDF_SetCompressionMode(doc, settings_.compress ? HPDF_COMP_ALL : HPDF_COMP_NONE);
  if (!settings_.title.empty()) HPDF_SetInfoAttr(doc, HPDF_INFO_TITLE, info_text(settings_.title).c_str());
  if (!settings_.author.empty()) HPDF_SetInfoAttr(doc, HPDF_INFO_AUTHOR, info_text(settings_.author).c_str());
  handle_.check("dokumen");
}

double Renderer::frame_width() const {
  return settings_.page_size.width - settings_.margins.left - settings_.margins.right;
}

// Fonts are cached under the requested name, not the one libharu returns for a TrueType file, so a
// second request never loads the file again.
HPDF_Font Renderer::font(std::string_view name) {
  auto found = fonts_.find(name);
  if (found != fonts_.end()) return found->second;
  std::string font_name(name);
  if (!is_standard_font(name)) {
    auto file = registered_font_file(name);
    if (!file) throw InvalidInputError("Font PDF belum terdaftar: \"" + font_name + "\".");
    // HPDF_TRUE embeds the font in the document. The returned name is the one HPDF_GetFont must be
    // asked for.
    const char* loaded = HPDF_LoadTTFontFromFile(handle_.get(), file->string().c_str(), HPDF_TRUE);
    handle_.check("font TrueType");
    if (loaded == nullptr) throw OperationError("File font TrueType tidak dapat dibaca: " + file->string());
    font_name = loaded;
  }
  HPDF_Font font = HPDF_GetFont(handle_.get(), font_name.c_str(), "WinAnsiEncoding");
  handle_.check("font");
  if (font == nullptr) throw OperationError("Font PDF tidak dapat dimuat: \"" + std::string(name) + "\".");
  fonts_.emplace(std::string(name), font);
  return font;
}

// Font widths are in thousandths of the font size: a total of 5000 at size 10 gives 50 points. The
// text must already be WinAnsi encoded.
double Renderer::measure(HPDF_Font font, double size, std::string_view encoded) const {
  if (encoded.empty()) return 0.0;
  auto width = HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(encoded.data()),
                                   static_cast<HPDF_UINT>(encoded.size()));
  return width.width * size / 1000.0;
}

void Renderer::draw_encoded(double x, double baseline, std::string_view encoded, HPDF_Font font, double size,
                            const Colour& colour, double word_space) {
  if (encoded.empty()) return;
  // TextOut needs a terminated string, which a string_view does not promise.
  std::string text(encoded);
  HPDF_Page_BeginText(page_);
  HPDF_Page_SetFontAndSize(page_, font, static_cast<HPDF_REAL>(size));
  HPDF_Page_SetRGBFill(page_, static_cast<HPDF_REAL>(colour.red), static_cast<HPDF_REAL>(colour.green),
                       static_cast<HPDF_REAL>(colour.blue));
  // Word space widens each blank and outlives EndText, so it is set back to 0 below; otherwise the
  // next text on the page would be stretched too.
  if (word_space != 0.0) HPDF_Page_SetWordSpace(page_, static_cast<HPDF_REAL>(word_space));
  HPDF_Page_TextOut(page_, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(baseline), text.c_str());
  if (word_space != 0.0) HPDF_Page_SetWordSpace(page_, 0);
  HPDF_Page_EndText(page_);
  handle_.check("teks");
}

void Renderer::stroke_segments(const std::vector<std::array<double, 4>>& segments, const LineStyle& style) {
  // The negated test also drops a NaN width. A width of 0 draws nothing here, whereas PDF itself
  // would draw the thinnest line the device can show.
  if (segments.empty() || !(style.width > 0.0)) return;
  HPDF_Page_SetLineWidth(page_, static_cast<HPDF_REAL>(style.width));
  HPDF_Page_SetRGBStroke(page_, static_cast<HPDF_REAL>(style.colour.red),
                         static_cast<HPDF_REAL>(style.colour.green), static_cast<HPDF_REAL>(style.colour.blue));
  for (const auto& s : segments) {
    HPDF_Page_MoveTo(page_, static_cast<HPDF_REAL>(s[0]), static_cast<HPDF_REAL>(s[1]));
    HPDF_Page_LineTo(page_, static_cast<HPDF_REAL>(s[2]), static_cast<HPDF_REAL>(s[3]));
  }
  HPDF_Page_Stroke(page_);
  handle_.check("garis");
}

void Renderer::fill_rect(double x, double y, double width, double height, const Colour& colour) {
  HPDF_Page_SetRGBFill(page_, static_cast<HPDF_REAL>(colour.red), static_cast<HPDF_REAL>(colour.green),
                       static_cast<HPDF_REAL>(colour.blue));
  HPDF_Page_Rectangle(page_, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                      static_cast<HPDF_REAL>(width), static_cast<HPDF_REAL>(height));
  HPDF_Page_Fill(page_);
  handle_.check("latar");
}

// Must be paired with end_clip on the same page. Colours and line widths set in between are undone
// there as well, because the whole graphics state is saved.
void Renderer::begin_clip(double x, double y, double width, double height) {
  HPDF_Page_GSave(page_);
  HPDF_Page_Rectangle(page_, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), static_cast<HPDF_REAL>(width),
                      static_cast<HPDF_REAL>(height));
  // The clip takes effect only when the path is ended; EndPath does that without painting the
  // rectangle.
  HPDF_Page_Clip(page_);
  HPDF_Page_EndPath(page_);
  handle_.check("klip");
}

void Renderer::end_clip() {
  HPDF_Page_GRestore(page_);
  handle_.check("klip");
}

double Renderer::SetText::height() const {
  return style == nullptr ? 0.0 : static_cast<double>(lines.size()) * style->leading;
}

Renderer::SetText Renderer::set_text(const Paragraph& paragraph, double width) {
  SetText out;
  // The result points into the paragraph's style, so the paragraph must outlive it.
  out.style = &paragraph.style;
  out.font = font(paragraph.style.font);
  double size = paragraph.style.size;
  HPDF_Font f = out.font;
  out.lines = break_lines(to_win_ansi(paragraph.text), std::max(width, 1.0),
                          [this, f, size](std::string_view encoded) { return measure(f, size, encoded); });
  return out;
}

void Renderer::draw_set_text(const SetText& text, double x, double top, double width, size_t first_line,
                             size_t line_count) {
  const auto& style = *text.style;
  // Metrics are in thousandths of the size and the descent is negative, hence its sign change.
  // Size 10, ascent 750, descent -250 and leading 12 give a box of 10 and a baseline 1 + 7.5 = 8.5
  // below the line top.
  double ascent = HPDF_Font_GetAscent(text.font) * style.size / 1000.0;
  double descent = -HPDF_Font_GetDescent(text.font) * style.size / 1000.0;
  // The glyph box sits in the middle of each line's leading.
  double baseline_offset = (style.leading - (ascent + descent)) / 2.0 + ascent;
  // The largest size_t stands for all remaining lines. It is tested first because adding
  // first_line to it would wrap round to a small number.
  size_t last = std::min(text.lines.size(), line_count == static_cast<size_t>(-1) ? text.lines.size()
                                                                                  : first_line + line_count);
  double line_top = top;
  for (size_t i = first_line; i < last; ++i) {
    const auto& line = text.lines[i];
    double line_x = x;
    double word_space = 0.0;
    switch (style.alignment) {
      case Alignment::left:
        break;
      case Alignment::centre:
        line_x = x + (width - line.width) / 2.0;
        break;
      case Alignment::right:
        line_x = x + width - line.width;
        break;
      case Alignment::justify: {
        auto blanks = std::count(line.text.begin(), line.text.end(), ' ');
        // A paragraph's last line and a line without blanks stay flush left. With width 200, a
        // line of 180 and 4 blanks, each blank grows by 5.
        if (!line.ends_paragraph && blanks > 0 && width > line.width) word_space = (width - line.width) / blanks;
        break;
      }
    }
    draw_encoded(line_x, line_top - baseline_offset, line.text, text.font, style.size, style.colour, word_space);
    line_top -= style.leading;
  }
}

void Renderer::new_page() {
  page_ = HPDF_AddPage(handle_.get());
  handle_.check("halaman");
  HPDF_Page_SetWidth(page_, static_cast<HPDF_REAL>(settings_.page_size.width));
  HPDF_Page_SetHeight(page_, static_cast<HPDF_REAL>(settings_.page_size.height));
  // Graphics state starts anew on each page, so the cap is set here. It extends a line by half its
  // width at both ends, which closes the corners where lines meet.
  HPDF_Page_SetLineCap(page_, HPDF_PROJECTING_SCUARE_END);
  ++page_number_;
  cursor_ = frame_top();
  page_has_content_ = false;
  // Runs after the number and cursor are set. Lines, fills and text drawn through the canvas leave
  // page_has_content_ false, so a page holding only those still counts as empty.
  if (on_page_) {
    PageCanvas canvas(*this, page_number_);
    on_page_(canvas);
  }
  handle_.check("halaman");
}

void Renderer::ensure_page() {
  if (page_ == nullptr) new_page();
}

void Renderer::place(const Flowable& flowable) {
  ensure_page();
  std::visit(
      [this](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Paragraph>) {
          place_paragraph(item);
        } else if constexpr (std::is_same_v<T, Spacer>) {
          place_spacer(item);
        } else if constexpr (std::is_same_v<T, PageBreak>) {
          place_page_break();
        } else {
          place_table(item);
        }
      },
      flowable);
}

void Renderer::place_spacer(const Spacer& spacer) {
  if (spacer.height <= 0.0) return;
  // Space that does not fit is not carried to the next page.
  cursor_ = std::max(cursor_ - spacer.height, frame_bottom());
}

void Renderer::place_page_break() {
  // A break on an empty page does nothing, so two in a row open one page. Spacers do not count as
  // content.
  if (page_has_content_) new_page();
}

void Renderer::place_paragraph(const Paragraph& paragraph) {
  auto text = set_text(paragraph, frame_width());
  const auto& style = paragraph.style;
  // Space before is dropped at the top of a page.
  if (page_has_content_ && style.space_before > 0.0) place_spacer({style.space_before});
  size_t next = 0;
  while (next < text.lines.size()) {
    auto fitting = static_cast<size_t>(std::floor((remaining() + kFitTolerance) / std::max(style.leading, 0.01)));
    if (fitting == 0) {
      // Moving on helps only if this page holds something. On an empty page one line is forced, or
      // the loop would open pages forever.
      if (page_has_content_) {
        new_page();
        continue;
      }
      fitting = 1;  // a line taller than the whole frame is drawn all the same
    }
    size_t count = std::min(fitting, text.lines.size() - next);
    draw_set_text(text, frame_left(), cursor_, frame_width(), next, count);
    cursor_ -= static_cast<double>(count) * style.leading;
    page_has_content_ = true;
    next += count;
    // Opened only while lines remain, so a paragraph that ends exactly at the frame bottom leaves
    // no blank page behind.
    if (next < text.lines.size()) new_page();
  }
  if (style.space_after > 0.0) place_spacer({style.space_after});
}

std::string Renderer::finish() {
  // An empty story still gives a document with one page, and the page callback runs for it.
  ensure_page();
  auto doc = handle_.get();
  HPDF_SaveToStream(doc);
  handle_.check("simpan");
  HPDF_UINT32 size = HPDF_GetStreamSize(doc);
  std::string bytes(size, '\0');
  HPDF_UINT32 read = size;
  HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &read);
  // Reading to the end of the stream makes libharu report end of file, which is expected here and
  // must be cleared before the check.
  handle_.ignore(HPDF_STREAM_EOF);
  handle_.check("simpan");
  bytes.resize(read);
  return bytes;
}

}  // namespace detail

double PageCanvas::width() const { return renderer_.settings().page_size.width; }
double PageCanvas::height() const { return renderer_.settings().page_size.height; }
const Margins& PageCanvas::margins() const { return renderer_.settings().margins; }

void PageCanvas::draw_line(double x1, double y1, double x2, double y2, const LineStyle& style) {
  renderer_.stroke_segments({{x1, y1, x2, y2}}, style);
}

void PageCanvas::fill_rect(double x, double y, double width, double height, const Colour& colour) {
  renderer_.fill_rect(x, y, width, height, colour);
}

void PageCanvas::draw_text(double x, double baseline, std::string_view text, std::string_view font, double size,
                           const Colour& colour) {
  renderer_.draw_encoded(x, baseline, to_win_ansi(text), renderer_.font(font), size, colour);
}

void PageCanvas::draw_text_right(double right, double baseline, std::string_view text, std::string_view font,
                                 double size, const Colour& colour) {
  // Encoded once, so the measured width belongs to exactly the bytes drawn. With right at 500 and
  // a width of 80 the text starts at 420.
  auto encoded = to_win_ansi(text);
  auto f = renderer_.font(font);
  renderer_.draw_encoded(right - renderer_.measure(f, size, encoded), baseline, encoded, f, size, colour);
}

double PageCanvas::text_width(std::string_view text, std::string_view font, double size) {
  return renderer_.measure(renderer_.font(font), size, to_win_ansi(text));
}

Document::Document(DocumentSettings settings) : settings_(std::move(settings)) {
  // The negated tests refuse NaN as well as zero and negative sizes: a page 100 wide with margins
  // of 60 and 50 leaves -10 and throws.
  if (!(frame_width() > 0.0) || !(frame_height() > 0.0)) {
    throw InvalidInputError("Ukuran halaman PDF terlalu kecil untuk marginnya.");
  }
}

// Has to agree with Renderer::frame_width, since the constructor checks this value while the
// layout uses the other.
double Document::frame_width() const {
  return settings_.page_size.width - settings_.margins.left - settings_.margins.right;
}

double Document::frame_height() const {
  return settings_.page_size.height - settings_.margins.top - settings_.margins.bottom;
}

void Document::add(Flowable flowable) { story_.push_back(std::move(flowable)); }

// Each call starts a new Renderer and leaves the story as it is, so it can be repeated. The page
// count is read after finish, which may add the only page.
std::string Document::render() {
  detail::Renderer renderer(settings_, on_page_);
  for (const auto& flowable : story_) renderer.place(flowable);
  auto bytes = renderer.finish();
  page_count_ = renderer.page_count();
  return bytes;
}

// Rendering completes before the write is called, so a layout that throws never reaches the file.
void Document::save(const std::filesystem::path& path) { atomic_write_file(path, render()); }

}  // namespace kalvoro::pdf
