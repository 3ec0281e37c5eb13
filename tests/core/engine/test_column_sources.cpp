/*
 * Checks how a column payload is brought in line with the sketch it belongs to, starting from the
 * small converters for diameters, numbers, labels and marks. A single payload is matched to a row
 * of its own colSketchColumns and takes over that row's identity, sizes and stack. A group is
 * resolved member by member in the same way, after which members of one family share the settings
 * of one template member. The group tests therefore compare grouped results with results resolved
 * alone, and results found by comparing sketches with results found by proof numbers. Two builders
 * supply the sketch rows, and edited copies of them provide the awkward cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/common/convert.h"
#include "core/common/json_identity.h"
#include "core/engine/calculator.h"
#include "core/engine/column_sources.h"

namespace kalvoro::engine {
namespace {

// Tolerant reading means that bad input gives a fallback and not an error. A null pointer stands
// for an absent key and takes the same path.
TEST(ColumnConverters, ReadValuesTolerantly) {
  const Json values = Json::parse(R"({"int": 16, "real": 16.0, "half": 16.5, "d": "D16", "lower": "d16",
    "padded": " 16 ", "dreal": "D16.5", "abc": "abc", "text_real": "2.5", "two_half": 2.5, "three_half": 3.5,
    "inf": "inf", "blank": "   ", "zero": 0, "label": "  LT1 "})");
  // The returned pointer leads into values, so values has to outlive the calls that use it.
  auto at = [&](const char* key) { return find_key(values, key); };
  EXPECT_EQ(_parse_dia_value(at("int")), 16);
  EXPECT_EQ(_parse_dia_value(at("real")), 16);
  EXPECT_EQ(_parse_dia_value(at("half")), 16);
  EXPECT_EQ(_parse_dia_value(at("d")), 16);
  EXPECT_EQ(_parse_dia_value(at("lower")), 16);
  EXPECT_EQ(_parse_dia_value(at("padded")), 16);
  // Text after an optional D must be a whole number: "D16.5" gives 0, while the stored real 16.5
  // above gives 16.
  EXPECT_EQ(_parse_dia_value(at("dreal")), 0);
  EXPECT_EQ(_parse_dia_value(at("abc")), 0);
  EXPECT_EQ(_parse_dia_value(nullptr), 0);

  // Halves round to the even neighbour, which takes both checks to show: 2.5 becomes 2 and 3.5
  // becomes 4.
  EXPECT_EQ(_safe_int(at("two_half")), 2);
  EXPECT_EQ(_safe_int(at("three_half")), 4);
  EXPECT_EQ(_safe_int(at("abc"), 7), 7);
  EXPECT_DOUBLE_EQ(_safe_float(at("text_real")), 2.5);
  // "inf" would parse as a floating-point number, but a value that is not finite is replaced by
  // the fallback, here 1.5.
  EXPECT_DOUBLE_EQ(_safe_float(at("inf"), 1.5), 1.5);
  EXPECT_DOUBLE_EQ(_safe_float(nullptr, 3.0), 3.0);

  EXPECT_EQ(_safe_level_label(at("label"), "GF"), "LT1");
  EXPECT_EQ(_safe_level_label(at("blank"), "GF"), "GF");
  // A stored 0 counts as no label, just as blank text does, so it yields the fallback and not "0".
  EXPECT_EQ(_safe_level_label(at("zero"), "GF"), "GF");
  EXPECT_EQ(_safe_level_label(nullptr, "L0"), "L0");
}

// The last part of a mark is cut when it and the part before it are both digits and something
// precedes them. "C-01-2" becomes "C-01", while "K1-3" stays whole because K1 is not purely
// digits, and "01-2" stays because nothing comes before its two parts. "-01-2" does become "-01",
// as the leading dash counts as an empty first part. A blank mark gives way to the trimmed
// fallback.
TEST(ColumnConverters, FamilyMarkCutsOnlyAfterTwoDigitParts) {
  struct Case {
    const char* mark;
    const char* fallback;
    const char* family;
  };
  const Case cases[] = {
      {"C-01-2", "", "C-01"},   {"K1-2-3", "", "K1-2"}, {"C-01", "", "C-01"}, {"C-A-2", "", "C-A-2"},
      {"C-01-A", "", "C-01-A"}, {"01-2", "", "01-2"},   {"-01-2", "", "-01"}, {"  ", " C-05 ", "C-05"},
      {" C-01-7 ", "", "C-01"}, {"K1-3", "", "K1-3"},   {"", "", ""},
  };
  for (const Case& c : cases) {
    const Json mark(c.mark);
    EXPECT_EQ(_normalize_column_base_mark(&mark, c.fallback), c.family) << c.mark;
  }
}

// Continuing bars fill the four corners first and the rest go to the sides: 7 bars leave 3 on the
// sides, an odd number that asks for a layout check, while 6 leave an even 2. Dead bars are
// counted as side bars from the start, so 4 of them are symmetric. For a count of 0 the first text
// is a dash and the second is empty.
TEST(ColumnConverters, MappingTexts) {
  EXPECT_EQ(_column_continue_mapping_text(0), "-");
  EXPECT_EQ(_column_continue_mapping_text(-3), "-");
  EXPECT_EQ(_column_continue_mapping_text(4), "4 batang sudut lanjut");
  EXPECT_EQ(_column_continue_mapping_text(6), "4 batang sudut lanjut + 2 batang sisi lanjut simetris");
  EXPECT_EQ(_column_continue_mapping_text(7), "4 batang sudut lanjut + 3 batang sisi lanjut cek layout");
  EXPECT_EQ(_column_dead_mapping_text(0), "");
  EXPECT_EQ(_column_dead_mapping_text(3), "3 batang sisi mati cek layout");
  EXPECT_EQ(_column_dead_mapping_text(4), "4 batang sisi mati simetris");
}

// The profile is scaled so that its bounding box fills the given width and depth, and area and
// perimeter are then taken from the scaled outline.
TEST(ColumnCustomSection, ProfileAreaAndPerimeter) {
  const Json l_profile = Json::parse(
      R"({"profile_name": " L-400 ", "points": [[0.1, 0.1], [0.8, 0.1], [0.8, 0.35], [0.35, 0.35], [0.35, 0.8], [0.1, 0.8]]})");
  struct Case {
    Json profile;
    double width, depth, area, perimeter;
  };
  // The L spans 0.7 by 0.7 and covers 0.7 x 0.25 + 0.25 x 0.45 = 0.2875. Squeezed into 0.6 x 0.4
  // it covers 0.2875 x 0.24 / 0.49 = 0.1408163, and its perimeter equals that of the box, 2.0.
  // Profiles that enclose no area fall back to the plain rectangle, 0.4 x 0.5 = 0.2. Number texts
  // are accepted as coordinates and malformed points skipped, which leaves a triangle of area 0.1.
  // A zero side gives zero for both results.
  const Case cases[] = {
      {l_profile, 0.7, 0.7, 0.2875, 2.8},
      {l_profile, 0.6, 0.4, 0.1408163, 2.0},
      {Json::parse(R"({"points": [[0, 0], [1, 1]]})"), 0.4, 0.5, 0.2, 1.8},          // two points
      {Json::parse(R"({"points": [[0, 0], [1, 0], [2, 0]]})"), 0.4, 0.5, 0.2, 1.8},  // on one line
      {Json::parse(R"({"points": [[0, 0], [0, 1], [0, 2]]})"), 0.4, 0.5, 0.2, 1.8},
      {Json::parse(R"({"points": [["0", "0"], ["1", 0], [1, "1"], "x", [0]]})"), 0.4, 0.5, 0.1, 0.9 + std::sqrt(0.41)},
      {l_profile, 0.0, 0.7, 0.0, 0.0},
      {l_profile, 0.7, 0.0, 0.0, 0.0},
      {Json(nullptr), 0.4, 0.5, 0.2, 1.8},
  };
  for (const Case& c : cases) {
    const SectionMetrics metrics = _column_custom_section_metrics(c.profile, c.width, c.depth);
    // The area tolerance is wider than the perimeter's because the expected 0.1408163 is itself
    // rounded to seven decimals.
    EXPECT_NEAR(metrics.area, c.area, 1e-6) << c.profile.dump() << " " << c.width << "x" << c.depth;
    EXPECT_NEAR(metrics.perimeter, c.perimeter, 1e-9) << c.profile.dump();
  }
}

// The shape text is trimmed and lowercased, and a value other than custom, such as round, ends up
// as rect. A profile that is a map overrides the text and makes the shape custom; a profile that
// is not a map is ignored.
TEST(ColumnShape, MetadataFromPayload) {
  const Json profile = Json::parse(R"({"profile_name": " Siku ", "points": [[0,0],[1,0],[0,1]]})");
  struct Case {
    Json payload;
    const char* shape;
    bool has_profile;
    const char* name;
  };
  const Case cases[] = {
      {Json::object(), "rect", false, ""},
      {Json{{"itemShape", " Custom "}}, "custom", false, ""},
      {Json{{"itemShape", "round"}}, "rect", false, ""},
      {Json{{"shape", "CUSTOM"}}, "custom", false, ""},
      {Json{{"itemShape", "rect"}, {"custom_profile", profile}}, "custom", true, "Siku"},
      {Json{{"colCustomProfile", "not a map"}, {"itemShape", "rect"}}, "rect", false, ""},
  };
  for (const Case& c : cases) {
    const ColumnShapeMetadata metadata = _column_shape_metadata(c.payload);
    EXPECT_EQ(metadata.shape, c.shape) << c.payload.dump();
    EXPECT_EQ(!metadata.profile.is_null(), c.has_profile) << c.payload.dump();
    EXPECT_EQ(metadata.profile_name, c.name);
  }
}

// A sketch of two columns of the family C-01 and one of C-02.
Json sketch_rows() {
  // The rows carry the edge cases: col-1 has a total height of 0, a segment that is not a map and
  // one with a negative height; col-2 leaves out floor, quantity, grade and embedment; col-3 has
  // no colBaseMark, so its family must come from its mark. Grid B1 appears twice, which makes it
  // ambiguous on its own.
  return Json::parse(R"([
    {"column_id": "col-1", "colBaseMark": "C-01", "colMark": "C-01-1", "colGrid": "A1", "colFloor": "LT2",
     "colQty": 2, "colConcrete": "K300", "colEmbedDepth": 0.5, "width": 0.45, "depth": 0.5, "total_height": 0,
     "segments": [{"from_level": "GF", "height": 3.5}, "skip", {"from_level": "LT1", "height": -1}],
     "itemShape": "rect"},
    {"column_id": "col-2", "colBaseMark": "C-01", "colMark": "C-01-2", "colGrid": "B1", "width": 0.4,
     "depth": 0.4, "total_height": 3.0, "segments": []},
    {"column_id": "col-3", "colMark": "C-02-1", "colGrid": "B1", "width": 0.3, "depth": 0.3, "total_height": 4.0,
     "custom_profile": {"profile_name": "L", "points": [[0,0],[1,0],[1,1]]}, "itemShape": "rect"}
  ])");
}

// Takes the payload by value, so adding the sketch leaves the caller's object as it was.
Json sketched_payload(Json own) {
  own["colSketchColumns"] = sketch_rows();
  return own;
}

TEST(ColumnSourceData, ResolvesAgainstItsSketchRow) {
  Calculator calculator;
  // By id: the row's identity, sizes, stack and settings win.
  Json payload = sketched_payload(Json{{"column_id", "col-1"},
                                       {"colMark", "X"},
                                       {"colWidth", 0.9},
                                       {"colSegments", Json::array({Json{{"height", 9}}})},
                                       {"keep", 1}});
  Json resolved = normalize_column_source_data(calculator, payload);
  EXPECT_EQ(resolved["column_id"], "col-1");
  EXPECT_EQ(resolved["colBaseMark"], "C-01");
  EXPECT_EQ(resolved["colMark"], "C-01-1");
  EXPECT_EQ(resolved["colFloor"], "LT2");
  EXPECT_EQ(resolved["colGrid"], "A1");
  EXPECT_EQ(resolved["colQty"], 2);
  EXPECT_EQ(resolved["colConcrete"], "K300");
  EXPECT_DOUBLE_EQ(resolved["colEmbedDepth"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(resolved["colWidth"].get<double>(), 0.45);
  EXPECT_DOUBLE_EQ(resolved["width"].get<double>(), 0.45);
  EXPECT_DOUBLE_EQ(resolved["colDepth"].get<double>(), 0.5);
  // A total height of 0 with segments becomes the floored sum of their heights.
  EXPECT_DOUBLE_EQ(resolved["colHeight"].get<double>(), 3.5);
  EXPECT_DOUBLE_EQ(resolved["total_height"].get<double>(), 3.5);
  // The "skip" entry is dropped, while the segment of height -1 stays in the stack even though it
  // adds nothing to the height.
  ASSERT_EQ(resolved["colSegments"].size(), 2u);
  EXPECT_EQ(resolved["itemShape"], "rect");
  EXPECT_EQ(resolved["colItemShape"], "rect");
  EXPECT_TRUE(resolved["colCustomProfile"].is_null());
  EXPECT_EQ(resolved["keep"], 1);
  EXPECT_EQ(payload["colMark"], "X");  // the input is not changed

  // A row without segments empties the payload's own stack; defaults fill the rest.
  resolved = normalize_column_source_data(calculator,
                                          sketched_payload(Json{{"column_id", " col-2 "},
                                                                {"colQty", 3},
                                                                {"colEmbedDepth", 0.2},
                                                                {"colSegments", Json::array({Json{{"height", 9}}})}}));
  // The padded id " col-2 " still finds its row. That row says nothing about quantity or
  // embedment, so the payload's 3 and 0.2 survive; neither side gives a floor or a grade, so GF
  // and K250 are filled in.
  EXPECT_EQ(resolved["colSegments"], Json::array());
  EXPECT_EQ(resolved["colFloor"], "GF");
  EXPECT_EQ(resolved["colConcrete"], "K250");
  EXPECT_EQ(resolved["colQty"], 3);
  EXPECT_DOUBLE_EQ(resolved["colEmbedDepth"].get<double>(), 0.2);

  // A row with a profile makes the shape custom even when its itemShape says rect.
  resolved = normalize_column_source_data(calculator, sketched_payload(Json{{"colMark", "C-02-1"}}));
  // With no id in the payload the mark alone finds the row, and the row's id is then written into
  // the result.
  EXPECT_EQ(resolved["column_id"], "col-3");
  EXPECT_EQ(resolved["colBaseMark"], "C-02");
  EXPECT_EQ(resolved["itemShape"], "custom");
  EXPECT_EQ(resolved["custom_profile"]["profile_name"], "L");
  EXPECT_EQ(resolved["colCustomProfile"], resolved["custom_profile"]);
}

// The search goes from the most specific clue to the least: id, mark, family with grid, and
// finally grid alone. A clue that misses passes on to the next one, and the grid alone counts only
// when a single row stands on it. If nothing matches, the payload comes back as it was.
TEST(ColumnSourceData, MatchOrderAndMisses) {
  Calculator calculator;
  struct Case {
    Json own;
    const char* expected_id;  // nullptr: unchanged
  };
  const Case cases[] = {
      {Json{{"column_id", "nope"}, {"colMark", "C-01-2"}}, "col-2"},  // id misses, mark hits
      {Json{{"colBaseMark", "C-01"}, {"colGrid", "B1"}}, "col-2"},    // family and grid
      {Json{{"colMark", "C-02-9"}, {"colGrid", "B1"}}, "col-3"},      // mark misses; family C-02 on B1
      {Json{{"colGrid", "A1"}}, "col-1"},                             // the only row on A1
      {Json{{"colGrid", "B1"}}, nullptr},                             // two rows on B1
      {Json{{"column_id", "nope"}, {"colMark", "zz"}, {"colGrid", "Z9"}}, nullptr},
  };
  std::vector<Json> payloads;
  std::vector<Json> singles;
  for (const Case& c : cases) {
    const Json payload = sketched_payload(c.own);
    const Json resolved = normalize_column_source_data(calculator, payload);
    if (c.expected_id == nullptr) {
      EXPECT_EQ(resolved, payload) << c.own.dump();
    } else {
      EXPECT_EQ(resolved["column_id"], c.expected_id) << c.own.dump();
    }
    payloads.push_back(payload);
    singles.push_back(resolved);
  }
  // Members of one sketch resolved together find their rows through the sketch's index:
  // the same rows (cases 1 and 3 land in the family of case 0, so they are left out).
  for (std::size_t gone : {3u, 1u}) {
    // The higher index goes first, since erasing case 1 would shift case 3 down to index 2. Both
    // vectors lose the same positions, so payloads and expected results stay paired.
    payloads.erase(payloads.begin() + gone);
    singles.erase(singles.begin() + gone);
  }
  const std::vector<Json> grouped = normalize_column_group_sources(calculator, payloads);
  ASSERT_EQ(grouped.size(), singles.size());
  for (std::size_t i = 0; i < grouped.size(); ++i) EXPECT_EQ(grouped[i], singles[i]) << payloads[i].dump();
  // Without sketch rows (or with rows that are not maps) the copy comes back unchanged.
  const Json plain = Json{{"colMark", "C-01-1"}, {"colSketchColumns", Json::array({1, "x"})}};
  EXPECT_EQ(normalize_column_source_data(calculator, plain), plain);
  // A null payload becomes an empty object, so the result is still a map.
  EXPECT_EQ(normalize_column_source_data(calculator, Json(nullptr)), Json::object());
}

// Sketch rows of two families on six grids; `edit` changes what one row says, as a sketch
// edited between two commits does.
Json family_sketch(const std::function<void(Json&)>& edit = nullptr) {
  Json rows = Json::array();
  // The values vary with i so that a wrong row is noticed. For i = 4 the row is k-4 with mark
  // F-02-2 on grid G4, width 0.5, height 7.0 and 12 main bars.
  for (int i = 0; i < 6; ++i) {
    const std::string family = i < 3 ? "F-01" : "F-02";
    rows.push_back(Json{{"column_id", "k-" + std::to_string(i)},
                        {"colBaseMark", family},
                        {"colMark", family + "-" + std::to_string(i % 3 + 1)},
                        {"colGrid", "G" + std::to_string(i)},
                        {"colFloor", "GF"},
                        {"colQty", 1},
                        {"width", 0.3 + 0.05 * i},
                        {"depth", 0.4},
                        {"total_height", 3.0 + i},
                        {"segments", Json::array({Json{{"from_level", "GF"}, {"to_level", "LT1"},
                                                       {"height", 3.0 + i}, {"main_bar", 8 + i}}})}});
  }
  // An omitted edit is an empty std::function and is skipped. It runs after the loop, so an edit
  // may address any of the six rows by index.
  if (edit) edit(rows);
  return rows;
}

// Group resolution may be told by equal numbers that members hold the same sketch, or may have to
// compare the sketches itself. Both ways must give identical results, including where sketches
// differ in one cell, alternate, repeat an id or have none.
TEST(ColumnGroupSources, ProvenSketchesResolveAsComparedOnes) {
  Calculator calculator;
  const Json same = family_sketch();
  const Json wider = family_sketch([](Json& rows) { rows[1]["width"] = 0.9; });
  // Equal as numbers, not as stored: an integer floor and a real one.
  const Json int_floor = family_sketch([](Json& rows) { rows[4]["colFloor"] = 1; });
  const Json real_floor = family_sketch([](Json& rows) { rows[4]["colFloor"] = 1.0; });
  // Row 5 takes the id of row 2, so k-2 now names two rows of different families and k-5 names
  // none. The changed width shows which of the two was used.
  const Json doubled_id = family_sketch([](Json& rows) {
    rows[5]["column_id"] = "k-2";
    rows[5]["width"] = 0.7;
  });
  const Json no_ids = family_sketch([](Json& rows) {
    for (Json& row : rows) row.erase("column_id");
  });
  auto member = [](Json own, const Json& rows) {
    own["colSketchColumns"] = rows;
    return own;
  };
  struct Case {
    const char* name;
    std::vector<Json> payloads;
  };
  const Case cases[] = {
      {"one sketch", {member({{"column_id", "k-0"}}, same), member({{"column_id", "k-1"}}, same),
                      member({{"column_id", "k-3"}}, same), member({{"column_id", "k-4"}}, same)}},
      {"one member's sketch edited", {member({{"column_id", "k-0"}}, same), member({{"column_id", "k-1"}}, wider),
                                      member({{"column_id", "k-2"}}, same)}},
      {"sketches alternate", {member({{"column_id", "k-1"}}, wider), member({{"column_id", "k-0"}}, same),
                              member({{"column_id", "k-2"}}, wider), member({{"column_id", "k-3"}}, same)}},
      {"equal as numbers only", {member({{"column_id", "k-3"}}, int_floor), member({{"column_id", "k-4"}}, real_floor),
                                 member({{"column_id", "k-5"}}, int_floor)}},
      {"a doubled id", {member({{"column_id", "k-2"}}, doubled_id), member({{"column_id", "k-5"}}, doubled_id),
                        member({{"column_id", "k-1"}}, doubled_id)}},
      // Found by its mark, the member takes its row's id, which an earlier row holds too: by
      // that id it resolves against the earlier row when computed.
      {"a mark whose row's id an earlier row holds", {member({{"colMark", "F-02-3"}}, doubled_id),
                                                      member({{"column_id", "k-0"}}, doubled_id)}},
      {"no ids", {member({{"colMark", "F-01-2"}}, no_ids), member({{"colBaseMark", "F-02"}, {"colGrid", "G4"}}, no_ids),
                  member({{"colGrid", "G0"}}, no_ids), member({{"column_id", "k-9"}, {"colGrid", "Z"}}, no_ids)}},
      {"missing and plain", {member({{"column_id", "nope"}, {"colMark", "zz"}}, same), Json{{"colMark", "F-01-1"}},
                             member({{"column_id", "k-0"}}, Json::array()), member({{"column_id", "k-1"}}, same)}},
  };
  for (const Case& c : cases) {
    // The numbers the store gives: one per stored text of the rows.
    std::vector<std::string> texts;
    std::vector<std::size_t> proven;
    for (const Json& payload : c.payloads) {
      const Json* rows = find_key(payload, "colSketchColumns");
      const std::string text = rows ? rows->dump() : "";
      const auto known = std::find(texts.begin(), texts.end(), text);
      // For a new text, known is the end iterator, and its distance from the start is the index
      // the text receives when it is pushed; the number must therefore be taken before the push.
      // The alternating case yields 100, 101, 100, 101. A payload without rows gets
      // kUnprovenSketch.
      proven.push_back(rows ? static_cast<std::size_t>(known - texts.begin()) + 100 : kUnprovenSketch);
      if (known == texts.end()) texts.push_back(text);
    }
    std::vector<std::size_t> compared_rows;
    std::vector<std::size_t> proof_rows;
    // Empty proofs make this call compare the sketches. The last argument receives, for each
    // member, the row position that the calculation source is given below.
    const std::vector<Json> compared = normalize_column_group_sources(calculator, c.payloads, {}, nullptr, &compared_rows);
    const std::vector<Json> by_proof = normalize_column_group_sources(calculator, c.payloads, proven, nullptr, &proof_rows);
    // The loop below indexes these vectors by payload position, so a size mismatch has to stop the
    // test here.
    ASSERT_EQ(compared.size(), c.payloads.size()) << c.name;
    ASSERT_EQ(by_proof.size(), c.payloads.size()) << c.name;
    ASSERT_EQ(compared_rows.size(), c.payloads.size()) << c.name;
    ASSERT_EQ(proof_rows.size(), c.payloads.size()) << c.name;
    for (std::size_t i = 0; i < compared.size(); ++i) {
      // Computing a result at the row its normalisation gave resolves it as the search does.
      EXPECT_TRUE(identical_json(resolve_column_calculation_source(compared[i], compared_rows[i]),
                                 resolve_column_calculation_source(compared[i])))
          << c.name << " #" << i;
      EXPECT_TRUE(identical_json(resolve_column_calculation_source(by_proof[i], proof_rows[i]),
                                 resolve_column_calculation_source(by_proof[i])))
          << c.name << " #" << i;
      // A position that is no map of its rows is searched instead.
      EXPECT_TRUE(identical_json(resolve_column_calculation_source(c.payloads[i], 1000),
                                 resolve_column_calculation_source(c.payloads[i])))
          << c.name << " #" << i;
      // identical_json is needed because plain Json equality treats 1 and 1.0 as equal and would
      // miss a floor taken from the other sketch.
      EXPECT_TRUE(identical_json(compared[i], by_proof[i])) << c.name << " #" << i << "\n"
                                                            << compared[i].dump() << "\n" << by_proof[i].dump();
      // Each member resolves against its own rows as it would alone; only its family's
      // template then adds the family's settings.
      const Json alone = normalize_column_source_data(calculator, c.payloads[i]);
      // These three keys identify the member and are not touched by the family template, so they
      // can be compared with the member resolved alone. An absent key reads as null on both sides.
      for (const char* key : {"column_id", "colMark", "colGrid"}) {
        EXPECT_TRUE(identical_json(alone.value(key, Json()), compared[i].value(key, Json()))) << c.name << " #" << i;
      }
    }
  }
  // A member alone in its family comes out as it resolves alone, down to its stored form.
  const std::vector<Json> lone = {member({{"column_id", "k-1"}}, int_floor), member({{"column_id", "k-4"}}, real_floor)};
  const std::vector<Json> grouped = normalize_column_group_sources(calculator, lone);
  for (std::size_t i = 0; i < lone.size(); ++i) {
    EXPECT_TRUE(identical_json(grouped[i], normalize_column_source_data(calculator, lone[i]))) << i;
  }
  EXPECT_TRUE(grouped[1]["colFloor"].is_number_float()) << "its own row's floor, not the first sketch's";
}

// Members a, b and c form the family C-01, and b, with two segments against one, is the template:
// its stack, floor, quantity, grade, shape and sizes reach the others. Member d has a taller stack
// than a but sits alone in C-09, and e has no mark and so no family.
TEST(ColumnGroupSources, FamilySharesTemplateMember) {
  Calculator calculator;
  const Json one_level = Json::array({Json{{"from_level", "GF"}, {"to_level", "LT1"}, {"height", 3.0}}});
  const Json two_levels = Json::array({Json{{"from_level", "GF"}, {"to_level", "LT1"}, {"height", 3.0}},
                                       Json{{"from_level", "LT1"}, {"to_level", "LT2"}, {"height", 3.5}}});
  std::vector<Json> payloads = {
      Json{{"column_id", "a"},
           {"colMark", "C-01-1"},
           {"colGrid", "A1"},
           {"colSegments", one_level},
           {"colFloor", "GF"},
           {"colQty", 1},
           {"colWidth", 0.3},
           {"colHeight", 3.0},
           {"own", "a"}},
      Json{{"column_id", "b"},
           {"colMark", "C-01-2"},
           {"colGrid", "A2"},
           {"colSegments", two_levels},
           {"colFloor", "LT1"},
           {"colQty", 2},
           {"colConcrete", "K350"},
           {"colEmbedDepth", 0.4},
           {"itemShape", "custom"},
           {"colCustomProfile", Json{{"points", Json::array()}}},
           {"colWidth", 0.5},
           {"colDepth", 0.6},
           {"colSketchSummary", Json{{"column_count", 3}}}},
      Json{{"column_id", "c"}, {"colMark", "C-01-3"}, {"colGrid", "A3"}, {"colSegments", one_level}},
      Json{{"column_id", "d"}, {"colMark", "C-09"}, {"colSegments", two_levels}},
      Json{{"column_id", "e"}, {"colMark", ""}},
  };
  const std::vector<Json> result = normalize_column_group_sources(calculator, payloads);
  ASSERT_EQ(result.size(), payloads.size());
  // Index 1 is left out because it is the template itself.
  for (std::size_t i : {0u, 2u}) {
    const Json& member = result[i];
    EXPECT_EQ(member["colSegments"], two_levels);
    EXPECT_EQ(member["colFloor"], "LT1");
    EXPECT_EQ(member["colQty"], 2);
    EXPECT_EQ(member["colConcrete"], "K350");
    EXPECT_EQ(member["colEmbedDepth"], 0.4);
    EXPECT_EQ(member["itemShape"], "custom");
    EXPECT_EQ(member["colSketchSummary"]["column_count"], 3);
    EXPECT_DOUBLE_EQ(member["colWidth"].get<double>(), 0.5);
    // b stores its width only as colWidth, yet the members receive it under width as well, so the
    // two spellings agree.
    EXPECT_DOUBLE_EQ(member["width"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(member["colDepth"].get<double>(), 0.6);
    EXPECT_DOUBLE_EQ(member["colHeight"].get<double>(), 6.5);  // the template's stack height
    EXPECT_DOUBLE_EQ(member["total_height"].get<double>(), 6.5);
    // Mark, grid and id stay with the member; copying them from the template would turn three
    // columns into one.
    EXPECT_EQ(member["colMark"], payloads[i]["colMark"]);
    EXPECT_EQ(member["colGrid"], payloads[i]["colGrid"]);
    EXPECT_EQ(member["column_id"], payloads[i]["column_id"]);
  }
  // A key the template lacks survives, so the settings are laid over the member and do not replace
  // it.
  EXPECT_EQ(result[0]["own"], "a");
  EXPECT_EQ(result[3], payloads[3]);  // a family of one
  EXPECT_EQ(result[4], payloads[4]);  // no family
  EXPECT_TRUE(normalize_column_group_sources(calculator, {}).empty());
}

// Both members rank the same, and the earlier one stays the template, so the floor LT5 gives way
// to GF. A later member must rank strictly higher to take over, which makes the result depend on
// payload order.
TEST(ColumnGroupSources, EqualRanksKeepTheFirstMember) {
  Calculator calculator;
  const std::vector<Json> payloads = {
      Json{{"colMark", "C-03-1"}, {"colFloor", "GF"}, {"colHeight", 3.0}},
      Json{{"colMark", "C-03-2"}, {"colFloor", "LT5"}, {"colHeight", 3.0}},
  };
  const std::vector<Json> result = normalize_column_group_sources(calculator, payloads);
  EXPECT_EQ(result[1]["colFloor"], "GF");
  EXPECT_EQ(result[1]["colMark"], "C-03-2");
}

}  // namespace
}  // namespace kalvoro::engine
