// Table layout: column widths, row heights, page splits with repeated header rows, and
// drawing of backgrounds, cell text and lines for each page's share of the rows.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "core/pdf/fonts.h"
#include "core/pdf/renderer.h"

namespace kalvoro::pdf::detail {

namespace {

struct CellLayout {
  int span = -1;         // index into the table's spans, -1 for a plain cell
  bool covered = false;  // inside a span but not its first cell
  int last_row = 0;
  int last_column = 0;
  VerticalAlignment alignment = VerticalAlignment::top;
  bool clip = false;  // the text was cut to the lines the cell holds; draw it clipped to the cell
  Renderer::SetText text;
};

struct TableLayout {
  std::vector<double> column_x;  // left edges relative to the table, plus the right edge
  std::vector<double> heights;
  std::vector<std::vector<CellLayout>> cells;
  std::vector<bool> breakable;  // breakable[i]: a page may end between rows i-1 and i
  // The background and line commands resolved once, and for every row the commands whose
  // range holds it: a page visits only the commands that touch its rows, so a table with
  // a background per row does not cost rows x pages.
  std::vector<std::optional<CellRange>> background_ranges;
  std::vector<std::optional<CellRange>> line_ranges;
  std::vector<std::vector<int>> backgrounds_at;
  std::vector<std::vector<int>> lines_at;
  // The paragraphs of texts set smaller to fit their cells (the set texts point at them).
  std::vector<std::unique_ptr<Paragraph>> fitted;
};

// Resolves each command's range and files its index under every row it holds.
template <typename Command>
void index_commands(const Table& table, const std::vector<Command>& commands,
                    std::vector<std::optional<CellRange>>& ranges, std::vector<std::vector<int>>& at) {
  at.assign(static_cast<size_t>(table.row_count()), {});
  ranges.clear();
  for (size_t i = 0; i < commands.size(); ++i) {
    ranges.push_back(table.resolve(commands[i].range));
    if (!ranges.back()) continue;
    for (int r = ranges.back()->first_row; r <= ranges.back()->last_row; ++r) at[r].push_back(static_cast<int>(i));
  }
}

// Whether the lines cut a word between characters because it is wider than `width`.
bool cuts_a_word(Renderer& renderer, const Renderer::SetText& text, std::string_view encoded, double width) {
  if (text.lines.size() < 2) return false;  // a cut word takes two lines at least
  size_t at = 0;
  while (at < encoded.size()) {
    const size_t end = std::min(encoded.find_first_of(" \n", at), encoded.size());
    if (end > at && renderer.measure(text.font, text.style->size, encoded.substr(at, end - at)) > width + kFitTolerance) {
      return true;
    }
    at = end + 1;
  }
  return false;
}

// Texts taller than their cells, or breaking a word, set at the largest size (in quarter
// points, no smaller than `minimum`) at which they fit; at the smallest size what still
// does not fit is cut to the lines the cell holds and drawn clipped. Tables repeat their
// texts row after row, so each text, look and cell size is worked out once.
void fit_cells(Renderer& renderer, const Table& table, TableLayout& layout, double minimum) {
  constexpr double kStep = 0.25;
  const auto& pad = table.cell_padding();
  std::unordered_map<std::string, double> chosen_sizes;  // 0 for "clip at the smallest size"
  for (int r = 0; r < table.row_count(); ++r) {
    for (int c = 0; c < table.column_count(); ++c) {
      auto& cell = layout.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (cell.covered || cell.text.lines.empty()) continue;
      const double width = layout.column_x[cell.last_column + 1] - layout.column_x[c] - pad.left - pad.right;
      double height = -pad.top - pad.bottom;
      for (int row = r; row <= cell.last_row; ++row) height += layout.heights[static_cast<size_t>(row)];
      const Paragraph& paragraph = table.rows()[static_cast<size_t>(r)][static_cast<size_t>(c)];
      const std::string encoded = to_win_ansi(paragraph.text);
      auto fits = [&](const Renderer::SetText& text) {
        return text.height() <= height + kFitTolerance && !cuts_a_word(renderer, text, encoded, width);
      };
      if (fits(cell.text)) continue;

      const ParagraphStyle& style = paragraph.style;
      auto at_size = [&](double size) {
        auto smaller = std::make_unique<Paragraph>(paragraph);
        smaller->style.size = size;
        smaller->style.leading = style.leading * size / style.size;
        return smaller;
      };
      std::string key = style.font + '\x1f' + std::to_string(style.size) + '\x1f' + std::to_string(style.leading) +
                        '\x1f' + std::to_string(width) + '\x1f' + std::to_string(height) + '\x1f' + encoded;
      auto found = chosen_sizes.find(key);
      if (found == chosen_sizes.end()) {
        // The largest step that fits; fitting is taken as monotonic in the size.
        const int steps = static_cast<int>(std::floor((style.size - minimum) / kStep + 1e-9));
        int low = -1;  // largest step known to fit
        // Smallest step known not to fit: the given size, or the step above the last one below it.
        int high = minimum + steps * kStep < style.size - 1e-9 ? steps + 1 : steps;
        while (high - low > 1) {
          const int mid = (low + high) / 2;
          const auto candidate = at_size(minimum + mid * kStep);
          if (fits(renderer.set_text(*candidate, width))) low = mid;
          else high = mid;
        }
        found = chosen_sizes.emplace(std::move(key), low < 0 ? 0.0 : minimum + low * kStep).first;
      }
      const bool clipped = found->second == 0.0;
      auto fitted = at_size(clipped ? std::min(minimum, style.size) : found->second);
      cell.text = renderer.set_text(*fitted, width);
      if (clipped) {
        const double leading = std::max(fitted->style.leading, 0.01);
        const auto holds = static_cast<size_t>(std::max(1.0, std::floor((height + kFitTolerance) / leading)));
        if (cell.text.lines.size() > holds) cell.text.lines.resize(holds);
        cell.clip = true;
      }
      layout.fitted.push_back(std::move(fitted));
    }
  }
}

TableLayout lay_out(Renderer& renderer, const Table& table, double width) {
  TableLayout layout;
  int rows = table.row_count();
  int columns = table.column_count();
  const auto& ratios = table.column_ratios();
  double ratio_sum = std::accumulate(ratios.begin(), ratios.end(), 0.0);
  layout.column_x.push_back(0.0);
  for (double ratio : ratios) layout.column_x.push_back(layout.column_x.back() + width * ratio / ratio_sum);
  layout.column_x.back() = width;

  layout.cells.assign(static_cast<size_t>(rows), std::vector<CellLayout>(static_cast<size_t>(columns)));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      layout.cells[r][c].last_row = r;
      layout.cells[r][c].last_column = c;
    }
  }
  const auto& spans = table.spans();
  for (size_t s = 0; s < spans.size(); ++s) {
    const auto& span = spans[s];
    for (int r = span.first_row; r <= span.last_row; ++r) {
      for (int c = span.first_column; c <= span.last_column; ++c) {
        auto& cell = layout.cells[r][c];
        cell.span = static_cast<int>(s);
        cell.covered = r != span.first_row || c != span.first_column;
        cell.last_row = span.last_row;
        cell.last_column = span.last_column;
      }
    }
  }
  for (const auto& command : table.alignments()) {
    auto range = table.resolve(command.range);
    if (!range) continue;
    for (int r = range->first_row; r <= range->last_row; ++r) {
      for (int c = range->first_column; c <= range->last_column; ++c) layout.cells[r][c].alignment = command.alignment;
    }
  }

  const auto& pad = table.cell_padding();
  layout.heights.assign(static_cast<size_t>(rows), 0.0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      auto& cell = layout.cells[r][c];
      if (cell.covered) continue;
      double inner = layout.column_x[cell.last_column + 1] - layout.column_x[c] - pad.left - pad.right;
      cell.text = renderer.set_text(table.rows()[r][c], inner);
      if (cell.last_row == r) {
        layout.heights[r] = std::max(layout.heights[r], cell.text.height() + pad.top + pad.bottom);
      }
    }
    if (auto fixed = table.fixed_row_height(r)) layout.heights[r] = *fixed;
  }
  // A span taller than its rows makes its last row (unless fixed) grow.
  for (const auto& span : spans) {
    const auto& cell = layout.cells[span.first_row][span.first_column];
    double needed = cell.text.height() + pad.top + pad.bottom;
    double have = 0.0;
    for (int r = span.first_row; r <= span.last_row; ++r) have += layout.heights[r];
    if (have < needed && !table.fixed_row_height(span.last_row)) layout.heights[span.last_row] += needed - have;
  }

  if (auto minimum = table.fit_minimum_size()) fit_cells(renderer, table, layout, *minimum);

  layout.breakable.assign(static_cast<size_t>(rows) + 1, true);
  for (const auto& span : spans) {
    for (int r = span.first_row + 1; r <= span.last_row; ++r) layout.breakable[r] = false;
  }
  index_commands(table, table.backgrounds(), layout.background_ranges, layout.backgrounds_at);
  index_commands(table, table.lines(), layout.line_ranges, layout.lines_at);
  return layout;
}

// The rows drawn on one page, top to bottom, and where each starts.
struct Chunk {
  std::vector<int> rows;
  std::vector<double> tops;  // absolute y of each row's top edge
  std::vector<int>* position_of = nullptr;  // source row -> position in `rows`, -1 when absent
  double bottom_of(size_t position, const TableLayout& layout) const {
    return tops[position] - layout.heights[rows[position]];
  }
};

class ChunkPainter {
 public:
  ChunkPainter(Renderer& renderer, const Table& table, const TableLayout& layout, const Chunk& chunk, double left)
      : renderer_(renderer), table_(table), layout_(layout), chunk_(chunk), left_(left) {}

  void paint() {
    paint_backgrounds();
    paint_text();
    for (int index : touching(layout_.lines_at)) {
      paint_lines(table_.lines()[static_cast<size_t>(index)], *layout_.line_ranges[static_cast<size_t>(index)]);
    }
  }

 private:
  double x(int column_edge) const { return left_ + layout_.column_x[column_edge]; }
  double top(size_t position) const { return chunk_.tops[position]; }
  double bottom(size_t position) const { return chunk_.bottom_of(position, layout_); }

  // The rectangle of a cell, or of the whole span it starts: left, bottom, right, top.
  std::array<double, 4> rect(int row, int column) const {
    const auto& cell = layout_.cells[row][column];
    const auto& position_of = *chunk_.position_of;
    auto first = static_cast<size_t>(position_of[row]);
    int last_row = cell.last_row;
    auto last = position_of[last_row] >= 0 ? static_cast<size_t>(position_of[last_row]) : first;
    return {x(column), bottom(last), x(cell.last_column + 1), top(first)};
  }

  // The commands that hold at least one of this page's rows, in the table's order.
  std::vector<int> touching(const std::vector<std::vector<int>>& at) const {
    std::vector<int> out;
    for (int row : chunk_.rows) out.insert(out.end(), at[row].begin(), at[row].end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  void paint_backgrounds() {
    for (int index : touching(layout_.backgrounds_at)) {
      const auto& command = table_.backgrounds()[static_cast<size_t>(index)];
      const auto& range = layout_.background_ranges[static_cast<size_t>(index)];
      for (int row : chunk_.rows) {
        if (row < range->first_row || row > range->last_row) continue;
        for (int c = range->first_column; c <= range->last_column; ++c) {
          if (layout_.cells[row][c].covered) continue;
          auto [l, b, r, t] = rect(row, c);
          renderer_.fill_rect(l, b, r - l, t - b, command.colour);
        }
      }
    }
  }

  void paint_text() {
    const auto& pad = table_.cell_padding();
    for (int row : chunk_.rows) {
      for (int c = 0; c < table_.column_count(); ++c) {
        const auto& cell = layout_.cells[row][c];
        if (cell.covered || cell.text.lines.empty()) continue;
        auto [l, b, r, t] = rect(row, c);
        double inner_top = t - pad.top;
        double inner_height = (t - b) - pad.top - pad.bottom;
        double content = cell.text.height();
        double text_top = inner_top;
        if (cell.alignment == VerticalAlignment::middle) text_top = inner_top - (inner_height - content) / 2.0;
        if (cell.alignment == VerticalAlignment::bottom) text_top = inner_top - (inner_height - content);
        if (cell.clip) renderer_.begin_clip(l, b, r - l, t - b);
        renderer_.draw_set_text(cell.text, l + pad.left, text_top, (r - l) - pad.left - pad.right);
        if (cell.clip) renderer_.end_clip();
      }
    }
  }

  // Whether two cells lie in one span, so the edge between them is inside it.
  bool same_span(int row_a, int column_a, int row_b, int column_b) const {
    int a = layout_.cells[row_a][column_a].span;
    return a >= 0 && a == layout_.cells[row_b][column_b].span;
  }

  // Horizontal edge above chunk position `p` (p == rows.size() means the bottom edge)
  // over columns [first, last]; skips columns where the edge is inside a span.
  void horizontal(size_t p, int first, int last, bool check_spans, std::vector<std::array<double, 4>>& out) const {
    double y = p < chunk_.rows.size() ? top(p) : bottom(p - 1);
    bool interior_possible = check_spans && p > 0 && p < chunk_.rows.size();
    int run_start = -1;
    for (int c = first; c <= last + 1; ++c) {
      bool draw = c <= last && !(interior_possible && same_span(chunk_.rows[p - 1], c, chunk_.rows[p], c));
      if (draw && run_start < 0) run_start = c;
      if (!draw && run_start >= 0) {
        out.push_back({x(run_start), y, x(c), y});
        run_start = -1;
      }
    }
  }

  // Vertical edge at column edge `k` over chunk positions [first, last].
  void vertical(int k, size_t first, size_t last, bool check_spans, std::vector<std::array<double, 4>>& out) const {
    bool interior_possible = check_spans && k > 0 && k < table_.column_count();
    long run_start = -1;
    for (size_t p = first; p <= last + 1; ++p) {
      bool draw = p <= last && !(interior_possible && same_span(chunk_.rows[p], k - 1, chunk_.rows[p], k));
      if (draw && run_start < 0) run_start = static_cast<long>(p);
      if (!draw && run_start >= 0) {
        out.push_back({x(k), top(static_cast<size_t>(run_start)), x(k), bottom(p - 1)});
        run_start = -1;
      }
    }
  }

  void paint_lines(const Table::LineCommand& command, const CellRange& range) {
    std::vector<std::array<double, 4>> segments;
    // Runs of consecutive chunk positions whose rows lie in the range.
    size_t p = 0;
    while (p < chunk_.rows.size()) {
      auto in_range = [&](size_t q) {
        return chunk_.rows[q] >= range.first_row && chunk_.rows[q] <= range.last_row;
      };
      if (!in_range(p)) {
        ++p;
        continue;
      }
      size_t first = p;
      while (p + 1 < chunk_.rows.size() && in_range(p + 1)) ++p;
      size_t last = p;
      ++p;
      int c0 = range.first_column;
      int c1 = range.last_column;
      switch (command.kind) {
        case Table::LineKind::grid:
          for (size_t q = first; q <= last + 1; ++q) horizontal(q, c0, c1, true, segments);
          for (int k = c0; k <= c1 + 1; ++k) vertical(k, first, last, true, segments);
          break;
        case Table::LineKind::box:
          horizontal(first, c0, c1, false, segments);
          horizontal(last + 1, c0, c1, false, segments);
          vertical(c0, first, last, false, segments);
          vertical(c1 + 1, first, last, false, segments);
          break;
        case Table::LineKind::above:
          for (size_t q = first; q <= last; ++q) horizontal(q, c0, c1, true, segments);
          break;
        case Table::LineKind::below:
          for (size_t q = first; q <= last; ++q) horizontal(q + 1, c0, c1, true, segments);
          break;
        case Table::LineKind::before:
          for (int k = c0; k <= c1; ++k) vertical(k, first, last, true, segments);
          break;
        case Table::LineKind::after:
          for (int k = c0; k <= c1; ++k) vertical(k + 1, first, last, true, segments);
          break;
      }
    }
    renderer_.stroke_segments(segments, command.style);
  }

  Renderer& renderer_;
  const Table& table_;
  const TableLayout& layout_;
  const Chunk& chunk_;
  double left_;
};

}  // namespace

void Renderer::place_table(const Table& table) {
  int rows = table.row_count();
  if (rows == 0) return;
  auto layout = lay_out(*this, table, frame_width());
  int header = table.repeated_rows();

  auto group_end = [&](int start) {
    int end = start + 1;
    while (end < rows && !layout.breakable[end]) ++end;
    return end;
  };
  auto height_of = [&](int from, int to) {
    double sum = 0.0;
    for (int r = from; r < to; ++r) sum += layout.heights[r];
    return sum;
  };

  // Shared by every page's chunk and cleared after each, so that a long table does not
  // pay a whole-table array per page.
  std::vector<int> position_of(static_cast<size_t>(rows), -1);
  // A titled table that fits on a page but not in the space left starts on the next one.
  int title = std::max(header, table.title_rows());
  if (table.title_rows() > 0 && page_has_content_) {
    double whole = height_of(0, rows);
    if (whole > remaining() + kFitTolerance && whole <= frame_top() - frame_bottom() + kFitTolerance) new_page();
  }

  int next = 0;
  bool first_chunk = true;
  while (next < rows) {
    double repeated = first_chunk ? 0.0 : height_of(0, header);
    // The least a page must take: on the first page the header (or title) rows and one
    // body group, on later pages one body group under the repeated header.
    int least = group_end(next);
    if (first_chunk) {
      while (least < title) least = group_end(least);
      if (title > 0 && least == title && least < rows) least = group_end(least);
    }
    if (repeated + height_of(next, least) > remaining() + kFitTolerance && page_has_content_) {
      new_page();
      continue;
    }
    int end = least;
    while (end < rows) {
      int candidate = group_end(end);
      if (repeated + height_of(next, candidate) > remaining() + kFitTolerance) break;
      end = candidate;
    }

    Chunk chunk;
    chunk.position_of = &position_of;
    if (!first_chunk) {
      for (int r = 0; r < header; ++r) chunk.rows.push_back(r);
    }
    for (int r = next; r < end; ++r) chunk.rows.push_back(r);
    double y = cursor_;
    for (size_t p = 0; p < chunk.rows.size(); ++p) {
      position_of[chunk.rows[p]] = static_cast<int>(p);
      chunk.tops.push_back(y);
      y -= layout.heights[chunk.rows[p]];
    }
    ChunkPainter(*this, table, layout, chunk, frame_left()).paint();
    for (int row : chunk.rows) position_of[row] = -1;
    cursor_ = y;
    page_has_content_ = true;
    next = end;
    first_chunk = false;
    if (next < rows) new_page();
  }
}

}  // namespace kalvoro::pdf::detail
