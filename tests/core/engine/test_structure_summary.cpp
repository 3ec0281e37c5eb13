/*
 * Checks how a list of calculation results becomes nine summary sections with rows, totals and a
 * status per row. The tests climb from the value converters and key normalisation, through the two
 * checks that produce warnings, up to build_structure_summary_sections, which merges those
 * warnings. The completeness check looks at one item alone, while the connection check also needs
 * a mark index built from the whole project. Small builders make the items, and each test changes
 * only the fields it is about. Expected texts are compared in full, so wording, sequence and the
 * "; " separator all count.
 */
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/engine/calculator.h"
#include "core/engine/structure_summary.h"

namespace kalvoro::engine {
namespace {

using structure_summary::_is_blank_text;
using structure_summary::_to_float;
using structure_summary::_to_int;

// Absolute tolerance for products and sums such as 0.6 * 1.1, which binary doubles do not hold
// exactly.
constexpr double kTol = 1e-9;

// Builds an item without running a calculation: volume, formwork and steel are not set here, so a
// test that needs them must fill them in. The quantity of 1 keeps the "Quantity <= 0" warning out
// of the way, and code and mark start out equal.
CalculationResult result(const std::string& key, const std::string& type, const std::string& mark,
                         const std::string& floor, const std::string& grid, Json payload) {
  CalculationResult r;
  r.code = mark;
  r.mark = mark;
  r.floor = floor;
  r.grid = grid;
  r.qty = 1;
  r.type = type;
  r.concrete = "K250";
  r.element_key = key;
  r.source_data = std::move(payload);
  return r;
}

// One storey that passes the completeness check as it stands. Eight main bars clear the minimum of
// 4; StatusTable passes 3 to fall below it.
Json stack_segment(int main_bar = 8, int pitch_or_space = 100) {
  return {{"from_level", "GF"},         {"to_level", "LT1"},     {"height", 3.0},
          {"width", 0.4},               {"depth", 0.4},          {"main_bar", main_bar},
          {"support_tie_space", pitch_or_space}, {"mid_tie_space", 150}, {"hook_count_x", 0}};
}

// A column made of segments, whose floor is the range "GF-LT1" and not a single level. With an
// empty mark the code still becomes "C-STACK", which lets StatusTable show that a filled code does
// not make up for a missing mark.
CalculationResult stacked_column(const std::string& mark, const std::string& grid,
                                 Json segments = Json::array({stack_segment()})) {
  CalculationResult r = result("column", "Column", mark, "GF-LT1", grid, {{"colSegments", segments}});
  r.code = mark.empty() ? "C-STACK" : mark;
  return r;
}

// Baseline that passes the completeness check once the item has a grid. The hosts K1 and K2 are
// only names here; whether they exist depends on the index a test builds. Top and bottom bars both
// add up to 6, a sum the row details are checked against later.
Json complete_beam_payload() {
  return {{"beamLength", 4.0},           {"beamWidth", 0.3},          {"beamHeight", 0.5},
          {"beamSupportTopBar", 4},      {"beamSupportBotBar", 2},    {"beamMidTopBar", 2},
          {"beamMidBotBar", 4},          {"beamSupportStirrupSpace", 100},
          {"beamMidStirrupSpace", 150},  {"beamLeftHostMark", "K1"},  {"beamRightHostMark", "K2"}};
}

// The empty payload is enough where only the mark and floor are needed, as when the column serves
// as a host in the mark index.
CalculationResult column(const std::string& mark, const std::string& floor) {
  return result("column", "Column", mark, floor, "A1", Json::object());
}

// ---- converters and small steps --------------------------------------------------

TEST(StructureSummaryConverters, Table) {
  // Expected results when the fallback is -1, a value none of the convertible inputs yields, so a
  // fallback cannot be mistaken for a converted value.
  struct Case {
    Json value;
    double as_float;
    long long as_int;
    bool blank;
  };
  // Blank means null, empty text or a lone dash, with surrounding spaces ignored; "abc" is not
  // blank but still falls back. The two converters differ on text: "150.0" is 150 as a float, yet
  // gives the fallback as an integer. A numeric 2.9 or -2.9 is cut toward zero to 2 or -2, and
  // true counts as 1.
  const Case cases[] = {
      {Json(), -1.0, -1, true},      {Json(""), -1.0, -1, true},   {Json(" - "), -1.0, -1, true},
      {Json("150"), 150.0, 150, false}, {Json("150.0"), 150.0, -1, false},
      {Json(" 7 "), 7.0, 7, false},  {Json(2.9), 2.9, 2, false},   {Json(-2.9), -2.9, -2, false},
      {Json("abc"), -1.0, -1, false}, {Json(true), 1.0, 1, false}, {Json(0), 0.0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(_to_float(&c.value, -1.0), c.as_float) << c.value.dump();
    EXPECT_EQ(_to_int(&c.value, -1), c.as_int) << c.value.dump();
    EXPECT_EQ(_is_blank_text(&c.value), c.blank) << c.value.dump();
  }
  // A null pointer stands for an absent key: the converter returns the given fallback, and the
  // blank check says yes.
  EXPECT_EQ(_to_int(nullptr, 2), 2);
  EXPECT_TRUE(_is_blank_text(nullptr));
}

// Commas, semicolons and line breaks all separate marks, spaces around a mark are dropped, and
// empty pieces vanish. Text holding nothing but separators therefore gives an empty list, the same
// as null.
TEST(StructureSummarySteps, HostMarkList) {
  EXPECT_EQ(_parse_host_mark_list(Json("K1; K2\nK3,,")), (std::vector<std::string>{"K1", "K2", "K3"}));
  EXPECT_TRUE(_parse_host_mark_list(Json()).empty());
  EXPECT_TRUE(_parse_host_mark_list(Json(" , ;")).empty());
}

TEST(StructureSummarySteps, ElementKeys) {
  struct Case {
    const char* element_key;
    const char* type;
    const char* key;
  };
  // A filled element_key wins over the type after trimming and lowercasing, as the first row shows
  // with type "x". Without one the type decides, and the more specific name must win over the word
  // it contains: "Tie Beam / Sloof" is not a beam and "Retaining Wall" is not a wall. An
  // unrecognised type comes back in lowercase.
  const Case cases[] = {
      {" Beam ", "x", "beam"},         {"", "Tie Beam / Sloof", "tiebeam"}, {"", "Beam", "beam"},
      {"", "Column", "column"},        {"", "Kolom Bulat", "roundcolumn"},  {"", "Slab on Ground", "slab"},
      {"", "Wall", "wall"},            {"", "Stair U", "stairs"},           {"", "Retaining Wall", "retwall"},
      {"", "Footing", "footing"},      {"", "Something", "something"},
  };
  for (const Case& c : cases) {
    CalculationResult r;
    r.element_key = c.element_key;
    r.type = c.type;
    EXPECT_EQ(_normalize_structure_element_key(r), c.key) << c.type;
  }
}

TEST(StructureSummarySteps, MergeWarningStates) {
  struct Case {
    std::vector<WarningState> states;
    const char* status;
    const char* warning;
  };
  // The most severe status wins, from BELUM LENGKAP over PERLU CEK to OK, regardless of letter
  // case and position. Warning texts are joined in input order, and blank ones are left out. So
  // {BELUM LENGKAP, "a"} and {PERLU CEK, "b"} give BELUM LENGKAP with "a; b". An empty status
  // ranks no higher than OK.
  const Case cases[] = {
      {{}, "OK", ""},
      {{{"OK", ""}, {"OK", ""}}, "OK", ""},
      {{{"BELUM LENGKAP", "a"}, {"PERLU CEK", "b"}}, "BELUM LENGKAP", "a; b"},
      {{{"perlu cek", "b"}, {"OK", ""}}, "PERLU CEK", "b"},
      {{{"", ""}, {"PERLU CEK", "c"}}, "PERLU CEK", "c"},
      {{{"WEIRD", "x"}, {"OK", "y"}}, "OK", "x; y"},  // an unknown status never replaces OK
      {{{"PERLU CEK", ""}, {"BELUM LENGKAP", " "}}, "BELUM LENGKAP", ""},
  };
  for (const Case& c : cases) {
    WarningState merged = _merge_warning_states(c.states);
    EXPECT_EQ(merged.status, c.status);
    EXPECT_EQ(merged.warning, c.warning);
  }
}

// ---- completeness --------------------------------------------------------------------

TEST(StructureSummaryCompleteness, StatusTable) {
  // The pitches are 150, 100 and 100, and the uniformity message is expected twice: segments 2 and
  // 3 each differ from the first. Comparing neighbours would report it only once. The third
  // segment also has 5 main bars, below the minimum of 6.
  CalculationResult round_stack = result(
      "roundcolumn", "Kolom Bulat", "CB-1", "GF", "A1",
      {{"roundColSegments",
        Json::array({{{"height", 3}, {"diameter", 0.5}, {"main_bar", 8}, {"spiral_dia", 10}, {"pitch", 150}},
                     {{"height", 3}, {"diameter", 0.5}, {"main_bar", 8}, {"spiral_dia", 10}, {"pitch", 100}},
                     {{"height", 3}, {"diameter", 0.5}, {"main_bar", 5}, {"spiral_dia", 10}, {"pitch", 100}}})}});
  // Stirrup spacing as the text "150.0" counts as not filled in, in line with the integer
  // converter, which rejects text with a decimal point.
  Json text_spacing = complete_beam_payload();
  text_spacing["beamSupportStirrupSpace"] = "150.0";
  Json no_bars = complete_beam_payload();
  for (const char* key : {"beamSupportTopBar", "beamSupportBotBar", "beamMidTopBar", "beamMidBotBar"}) {
    no_bars[key] = 0;
  }
  // The grid is a dash here, yet only the quantity is reported, because footings are not checked
  // for a grid. The quantity has to be overwritten after the call since result() sets it to 1.
  CalculationResult zero_qty = result("footing", "Footing", "F1", "GF", "-",
                                      {{"footLength", 1}, {"footWidth", 1}, {"footThick", 0.3},
                                       {"foot_s_atas_x", 150}, {"foot_s_atas_y", 150},
                                       {"foot_s_bawah_x", 150}, {"foot_s_bawah_y", 150}});
  zero_qty.qty = 0;

  struct Case {
    const char* name;
    CalculationResult item;
    const char* status;
    const char* warning;
  };
  // Missing sizes, bars, spacings or quantity give BELUM LENGKAP, while a blank mark or grid, or a
  // missing B0, only gives PERLU CEK. When both kinds occur, the stronger status stands and the
  // texts are still joined, as in the row with three main bars. The empty beam says nothing about
  // its missing right host, since hosts belong to the connection check. The slab row has a blank
  // grid and no grid warning.
  const Case cases[] = {
      {"complete stack", stacked_column("C-01-1", "AS1/AS1"), "OK", ""},
      {"grid dash", stacked_column("C-01-1", "-"), "PERLU CEK", "Grid kosong"},
      {"no mark", stacked_column("", "AS1/AS1"), "PERLU CEK", "Mark kosong"},
      {"three main bars", stacked_column("C-01-1", "", Json::array({stack_segment(3)})), "BELUM LENGKAP",
       "Main bar segmen 1 < 4; Grid kosong"},
      {"round stack", round_stack, "BELUM LENGKAP",
       "Spiral round stack harus seragam antar segmen pada fase awal; "
       "Spiral round stack harus seragam antar segmen pada fase awal; "
       "Main bar segmen round column 3 < 6"},
      {"text spacing", result("beam", "Beam", "B1", "LT1", "A", text_spacing), "BELUM LENGKAP",
       "Stirrup tumpuan belum diisi"},
      {"no bars", result("beam", "Beam", "B1", "LT1", "A", no_bars), "BELUM LENGKAP",
       "Tulangan utama balok kosong"},
      {"empty beam", result("beam", "Beam", "B1", "LT1", "A", {{"beamLeftHostMark", "K1"}}), "BELUM LENGKAP",
       "Panjang balok <= 0; Lebar balok <= 0; Tinggi balok <= 0; Tulangan utama balok kosong; "
       "Stirrup tumpuan belum diisi; Stirrup lapangan belum diisi"},
      {"zero qty, footing grid not checked", zero_qty, "BELUM LENGKAP", "Quantity <= 0"},
      {"tie beam one support", result("tiebeam", "Tie Beam / Sloof", "TB1", "GF", "A",
                                       {{"tieLength", 4}, {"tieWidth", 0.25}, {"tieHeight", 0.4},
                                        {"tieSupportCount", 1}, {"tieSupportTopBar", 2},
                                        {"tieSupportStirrupSpace", 100}, {"tieMidStirrupSpace", 150}}),
       "BELUM LENGKAP", "Support tie beam < 2"},
      {"slab on ground without B0", result("slab", "Slab", "S1", "GF", "",
                                           {{"slabLength", 4}, {"slabWidth", 3}, {"slabThick", 0.12},
                                            {"slab_s_atas_x", 150}, {"slab_s_atas_y", 150},
                                            {"slab_s_bawah_x", 150}, {"slab_s_bawah_y", 150},
                                            {"slabOnGround", true}, {"slabHostBeamMarks", ""}}),
       "PERLU CEK", "B0 pelat on-ground belum diisi"},
      {"stair L without landing", result("stairs", "Stair L", "T1", "GF", "A",
                                         {{"stairsSpan", 3}, {"stairsWidth", 1.2}, {"stairsThick", 0.15},
                                          {"stairsRiser", 0.17}, {"stairsTread", 0.28}, {"stairsSteps", 18},
                                          {"f1_s_ut_atas", 150}, {"f1_s_ut_bawah", 150}, {"f1_s_bg", 200},
                                          {"stair_model", "L"}}),
       "BELUM LENGKAP", "Panjang bordes <= 0"},
  };
  for (const Case& c : cases) {
    WarningState state = _structure_warning_for_item(c.item);
    EXPECT_EQ(state.status, c.status) << c.name;
    EXPECT_EQ(state.warning, c.warning) << c.name;
  }
}

// The caution needs three things together: a sketch as geometry source, a filled sketch summary
// and at least one arc among the segments. Source and shape are compared after trimming and
// lowercasing, hence the odd spacing and capitals in the payload.
TEST(StructureSummaryCompleteness, SlabArcBoundaryCaution) {
  Json payload = {{"slabLength", 4},        {"slabWidth", 3},         {"slabThick", 0.12},
                  {"slab_s_atas_x", 150},   {"slab_s_atas_y", 150},   {"slab_s_bawah_x", 150},
                  {"slab_s_bawah_y", 150},  {"slabGeometrySource", " Interactive_Sketch "},
                  {"slabSketchSummary", {{"netAreaM2", 12}}},
                  {"slabSketchSegments", Json::array({{{"shape", "line"}}, {{"shape", " ARC "}}})}};
  CalculationResult slab = result("slab", "Slab", "S1", "GF", "", payload);
  EXPECT_EQ(_structure_warning_for_item(slab).warning,
            "Boundary lengkung pelat dihitung dengan aproksimasi polyline halus");
  // With the summary emptied the arc is still there, but the caution goes away.
  slab.source_data["slabSketchSummary"] = Json::object();
  EXPECT_EQ(_structure_warning_for_item(slab).status, "OK");
}

// ---- connections -----------------------------------------------------------------

TEST(StructureSummaryConnections, MessageTable) {
  // K1 is on LT1 and K2 on LT2, so a beam on LT2 can meet a host on its own floor and one on
  // another. The items under test are not part of this project.
  std::vector<CalculationResult> project = {column("K1", "LT1"), column("K2", "LT2"),
                                            result("beam", "Beam", "B1", "LT2", "A", Json::object())};
  StructureMarkIndex index = _build_structure_mark_index(project);

  // Starts from the complete beam and removes both hosts before merging in the given ones. Without
  // the erase, a case naming only one host would keep K1 or K2 on the other side and expect the
  // wrong warnings.
  auto beam_with = [](Json hosts) {
    Json payload = complete_beam_payload();
    payload.erase("beamLeftHostMark");
    payload.erase("beamRightHostMark");
    payload.update(hosts);
    return result("beam", "Beam", "B2", "LT2", "A", payload);
  };
  struct Case {
    const char* name;
    CalculationResult item;
    const char* warning;
  };
  // Inner hosts needed are the support count minus 2: three supports ask for 1, four ask for 2, so
  // K9 alone reads 1/2. Repeated beam hosts are reported from three supports on, not with two.
  // Slab hosts are counted by exact spelling but compared for repeats without regard to case: "B1;
  // b1" counts as two and only warns of the repeat, while "B1,B1" counts as one and gets both
  // warnings. W-01 is absent from the index, so naming itself also reads as not found. A sketch
  // skips the check, unless a wall's sketch has no segments.
  const Case cases[] = {
      {"left host on another floor", beam_with({{"beamLeftHostMark", "K1"}}),
       "Host kolom balok belum lengkap; Kolom kiri 'K1' beda floor (LT1)"},
      {"no hosts", beam_with(Json::object()), "Host kolom balok belum diisi"},
      {"dash counts as blank", beam_with({{"beamLeftHostMark", "-"}, {"beamRightHostMark", "k2"}}),
       "Host kolom balok belum lengkap"},
      {"three supports repeated", beam_with({{"beamLeftHostMark", "K2"}, {"beamRightHostMark", "k2"},
                                             {"beamSupportCount", 3}}),
       "Host kolom tengah kurang (0/1); Host kolom balok berulang"},
      {"two supports repeated", beam_with({{"beamLeftHostMark", "K2"}, {"beamRightHostMark", "K2"}}), ""},
      {"inner host missing", beam_with({{"beamLeftHostMark", "K2"}, {"beamRightHostMark", "K2"},
                                        {"beamSupportCount", 4}, {"beamInternalHostMarks", "K9"}}),
       "Host kolom tengah kurang (1/2); Host kolom balok berulang; Kolom tengah 1 'K9' tidak ditemukan"},
      {"sketched beam has no check", beam_with({{"beamSketchSummary", {{"beamMark", "B2"}}}}), ""},
      {"slab repeated ignoring case",
       result("slab", "Slab", "S1", "LT2", "", {{"slabHostBeamMarks", "B1; b1"}}), "Host balok pelat berulang"},
      {"slab one host", result("slab", "Slab", "S1", "LT2", "", {{"slabHostBeamMarks", "B1,B1"}}),
       "Host balok pelat kurang dari 2; Host balok pelat berulang"},
      {"slab without hosts", result("slab", "Slab", "S1", "LT2", "", Json::object()),
       "Host balok pelat belum diisi"},
      {"wall refers to itself", result("wall", "Wall", "W-01", "LT2", "", {{"wallBaseHostMark", "W-01"}}),
       "Host wall belum lengkap; Base host 'W-01' mengacu ke item sendiri; Base host 'W-01' tidak ditemukan"},
      {"wall base and top equal", result("wall", "Wall", "W-02", "-", "",
                                         {{"wallBaseHostMark", "B1"}, {"wallTopHostMark", "b1"}}),
       "Host wall base/top berulang"},
      {"tie beams have no check", result("tiebeam", "Tie Beam / Sloof", "TB1", "GF", "A", Json::object()), ""},
      {"sketched wall has no host fields", result("wall", "Wall", "W-01-1", "GF", "",
                                                  {{"wallSketchPayload", {{"segments", Json::array({{{"mark", "W-01-1"}}})}}}}),
       ""},
      {"wall with an empty sketch", result("wall", "Wall", "W-03", "GF", "",
                                           {{"wallSketchPayload", {{"segments", Json::array()}}}}),
       "Host wall belum diisi"},
  };
  for (const Case& c : cases) {
    WarningState state = _structure_connection_warning_for_item(c.item, index);
    EXPECT_EQ(state.warning, c.warning) << c.name;
    // The expected status follows from the text: with a warning it is PERLU CEK, even for missing
    // or unknown hosts, and without one it is OK.
    EXPECT_EQ(state.status, std::string(c.warning).empty() ? "OK" : "PERLU CEK") << c.name;
  }
}

// Floors are compared as whole texts, so a beam on LT1 does not match a host on "GF-LT1" even
// though that range ends at LT1. K1 is already the left host in the baseline payload, and setting
// it on the right as well gives one message per side. With no support count in the payload, the
// repeat itself is not reported.
TEST(StructureSummaryConnections, StackedHostCarriesItsRangeFloor) {
  std::vector<CalculationResult> project = {stacked_column("K1", "A1")};  // floor GF-LT1
  Json payload = complete_beam_payload();
  payload["beamRightHostMark"] = "K1";
  CalculationResult beam = result("beam", "Beam", "B1", "LT1", "A", payload);
  EXPECT_EQ(_structure_connection_warning_for_item(beam, _build_structure_mark_index(project)).warning,
            "Kolom kiri 'K1' beda floor (GF-LT1); Kolom kanan 'K1' beda floor (GF-LT1)");
}

// ---- whole sections ------------------------------------------------------------------

TEST(StructureSummarySections, EmptyListGivesNineEmptySections) {
  // Sections exist even without items, so callers can look up a known key without first checking
  // that it has rows.
  StructureSummarySections sections = build_structure_summary_sections({});
  ASSERT_EQ(sections.size(), 9u);
  size_t i = 0;
  for (const StructureSummarySection& section : sections) {
    // The order list and the title list are parallel: entry i of both describes section i, so an
    // insertion in one needs the same insertion in the other.
    EXPECT_EQ(section.key, STRUCTURE_SUMMARY_ORDER[i]);
    EXPECT_EQ(section.title, STRUCTURE_SUMMARY_TITLES[i].second);
    EXPECT_TRUE(section.rows.empty());
    EXPECT_EQ(section.total_items, 0);
    EXPECT_DOUBLE_EQ(section.total_rebar_with_loss_kg, 0.0);
    ++i;
  }
  EXPECT_EQ(sections.at("tiebeam").title, "Tie Beam / Sloof");
  // A key outside the nine throws on lookup, unlike an item with such a key, which the builder
  // leaves out (see the masonry item in the next test).
  EXPECT_THROW(sections.at("masonry_wall"), NotFoundError);
  EXPECT_EQ(structure_summary_title("retwall"), "RetWall");
}

TEST(StructureSummarySections, RowsTotalsAndMergedStatus) {
  CalculationResult beam = result("beam", "Beam", "B1", "LT2", "", complete_beam_payload());
  beam.volume = 0.6;
  beam.formwork = 4.24;
  beam.source_item_id = 11;
  // Only lengths, count and diameter are given; the weight is left to the library. The test
  // therefore asks for a net weight above zero and checks the loss as a ratio instead of fixing
  // kilograms.
  engine::SteelItem bar;
  bar.type = "Tul. Atas Kontinu (2D16)";
  bar.dia = 16;
  bar.qty = 2;
  bar.len = 4.384;
  bar.len_net = 4.0;
  beam.steel = {make_steel_item(bar)};
  CalculationResult k1 = column("K1", "LT2");
  k1.volume = 0.48;
  CalculationResult other = result("masonry_wall", "Masonry", "MW1", "GF", "", Json::object());

  // Percentages for concrete, rebar and formwork, in that order. Three different values reveal a
  // mix-up: 0.6 m3 becomes 0.66, 4.24 m2 becomes 6.36, and the rebar weight is multiplied by 1.2.
  LossFactors loss{10.0, 20.0, 50.0};
  StructureSummarySections sections = build_structure_summary_sections({beam, k1, other}, loss);
  const StructureSummarySection& beams = sections.at("beam");
  // ASSERT stops the test here, because the next line indexes the first row.
  ASSERT_EQ(beams.rows.size(), 1u);
  const StructureSummaryRow& row = beams.rows[0];
  EXPECT_EQ(row.title, "Balok");
  EXPECT_EQ(row.grid, "-");
  EXPECT_EQ(row.qty, 1);
  EXPECT_NEAR(row.concrete_with_loss_m3, 0.66, kTol);
  EXPECT_NEAR(row.formwork_with_loss_m2, 6.36, kTol);
  EXPECT_GT(row.rebar_nett_kg, 0.0);
  EXPECT_NEAR(row.rebar_with_loss_kg, row.rebar_nett_kg * 1.2, 1e-9);
  // Grid kosong (completeness) merged with the missing right host K2 (connection).
  EXPECT_EQ(row.status, "PERLU CEK");
  // K1 is in the list on the beam's own floor and causes no warning; K2 is named by the payload
  // but not passed in.
  EXPECT_EQ(row.warning, "Grid kosong; Kolom kanan 'K2' tidak ditemukan");
  EXPECT_EQ(row.source_item_id, 11);
  // Support and midspan bars are added, 4 + 2 on top and 2 + 4 at the bottom. The stirrup value is
  // the support spacing of 100, not the 150 of midspan.
  EXPECT_EQ(row.details["top_bar"], 6);
  EXPECT_EQ(row.details["bottom_bar"], 6);
  EXPECT_EQ(row.details["stirrup_mm"], 100);
  EXPECT_EQ(beams.total_items, 1);
  EXPECT_NEAR(beams.total_formwork_nett_m2, 4.24, kTol);
  EXPECT_EQ(sections.at("column").total_items, 1);
  EXPECT_NEAR(sections.at("column").total_concrete_nett_m3, 0.48, kTol);

  // Completeness failures come first in the merged text.
  beam.source_data["beamWidth"] = 0;
  // The width is read from source_data, so changing the payload alone is enough to alter the
  // status; the stored volume stays at 0.6.
  StructureSummarySections recomputed = build_structure_summary_sections({beam, k1});
  const StructureSummaryRow& incomplete = recomputed.at("beam").rows[0];
  EXPECT_EQ(incomplete.status, "BELUM LENGKAP");
  EXPECT_EQ(incomplete.warning, "Lebar balok <= 0; Grid kosong; Kolom kanan 'K2' tidak ditemukan");
}

TEST(StructureSummarySections, SketchedBeamGivesOneRowPerSpan) {
  Json rows = Json::array();
  // Spans run from 0 to 6, 6 to 12 and 12 to 18 m, which agrees with the beam length of 18 and the
  // four supports in the payload below.
  for (int i = 0; i < 3; ++i) {
    rows.push_back({{"start_x", 6.0 * i}, {"start_y", 0}, {"end_x", 6.0 * (i + 1)}, {"end_y", 0},
                    {"length_m", 6.0}});
  }
  Json payload = {
      {"beamMark", "B-01"},         {"beamFloor", "LT2"},       {"beamGrid", "A/1-4"},
      {"beamLength", 18.0},         {"beamWidth", 0.3},         {"beamHeight", 0.5},
      {"beamSupportCount", 4},      {"beamSupportTopBar", 4},   {"beamSupportTopDia", 16},
      {"beamSupportBotBar", 2},     {"beamSupportBotDia", 16},  {"beamMidTopBar", 2},
      {"beamMidTopDia", 16},        {"beamMidBotBar", 4},       {"beamMidBotDia", 16},
      {"beamSupportStirrupSpace", 100}, {"beamMidStirrupSpace", 150},
      {"beamSlabThick", 0.12},      {"beamSketchSegments", rows},
      {"beamSketchSummary", {{"beamMark", "B-01"}}},
  };
  Calculator calculator;
  // A real calculation is used so the beam carries actual steel to divide among the spans. The
  // key, payload and source id are set by hand afterwards, since the summary needs the payload to
  // find the sketch segments.
  CalculationResult beam = calculator.calculate_beam(payload);
  beam.element_key = "beam";
  beam.source_data = payload;
  beam.source_item_id = 5;

  // Held by value because the sections object is a temporary that ends with this statement; a
  // reference into it would dangle.
  const StructureSummarySection beams = build_structure_summary_sections({beam}).at("beam");
  ASSERT_EQ(beams.rows.size(), 3u);
  double rebar = 0.0;
  for (int i = 0; i < 3; ++i) {
    const StructureSummaryRow& row = beams.rows[i];
    EXPECT_EQ(row.mark, "B-01-" + std::to_string(i + 1));
    EXPECT_EQ(row.qty, 1);
    EXPECT_EQ(row.source_item_id, 5);
    // Each span takes its own share, 6.0 * 0.3 * 0.5 = 0.9 m3, and the section total below must
    // come back to 2.7.
    EXPECT_NEAR(row.concrete_nett_m3, 6.0 * 0.3 * 0.5, kTol);
    EXPECT_DOUBLE_EQ(row.details["length_m"].get<double>(), 6.0);
    // The payload names no host columns, yet the row is OK because the sketch summary switches the
    // host check off.
    EXPECT_EQ(row.status, "OK") << row.warning;
    rebar += row.rebar_nett_kg;
  }
  EXPECT_EQ(beams.total_items, 3);
  EXPECT_NEAR(beams.total_concrete_nett_m3, 3 * 0.9, kTol);
  EXPECT_GT(rebar, 0.0);

  // One span keeps the whole result under its own mark.
  payload["beamSketchSegments"] = Json::array({rows[0]});
  beam.source_data = payload;
  // With one segment nothing is split: the mark gets no suffix, and the length is the payload's
  // 18.0 and not the segment's 6.0.
  const StructureSummarySection single = build_structure_summary_sections({beam}).at("beam");
  ASSERT_EQ(single.rows.size(), 1u);
  EXPECT_EQ(single.rows[0].mark, "B-01");
  EXPECT_DOUBLE_EQ(single.rows[0].details["length_m"].get<double>(), 18.0);
}

// Unequal spans of 4 and 2 m show that each row uses its own length and not an average. The second
// row has two supports of its own, so its span is its full 2.0 m.
TEST(StructureSummarySections, SketchedTieBeamSpanRows) {
  Json rows = Json::array({{{"start_x", 0}, {"start_y", 0}, {"end_x", 4}, {"end_y", 0}, {"length_m", 4.0}},
                           {{"start_x", 4}, {"start_y", 0}, {"end_x", 6}, {"end_y", 0}, {"length_m", 2.0}}});
  CalculationResult tie = result("tiebeam", "Tie Beam / Sloof", "TB-01", "GF", "A",
                                 {{"tieLength", 6.0}, {"tieWidth", 0.25}, {"tieHeight", 0.4},
                                  {"tieSupportCount", 3}, {"tieSketchSegments", rows}});
  StructureSummarySections sections = build_structure_summary_sections({tie});
  const auto& spans = sections.at("tiebeam").rows;
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].mark, "TB-01-2");
  EXPECT_DOUBLE_EQ(spans[1].details["length_m"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(spans[1].details["span_m"].get<double>(), 2.0);
  EXPECT_EQ(spans[1].details["support_count"], 2);
  // No volume was set on the item, so the 0.2 m3 can only come from span length, width and height.
  EXPECT_NEAR(spans[1].concrete_nett_m3, 2.0 * 0.25 * 0.4, kTol);

  // Rows that are already span rows are summarised as they are.
  std::vector<CalculationResult> already = _summary_structure_items({tie});
  ASSERT_EQ(already.size(), 2u);
  EXPECT_EQ(_summary_structure_items(already).size(), 2u);
  EXPECT_EQ(build_structure_summary_sections(already).at("tiebeam").rows[0].mark, "TB-01-1");
}

TEST(StructureSummaryDetails, ByElementType) {
  // The sketch summary takes precedence over tieLength: 12.0 / 3 segments gives a span of 4.0,
  // where 9.0 would point to the wrong source.
  CalculationResult tie = result("tiebeam", "Tie Beam / Sloof", "TB1", "GF", "A",
                                 {{"tieLength", 9.0}, {"tieWidth", 0.25}, {"tieHeight", 0.4},
                                  {"tieSketchSummary", {{"totalLength", 12.0}, {"segmentCount", 3}}}});
  StirrupData stirrups;
  stirrups.support = StirrupZone{.dia = 10, .count = 20, .length = 1.1};
  stirrups.midspan = StirrupZone{.dia = 10, .count = 12, .length = 1.1};
  // The stirrup size is the section less the cover on both sides: 250 - 2 * 25 = 200 and 400 - 2 *
  // 25 = 350, written "200X350". The count adds both zones, 20 + 12 = 32.
  stirrups.width = 0.25;
  stirrups.height = 0.4;
  stirrups.cover = 0.025;
  tie.stirrup = stirrups;
  Json details = _detail_summary_for_structure_item(tie);
  EXPECT_DOUBLE_EQ(details["span_m"].get<double>(), 4.0);
  EXPECT_EQ(details["support_count"], 2);
  EXPECT_EQ(details["stirrup_size_mm"], "200X350");
  EXPECT_EQ(details["stirrup_count_pcs"], 32);

  // Profile values that cannot be used, a zero run and a step count of "x", give way to the plain
  // fields, so the span is 3.0 and the steps 18. The model is shown in capitals.
  CalculationResult stairs = result("stairs", "Stair U", "T1", "GF", "A",
                                    {{"stairsSpan", 3.0}, {"stairsSteps", 18}, {"stair_model", "u"},
                                     {"stairsProfileData", {{"totalRun", 0}, {"totalStepCount", "x"}}}});
  details = _detail_summary_for_structure_item(stairs);
  EXPECT_DOUBLE_EQ(details["span_m"].get<double>(), 3.0);
  EXPECT_EQ(details["steps"], 18);
  EXPECT_EQ(details["model"], "U");

  // The area is 4 * 2.5 = 10, the text "true" is accepted as a flag, and a slab without a geometry
  // source counts as "manual".
  CalculationResult slab = result("slab", "Slab", "S1", "GF", "",
                                  {{"slabLength", 4}, {"slabWidth", 2.5}, {"slabOnGround", "true"}});
  details = _detail_summary_for_structure_item(slab);
  EXPECT_DOUBLE_EQ(details["area_m2"].get<double>(), 10.0);
  EXPECT_EQ(details["on_ground"], true);
  EXPECT_EQ(details["geometry_source"], "manual");

  // The negative height is left out of the total, which stays 3.0 instead of dropping to 2.0, but
  // the same segment still supplies the largest diameter, 0.5.
  CalculationResult round = result("roundcolumn", "Kolom Bulat", "CB1", "GF", "A",
                                   {{"roundColSegments", Json::array({{{"height", 3}, {"diameter", 0.4},
                                                                       {"main_bar", 8}, {"pitch", 100}},
                                                                      {{"height", -1}, {"diameter", 0.5}}})}});
  details = _detail_summary_for_structure_item(round);
  EXPECT_DOUBLE_EQ(details["diameter_m"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(details["height_m"].get<double>(), 3.0);
  EXPECT_EQ(details["spiral_pitch_mm"], 100);

  EXPECT_EQ(_detail_summary_for_structure_item(stacked_column("C1", "A"))["segment_count"], 1);

  // A stack of 400 x 400 x 3.5 m below 300 x 600 x 3.2 m reads 400 x 600, 6.7 m high.
  Json lower = stack_segment();
  lower["height"] = 3.5;
  Json upper = stack_segment();
  upper["width"] = 0.3;
  upper["depth"] = 0.6;
  upper["height"] = 3.2;
  // Width and depth take their maxima separately, so 0.4 comes from the lower segment and 0.6 from
  // the upper, a combination neither segment has. Heights are added for height_m, while
  // max_height_m keeps the tallest segment.
  details = _detail_summary_for_structure_item(stacked_column("C1", "A", Json::array({lower, upper})));
  EXPECT_DOUBLE_EQ(details["width_m"].get<double>(), 0.4);
  EXPECT_DOUBLE_EQ(details["depth_m"].get<double>(), 0.6);
  EXPECT_NEAR(details["height_m"].get<double>(), 6.7, 1e-12);
  EXPECT_DOUBLE_EQ(details["max_height_m"].get<double>(), 3.5);
  EXPECT_EQ(details["segment_count"], 2);
  // An element key without a detail rule yields an empty object and does not throw.
  EXPECT_TRUE(_detail_summary_for_structure_item(result("x", "X", "", "", "", Json::object())).empty());
}

}  // namespace
}  // namespace kalvoro::engine
