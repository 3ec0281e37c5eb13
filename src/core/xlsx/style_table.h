#pragma once
// The workbook's table of looks (the styles part). Every distinct look is kept once and
// cells refer to it by number; looks that came with the file keep their numbers and are
// written back as the file had them. Internal to the workbook layer.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/xlsx/style.h"

namespace kalvoro::xlsx::detail {

class StyleTable {
 public:
  // The looks of a new workbook: one default font, the two fills every file starts with,
  // an empty border and the "Normal" cell style.
  StyleTable();
  // The asked-for looks are found through pointers into the table itself: it moves, but
  // is never copied.
  StyleTable(StyleTable&&) = default;
  StyleTable& operator=(StyleTable&&) = default;
  StyleTable(const StyleTable&) = delete;
  StyleTable& operator=(const StyleTable&) = delete;
  // Reads a styles part; throws WorkbookFormatError on broken XML.
  static StyleTable parse(std::string_view xml);

  // The number of a look, adding it when new. A repeat of the last look asked for is
  // answered without building its key again.
  uint32_t intern(const CellStyle& style);
  // The look behind a number (the default look for a number out of range).
  const CellStyle& style(uint32_t id) const;
  size_t size() const { return xfs_.size(); }
  bool changed() const { return changed_; }

  // The styles part as XML.
  std::string write() const;

  // RGB (six hex digits) of any colour: rgb as is, indexed through the palette, theme
  // through the workbook's theme colours with the tint applied; nothing when unknown.
  std::optional<std::string> resolve_rgb(const Color& color) const;
  void set_theme_colors(std::vector<std::string> colors) { theme_colors_ = std::move(colors); }

 private:
  struct Xf {
    int number_format = 0;
    int font = 0;
    int fill = 0;
    int border = 0;
    int parent = 0;
    Alignment alignment;
    Protection protection;
    bool quote_prefix = false;
  };
  template <typename T>
  struct Pool {
    std::vector<T> values;
    std::vector<std::string> xml;  // as written back
    std::unordered_map<std::string, int> index;  // canonical XML -> number
  };

  int intern_font(const Font& font);
  int intern_fill(const Fill& fill);
  int intern_border(const Border& border);
  int intern_number_format(const std::string& code);
  std::string xf_key(const Xf& xf) const;
  std::string xf_xml(const Xf& xf) const;

  Pool<Font> fonts_;
  Pool<Fill> fills_;
  Pool<Border> borders_;
  std::vector<std::pair<int, std::string>> number_formats_;  // custom id -> code, in file order
  std::unordered_map<std::string, int> number_format_ids_;
  int next_number_format_ = 164;
  std::vector<Xf> xfs_;
  std::vector<std::string> xf_xml_;
  std::unordered_map<std::string, uint32_t> xf_index_;
  size_t cell_style_xf_count_ = 1;
  mutable std::vector<std::optional<CellStyle>> cache_;
  // Looks asked for before, kept once each (a deque keeps their places), found by a hash
  // of their fields: a repeat is answered without building the look's XML key again.
  struct Asked {
    CellStyle style;
    uint32_t id = 0;
  };
  std::deque<Asked> asked_looks_;
  std::unordered_map<size_t, std::vector<const Asked*>> asked_;
  const Asked* last_asked_ = nullptr;
  bool changed_ = false;

  // Parts of the styles part this table does not model, kept as written.
  std::string root_open_tag_;
  std::string root_close_tag_;
  std::string prefix_;
  std::vector<std::pair<std::string, std::string>> kept_;  // local name -> XML, in file order
  std::vector<std::string> custom_palette_;
  std::vector<std::string> theme_colors_;
};

// Canonical XML of the look parts (also their identity for de-duplication).
std::string color_xml(const char* element, const Color& color);
std::string font_xml(const Font& font);
std::string fill_xml(const Fill& fill);
std::string border_xml(const Border& border);
std::string alignment_xml(const Alignment& alignment);
std::string protection_xml(const Protection& protection);

}  // namespace kalvoro::xlsx::detail
