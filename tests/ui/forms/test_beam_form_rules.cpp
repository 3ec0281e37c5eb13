/*
 * Checks the texts and the input checks that the beam form derives from a kept sketch payload.
 * Most payloads go through the real filter of the sketch link first, so the rules see the shape
 * the form stores. The expected strings fix the wording, the rounding, the fallback order of the
 * mark and the order in which problems are reported.
 */
#include "ui/forms/beam_form_rules.h"

#include <gtest/gtest.h>

#include <map>

namespace kalvoro::ui::beam_form {
namespace {

// Wraps the summary in a payload and lets the beam filter complete it, so keys a test leaves out
// arrive with the filter's defaults and not as gaps.
Json kept_with(const Json& summary) {
  return sketch_link::kept_sketch_payload(sketch_link::BEAM_LINK_NAMES, Json{{"summary", summary}});
}

TEST(BeamFormRules, SummaryTextNamesTheActiveMarkAndItsLengths) {
  EXPECT_EQ(summary_text(Json::object(), "B-01"), "Sketch kosong.");
  EXPECT_EQ(summary_text(kept_with(Json::object()), "B-01"), "Sketch kosong.");
  const Json summary = {{"beamMark", "B-01"}, {"segmentCount", 2},  {"totalLength", 12.3456},
                        {"concreteClearLength", 11.8}, {"supportCount", 3}};
  // With an empty argument the mark comes from the summary's beamMark; 12.3456 m is shown as
  // 12.35.
  EXPECT_EQ(summary_text(kept_with(summary), ""),
            "B-01: 2 seg | Centerline: 12.35 m\nClear: 11.80 m | Support: 3");
  Json missing = summary;
  // Without beamMark the argument steps in, trimmed from " B-07 " to "B-07".
  missing.erase("beamMark");
  missing["missingSupportNodeProps"] = 2;
  EXPECT_EQ(summary_text(kept_with(missing), " B-07 "),
            "B-07: 2 seg | Centerline: 12.35 m\nClear: 11.80 m | Support: 3 | Node support belum lengkap: 2");
  // A length of 0.0 still gives a full text, unlike an empty summary; with no mark on either side
  // the text starts with "B".
  missing["totalLength"] = 0.0;
  EXPECT_TRUE(summary_text(kept_with(missing), "").startsWith("B: 2 seg | Centerline: 0.00 m"));
}

TEST(BeamFormRules, StripShowsTheSummaryInWholeMillimetresAndTheNettFigures) {
  const auto cells = [](const Json& kept, const sketch_link::StripQuantities& quantities) {
    std::map<QString, QString> map;
    for (const auto& [key, text] : strip_texts(kept, quantities)) map[key] = text;
    return map;
  };
  // A total length of 0.0 blanks all eight cells, though a mark and non-zero quantities are passed
  // in.
  const auto empty = cells(kept_with(Json{{"beamMark", "B-01"}, {"totalLength", 0.0}}), {1.0, 2.0, 3.0, 0.0});
  // The map merges equal keys, so a size of 8 also proves that the keys are distinct.
  ASSERT_EQ(empty.size(), 8u);
  for (const auto& [key, text] : empty) EXPECT_TRUE(text.isEmpty()) << key.toStdString();
  const auto filled = cells(kept_with(Json{{"beamMark", " B-01 "},
                                           {"beamFloor", "Lantai 2"},
                                           {"beamWidthM", 0.3},
                                           {"beamHeightM", 0.5},
                                           {"totalLength", 12.3456},
                                           {"concreteClearLength", 11.805}}),
                            {123.456, 1.8, 30.125, 0.0});
  EXPECT_EQ(filled.at("mark"), "B-01");
  EXPECT_EQ(filled.at("floor"), "Lantai 2");
  EXPECT_EQ(filled.at("grid"), "");
  EXPECT_EQ(filled.at("size"), "300X500");
  EXPECT_EQ(filled.at("clear_len"), "11.80");  // the binary value lies below the half
  EXPECT_EQ(filled.at("rebar"), "123.46");
  EXPECT_EQ(filled.at("beton"), "1.800");
  // 30.125 is exact in binary, a true half, and goes to the even digit: 30.12.
  EXPECT_EQ(filled.at("formwork"), "30.12");
}

// Two rows of the table carry two problems or sit on a limit: zero length is reported ahead of the
// missing support sizes, and the slab check refuses 500 against 500 but passes 499.
TEST(BeamFormRules, ChecksRunInOrderAndStopAtTheFirstProblem) {
  const Json sketched = kept_with(Json{{"totalLength", 7.5}});
  // In order: slab thickness and beam height in mm, main bars, stirrup spacing at the support and
  // in the field. Each failing case below changes just the values its check reads.
  const CheckedValues sound{120.0, 500.0, 12, 100, 150};
  struct Case {
    const char* name;
    Json kept;
    CheckedValues values;
    const char* problem;  // nullptr: passes
  } cases[] = {
      {"new form", Json::object(), sound, "Mode Sketch Workspace aktif, tetapi sketch beam belum dibuat atau masih kosong."},
      {"empty sketch with missing sizes", kept_with(Json{{"totalLength", 0.0}, {"missingSupportNodeProps", 2}}), sound,
       "Mode Sketch Workspace aktif, tetapi sketch beam belum dibuat atau masih kosong."},
      {"missing support size", kept_with(Json{{"totalLength", 7.5}, {"missingSupportNodeProps", 1}}), sound,
       "Masih ada support node beam yang belum dilengkapi ukuran kolom/support."},
      {"slab equal to height", sketched, {500.0, 500.0, 12, 100, 150}, "Tebal pelat tidak boleh >= tinggi balok."},
      {"slab 1 mm less", sketched, {499.0, 500.0, 12, 100, 150}, nullptr},
      {"no main bar", sketched, {120.0, 500.0, 0, 100, 150}, "Minimal harus ada 1 batang tulangan utama."},
      {"one bar", sketched, {120.0, 500.0, 1, 100, 150}, nullptr},
      {"support spacing wider", sketched, {120.0, 500.0, 12, 150, 100},
       "Spacing stirrup tumpuan harus <= spacing lapangan."},
      {"equal spacings", sketched, {120.0, 500.0, 12, 150, 150}, nullptr},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    const std::optional<QString> found = problem(entry.kept, entry.values);
    if (!entry.problem) {
      // The streamed text is evaluated only when the check fails, and then found holds a value, so
      // the dereference is valid.
      EXPECT_FALSE(found) << found->toStdString();
    } else {
      ASSERT_TRUE(found);
      EXPECT_EQ(*found, entry.problem);
    }
  }
}

}  // namespace
}  // namespace kalvoro::ui::beam_form
