// The tie-beam form's rules: the summary texts, the strip by formwork type and working-floor
// type, the order of the checks and the payload's keys.
#include <gtest/gtest.h>

#include <cmath>

#include "core/common/convert.h"
#include "core/engine/calculator.h"
#include "ui/forms/tie_beam_form_rules.h"
#include "ui/kit/qt_printers.h"

namespace kalvoro::ui::tie_beam_form {
namespace {

// Wraps a summary in the shape of the form's kept payload, because the rules look up the sketch's
// figures under the summary key.
Json kept_with(Json summary) { return Json{{"summary", std::move(summary)}}; }

// Summary of a chain whose supports are named S-1 to S-n. Three supports give S-1 as the start,
// S-3 as the end and S-2 between them; a single one gives a start and no end. segmentCount stays 2
// whatever the length.
Json chain_summary(double length_m, int supports) {
  Json summary{{"beamMark", "TB-01"}, {"segmentCount", 2}, {"totalLength", length_m}, {"supportCount", supports}};
  if (supports >= 1) summary["startSupportMark"] = "S-1";
  if (supports >= 2) summary["endSupportMark"] = "S-" + std::to_string(supports);
  Json inner = Json::array();
  for (int k = 2; k < supports; ++k) inner.push_back("S-" + std::to_string(k));
  summary["internalSupportMarks"] = inner;
  return summary;
}

TEST(TieBeamFormRules, SummaryTexts) {
  // The lengths 1.0005 and 4.0015 m lie at a half millimetre, 1000.5 and 4001.5, and come out as
  // 1000 and 4002; cutting the fraction off would give 4001 for the second. The mark is taken from
  // the summary first, then from the trimmed field, then falls back to TB. A missing supportCount
  // reads as 0 and asks for a joint just as 1 does.
  const struct {
    const char* name;
    Json kept;
    std::string mark_field;
    QString expected;
  } cases[] = {
      {"no sketch", Json::object(), "TB-09", "Sketch kosong."},
      {"chain of three", kept_with(chain_summary(6.0, 3)), "",
       "TB-01: 2 seg | Length: 6000 mm | Support: 3\nChain: S-1 -> S-3 | Tengah: S-2"},
      {"a half below rounds down", kept_with(chain_summary(1.0005, 2)), "",
       "TB-01: 2 seg | Length: 1000 mm | Support: 2\nChain: S-1 -> S-2 | Tengah: -"},
      {"a half goes to even", kept_with(chain_summary(4.0015, 2)), "",
       "TB-01: 2 seg | Length: 4002 mm | Support: 2\nChain: S-1 -> S-2 | Tengah: -"},
      {"one support asks for a joint", kept_with(chain_summary(3.0, 1)), "",
       "TB-01: 2 seg | Length: 3000 mm | Support: 1\n"
       "Tambahkan sambungan segmen TB agar minimal terbaca 2 support otomatis."},
      {"the field names an unnamed chain", kept_with(Json{{"segmentCount", 1}, {"totalLength", 2.5}, {"supportCount", 2}}),
       " TB-07 ", "TB-07: 1 seg | Length: 2500 mm | Support: 2\nChain: - -> - | Tengah: -"},
      {"no mark anywhere", kept_with(Json{{"segmentCount", 1}, {"totalLength", 2.5}}), "",
       "TB: 1 seg | Length: 2500 mm | Support: 0\n"
       "Tambahkan sambungan segmen TB agar minimal terbaca 2 support otomatis."},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(summary_text(entry.kept, entry.mark_field), entry.expected);
  }
}

// A 4 m chain of 0.3 x 0.5 m, two of them, with the given formwork and working floor.
Json strip_payload(const char* form_type, const char* b0_type) {
  // Width and height are not set, so the 0.3 x 0.5 m the quantities are checked against are the
  // defaults of TieBeamFields. A change of those defaults breaks the expected numbers below.
  TieBeamFields fields;
  fields.mark = "TB-01";
  fields.qty = 2;
  fields.length_mm = 4000;
  fields.form_type = form_type;
  fields.b0_type = b0_type;
  return payload(fields, kept_with(chain_summary(4.0, 2)));
}

TEST(TieBeamFormRules, StripByFormworkAndWorkingFloorType) {
  const engine::Calculator calculator;
  // Supplies the descriptive cells, while the quantities are calculated from the form's payload.
  // The spaces around the mark show that the strip trims it.
  const Json kept = kept_with(Json{{"beamMark", " TB-01 "},
                                   {"beamFloor", "GF"},
                                   {"beamGrid", "A/1-2"},
                                   {"beamWidthM", 0.3},
                                   {"beamHeightM", 0.5},
                                   {"totalLength", 4.0}});
  // This gives 2 x 4 x 0.5 x 2 = 8.00 m2 and the plan area below 4 x 0.3 x 2 = 2.40 m2, the two
  // non-zero numbers in the table.
  const double formwork = 2.0 * 4.0 * 0.5 * 2;  // both sides, full height, two of them
  const double plan = 4.0 * 0.3 * 2;  // length x width x quantity
  const struct {
    const char* form_type;
    const char* b0_type;
    QString batako, plywood, screed, plastik;
  } cases[] = {
      {"batako", "screed_b0", "8.00", "0.00", "2.40", "0.00"},
      {"plywood", "screed_b0", "0.00", "8.00", "2.40", "0.00"},
      {"batako", "plastik_cor", "8.00", "0.00", "0.00", "2.40"},
      {"plywood", "", "0.00", "8.00", "2.40", "0.00"},  // no working-floor type counts as screed
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(std::string(entry.form_type) + " / " + entry.b0_type);
    const Json data = strip_payload(entry.form_type, entry.b0_type);
    const sketch_link::StripQuantities quantities = strip_quantities(calculator, data);
    EXPECT_NEAR(quantities.beton_m3, 4.0 * 0.3 * 0.5 * 2, 1e-9);
    EXPECT_NEAR(quantities.b0_area_m2, plan, 1e-9);
    // The sum proves that no formwork area is lost or counted twice; which of the two cells
    // receives it is checked by the texts below.
    EXPECT_NEAR(quantities.batako_m2 + quantities.plywood_m2, formwork, 1e-9);
    EXPECT_GT(quantities.rebar_kg, 0.0);
    // Collected by key so the cells can be checked in any order. A repeated key would collapse
    // into one entry and fail the count of ten.
    std::map<QString, QString> cells;
    for (const auto& [key, text] : strip_texts(kept, data["tieB0Type"], quantities)) cells[key] = text;
    ASSERT_EQ(cells.size(), 10u);
    EXPECT_EQ(cells["mark"], "TB-01");
    EXPECT_EQ(cells["floor"], "GF");
    EXPECT_EQ(cells["grid"], "A/1-2");
    EXPECT_EQ(cells["size"], "0.30 x 0.50");
    EXPECT_EQ(cells["batako"], entry.batako);
    EXPECT_EQ(cells["plywood"], entry.plywood);
    EXPECT_EQ(cells["screed"], entry.screed);
    EXPECT_EQ(cells["plastik"], entry.plastik);
    EXPECT_EQ(cells["beton"], "1.200");
  }

  // Without a drawn chain every cell is empty; a failing calculation zeroes the quantities.
  for (const auto& [key, text] : strip_texts(Json::object(), "screed_b0", {})) EXPECT_TRUE(text.isEmpty()) << key.toStdString();
  Json broken = strip_payload("batako", "screed_b0");
  // An array cannot be read as a width, so the calculation fails. strip_quantities has to absorb
  // that and return zeros instead of letting the error out.
  broken["tieWidth"] = Json::array();
  const sketch_link::StripQuantities zero = strip_quantities(calculator, broken);
  EXPECT_EQ(zero.rebar_kg + zero.beton_m3 + zero.batako_m2 + zero.plywood_m2 + zero.b0_area_m2, 0.0);
}

TEST(TieBeamFormRules, ChecksComeInOrderWithTheWorkingFloorLast) {
  const Json drawn = kept_with(Json{{"totalLength", 6.0}, {"supportCount", 3}});
  const auto fields_with = [](auto change) {
    TieBeamFields fields;
    change(fields);
    return fields;
  };
  // The indices follow the payload's order from tieSupportTopBar on: 0, 2, 6 and 8 are the four
  // bar counts, 5 and 11 the stirrup spacings at the support and at midspan. A spacing of 200
  // against 150 therefore breaks the rule that the support's may not be wider.
  const auto no_bars = [](TieBeamFields& f) { f.bars[0] = f.bars[2] = f.bars[6] = f.bars[8] = 0; };
  const auto wrong_spacing = [](TieBeamFields& f) {
    f.bars[5] = 200;
    f.bars[11] = 150;
  };
  // Height and B0 are equal on purpose: 150 against 150 is refused, so the B0 must be strictly
  // thinner, and the last case passes with 140.
  const auto thick_b0 = [](TieBeamFields& f) {
    f.height_mm = 150;
    f.b0_thick_mm = 150;
  };
  // Several cases break more than one rule at once, and the message returned tells which check
  // runs first. The order is empty sketch, support without size, main bars, stirrup spacing, B0
  // thickness; nullopt means that none of them objected.
  const struct {
    const char* name;
    TieBeamFields fields;
    Json kept;
    std::optional<QString> expected;
  } cases[] = {
      {"empty sketch", fields_with([&](TieBeamFields& f) { no_bars(f); thick_b0(f); }),
       kept_with(Json{{"missingSupportNodeProps", 2}}),
       QString("Mode Sketch Workspace aktif, tetapi sketch tie beam belum dibuat atau masih kosong.")},
      {"support without size", fields_with([](TieBeamFields&) {}),
       kept_with(Json{{"totalLength", 6.0}, {"missingSupportNodeProps", 1}}),
       QString("Masih ada support node tie beam yang belum dilengkapi ukuran kolom/support.")},
      {"no main bars, B0 too thick as well", fields_with([&](TieBeamFields& f) { no_bars(f); thick_b0(f); }), drawn,
       QString("Minimal harus ada 1 batang tulangan utama tie beam.")},
      {"spacing before the B0", fields_with([&](TieBeamFields& f) { wrong_spacing(f); thick_b0(f); }), drawn,
       QString("Spacing stirrup tumpuan harus <= spacing lapangan.")},
      {"B0 as thick as the height", fields_with(thick_b0), drawn,
       QString("Tebal B0 tie beam harus lebih kecil dari tinggi tie beam.")},
      {"one bar and a thinner B0 pass", fields_with([&](TieBeamFields& f) {
         no_bars(f);
         f.bars[8] = 1;
         f.height_mm = 150;
         f.b0_thick_mm = 140;
       }),
       drawn, std::nullopt},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(problem(entry.fields, entry.kept), entry.expected);
  }
}

TEST(TieBeamFormRules, PayloadKeysInOrderWithTheActiveMarksRows) {
  TieBeamFields fields;
  fields.mark = " TB-02 ";
  // The rows test the matching: " TB-02" and the field's " TB-02 " agree after trimming, TB-01
  // belongs to another mark, and the plain string is skipped, which leaves two workspace rows out
  // of three entries. The committed marks are trimmed as well and the blank one is dropped.
  const Json kept{{"segments", Json::array({Json{{"beam_mark", "TB-01"}, {"length_m", 4.0}}, "not a row",
                                            Json{{"beam_mark", " TB-02"}, {"length_m", 2.0}}})},
                  {"committed_marks", Json::array({" TB-01 ", ""})},
                  {"summary", Json{{"totalLength", 2.0}}}};
  const Json data = payload(fields, kept);
  std::vector<std::string> keys;
  // Iteration has to follow insertion order for this check, since the expected list is not
  // alphabetical. A Json type that sorts its keys would fail here even with the right keys.
  for (const auto& [key, value] : data.items()) keys.push_back(key);
  const std::vector<std::string> expected = {
      "tieMark", "tieFloor", "tieGrid", "tieQty", "tieInputMode", "tieLength", "tieWidth", "tieHeight",
      "tieSupportCount", "tieConcrete", "tieHookOverlap", "tieBarLength", "tieHookType", "tieFormType", "tieB0Thick",
      "tieB0Type", "tieSupportTopBar", "tieSupportTopDia", "tieSupportBotBar", "tieSupportBotDia",
      "tieSupportStirrupDia", "tieSupportStirrupSpace", "tieMidTopBar", "tieMidTopDia", "tieMidBotBar",
      "tieMidBotDia", "tieMidStirrupDia", "tieMidStirrupSpace", "tieStartHostMark", "tieEndHostMark",
      "tieInternalHostMarks", "tieSketchSegments", "tieSketchWorkspaceSegments", "tieSketchSupportNodes",
      "tieSketchMainColumns", "tieSketchSummary", "tieSketchCommittedMarks", "tieSketchMarkProps"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(data["tieMark"], " TB-02 ") << "the field's text as it stands";
  EXPECT_EQ(data["tieInputMode"], "sketch");
  EXPECT_EQ(data["tieHookOverlap"], true);
  // The length comes from the field's default of 3000 mm and not from the summary's totalLength of
  // 2, so payload does not copy the sketch's length itself.
  EXPECT_DOUBLE_EQ(data["tieLength"].get<double>(), 3.0);
  EXPECT_DOUBLE_EQ(data["tieB0Thick"].get<double>(), 0.05);
  EXPECT_EQ(data["tieSketchSegments"].size(), 1u) << "only the active mark's rows";
  EXPECT_EQ(data["tieSketchWorkspaceSegments"].size(), 2u);
  // A list the sketch lacks is written as an empty array and not left out or null.
  EXPECT_EQ(data["tieSketchMainColumns"], Json::array());
  EXPECT_EQ(data["tieSketchCommittedMarks"], Json::array({"TB-01"}));
}

}  // namespace
}  // namespace kalvoro::ui::tie_beam_form
