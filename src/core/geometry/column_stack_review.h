#pragma once
// The light review of a column stack, its vertical preview and the side-panel texts, for
// rectangular and round stacks. The review only advises; blocking checks belong to the
// stack validation. All of it is pure, so the column form, the stack editors and the
// tests share one set of rules.
#include <string>
#include <vector>

#include "core/geometry/column_stack_rows.h"

namespace kalvoro::column_stack {

template <class Row>
struct StackReview {
  std::vector<Row> segments;            // copies of the reviewed segments
  std::vector<std::string> warnings;    // in review order
  double total_height = 0.0;            // m, negative heights counted as 0
  int transition_count = 0;             // neighbours whose section size differs
  int reinforcement_change_count = 0;   // neighbours whose main bar count or diameter differs
  std::vector<std::string> unique_main; // distinct "8D16" combinations, sorted as texts
};
using ColumnStackReview = StackReview<ColumnStackSegmentRow>;
using RoundStackReview = StackReview<RoundStackSegmentRow>;

// The warning card shows this many warnings at most.
inline constexpr int kStackWarningsShown = 6;

ColumnStackReview _build_stack_review(const std::vector<ColumnStackSegmentRow>& segments);
RoundStackReview _build_round_stack_review(const std::vector<RoundStackSegmentRow>& segments = {});

// The width of a segment's preview block in per cent: its size over the stack's largest,
// times 96, kept between 44 and 96 and rounded to one decimal.
double _stack_preview_block_width(double size, double reference);

// "Kait: -" without cross-ties, else "Kait D10 | X 2 bh | Y 1 bh | Jarak 100/150".
std::string _column_hook_preview_text(const ColumnStackSegmentRow& segment);
std::string _column_hook_preview_text(const RoundStackSegmentRow& segment);

// The vertical preview as rich text, top segment first; level texts are escaped.
std::string _build_stack_preview_html(const std::vector<ColumnStackSegmentRow>& segments);
std::string _build_round_stack_preview_html(const std::vector<RoundStackSegmentRow>& segments);

// The summary card's lines, or the empty-stack note.
std::string _stack_summary_text(const ColumnStackReview& review);
std::string _round_stack_summary_text(const RoundStackReview& review);
// The first warnings, one per line, or "Tidak ada warning ringan.".
std::string _stack_warnings_text(const std::vector<std::string>& warnings);

}  // namespace kalvoro::column_stack
