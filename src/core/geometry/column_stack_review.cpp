/*
 * Turns a list of stack segments, bottom level first, into advice, totals and display texts. Each
 * review builder copies the segments into a review, runs its own checks row by row, then passes
 * the review to shared helpers that compare neighbours and add up totals, so warnings about single
 * rows come before warnings about pairs. The preview builders take the raw segments instead of a
 * review, walk them from the top down and hand finished blocks to one HTML writer. The summary and
 * warning texts read what a review has already collected. No state is kept between calls. Sizes
 * arrive in metres and are shown in millimetres, while spacings and pitch are in millimetres
 * throughout.
 */
#include "core/geometry/column_stack_review.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/common/form_values.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::column_stack {

namespace {

using form_values::_mm_text_from_m;

// Absorbs floating-point noise, so 0.3 and 0.1 + 0.2 count as the same size. A real step of 1 mm
// is 0.001, far above it.
constexpr double kSizeTolerance = 1e-9;  // m
constexpr double kMinimumSize = 0.01;    // m, the smallest size a preview block stands for

std::string idx_text(std::size_t idx) { return std::to_string(idx); }

// Takes a value that is already in millimetres, such as a spacing or pitch; mm_text below is the
// one for metres.
std::string whole_mm(double value) { return format_fixed(round_half_even(value, 0), 0); }

std::string mm_text(double metres) { return _mm_text_from_m(Json(metres)); }

// Without this a level named "<b>" would act as markup in the rich text instead of being shown as
// typed.
std::string escaped(const std::string& text) { return to_utf8(to_qstring(text).toHtmlEscaped()); }

// Names match without regard to case or outer spaces, so " lt1" chains with "LT1". Two empty names
// also match, so such a pair gets only the empty-level warnings of its rows.
bool levels_chain(const std::string& lower_to, const std::string& upper_from) {
  return to_qstring(lower_to).trimmed().compare(to_qstring(upper_from).trimmed(), Qt::CaseInsensitive) == 0;
}

std::string main_combination(int bars, int dia) { return std::to_string(bars) + "D" + std::to_string(dia); }

// The neighbour checks both shapes share: level chain, section transitions, changes of the
// main bars and bars that increase upwards. `size_differs` tells a transition.
template <class Row, class SizeDiffers>
void review_neighbours(StackReview<Row>& review, SizeDiffers size_differs) {
  // Needs review.segments to be filled first; warnings are appended behind those already there.
  const auto& segments = review.segments;
  // Written as i + 1 < size() because size() - 1 would wrap around to a huge number for an empty
  // stack. A single segment has no neighbour and skips the loop.
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    const Row& lower = segments[i];
    const Row& upper = segments[i + 1];
    if (!levels_chain(lower.to_level, upper.from_level)) {
      // The index starts at 0 but the rows shown to the user start at 1, so i = 0 reports rows 1
      // and 2.
      review.warnings.push_back("Chain level putus antara baris " + idx_text(i + 1) + " dan " + idx_text(i + 2) + ".");
    }
    if (size_differs(lower, upper)) ++review.transition_count;
    // A pair counts once even when both the bar count and the diameter differ.
    if (lower.main_bar != upper.main_bar || lower.main_dia != upper.main_dia) ++review.reinforcement_change_count;
    // Only the number of bars is compared; thicker bars above with the same count raise no
    // warning. The message names the upper row, where the increase appears.
    if (upper.main_bar > lower.main_bar) {
      review.warnings.push_back("Baris " + idx_text(i + 2) + ": jumlah batang naik ke atas.");
    }
  }
}

// Adds to total_height, so it must run just once on a review, after the segments are set.
template <class Row>
void collect_totals(StackReview<Row>& review) {
  // The set drops repeats and sorts as text, not by number: "10D16" comes before "8D16".
  std::set<std::string> combinations;
  for (const Row& segment : review.segments) {
    review.total_height += std::max(segment.height, 0.0);
    // A row with its bar count or diameter still missing adds no combination, so texts like "0D16"
    // stay out of the summary.
    if (segment.main_bar > 0 && segment.main_dia > 0) {
      combinations.insert(main_combination(segment.main_bar, segment.main_dia));
    }
  }
  review.unique_main.assign(combinations.begin(), combinations.end());
}

template <class Row>
std::string hook_text(const Row& segment) {
  // The short form needs both directions to be without hooks. With X 2 and Y 0 the full line is
  // written, including "Y 0 bh".
  if (segment.hook_count_x <= 0 && segment.hook_count_y <= 0) return "Kait: -";
  return "Kait D" + std::to_string(segment.hook_dia) + " | X " + std::to_string(segment.hook_count_x) + " bh | Y " +
         std::to_string(segment.hook_count_y) + " bh | Jarak " + whole_mm(segment.hook_support_space) + "/" +
         whole_mm(segment.hook_mid_space);
}

// One preview line of a segment: the to-level beside its block.
struct PreviewBlock {
  // Held unescaped, since preview_html escapes it. The texts in lines below must arrive escaped
  // instead.
  std::string to_level;
  // The share of the row given to the block; what is left of 100 is split evenly on both sides.
  double width_percent = 0.0;
  std::string box_style;  // the block's own look
  std::vector<std::pair<std::string, std::string>> lines;  // (style, escaped text)
};

std::string percent_text(double percent) { return format_fixed(percent, 1) + "%"; }

// A narrow block wraps a line only between its " | " parts, never inside one.
std::string unbroken_parts(const std::string& line) {
  const std::string separator = " | ";
  std::string out;
  std::size_t start = 0;
  // Each pass copies one part and then its separator. The last part has no separator after it, so
  // the loop returns there; a line without any separator is one unbroken part.
  while (true) {
    const std::size_t at = line.find(separator, start);
    // Only spaces inside a part are replaced; the separator keeps its plain spaces as the places
    // to wrap. "300 mm | H 3000 mm" becomes "300&nbsp;mm | H&nbsp;3000&nbsp;mm".
    out += replace_all(line.substr(start, at == std::string::npos ? std::string::npos : at - start), " ", "&nbsp;");
    if (at == std::string::npos) return out;
    out += separator;
    start = at + separator.size();
  }
}

// Writes the blocks in the order given, so the caller must put the top segment first. Both edge
// labels are passed unescaped and escaped here.
std::string preview_html(const std::vector<PreviewBlock>& blocks, const std::string& top_level,
                         const std::string& bottom_level) {
  const std::string edge_label =
      "<p align=\"right\" style=\"margin:0px; font-size:11px; font-weight:700; color:#5d7393; padding-right:8px;\">";
  std::string html = "<div style=\"font-size:12px; color:#1f3558;\">";
  html += edge_label + escaped(top_level) + "</p>";
  for (const PreviewBlock& block : blocks) {
    html += "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:4px; margin-bottom:4px;\"><tr>";
    html += "<td width=\"54\" valign=\"middle\" style=\"font-size:11px; font-weight:600; color:#5d7393;\">" +
            escaped(block.to_level) + "</td>";
    // Rich text sizes cells, not nested tables, by per cent: the block is a cell of its
    // width between two spacer cells that centre it.
    const std::string side = percent_text((100.0 - block.width_percent) / 2.0);
    // The spacers and the block share 100 per cent: a block of 72.0 leaves 14.0 on each side.
    html += "<td width=\"" + side + "\"></td>";
    html += "<td width=\"" + percent_text(block.width_percent) + "\" valign=\"middle\" bgcolor=\"#f7fbff\" style=\"" +
            block.box_style + " font-size:11px;\">";
    for (const auto& [style, text] : block.lines) {
      // The text is not escaped again here. Escaping has to come before unbroken_parts, or the
      // ampersand of each "&nbsp;" would itself be escaped and show up as text.
      html += "<div style=\"" + style + "\">" + unbroken_parts(text) + "</div>";
    }
    html += "</td><td width=\"" + side + "\"></td></tr></table>";
  }
  html += edge_label + escaped(bottom_level) + "</p>";
  html += "</div>";
  return html;
}

// The note goes into the markup as it is, so it must be fixed wording without special characters.
std::string empty_preview(const char* note) {
  return std::string("<div style=\"color:#6d7f99; font-size:12px; padding:10px;\">") + note + "</div>";
}

const char* const kLevelLine = "font-weight:700; color:#1f3558;";
const char* const kSizeLine = "color:#27456d;";
const char* const kBarLine = "color:#4a6488;";

std::string main_bars_text(int bars, int dia) {
  return bars > 0 && dia > 0 ? main_combination(bars, dia) : std::string("-");
}

// Shared by both stack shapes, whose wording differs only in transition_label. Lines are parted by
// "\n", so this is plain text and not rich text like the preview.
std::string summary_lines(std::size_t count, double total_height, const char* transition_label, int transitions,
                          int changes, const std::vector<std::string>& unique_main) {
  return "Total segmen: " + std::to_string(count) + "\nTotal tinggi: " + mm_text(total_height) + " mm\n" +
         transition_label + ": " + std::to_string(transitions) + "\nPerubahan tulangan utama: " +
         std::to_string(changes) + "\nKombinasi main bar: " + (unique_main.empty() ? std::string("-") : join(unique_main, ", "));
}

}  // namespace

// Nothing is rejected or corrected: each failed check adds its own warning, so one row can give
// several. An empty list gives a review with zero totals and no warnings.
ColumnStackReview _build_stack_review(const std::vector<ColumnStackSegmentRow>& segments) {
  ColumnStackReview review;
  // The copy comes first because the row checks, the neighbour checks and the totals all read
  // review.segments.
  review.segments = segments;
  std::size_t idx = 0;
  for (const ColumnStackSegmentRow& s : review.segments) {
    const std::string row = "Baris " + idx_text(++idx) + ": ";
    if (trim(s.from_level).empty() || trim(s.to_level).empty()) review.warnings.push_back(row + "From/To level kosong.");
    if (s.height <= 0 || s.width <= 0 || s.depth <= 0) review.warnings.push_back(row + "dimensi segmen belum lengkap.");
    // Four bars are the fewest that can fill the corners of a rectangle; the round review asks for
    // six.
    if (s.main_bar < 4) review.warnings.push_back(row + "main bar < 4.");
    if (s.support_tie_space <= 0 || s.mid_tie_space <= 0) review.warnings.push_back(row + "spacing stirrup belum valid.");
    // An unset middle spacing of 0 is already reported above, so it is left out here. Support 150
    // with middle 100 warns, while 100 with 150 or two equal spacings do not.
    if (s.mid_tie_space > 0 && s.support_tie_space > s.mid_tie_space) {
      review.warnings.push_back(row + "stirrup tumpuan lebih renggang dari stirrup tengah.");
    }
    if (s.hook_count_x < 0 || s.hook_count_y < 0) review.warnings.push_back(row + "jumlah kait tidak boleh negatif.");
    // Hook spacings matter only once a direction has hooks, so a row without them may leave both
    // spacings at 0.
    if ((s.hook_count_x > 0 || s.hook_count_y > 0) && (s.hook_support_space <= 0 || s.hook_mid_space <= 0)) {
      review.warnings.push_back(row + "jarak kait belum valid.");
    }
  }
  // Width and depth are compared each on its own, so turning a 0.3 x 0.4 section into 0.4 x 0.3 is
  // a transition. A pair counts once even if both sides change.
  review_neighbours(review, [](const ColumnStackSegmentRow& lower, const ColumnStackSegmentRow& upper) {
    return std::fabs(lower.width - upper.width) > kSizeTolerance || std::fabs(lower.depth - upper.depth) > kSizeTolerance;
  });
  collect_totals(review);
  return review;
}

// Follows the same steps as the rectangular review, with a diameter and a spiral in place of two
// sides and stirrups. It also asks for a hook diameter when hooks are present.
RoundStackReview _build_round_stack_review(const std::vector<RoundStackSegmentRow>& segments) {
  RoundStackReview review;
  review.segments = segments;
  std::size_t idx = 0;
  // Marks that a row has been seen. Without it the first row would be compared with the zero pair
  // in last_spiral and nearly always count as a change.
  bool have_spiral = false;
  std::pair<int, double> last_spiral;
  for (const RoundStackSegmentRow& s : review.segments) {
    const std::string row = "Baris " + idx_text(++idx) + ": ";
    const bool has_hooks = s.hook_count_x > 0 || s.hook_count_y > 0;
    if (trim(s.from_level).empty() || trim(s.to_level).empty()) review.warnings.push_back(row + "From/To level kosong.");
    if (s.height <= 0 || s.diameter <= 0) review.warnings.push_back(row + "dimensi segmen belum lengkap.");
    if (s.main_bar < 6) review.warnings.push_back(row + "main bar < 6.");
    if (s.pitch <= 0) review.warnings.push_back(row + "pitch spiral belum valid.");
    if (s.hook_count_x < 0 || s.hook_count_y < 0) review.warnings.push_back(row + "qty kait tidak boleh negatif.");
    if (has_hooks && s.hook_dia <= 0) review.warnings.push_back(row + "dia kait belum valid.");
    if (has_hooks && (s.hook_support_space <= 0 || s.hook_mid_space <= 0)) {
      review.warnings.push_back(row + "jarak kait support/mid belum valid.");
    }
    // Every change of spiral warns once: the output still needs one spiral for the stack.
    const std::pair<int, double> spiral{s.spiral_dia, s.pitch};
    // Each row is compared with the one just below it, not with the first row: pitches 100, 150,
    // 100 give two warnings. The comparison is exact, with no tolerance.
    if (have_spiral && spiral != last_spiral) {
      review.warnings.push_back(
          "Pitch/diameter spiral berbeda antar segmen. Fase awal output export masih mengharuskan spiral seragam.");
    }
    last_spiral = spiral;
    have_spiral = true;
  }
  review_neighbours(review, [](const RoundStackSegmentRow& lower, const RoundStackSegmentRow& upper) {
    return std::fabs(lower.diameter - upper.diameter) > kSizeTolerance;
  });
  collect_totals(review);
  return review;
}

double _stack_preview_block_width(double size, double reference) {
  // The lower bound keeps the divisor above zero when the reference is 0 or negative.
  const double base = std::max(reference, kMinimumSize);
  // With a reference of 0.6, a size of 0.3 gives 48.0, a size of 0.6 gives 96.0, and a size of 0.2
  // would give 32 but is raised to 44. A missing size of 0 is treated as 0.01 and ends at 44
  // beside a normal column.
  const double percent = std::clamp(std::max(size, kMinimumSize) / base * 96.0, 44.0, 96.0);
  return round_half_even(percent, 1);
}

std::string _column_hook_preview_text(const ColumnStackSegmentRow& segment) { return hook_text(segment); }
std::string _column_hook_preview_text(const RoundStackSegmentRow& segment) { return hook_text(segment); }

std::string _build_stack_preview_html(const std::vector<ColumnStackSegmentRow>& segments) {
  if (segments.empty()) {
    return empty_preview("Belum ada segmen stack. Tambah baris untuk mulai menyusun kolom vertikal.");
  }
  // The reference is the largest side in the whole stack, so block widths can be compared between
  // levels. If no size is filled in yet, it stays at the minimum and the blocks are drawn at 96
  // per cent.
  double reference = kMinimumSize;
  for (const auto& s : segments) reference = std::max({reference, s.width, s.depth});
  std::vector<PreviewBlock> blocks;
  // Walks backwards because segments are stored from the bottom up while the page is written from
  // the top down.
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    const ColumnStackSegmentRow& s = *it;
    PreviewBlock block;
    block.to_level = s.to_level;
    // The longer side sets the width, so 0.3 x 0.6 and 0.6 x 0.3 are drawn equally wide.
    block.width_percent = _stack_preview_block_width(std::max(s.width, s.depth), reference);
    block.box_style =
        "background-color:#f7fbff; border:1px solid #aebfda; border-radius:8px; padding:7px 6px; min-width:132px;";
    // These texts go into the markup unchanged, so the arrow is already written as an entity and
    // the level names are escaped here.
    block.lines = {
        {kLevelLine, escaped(s.from_level) + " -&gt; " + escaped(s.to_level)},
        {kSizeLine, mm_text(s.width) + " x " + mm_text(s.depth) + " mm | H " + mm_text(s.height) + " mm"},
        {kBarLine, main_bars_text(s.main_bar, s.main_dia) + " | Stirrup " + std::to_string(s.support_tie_dia) + "/" +
                       std::to_string(s.mid_tie_dia)},
        {kBarLine, escaped(hook_text(s))},
    };
    blocks.push_back(std::move(block));
  }
  // The last segment's upper level labels the top edge and the first segment's lower level the
  // bottom edge. back() and front() need a non-empty list, which the early return guarantees.
  return preview_html(blocks, segments.back().to_level, segments.front().from_level);
}

std::string _build_round_stack_preview_html(const std::vector<RoundStackSegmentRow>& segments) {
  if (segments.empty()) {
    return empty_preview("Belum ada segmen stack kolom bulat. Tambah baris untuk mulai menyusun kolom vertikal.");
  }
  double reference = kMinimumSize;
  for (const auto& s : segments) reference = std::max(reference, s.diameter);
  std::vector<PreviewBlock> blocks;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    const RoundStackSegmentRow& s = *it;
    PreviewBlock block;
    block.to_level = s.to_level;
    // A round segment has one size, so its diameter alone is measured against the largest diameter
    // in the stack.
    block.width_percent = _stack_preview_block_width(s.diameter, reference);
    block.box_style =
        "background-color:#f7fbff; border:1px solid #aebfda; border-radius:999px; padding:9px 6px; min-width:132px;";
    // The two escaped bytes are the UTF-8 form of the diameter sign. The literal ends right after
    // them so that no following character can be taken as part of the hex escape.
    block.lines = {
        {kLevelLine, escaped(s.from_level) + " -&gt; " + escaped(s.to_level)},
        {kSizeLine, "\xC3\x98" + mm_text(s.diameter) + " mm | H " + mm_text(s.height) + " mm"},
        {kBarLine, main_bars_text(s.main_bar, s.main_dia) + " | Spiral D" + std::to_string(s.spiral_dia) + " @ " +
                       whole_mm(s.pitch) + " mm"},
        {kBarLine, escaped(hook_text(s))},
    };
    blocks.push_back(std::move(block));
  }
  return preview_html(blocks, segments.back().to_level, segments.front().from_level);
}

std::string _stack_summary_text(const ColumnStackReview& review) {
  // Decided by the segments and not by the totals, so a stack of unfilled rows still gets the full
  // summary.
  if (review.segments.empty()) return "Stack belum diisi.";
  return summary_lines(review.segments.size(), review.total_height, "Transisi dimensi", review.transition_count,
                       review.reinforcement_change_count, review.unique_main);
}

std::string _round_stack_summary_text(const RoundStackReview& review) {
  if (review.segments.empty()) return "Stack kolom bulat belum diisi.";
  return summary_lines(review.segments.size(), review.total_height, "Transisi diameter", review.transition_count,
                       review.reinforcement_change_count, review.unique_main);
}

std::string _stack_warnings_text(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return "Tidak ada warning ringan.";
  // With nine warnings the first six are shown and the other three are left out without a note.
  // Since warnings are kept in review order, row warnings take the places first.
  const std::size_t shown = std::min<std::size_t>(warnings.size(), kStackWarningsShown);
  return join(std::vector<std::string>(warnings.begin(), warnings.begin() + static_cast<long>(shown)), "\n");
}

}  // namespace kalvoro::column_stack
