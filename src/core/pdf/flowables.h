#pragma once
// What a document's story is made of: paragraphs, vertical space, page breaks and
// tables. The document lays them out top to bottom in the page frame, starting new
// pages as they fill.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/pdf/styles.h"

namespace kalvoro::pdf {

// Text (UTF-8) set literally in a style: nothing in it is mark-up, and a line feed
// breaks the line. An empty or all-blank text takes no height (use a non-breaking
// space, U+00A0, to keep one line).
struct Paragraph {
  std::string text;
  ParagraphStyle style;
};

struct Spacer {
  double height = 0.0;
};

// Starts a new page unless the current one is still empty.
struct PageBreak {};

// A rectangle of cells, first and last column and row included. Negative indices count
// from the end (-1 is the last row or column), so {0, 0, -1, -1} is the whole table.
struct CellRange {
  int first_column = 0;
  int first_row = 0;
  int last_column = -1;
  int last_row = -1;
};

struct LineStyle {
  double width = 0.5;
  Colour colour = Colour::black();
};

struct CellPadding {
  double left = 6.0;
  double right = 6.0;
  double top = 3.0;
  double bottom = 3.0;
};

// A table that spans the frame. Column widths share the frame width in proportion to
// the ratios. Commands are applied in the order given; for backgrounds and vertical
// alignment a later command wins. A cell that a span covers shows nothing of its own;
// the span's first cell fills the span, and lines never run through a span's inside.
// Rows are as high as their tallest cell (text plus padding) unless given a fixed height.
// Rows flow over pages; the first `repeat_rows` rows are repeated at the top of every
// continuation, and rows joined by a span stay on one page. A table whose first rows are
// its title keeps them with the rows next to them: such a table moves whole to the next
// page rather than split when it fits on one page, and a longer one starts a page only
// with its title and the first rows after it. With `fit_text`, a cell whose text is taller
// than the cell or breaks a word is set smaller until it fits, and cut to the lines the cell
// holds (the rest clipped) when even the smallest size does not.
class Table {
 public:
  using Row = std::vector<Paragraph>;

  enum class LineKind { grid, box, above, below, before, after };
  struct LineCommand {
    LineKind kind;
    CellRange range;
    LineStyle style;
  };
  struct BackgroundCommand {
    CellRange range;
    Colour colour;
  };
  struct AlignCommand {
    CellRange range;
    VerticalAlignment alignment;
  };

  // Throws InvalidInputError when there are no columns, a ratio is not above 0, or a
  // row has more cells than there are columns (shorter rows are filled with empty cells).
  Table(std::vector<Row> rows, std::vector<double> column_ratios);

  Table& repeat_rows(int count);
  Table& keep_with_next(int title_rows);
  Table& padding(CellPadding padding);
  // Cells may shrink their text down to `minimum_size` points to fit (none below 1).
  Table& fit_text(double minimum_size);
  Table& row_height(int row, double height);
  Table& span(CellRange range);
  Table& background(CellRange range, Colour colour);
  Table& grid(CellRange range, LineStyle style);
  Table& box(CellRange range, LineStyle style);
  Table& line_above(CellRange range, LineStyle style);
  Table& line_below(CellRange range, LineStyle style);
  Table& line_before(CellRange range, LineStyle style);
  Table& line_after(CellRange range, LineStyle style);
  Table& vertical_alignment(CellRange range, VerticalAlignment alignment);

  int row_count() const { return static_cast<int>(rows_.size()); }
  int column_count() const { return static_cast<int>(ratios_.size()); }
  const std::vector<Row>& rows() const { return rows_; }
  const std::vector<double>& column_ratios() const { return ratios_; }
  int repeated_rows() const { return repeat_rows_; }
  int title_rows() const { return title_rows_; }
  const CellPadding& cell_padding() const { return padding_; }
  std::optional<double> fit_minimum_size() const { return fit_minimum_size_; }
  std::optional<double> fixed_row_height(int row) const;
  const std::vector<CellRange>& spans() const { return spans_; }
  const std::vector<LineCommand>& lines() const { return lines_; }
  const std::vector<BackgroundCommand>& backgrounds() const { return backgrounds_; }
  const std::vector<AlignCommand>& alignments() const { return alignments_; }

  // A range with its negative indices resolved and clamped to the table; nothing when
  // it lies wholly outside.
  std::optional<CellRange> resolve(const CellRange& range) const;

 private:
  std::vector<Row> rows_;
  std::vector<double> ratios_;
  int repeat_rows_ = 0;
  int title_rows_ = 0;
  CellPadding padding_;
  std::optional<double> fit_minimum_size_;
  std::vector<std::optional<double>> fixed_heights_;
  std::vector<CellRange> spans_;
  std::vector<LineCommand> lines_;
  std::vector<BackgroundCommand> backgrounds_;
  std::vector<AlignCommand> alignments_;
};

using Flowable = std::variant<Paragraph, Spacer, PageBreak, Table>;

}  // namespace kalvoro::pdf
