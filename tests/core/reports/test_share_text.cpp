/*
 * Tests the text message that summarises a project, from the whole message down to the helpers
 * that classify a working floor. Fixture or hand-made results go into
 * build_project_whatsapp_message with an optional list of raw rows, whose "data" maps decide how a
 * result's B0 volume is shown. Checks on the returned text look for exact Indonesian lines, so a
 * change of wording, rounding or spacing shows up here. The last two tests call the mode and
 * thickness helpers directly to pin down key order and fallbacks.
 */
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/reports/share_text.h"
#include "report_fixtures.h"
#include "support/test_env.h"

namespace kalvoro::reports {
namespace {

using engine::CalculationResult;

// The rows follow the order of the results because the message pairs the two lists by position.
// The id is the same in every row and so cannot take part in the pairing.
Json raw_items_of(const std::vector<CalculationResult>& items) {
  Json rows = Json::array();
  for (const auto& item : items) rows.push_back(Json{{"id", 1}, {"data", item.source_data}});
  return rows;
}

// The padded location and the empty date give the golden comparison input that is untidy but
// accepted.
const Json kProject = {{"name", "Gedung Serbaguna"}, {"location", "  Jl. Merdeka No. 5, Bandung "}, {"date", ""}};

// The lines of a message between two headings (exclusive).
std::vector<std::string> lines_between(const std::string& message, const std::string& from, const std::string& to) {
  auto lines = split(message, '\n');
  std::vector<std::string> out;
  bool inside = false;
  for (const auto& line : lines) {
    // The end test comes before the start test, so neither heading is copied. An empty `to` stops
    // at the first blank line after the start; a `to` that does not occur lets the copy run to the
    // end, and a missing `from` gives an empty list.
    if (inside && line == to) break;
    if (inside) out.push_back(line);
    if (line == from) inside = true;
  }
  return out;
}

TEST(ShareText, MatchesTheGoldenTextLineByLine) {
  auto items = test::fixture_project();
  auto message = build_project_whatsapp_message(kProject, items, {}, {}, raw_items_of(items));
  auto expected = test::read_file(test::fixture_file("reports/share_text_project.txt"));
  auto got_lines = split(message, '\n');
  auto want_lines = split(expected, '\n');
  // The loop below indexes both lists by the expected count, so a differing size must end the test
  // here instead of reading past the end.
  ASSERT_EQ(got_lines.size(), want_lines.size()) << message;
  for (size_t i = 0; i < want_lines.size(); ++i) EXPECT_EQ(got_lines[i], want_lines[i]) << "line " << i + 1;
  EXPECT_EQ(got_lines.front(), "*DRAVIK ESTIMATOR*");
  EXPECT_NE(message.back(), '\n');
}

TEST(ShareText, TwelveMillimetreBarsShowTheirWeight) {
  auto beam = test::result("B-12", "Beam", "K250", 0.5);
  beam.steel = {engine::make_steel_item(test::bar("Tul. Atas", 12, 2, 6.0, 5.8))};
  auto message = build_project_whatsapp_message(Json(), {beam}, {}, {});
  // 12 m with 5 % loss at 0.888 kg/m: 11.1888 kg, one stock bar.
  EXPECT_EQ(lines_between(message, "- Besi utama per diameter:", "- Stirrup per ukuran/dia:"),
            std::vector<std::string>{"  - D12: 11.19 kg | 2 btg"});
  EXPECT_NE(message.find("- Total besi: 11.19 kg"), std::string::npos);
}

TEST(ShareText, EmptyResultListFails) {
  try {
    // The project map is valid, so the empty result list is what must be refused. An exception of
    // another type passes the catch below and fails the test as well.
    build_project_whatsapp_message(kProject, {}, {}, {});
    FAIL() << "no error";
  } catch (const InvalidInputError& error) {
    EXPECT_STREQ(error.what(), "Belum ada item untuk diringkas ke WhatsApp.");
  }
}

TEST(ShareText, ProjectWithoutBarsOrStirrupsShowsDashesUnderBothSteelLists) {
  auto slab = test::fixture_slab();
  auto message = build_project_whatsapp_message(Json(), {slab}, {}, {});
  EXPECT_EQ(lines_between(message, "- Besi utama per diameter:", "- Stirrup per ukuran/dia:"),
            std::vector<std::string>{"  - -"});
  // The empty end marker reads up to the blank line that closes the stirrup list.
  EXPECT_EQ(lines_between(message, "- Stirrup per ukuran/dia:", ""), std::vector<std::string>{"  - -"});
  EXPECT_EQ(message.find("Spiral"), std::string::npos);
  EXPECT_NE(message.find("- Nama: -\n- Lokasi: -\n- Tanggal: -\n"), std::string::npos);  // absent project
  // Without raw items the slab still counts its B0 as screed (slab with B0 volume).
  EXPECT_NE(message.find("- Volume B0: 0.400 m3"), std::string::npos);
}

TEST(ShareText, PlasticWorkingFloorCountsByAreaOnlyAndNeedsAThickness) {
  auto footing = test::fixture_footing();
  footing.steel.clear();
  footing.steel_layer2.clear();
  struct Case {
    Json payload;
    const char* b0_line;
    const char* plastic_line;  // nullptr: no plastic line
    const char* cement_line;
  };
  // The 4.66 bags are the footing's own concrete: 0.6 m3 with 5 % loss is 0.63 m3, times 7.4 bags
  // for K225 gives 4.662. Only screed adds to that: 0.105 m3 x 6.0 bags for K175 is 0.63, together
  // 5.292.
  const Case cases[] = {
      // 0.1 m3 / 0.05 m = 2.00 m2; no screed, no materials beyond the footing's own.
      {{{"footB0Type", "PLASTIK"}, {"footB0Thick", 0.05}}, "- Volume B0: -", "- Luas plastik cor: 2.00 m2",
       "- Semen: 4.66 zak"},
      {{{"footB0Type", "plastik"}, {"footB0Thick", 0}}, "- Volume B0: -", nullptr, "- Semen: 4.66 zak"},
      {{{"footB0Type", "plastic_cor"}, {"footB0Thick", "abc"}}, "- Volume B0: -", nullptr, "- Semen: 4.66 zak"},
      // Screed: 0.1 m3 with loss times the K175 mix adds 0.63 bags.
      {{{"footB0Type", "Screed"}, {"footB0Thick", 0.05}}, "- Volume B0: 0.100 m3", nullptr, "- Semen: 5.29 zak"},
  };
  for (const auto& c : cases) {
    auto message = build_project_whatsapp_message(kProject, {footing}, {}, {}, Json::array({{{"data", c.payload}}}));
    // The appended newline makes the match reach the end of the line, so a dash or a bag count
    // followed by more text does not pass.
    EXPECT_NE(message.find(std::string(c.b0_line) + "\n"), std::string::npos) << c.payload.dump() << message;
    EXPECT_NE(message.find(std::string(c.cement_line) + "\n"), std::string::npos) << c.payload.dump() << message;
    // A zero or unreadable thickness leaves nothing to divide the volume by, so the phrase must be
    // missing altogether and not appear with an empty value.
    EXPECT_EQ(message.find("plastik cor") != std::string::npos, c.plastic_line != nullptr) << c.payload.dump();
    if (c.plastic_line) {
      EXPECT_NE(message.find(c.plastic_line), std::string::npos);
    }
  }
}

TEST(ShareText, RawItemsPairByPositionAndOddRowsGiveEmptyPayloads) {
  auto footing = test::fixture_footing();
  // Two equal footings with 0.1 m3 of B0: one counted as sheeting gives 0.1 / 0.05 = 2.00 m2, the
  // other stays screed at 0.100 m3, so both lines appear in one message.
  std::vector<CalculationResult> items = {footing, footing};
  Json plastic = {{"data", {{"footB0Type", "plastik"}, {"footB0Thick", 0.05}}}};
  // One raw row for two results: the second footing has no payload, so its B0 is screed.
  auto fewer = build_project_whatsapp_message(kProject, items, {}, {}, Json::array({plastic}));
  EXPECT_NE(fewer.find("- Volume B0: 0.100 m3"), std::string::npos);
  EXPECT_NE(fewer.find("- Luas plastik cor: 2.00 m2"), std::string::npos);
  // Extra rows are ignored; a row that is not a map counts as empty.
  auto odd = build_project_whatsapp_message(kProject, items, {}, {}, Json::array({"not a map", plastic, plastic}));
  EXPECT_NE(odd.find("- Volume B0: 0.100 m3"), std::string::npos);
  // Had the third row been counted too, the area would read 4.00 m2.
  EXPECT_NE(odd.find("- Luas plastik cor: 2.00 m2"), std::string::npos);
}

TEST(ShareText, WorkingFloorKindsModesAndThicknesses) {
  // Aliases are matched after trimming and in any case. A name outside the list comes back in
  // lower case, and null or empty text gives an empty kind.
  const std::pair<Json, const char*> kinds[] = {
      {"screed", "screed_b0"},      {" Screed_B0 ", "screed_b0"}, {"Plastik", "plastik_cor"},
      {"plastic_cor", "plastik_cor"}, {"PLASTIK_COR", "plastik_cor"}, {"Lantai Kerja", "lantai kerja"},
      {Json(), ""},                  {"", ""},
  };
  for (const auto& [value, kind] : kinds) EXPECT_EQ(_normalize_lantai_kerja_type(value), kind) << value.dump();

  auto beam = test::result("B-02", "Beam", "K225", 0.2);
  EXPECT_EQ(_resolve_item_b0_mode(beam, Json::object()), "");
  EXPECT_EQ(_resolve_item_b0_mode(beam, {{"beamOnGround", true}}), "screed_b0");
  beam.b0_volume = 0.05;
  EXPECT_EQ(_resolve_item_b0_mode(beam, Json::object()), "screed_b0");
  // A stored kind wins over the screed that the B0 volume alone would give, and the empty
  // tieB0Type is passed over in favour of the next key.
  EXPECT_EQ(_resolve_item_b0_mode(beam, {{"tieB0Type", ""}, {"retB0Type", "plastik"}}), "plastik_cor");
  auto column = test::result("C-02", "Column", "K225", 0.2);
  column.b0_volume = 0.05;
  // The same volume gives a column no mode, so the fallback from volume to screed depends on the
  // element type.
  EXPECT_EQ(_resolve_item_b0_mode(column, Json::object()), "");

  // Empty text, unreadable text and zero are passed over until a usable thickness turns up; a
  // number held as text counts.
  EXPECT_DOUBLE_EQ(_resolve_item_b0_thickness(beam, {{"retHeelB0Thick", ""}, {"retB0Thick", "x"},
                                                     {"tieB0Thick", 0}, {"footB0Thick", "0.07"}}),
                   0.07);
  // A negative thickness is not usable either and ends as 0.0, the same answer as for no key at
  // all.
  EXPECT_DOUBLE_EQ(_resolve_item_b0_thickness(beam, {{"beamB0Thick", -0.05}}), 0.0);
  EXPECT_DOUBLE_EQ(_resolve_item_b0_thickness(beam, Json::object()), 0.0);
}

// Each element's working-floor keys are looked for in a fixed order; with all of them
// stored, each in turn gives way to the next once removed.
TEST(ShareText, WorkingFloorKeysAreLookedForInTheirOrder) {
  // The column has no B0 volume, so the answers can only come from the payload; the differing
  // values tell which key was read.
  const auto column = test::result("C-03", "Column", "K225", 0.2);
  const std::pair<const char*, double> thicknesses[] = {
      {"retHeelB0Thick", 0.01}, {"retB0Thick", 0.02}, {"tieB0Thick", 0.03},
      {"footB0Thick", 0.04},    {"slabB0Thick", 0.05}, {"beamB0Thick", 0.06},
  };
  Json payload = Json::object();
  for (const auto& [key, value] : thicknesses) payload[key] = value;
  for (const auto& [key, value] : thicknesses) {
    EXPECT_DOUBLE_EQ(_resolve_item_b0_thickness(column, payload), value) << key;
    payload.erase(key);
  }

  const std::pair<const char*, const char*> kinds[] = {
      {"tieB0Type", "tie"}, {"retB0Type", "ret"}, {"footB0Type", "foot"}};
  payload = Json::object();
  // These texts are not known kinds and pass through the normalising unchanged, so the result
  // names the key it came from.
  for (const auto& [key, kind] : kinds) payload[key] = kind;
  for (const auto& [key, kind] : kinds) {
    EXPECT_EQ(_resolve_item_b0_mode(column, payload), kind) << key;
    payload.erase(key);
  }
  // With the kind keys gone, an on-ground flag alone gives screed, even for a column.
  for (const char* on_ground : {"slabOnGround", "beamOnGround"}) {
    EXPECT_EQ(_resolve_item_b0_mode(column, {{on_ground, true}}), "screed_b0") << on_ground;
  }
}

}  // namespace
}  // namespace kalvoro::reports
