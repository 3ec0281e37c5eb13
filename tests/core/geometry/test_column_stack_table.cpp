// The stack tables' text rules: cell texts of program-written values, record formatting,
// default rows and reading a row's texts back into records.
#include <gtest/gtest.h>

#include "core/geometry/column_stack_table.h"

namespace kalvoro::column_stack {
namespace {

TEST(StackColumns, HeadersAndKeysInTableOrder) {
  ASSERT_EQ(_stack_columns().size(), 16u);
  ASSERT_EQ(_round_stack_columns().size(), 13u);
  EXPECT_EQ(_stack_columns()[2].header, "H (mm)");
  EXPECT_EQ(_stack_columns()[15].key, "hook_mid_space");
  EXPECT_EQ(_round_stack_columns()[3].header, "Dia (mm)");
  EXPECT_EQ(_round_stack_columns()[7].key, "pitch");
  // Columns run 0 to 15, so 16 is the first one past the end. Outside positions give an empty key
  // rather than an error, and the cell rules treat such a key as plain text: a 3 stays "3".
  EXPECT_EQ(stack_column_key(_stack_columns(), 16), "");
  EXPECT_EQ(stack_column_key(_stack_columns(), -1), "");
}

TEST(StackCellText, ProgramWrittenValues) {
  // `Json` keeps numbers and texts apart, and the length rule hangs on that: the number 3 becomes
  // "3000", the text "3" stays "3". 25.5 is over 20 and so passes as millimetres. A negative
  // number scales too, -2 giving "-2000".
  const struct {
    const char* key;
    Json value;
    const char* text;
  } cases[] = {
      // Numbers handed over by the program: 20 or less are metres.
      {"height", 3, "3000"},
      {"width", 0.4, "400"},
      {"depth", 400.0, "400"},
      {"height", 25.5, "25.5"},
      {"diameter", 0.5, "500"},
      {"diameter", 600.0000000001, "600"},
      {"height", -2, "-2000"},
      // Texts are cell texts already: tidied, never scaled again.
      {"height", "abc", "abc"},
      {"height", " 400.0 ", "400"},
      {"height", "25.5", "25.5"},
      {"width", "10", "10"},  // a 0.01 m width formatted for the table
      {"depth", "3", "3"},
      {"height", "", ""},
      {"height", nullptr, ""},
      // Diameters always as D texts; other keys as text.
      {"main_dia", 16, "D16"},
      {"hook_dia", "d10", "D10"},
      {"spiral_dia", "x", ""},
      {"main_dia", -1, ""},
      {"main_bar", 8, "8"},
      {"support_tie_space", 100.0, "100"},
      {"from_level", " GF ", " GF "},
      {"", 3, "3"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(_normalize_stack_table_cell_text(entry.key, entry.value), entry.text)
        << entry.key << " " << entry.value.dump();
  }
}

TEST(StackCellText, RecordValuesFormatted) {
  // Here a blank length becomes "0", where writing a blank cell leaves it blank. Diameters of zero
  // or less give an empty text.
  const struct {
    const char* key;
    Json value;
    const char* text;
  } cases[] = {
      {"height", 3.2, "3200"}, {"width", 0.01, "10"},    {"depth", "", "0"},       {"diameter", 0.6, "600"},
      {"main_dia", 16, "D16"}, {"main_dia", "D19", "D19"}, {"hook_dia", 0, ""},     {"spiral_dia", -1, ""},
      {"pitch", 150, "150"},   {"to_level", "LT1", "LT1"}, {"main_bar", nullptr, ""},
  };
  // The check after the loop chains both functions: 0.01 m is formatted as the text "10", which
  // passes through as it is. Handed on as the number 10 it would count as metres and become
  // "10000".
  for (const auto& entry : cases) {
    EXPECT_EQ(_format_stack_cell_value(entry.key, entry.value), entry.text) << entry.key << " " << entry.value.dump();
  }
  // Formatting, then writing, keeps the clamp's 10 mm at 10 mm.
  EXPECT_EQ(_normalize_stack_table_cell_text("width", _format_stack_cell_value("width", 0.01)), "10");
}

TEST(StackSeeds, FromTheElementDefaults) {
  // An entry without the keys gives the shipped values (the window's own entry is checked
  // with the forms).
  const Json seed = _default_stack_seed(Json::object(), "");
  std::vector<std::string> texts;
  // `at` and `get<std::string>` throw on a missing key or a value that is not text, so the loop
  // also checks that the seed has a text for each column.
  for (const auto& column : _stack_columns()) texts.push_back(seed.at(column.key).get<std::string>());
  EXPECT_EQ(texts, (std::vector<std::string>{"GF", "LT1", "3000", "400", "400", "8", "D16", "D10", "100", "D10", "150",
                                             "D10", "0", "0", "100", "150"}));
  // The second argument is the level to start from, trimmed; a blank one gives "GF".
  EXPECT_EQ(_default_stack_seed(Json::object(), "  Lantai 2 ").at("from_level"), "Lantai 2");
  // The entry's values win, in cell form.
  const Json own = _default_stack_seed(Json{{"colHeight", 3.5}, {"colWidth", "0.3"}, {"colMainDia", 19},
                                            {"colMainBar", 12.0}, {"colHookDia", "x"}},
                                       "");
  EXPECT_EQ(own["height"], "3500");
  // A text in the defaults entry is read as a number in metres, unlike a text in a table cell:
  // "0.3" gives "300", not "0.3".
  EXPECT_EQ(own["width"], "300");
  EXPECT_EQ(own["main_dia"], "D19");
  EXPECT_EQ(own["main_bar"], "12");
  // A value that cannot be read falls back to the shipped diameter instead of leaving the cell
  // empty.
  EXPECT_EQ(own["hook_dia"], "D10");

  const Json round = _default_round_stack_seed(Json::object(), " ");
  std::vector<std::string> round_texts;
  for (const auto& column : _round_stack_columns()) round_texts.push_back(round.at(column.key).get<std::string>());
  EXPECT_EQ(round_texts, (std::vector<std::string>{"GF", "LT1", "3000", "500", "10", "D16", "D10", "150", "D10", "0",
                                                   "0", "100", "150"}));
  // A seed's texts go into cells unscaled.
  EXPECT_EQ(_normalize_stack_table_cell_text("diameter", round["diameter"]), "500");
}

TEST(StackSeeds, EveryCellReadsItsOwnDefaultsKey) {
  // Every key of the entry holds a value of its own, so a cell seeded from a neighbour's key
  // shows the neighbour's value.
  const auto cell_texts = [](const Json& seed, const std::vector<StackColumn>& columns) {
    std::vector<std::string> texts;
    for (const auto& column : columns) texts.push_back(seed.at(column.key).get<std::string>());
    return texts;
  };
  // Lengths are in metres and come out in millimetres (0.41 gives "410"), diameters only gain a D,
  // and counts and spacings pass as they are. Keep the values distinct when adding a key, or a
  // mix-up between two cells goes unseen.
  const Json column{{"colHeight", 3.1},           {"colWidth", 0.41},          {"colDepth", 0.42},
                    {"colMainBar", 11},           {"colMainDia", 19},          {"colSupportTieDia", 12},
                    {"colSupportTieSpace", 101},  {"colMidTieDia", 13},        {"colMidTieSpace", 151},
                    {"colHookDia", 8},            {"colHookCountX", 2},        {"colHookCountY", 3},
                    {"colHookSupportSpace", 102}, {"colHookMidSpace", 152}};
  EXPECT_EQ(cell_texts(_default_stack_seed(column, ""), _stack_columns()),
            (std::vector<std::string>{"GF", "LT1", "3100", "410", "420", "11", "D19", "D12", "101", "D13", "151", "D8",
                                      "2", "3", "102", "152"}));
  const Json round{{"roundColHeight", 3.2},           {"roundColDiameter", 0.61},     {"roundColMainBar", 12},
                   {"roundColMainDia", 22},           {"roundColSpiralDia", 13},      {"roundColPitch", 125},
                   {"roundColHookDia", 9},            {"roundColHookCountX", 1},      {"roundColHookCountY", 4},
                   {"roundColHookSupportSpace", 103}, {"roundColHookMidSpace", 153}};
  EXPECT_EQ(cell_texts(_default_round_stack_seed(round, ""), _round_stack_columns()),
            (std::vector<std::string>{"GF", "LT1", "3200", "610", "12", "D22", "D13", "125", "D9", "1", "4", "103",
                                      "153"}));
}

TEST(StackRowReading, RectangularRows) {
  // Typed lengths are millimetres: 3 is 3 mm.
  auto typed = _read_stack_row({"GF", "LT1", "3", "400", "400", "8", "16", "D10", "100", "d10", "150", "", "0", "0",
                                "100", "150"});
  ASSERT_TRUE(typed);
  // The rule that takes numbers up to 20 as metres does not apply to typed texts: 3 / 1000 = 0.003
  // m.
  EXPECT_DOUBLE_EQ(typed->height, 0.003);
  EXPECT_DOUBLE_EQ(typed->width, 0.4);
  EXPECT_EQ(typed->main_dia, 16);
  EXPECT_EQ(typed->mid_tie_dia, 10);
  // Blank and absent diameter cells read as -1, while lengths and counts read as 0. Code that uses
  // a row must check the sign before taking a diameter as a size.
  EXPECT_EQ(typed->hook_dia, -1);
  EXPECT_DOUBLE_EQ(typed->mid_tie_space, 150.0);

  EXPECT_FALSE(_read_stack_row({}));
  EXPECT_FALSE(_read_stack_row(std::vector<std::string>(16, " ")));
  // Zeros count as blank too, in each form used here ("0", "0.0", "D0"), so a row with nothing but
  // these gives no record. The list is also shorter than the table: missing cells read as blank.
  EXPECT_FALSE(_read_stack_row({"", "", "0", "0.0", "", "0", "D0"}));

  auto only_level = _read_stack_row({"GF"});
  ASSERT_TRUE(only_level);
  EXPECT_EQ(only_level->from_level, "GF");
  EXPECT_EQ(only_level->to_level, "");
  EXPECT_EQ(only_level->height, 0.0);
  EXPECT_EQ(only_level->main_bar, 0);
  EXPECT_EQ(only_level->hook_count_x, 0);
  for (int dia : {only_level->main_dia, only_level->support_tie_dia, only_level->mid_tie_dia, only_level->hook_dia}) {
    EXPECT_EQ(dia, -1);
  }

  // Mistyped cells keep the row (the validation reports them) and read as 0.
  auto mistyped = _read_stack_row({"", "", "abc"});
  // Unlike "0", which counts as empty, "abc" is content: the row is kept although both read as
  // 0.0.
  ASSERT_TRUE(mistyped);
  EXPECT_EQ(mistyped->height, 0.0);
  // Whole numbers round half to even.
  auto halves = _read_stack_row({"A", "B", "", "", "", "8.5", "", "", "112.5"});
  ASSERT_TRUE(halves);
  // 8.5 lies halfway and goes to the even 8, not up to 9. Spacings are made whole by the same
  // rule, so 112.5 gives 112.
  EXPECT_EQ(halves->main_bar, 8);
  EXPECT_DOUBLE_EQ(halves->support_tie_space, 112.0);
}

TEST(StackRowReading, RoundRows) {
  std::vector<std::string> cells(13, "");
  EXPECT_FALSE(_read_round_stack_row(cells));
  // Index 5 is the main bar diameter in the round table's order. One readable cell is enough to
  // keep the row, and the others take their blank values.
  cells[5] = "D16";
  auto only_dia = _read_round_stack_row(cells);
  ASSERT_TRUE(only_dia);
  EXPECT_EQ(only_dia->main_dia, 16);
  EXPECT_EQ(only_dia->spiral_dia, -1);
  EXPECT_EQ(only_dia->diameter, 0.0);

  auto full = _read_round_stack_row({"GF", "LT1", "3000", "600", "10", "D16", "D10", "150", "D10", "2", "1", "100", "150"});
  ASSERT_TRUE(full);
  EXPECT_DOUBLE_EQ(full->height, 3.0);
  EXPECT_DOUBLE_EQ(full->diameter, 0.6);
  EXPECT_EQ(full->main_bar, 10);
  EXPECT_DOUBLE_EQ(full->pitch, 150.0);
  EXPECT_EQ(full->hook_count_x, 2);
  EXPECT_DOUBLE_EQ(full->hook_mid_space, 150.0);
  EXPECT_EQ(full->to_json()["pitch"], Json(150)) << "a whole pitch stays a whole number";
}

}  // namespace
}  // namespace kalvoro::column_stack
