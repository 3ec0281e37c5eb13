// The light review of rectangular and round column stacks, their previews and the side
// panel's texts.
#include <gtest/gtest.h>

#include "core/geometry/column_stack_review.h"

namespace kalvoro::column_stack {
namespace {

// The preview with its unbreakable spaces as plain ones, for looking up its lines.
std::string spaced(std::string html) {
  // Each search resumes where the last space was put, so entities standing side by side are all
  // replaced. The 6 is the length of "&nbsp;", and a text without the entity comes back unchanged.
  for (std::size_t at = html.find("&nbsp;"); at != std::string::npos; at = html.find("&nbsp;", at)) {
    html.replace(at, 6, " ");
  }
  return html;
}

// A sound rectangular level: 400 x 400 mm, 3 m high, 8D16, stirrups D10 100/150.
ColumnStackSegmentRow level(const char* from, const char* to) {
  // Lengths are in metres, bar diameters and spacings in millimetres. The hook counts are not set
  // and keep the row type's own defaults; the sound chain below needs those to raise no warning.
  // The cases start from this row and break it, so a value changed here can upset many of them.
  ColumnStackSegmentRow row;
  row.from_level = from;
  row.to_level = to;
  row.height = 3.0;
  row.width = 0.4;
  row.depth = 0.4;
  row.main_bar = 8;
  row.main_dia = 16;
  row.support_tie_dia = 10;
  row.support_tie_space = 100;
  row.mid_tie_dia = 10;
  row.mid_tie_space = 150;
  row.hook_dia = 10;
  row.hook_support_space = 100;
  row.hook_mid_space = 150;
  return row;
}

// A sound round level: 500 mm, 3 m high, 10D16, spiral D10 @ 150.
RoundStackSegmentRow round_level(const char* from, const char* to) {
  RoundStackSegmentRow row;
  row.from_level = from;
  row.to_level = to;
  row.height = 3.0;
  row.diameter = 0.5;
  row.main_bar = 10;
  row.main_dia = 16;
  row.spiral_dia = 10;
  row.pitch = 150;
  row.hook_dia = 10;
  row.hook_support_space = 100;
  row.hook_mid_space = 150;
  return row;
}

// Takes the row by value, so the change edits a copy. The stack returned has a single row, which
// leaves no neighbour to compare with: no chain break or rising bar count can mix into the case.
template <class Row, class Change>
std::vector<Row> one_changed(Row row, Change change) {
  change(row);
  return {row};
}

// The whole warning list is compared, so a case fails on an extra warning as well as on a missing
// one. The first case also fixes how levels are matched: "LT1" and "lt1 " join, so letter case and
// outer blanks do not break the chain.
TEST(StackReview, OneCasePerWarning) {
  using Row = ColumnStackSegmentRow;
  const struct {
    std::vector<Row> segments;
    std::vector<std::string> warnings;
  } cases[] = {
      {{level("GF", "LT1"), level("lt1 ", "LT2")}, {}},
      {{level("GF", "LT1"), level("LT2", "LT3")}, {"Chain level putus antara baris 1 dan 2."}},
      {one_changed(level("GF", " "), [](Row&) {}), {"Baris 1: From/To level kosong."}},
      {one_changed(level("GF", "LT1"), [](Row& r) { r.depth = 0; }), {"Baris 1: dimensi segmen belum lengkap."}},
      {one_changed(level("GF", "LT1"), [](Row& r) { r.main_bar = 3; }), {"Baris 1: main bar < 4."}},
      {one_changed(level("GF", "LT1"), [](Row& r) { r.mid_tie_space = 0; }), {"Baris 1: spacing stirrup belum valid."}},
      {one_changed(level("GF", "LT1"), [](Row& r) { r.support_tie_space = 200; }),
       {"Baris 1: stirrup tumpuan lebih renggang dari stirrup tengah."}},
      {one_changed(level("GF", "LT1"), [](Row& r) { r.hook_count_y = -1; }), {"Baris 1: jumlah kait tidak boleh negatif."}},
      {one_changed(level("GF", "LT1"),
                   [](Row& r) {
                     r.hook_count_x = 2;
                     r.hook_mid_space = 0;
                   }),
       {"Baris 1: jarak kait belum valid."}},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(_build_stack_review(entry.segments).warnings, entry.warnings)
        << (entry.warnings.empty() ? "chain" : entry.warnings[0]);
  }
}

TEST(StackReview, BarsRisingTransitionsAndTotals) {
  std::vector<ColumnStackSegmentRow> stack = {level("GF", "LT1"), level("LT1", "LT2"), level("LT2", "LT3")};
  // Main bars now run 8, 8, 12 from the bottom: one change of reinforcement, and a warning for row
  // 3 because it holds more bars than the row under it.
  stack[2].main_bar = 12;
  // Widths run 0.4, 0.3, 0.4, so both joints count as transitions, the narrowing and the widening
  // alike.
  stack[1].width = 0.3;
  stack[0].height = -1.0;  // counts as 0
  const ColumnStackReview review = _build_stack_review(stack);
  EXPECT_EQ(review.warnings, (std::vector<std::string>{"Baris 1: dimensi segmen belum lengkap.",
                                                       "Baris 3: jumlah batang naik ke atas."}));
  EXPECT_EQ(review.reinforcement_change_count, 1);
  EXPECT_EQ(review.transition_count, 2);
  EXPECT_DOUBLE_EQ(review.total_height, 6.0);
  // Sorted as text, not by bar count or row order: "1" comes before "8", so 12D16 leads.
  EXPECT_EQ(review.unique_main, (std::vector<std::string>{"12D16", "8D16"}));
  EXPECT_EQ(review.segments.size(), 3u);
  EXPECT_EQ(_stack_summary_text(review),
            "Total segmen: 3\nTotal tinggi: 6000 mm\nTransisi dimensi: 2\nPerubahan tulangan utama: 1\n"
            "Kombinasi main bar: 12D16, 8D16");
}

TEST(StackReview, WarningCardShowsTheFirstSix) {
  std::vector<ColumnStackSegmentRow> broken;
  // `one_changed` gives a one-row stack, so `[0]` takes the row out again. Every row runs GF to
  // LT1, so each row after the first starts at GF where the one before ended at LT1.
  for (int i = 0; i < 9; ++i) broken.push_back(one_changed(level("GF", "LT1"), [](auto& r) { r.main_bar = 2; })[0]);
  // Nine rows without enough bars, and eight broken chains.
  const ColumnStackReview review = _build_stack_review(broken);
  // 9 + 8 = 17: the review keeps the full list, and the limit of six belongs to the card text
  // alone.
  ASSERT_EQ(review.warnings.size(), 17u);
  // All six lines are bar warnings, so row checks come before chain checks in the list; were they
  // mixed, the break between rows 1 and 2 would appear here.
  EXPECT_EQ(_stack_warnings_text(review.warnings),
            "Baris 1: main bar < 4.\nBaris 2: main bar < 4.\nBaris 3: main bar < 4.\nBaris 4: main bar < 4.\n"
            "Baris 5: main bar < 4.\nBaris 6: main bar < 4.");
}

TEST(StackReview, EmptyStacks) {
  const ColumnStackReview review = _build_stack_review({});
  EXPECT_EQ(_stack_summary_text(review), "Stack belum diisi.");
  EXPECT_EQ(_stack_warnings_text(review.warnings), "Tidak ada warning ringan.");
  EXPECT_NE(_build_stack_preview_html({}).find(
                "Belum ada segmen stack. Tambah baris untuk mulai menyusun kolom vertikal."),
            std::string::npos);
  // Called without an argument, which must mean the same as an empty stack.
  const RoundStackReview round = _build_round_stack_review();
  EXPECT_EQ(_round_stack_summary_text(round), "Stack kolom bulat belum diisi.");
  EXPECT_EQ(_stack_warnings_text(round.warnings), "Tidak ada warning ringan.");
  EXPECT_NE(_build_round_stack_preview_html({}).find("Belum ada segmen stack kolom bulat."), std::string::npos);
}

TEST(StackPreview, BlockWidthsAndLines) {
  // The width is 96 times the size over the widest size: 0.3 / 0.6 x 96 = 48. For 0.1 that would
  // be 16, which is raised to the floor of 44. With a widest size of 0 there is nothing to divide
  // by, and the block takes the full 96.
  EXPECT_DOUBLE_EQ(_stack_preview_block_width(0.6, 0.6), 96.0);
  EXPECT_DOUBLE_EQ(_stack_preview_block_width(0.3, 0.6), 48.0);
  EXPECT_DOUBLE_EQ(_stack_preview_block_width(0.1, 0.6), 44.0);
  EXPECT_DOUBLE_EQ(_stack_preview_block_width(0.0, 0.0), 96.0);

  std::vector<ColumnStackSegmentRow> stack = {level("GF", "LT1"), level("LT1", "<b>LT2")};
  stack[0].width = stack[0].depth = 0.6;
  stack[1].width = 0.3;
  stack[1].depth = 0.1;
  stack[1].hook_count_x = 2;
  stack[1].hook_count_y = 1;
  const std::string html = spaced(_build_stack_preview_html(stack));
  EXPECT_NE(html.find("width=\"96.0%\""), std::string::npos);
  EXPECT_NE(html.find("width=\"48.0%\""), std::string::npos);
  EXPECT_NE(html.find("300 x 100 mm | H 3000 mm"), std::string::npos);
  EXPECT_NE(html.find("8D16 | Stirrup 10/10"), std::string::npos);
  EXPECT_NE(html.find("Kait D10 | X 2 bh | Y 1 bh | Jarak 100/150"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;LT2"), std::string::npos) << "level texts are escaped";
  EXPECT_EQ(html.find("<b>LT2"), std::string::npos);
  // Top segment first.
  EXPECT_LT(html.find("48.0%"), html.find("96.0%"));
  // A level whose hook counts were never set prints a dash instead of diameter, counts and
  // spacings.
  EXPECT_EQ(_column_hook_preview_text(level("GF", "LT1")), "Kait: -");
  // A narrow block wraps only between the parts of a line.
  EXPECT_NE(_build_stack_preview_html(stack).find("300&nbsp;x&nbsp;100&nbsp;mm | H&nbsp;3000&nbsp;mm"),
            std::string::npos);
}

TEST(RoundStackReview, OneCasePerWarning) {
  using Row = RoundStackSegmentRow;
  const std::string spiral =
      "Pitch/diameter spiral berbeda antar segmen. Fase awal output export masih mengharuskan spiral seragam.";
  const struct {
    std::vector<Row> segments;
    std::vector<std::string> warnings;
  } cases[] = {
      {{round_level("GF", "LT1"), round_level("LT1", "LT2")}, {}},
      {{round_level("GF", "LT1"), round_level("LT2", "LT3")}, {"Chain level putus antara baris 1 dan 2."}},
      {one_changed(round_level("", "LT1"), [](Row&) {}), {"Baris 1: From/To level kosong."}},
      {one_changed(round_level("GF", "LT1"), [](Row& r) { r.diameter = 0; }), {"Baris 1: dimensi segmen belum lengkap."}},
      {one_changed(round_level("GF", "LT1"), [](Row& r) { r.main_bar = 5; }), {"Baris 1: main bar < 6."}},
      {one_changed(round_level("GF", "LT1"), [](Row& r) { r.pitch = 0; }), {"Baris 1: pitch spiral belum valid."}},
      {one_changed(round_level("GF", "LT1"), [](Row& r) { r.hook_count_x = -2; }),
       {"Baris 1: qty kait tidak boleh negatif."}},
      {one_changed(round_level("GF", "LT1"),
                   [](Row& r) {
                     // A hook in Y alone is enough for the diameter to be checked. The stack
                     // table's reader gives -1 for a blank diameter cell, so a negative value is
                     // one the review has to expect.
                     r.hook_count_y = 1;
                     r.hook_dia = -1;
                   }),
       {"Baris 1: dia kait belum valid."}},
      {one_changed(round_level("GF", "LT1"),
                   [](Row& r) {
                     r.hook_count_y = 1;
                     r.hook_support_space = 0;
                   }),
       {"Baris 1: jarak kait support/mid belum valid."}},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(_build_round_stack_review(entry.segments).warnings, entry.warnings)
        << (entry.warnings.empty() ? "chain" : entry.warnings[0]);
  }

  // Every change of spiral warns once, at the second and the third level.
  std::vector<Row> spirals = {round_level("GF", "LT1"), round_level("LT1", "LT2"), round_level("LT2", "LT3")};
  // The pitches run 150, 125, 150. Neighbours are compared, so going back to 150 warns again;
  // measured against the first level alone, the third would pass.
  spirals[1].pitch = 125;
  EXPECT_EQ(_build_round_stack_review(spirals).warnings, (std::vector<std::string>{spiral, spiral}));
}

TEST(RoundStackReview, DiameterTransitionsAndPreview) {
  std::vector<RoundStackSegmentRow> stack = {round_level("GF", "LT1"), round_level("LT1", "LT2"),
                                             round_level("LT2", "LT3")};
  stack[0].diameter = stack[1].diameter = 0.6;
  stack[2].main_bar = 12;
  const RoundStackReview review = _build_round_stack_review(stack);
  EXPECT_EQ(review.transition_count, 1);
  EXPECT_EQ(review.reinforcement_change_count, 1);
  EXPECT_EQ(review.warnings, (std::vector<std::string>{"Baris 3: jumlah batang naik ke atas."}));
  EXPECT_EQ(_round_stack_summary_text(review),
            "Total segmen: 3\nTotal tinggi: 9000 mm\nTransisi diameter: 1\nPerubahan tulangan utama: 1\n"
            "Kombinasi main bar: 10D16, 12D16");

  const std::string html = spaced(_build_round_stack_preview_html(stack));
  // Two levels share the widest diameter, so the width must turn up twice: the second search
  // starts one past the first hit. The third level gets 0.5 / 0.6 x 96 = 80.
  const auto first_96 = html.find("width=\"96.0%\"");
  ASSERT_NE(first_96, std::string::npos);
  EXPECT_NE(html.find("width=\"96.0%\"", first_96 + 1), std::string::npos);
  EXPECT_NE(html.find("width=\"80.0%\""), std::string::npos);
  // The two bytes are the UTF-8 form of the diameter sign. The literal is split because a hex
  // escape takes in every hex digit that follows, so the 6 of 600 would be read as part of it.
  EXPECT_NE(html.find("\xC3\x98" "600 mm | H 3000 mm"), std::string::npos);
  EXPECT_NE(html.find("12D16 | Spiral D10 @ 150 mm"), std::string::npos);
  EXPECT_NE(html.find("border-radius:999px"), std::string::npos);
}

}  // namespace
}  // namespace kalvoro::column_stack
