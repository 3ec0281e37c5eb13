/*
 * Checks the path of a beam or tie beam sketch between the workspace, the form fields, drafts,
 * stored project items and the drawing notes. The raw payload is first filtered into a kept
 * payload, and the mirroring, merging and note steps are then checked on such payloads or on raw
 * ones. Both families share the same functions and differ by the name table passed in, so several
 * tests run once per table. A recurring rule is that a count of 0 that was really stored is kept,
 * while a missing count stays missing and is not turned into 0.
 */
#include "ui/forms/beam_sketch_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/engine/records.h"

namespace kalvoro::ui::sketch_link {
namespace {

// Returns the keys in the order the object iterates them. The comparisons below depend on Json
// keeping insertion order, since the expected lists are not alphabetical.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// The tag plays no part in the sketch; the merge test uses it to tell which stored item a
// surviving row came from.
Json row(const std::string& mark, double length, const std::string& tag = "") {
  return Json{{"beam_mark", mark}, {"length_m", length}, {"start_x", 0.0}, {"tag", tag}};
}

const SketchLinkNames* const kFamilies[] = {&BEAM_LINK_NAMES, &TIE_BEAM_LINK_NAMES};

// ---- The kept payload ----------------------------------------------------------------------

TEST(BeamSketchLink, KeptPayloadHasExactlyTheFamilyKeysAndDropsTheRest) {
  // Mixes keys of both families with entries of the wrong type, blank marks and an unknown key, so
  // one input shows what each family keeps and what it drops.
  const Json incoming = {{"beam_mark", "B-01"},
                         {"beam_qty", 1},
                         {"beam_width_m", 0.3},
                         {"beam_support_top_bar", 0},
                         {"tie_mid_top_bar", 3},
                         {"segments", Json::array({row("B-01", 4.0), 7, "x"})},
                         {"support_nodes", Json::array({Json{{"node_key", "0,0"}}, nullptr})},
                         {"active_segments", Json::array({row("B-01", 4.0)})},
                         {"selected_node_key", "0,0"},
                         {"committed_marks", Json::array({" B-1 ", "", "B-2"})},
                         {"mark_props_map", Json{{" B-1 ", Json{{"beam_width_m", 0.3}}}, {" ", Json::object()}}},
                         {"main_columns", Json::array({1})},
                         {"main_column_defaults", Json{{"width_mm", 400}}},
                         {"selected_segment_index", 0},
                         {"summary", Json{{"totalLength", 4.0}}},
                         {"unknown", true}};
  const Json beam = kept_sketch_payload(BEAM_LINK_NAMES, incoming);
  // The whole list is compared, so an added, lost or moved key fails here. The five beam keys
  // absent from the middle of the input, such as beam_floor, still appear because the filter fills
  // them in.
  EXPECT_EQ(keys_of(beam),
            (std::vector<std::string>{"beam_mark", "beam_floor", "beam_grid", "beam_concrete", "beam_width_m",
                                      "beam_height_m", "beam_slab_thick_m", "beam_qty", "beam_support_top_bar",
                                      "beam_support_top_dia", "beam_support_bot_bar", "beam_support_bot_dia",
                                      "beam_support_stirrup_dia", "beam_support_stirrup_space", "beam_mid_top_bar",
                                      "beam_mid_top_dia", "beam_mid_bot_bar", "beam_mid_bot_dia",
                                      "beam_mid_stirrup_dia", "beam_mid_stirrup_space", "segments", "support_nodes",
                                      "committed_marks", "mark_props_map", "selected_segment_index", "summary"}));
  // The 7 and the "x" are not objects and fall out of the three entries; the null node goes the
  // same way.
  EXPECT_EQ(beam["segments"].size(), 1u);
  EXPECT_EQ(beam["support_nodes"].size(), 1u);
  // Marks are trimmed and blanks dropped: " B-1 ", "", "B-2" becomes B-1, B-2. The keys of
  // mark_props_map follow the same rule, otherwise a mark could not find its own sizes.
  EXPECT_EQ(beam["committed_marks"], Json::array({"B-1", "B-2"}));
  EXPECT_EQ(beam["mark_props_map"], (Json{{"B-1", Json{{"beam_width_m", 0.3}}}}));
  // Index 0 is a real selection and must not be taken for "nothing selected", which is -1.
  EXPECT_EQ(beam["selected_segment_index"], 0);
  EXPECT_EQ(beam["beam_concrete"], "");
  // The number types are fixed as well as the values: a quantity stays an integer, while a size
  // missing from the input still comes out as a float.
  EXPECT_TRUE(beam["beam_qty"].is_number_integer());
  EXPECT_TRUE(beam["beam_slab_thick_m"].is_number_float());
  EXPECT_TRUE(holds_sketch(beam));

  // The same input through the tie beam table: the keys that belong to the beam vanish and the tie
  // keys, dropped above, now survive.
  const Json tie = kept_sketch_payload(TIE_BEAM_LINK_NAMES, incoming);
  EXPECT_FALSE(tie.contains("beam_slab_thick_m"));
  EXPECT_FALSE(tie.contains("beam_support_top_bar"));
  EXPECT_EQ(tie["tie_mid_top_bar"], 3);
  // The single entry 1 is not an object, so the list is kept but empty.
  EXPECT_EQ(tie["main_columns"], Json::array());
  EXPECT_EQ(tie["main_column_defaults"], (Json{{"width_mm", 400}}));
  EXPECT_EQ(keys_of(tie).back(), "summary");

  // An unreadable index becomes -1. A payload filled with defaults alone does not count as a
  // sketch, so callers can't judge by whether the object has keys.
  const Json empty = kept_sketch_payload(BEAM_LINK_NAMES, Json{{"selected_segment_index", ""}});
  EXPECT_EQ(empty["selected_segment_index"], -1);
  EXPECT_EQ(empty["summary"], Json::object());
  EXPECT_FALSE(holds_sketch(empty));
  EXPECT_FALSE(holds_sketch(Json::object()));
}

// ---- The mirror into the fields ------------------------------------------------------------

TEST(BeamSketchLink, MirrorTakesTheSummaryFirstAndWritesHostsAndACarriedZeroCount) {
  // Gives the mark and the width twice with different values, to show which source wins, and sets
  // some counts and spacings to 0, to show which zeros are passed on.
  const Json incoming = {{"beam_mark", "ignored"},
                         {"beam_floor", "Lantai 2"},
                         {"beam_width_m", 0.25},
                         {"beam_qty", 1},
                         {"beam_support_top_bar", 3},
                         {"beam_mid_top_bar", 0},  // a mark without midspan top bars
                         {"beam_mid_top_dia", 12},
                         {"beam_support_stirrup_space", 0},
                         {"summary",
                          Json{{"beamMark", " B-01 "},
                               {"beamWidthM", 0.3},
                               {"beamHeightM", 0.5},
                               {"totalLength", 12.3456},
                               {"supportCount", 4},
                               {"startSupportMark", "S-1"},
                               {"endSupportMark", "S-4"},
                               {"internalSupportMarks", Json::array({"S-2", "S-3"})}}}};
  const Json values = mirrored_field_values(BEAM_LINK_NAMES, incoming);
  // The summary wins over the top-level keys: " B-01 " trimmed beats "ignored", and below 0.3
  // beats 0.25. The floor is not in the summary and so comes from the top level.
  EXPECT_EQ(values["beamMark"], "B-01");
  EXPECT_EQ(values["beamFloor"], "Lantai 2");
  // A key missing from the sketch yields no entry at all; an empty text here would tell the form
  // to clear the field.
  EXPECT_FALSE(values.contains("beamGrid"));
  EXPECT_FALSE(values.contains("beamConcrete"));
  EXPECT_DOUBLE_EQ(values["beamLength"].get<double>(), 12.3456);
  EXPECT_DOUBLE_EQ(values["beamWidth"].get<double>(), 0.3);
  EXPECT_DOUBLE_EQ(values["beamHeight"].get<double>(), 0.5);
  EXPECT_EQ(values["beamQty"], 1);
  EXPECT_DOUBLE_EQ(values["beamSlabThick"].get<double>(), 0.0);  // no slab in the sketch
  EXPECT_EQ(values["beamSupportTopBar"], 3);
  EXPECT_EQ(values["beamMidTopBar"], 0);
  EXPECT_FALSE(values.contains("beamSupportBotBar"));  // missing: the field keeps its count
  EXPECT_EQ(values["beamMidTopDia"], 12);
  // A spacing of 0 is left out, unlike the bar count of 0 above: no bars is a valid choice, a
  // spacing of zero is not.
  EXPECT_FALSE(values.contains("beamSupportStirrupSpace"));
  EXPECT_EQ(values["beamLeftHostMark"], "S-1");
  EXPECT_EQ(values["beamRightHostMark"], "S-4");
  // The two internal marks are joined into one text with a comma and a space.
  EXPECT_EQ(values["beamInternalHostMarks"], "S-2, S-3");
  EXPECT_EQ(values["beamSupportCount"], 4);

  // The workspace sends the launcher's quantity, so the beam's follows it.
  const Json one_support =
      mirrored_field_values(BEAM_LINK_NAMES, Json{{"beam_qty", 3}, {"summary", Json{{"supportCount", 1}}}});
  EXPECT_EQ(one_support["beamQty"], 3);
  // A support count of 1 is not passed on, while the 4 above is.
  EXPECT_FALSE(one_support.contains("beamSupportCount"));
  // Host marks are written even when empty, so marks of an earlier sketch don't stay behind in the
  // fields.
  EXPECT_EQ(one_support["beamLeftHostMark"], "");
  EXPECT_EQ(one_support["beamInternalHostMarks"], "");

  // A tie beam's B0 thickness of 0.0 is left out, whereas the beam's slab thickness was written as
  // 0.0 even without a key in the input.
  const Json tie = mirrored_field_values(
      TIE_BEAM_LINK_NAMES,
      Json{{"beam_qty", 3}, {"tie_b0_thick_m", 0.0}, {"tie_form_type", "plywood"}, {"summary", Json{{"beamQty", 3}}}});
  EXPECT_EQ(tie["tieQty"], 3);
  EXPECT_FALSE(tie.contains("tieB0Thick"));
  EXPECT_EQ(tie["tieFormType"], "plywood");
  EXPECT_FALSE(tie.contains("beamSlabThick"));
}

// ---- Drafts ----------------------------------------------------------------------------------

TEST(BeamSketchLink, DraftTakesTheSketchRoadWithRowsOrSummaryOnly) {
  // Both families must give the same result, so the expectations use the common payload keys and
  // reach the family's own names through the table.
  for (const SketchLinkNames* names : kFamilies) {
    SCOPED_TRACE(names->element_key);
    Json with_rows = {{names->mark, "X-1"}, {names->sketch_segments, Json::array({row("X-1", 2.0), 5})}};
    // Stores a count of 0 in the first bar field and leaves the third unset; the two checks on
    // bar_keys below tell these cases apart.
    with_rows[names->bar_fields[0]] = 0;
    const auto from_rows = draft_sketch_payload(*names, with_rows);
    ASSERT_TRUE(from_rows);
    EXPECT_EQ((*from_rows)["segments"].size(), 1u);
    EXPECT_EQ((*from_rows)["beam_mark"], "X-1");
    // The draft holds no concrete, quantity or selection, so these three come from defaults: K250,
    // 1 and -1.
    EXPECT_EQ((*from_rows)["beam_concrete"], "K250");
    EXPECT_EQ((*from_rows)["beam_qty"], 1);
    EXPECT_EQ((*from_rows)["selected_segment_index"], -1);
    EXPECT_EQ((*from_rows)[names->bar_keys[0]], 0);
    EXPECT_FALSE(from_rows->contains(names->bar_keys[2]));

    // When both row lists are present the workspace list is used: two rows, against the one usable
    // row of the active list.
    Json workspace_first = with_rows;
    workspace_first[names->sketch_workspace_segments] = Json::array({row("X-1", 1.0), row("X-2", 1.0)});
    EXPECT_EQ((*draft_sketch_payload(*names, workspace_first))["segments"].size(), 2u);

    // A summary with content is enough without any rows. A mark with an empty summary is not, and
    // a draft that isn't an object is refused instead of being read.
    const Json summary_only = {{names->sketch_summary, Json{{"totalLength", 2.0}}}};
    EXPECT_TRUE(draft_sketch_payload(*names, summary_only));
    EXPECT_FALSE(draft_sketch_payload(*names, Json{{names->mark, "X-1"}, {names->sketch_summary, Json::object()}}));
    EXPECT_FALSE(draft_sketch_payload(*names, Json::array()));
  }
  // Returns just the sizes the draft contains; text that is no number reads as 0.0, and the absent
  // height gets no entry.
  const Json sizes = draft_size_values(TIE_BEAM_LINK_NAMES, Json{{"tieB0Thick", 0.05}, {"tieWidth", "abc"}});
  EXPECT_EQ(sizes, (Json{{"tieWidth", 0.0}, {"tieB0Thick", 0.05}}));
}

// ---- The merge ------------------------------------------------------------------------------

engine::CalculationResult stored(const SketchLinkNames& names, long long id, const std::string& mark,
                                 const Json& workspace_rows, const Json& active_rows, const Json& nodes) {
  // Builds an item as the project stores it, with the family's own field names. Of the bar fields
  // just two are set, the first to 4 and the seventh to 0, so the merge can be checked for a
  // value, a stored zero and a gap.
  engine::CalculationResult result;
  result.element_key = names.element_key;
  result.source_item_id = id;
  Json data = {{names.mark, mark}, {names.width, 0.3}, {names.height, 0.5}};
  data[names.bar_fields[0]] = 4;
  data[names.bar_fields[6]] = 0;
  data[names.sketch_workspace_segments] = workspace_rows;
  data[names.sketch_segments] = active_rows;
  data[names.sketch_support_nodes] = nodes;
  data[names.sketch_summary] = Json{{"beamMark", mark}, {"totalLength", 1.0}};
  result.source_data = data;
  return result;
}

// The ids decide what is newest. Item 5 is the newest and serves as the base; B-01 occurs in all
// three items, B-02 just in 5 and B-03 just in 3.
TEST(BeamSketchLink, MergeOfThreeStoredItemsTakesEachMarkFromTheNewestItemThatHasIt) {
  for (const SketchLinkNames* names : kFamilies) {
    SCOPED_TRACE(names->element_key);
    std::vector<engine::CalculationResult> results;
    // The oldest item is the last one to hold B-03, so its rows must survive, but its B-01 row
    // must give way to the one of item 5.
    results.push_back(stored(*names, 3, "B-03", Json::array({row("B-01", 1.0, "3"), row("B-03", 2.0, "3")}),
                             Json::array({row("B-03", 2.0, "3")}),
                             Json::array({Json{{"node_key", "k1"}, {"from", 3}}, Json{{"node_key", "k3"}, {"from", 3}}})));
    // Its one mark, B-01, is also in item 5, so no row of this item survives; its node k4 still
    // has to.
    results.push_back(stored(*names, 4, "B-01", Json::array({row("B-01", 1.0, "4")}),
                             Json::array({row("B-01", 1.0, "4")}),
                             Json::array({Json{{"node_key", "k3"}, {"from", 4}}, Json{{"node_key", "k4"}, {"from", 4}}})));
    // The second node has a blank key and must not reach the merged list.
    results.push_back(stored(*names, 5, "B-02", Json::array({row("B-01", 1.0, "5"), row("B-02", 3.0, "5")}),
                             Json::array({row("B-02", 3.0, "5")}),
                             Json::array({Json{{"node_key", "k1"}, {"from", 5}}, Json{{"node_key", " "}}})));
    // A full sketch with the highest id, 9, but of the other family. Only the element key can keep
    // it out; if it were taken, it would be the base.
    engine::CalculationResult other;
    other.element_key = names == &BEAM_LINK_NAMES ? "tiebeam" : "beam";
    other.source_item_id = 9;
    other.source_data = results.back().source_data;
    results.push_back(other);
    // Carries no source data. Its id of 8 is higher than 5, so counting it would put an empty item
    // in the place of the base.
    engine::CalculationResult no_rows;
    no_rows.element_key = std::string(" ") + names->element_key;
    no_rows.source_item_id = 8;
    results.push_back(no_rows);

    const std::vector<SketchEntry> entries = collect_sketch_entries(*names, results);
    ASSERT_EQ(entries.size(), 3u);
    const Json merged = merge_sketch_entries(*names, entries);
    // Written as mark@tag, so "B-03@3" reads as the B-03 row taken from item 3.
    std::vector<std::string> row_sources;
    for (const Json& merged_row : merged["segments"]) {
      row_sources.push_back(merged_row["beam_mark"].get<std::string>() + "@" + merged_row["tag"].get<std::string>());
    }
    EXPECT_EQ(row_sources, (std::vector<std::string>{"B-01@5", "B-02@5", "B-03@3"}));
    // No item stores committed marks; the list is built from the marks found in the rows.
    EXPECT_EQ(merged["committed_marks"], Json::array({"B-01", "B-02", "B-03"}));
    EXPECT_EQ(merged["beam_mark"], "B-02");  // the base's summary
    EXPECT_EQ(merged["summary"]["beamMark"], "B-02");
    EXPECT_EQ(merged["selected_segment_index"], -1);
    std::vector<std::string> nodes;
    for (const Json& node : merged["support_nodes"]) {
      nodes.push_back(node["node_key"].get<std::string>() + "@" + std::to_string(node["from"].get<int>()));
    }
    // k1 is in items 5 and 3 and comes from the base. k3 is in 3 and 4 and comes from 3, the item
    // that supplied the B-03 rows, although 4 is newer. So the rule for marks can't be carried
    // over to nodes by id alone.
    EXPECT_EQ(nodes, (std::vector<std::string>{"k1@5", "k3@3", "k4@4"}));
    EXPECT_EQ(merged[names->bar_keys[0]], 4);
    EXPECT_EQ(merged[names->bar_keys[6]], 0);  // a stored 0 stays 0
    // No item has a count here, so the key stays away and the form is not told to write 0.
    EXPECT_FALSE(merged.contains(names->bar_keys[2]));
    EXPECT_DOUBLE_EQ(merged["beam_width_m"].get<double>(), 0.3);
    EXPECT_EQ(merged["beam_qty"], 1);
  }
  EXPECT_TRUE(collect_sketch_entries(BEAM_LINK_NAMES, {}).empty());
}

// The new mark is trimmed and the list sorted again: B-03, B-01 plus " B-02 " gives B-01, B-02,
// B-03. An empty payload gets no list, because a lone key would make it look filled.
TEST(BeamSketchLink, CommittedMarkJoinsSortedAndAnEmptyKeptPayloadStaysEmpty) {
  Json kept = kept_sketch_payload(BEAM_LINK_NAMES, Json{{"committed_marks", Json::array({"B-03", "B-01"})}});
  add_committed_mark(kept, " B-02 ");
  EXPECT_EQ(kept["committed_marks"], Json::array({"B-01", "B-02", "B-03"}));
  Json empty = Json::object();
  add_committed_mark(empty, "B-01");
  EXPECT_TRUE(empty.empty());
}

TEST(BeamSketchLink, SketchKeysCarryOnlyTheActiveMarksRowsUnlessTheMarkIsEmpty) {
  const Json kept = kept_sketch_payload(
      TIE_BEAM_LINK_NAMES,
      Json{{"segments", Json::array({row("B-1", 1.0), row(" B-2 ", 2.0), row("B-1", 3.0)})},
           {"committed_marks", Json::array({" B-1 ", "", "B-2"})}});
  Json payload = Json::object();
  // The active mark " B-2" and the row mark " B-2 " match because both are trimmed before they are
  // compared.
  append_sketch_keys(TIE_BEAM_LINK_NAMES, kept, " B-2", payload);
  EXPECT_EQ(keys_of(payload),
            (std::vector<std::string>{"tieSketchSegments", "tieSketchWorkspaceSegments", "tieSketchSupportNodes",
                                      "tieSketchMainColumns", "tieSketchSummary", "tieSketchCommittedMarks",
                                      "tieSketchMarkProps"}));
  EXPECT_EQ(payload["tieSketchSegments"].size(), 1u);
  // The workspace list keeps all three rows whatever the active mark is; filtering it too would
  // lose the other marks on the next load.
  EXPECT_EQ(payload["tieSketchWorkspaceSegments"].size(), 3u);
  EXPECT_EQ(payload["tieSketchCommittedMarks"], Json::array({"B-1", "B-2"}));
  // An empty mark means no filter, so the active list also gets all three rows. The beam table has
  // no name for main columns and so writes no key for them.
  Json all = Json::object();
  append_sketch_keys(BEAM_LINK_NAMES, kept, "", all);
  EXPECT_EQ(all["beamSketchSegments"].size(), 3u);
  EXPECT_FALSE(all.contains("tieSketchMainColumns"));
}

// ---- Drawing notes --------------------------------------------------------------------------

Json element_payload(const SketchLinkNames& names) {
  // Starts from the engine's defaults, so the calculator gets a complete payload. Mark and floor
  // are blanked so that the mark in the notes must come from the sketch and no Floor row appears.
  Json payload = engine::element_defaults(names.element_key);
  payload[names.mark] = "";
  payload[names.floor] = "";
  return payload;
}

// Collects each value under the label in row order. A label may repeat, once per mark, and
// comparing the whole list also catches a surplus row.
std::vector<QString> values_of(const DrawingNoteRows& rows, const QString& label) {
  std::vector<QString> values;
  for (const auto& [row_label, value] : rows) {
    if (row_label == label) values.push_back(value);
  }
  return values;
}

TEST(BeamSketchLink, NoteBlocksNameEachMarkWithItsSizeLengthAndSegments) {
  const engine::Calculator calculator;
  // Two rows of one mark: 4.0 + 3.5 gives the 7.50 m expected below, and the segments are numbered
  // within the mark as B-01-1 and B-01-2.
  const Json rows = Json::array({row("B-01", 4.0), row("B-01", 3.5)});
  Json kept = kept_sketch_payload(
      BEAM_LINK_NAMES,
      Json{{"segments", rows},
           {"committed_marks", Json::array({"B-01"})},
           {"mark_props_map", Json{{"B-01", Json{{"beam_width_m", 0.3}, {"beam_height_m", 0.5}}}}},
           {"summary", Json{{"beamMark", "B-01"}, {"totalLength", 7.5}}}});
  const DrawingNoteRows notes = beam_note_rows(calculator, element_payload(BEAM_LINK_NAMES), kept);
  // Must be an ASSERT, because front() on an empty list is undefined.
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front().first, "Element");
  // The sizes 0.3 and 0.5 m come from the mark's own properties. Just the start is compared; what
  // follows the last bar is left open here.
  EXPECT_TRUE(notes.front().second.startsWith("B-01 | 300 x 500 mm | 2 seg | ")) << notes.front().second.toStdString();
  EXPECT_EQ(values_of(notes, "Panjang"), std::vector<QString>{"7.50 m"});
  EXPECT_EQ(values_of(notes, "Segment"), std::vector<QString>{"B-01-1 (4.00 m), B-01-2 (3.50 m)"});
  EXPECT_EQ(values_of(notes, "Mutu Beton"), std::vector<QString>{"K250"});
  EXPECT_TRUE(values_of(notes, "Floor").empty());

  Json seven = Json::array();
  // Five segments are written out and the rest are counted: seven rows leave "... (+2)".
  for (int index = 0; index < 7; ++index) seven.push_back(row("B-02", 1.0));
  kept["segments"] = seven;
  // With no committed marks the notes take the mark from the rows, here B-02, although the summary
  // still names B-01.
  kept["committed_marks"] = Json::array();
  EXPECT_EQ(values_of(beam_note_rows(calculator, element_payload(BEAM_LINK_NAMES), kept), "Segment"),
            std::vector<QString>{"B-02-1 (1.00 m), B-02-2 (1.00 m), B-02-3 (1.00 m), B-02-4 (1.00 m), "
                                 "B-02-5 (1.00 m), ... (+2)"});

  // Has no mark properties, so the size comes from the summary. Tie beam notes use whole
  // millimetres: 0.25 x 0.4 m reads 250x400 and 6.0 m reads 6000 mm.
  const Json tie_kept = kept_sketch_payload(
      TIE_BEAM_LINK_NAMES, Json{{"segments", Json::array({row("TB-01", 4.0), row("TB-01", 2.0)})},
                                {"summary", Json{{"beamMark", "TB-01"}, {"beamWidthM", 0.25}, {"beamHeightM", 0.4},
                                                 {"totalLength", 6.0}}}});
  const DrawingNoteRows tie_notes =
      tie_beam_note_rows(calculator, element_payload(TIE_BEAM_LINK_NAMES), tie_kept, {"Batako", "Screed (B0)"});
  EXPECT_TRUE(tie_notes.front().second.startsWith("TB-01 | 250x400 | 2 seg | ")) << tie_notes.front().second.toStdString();
  EXPECT_EQ(values_of(tie_notes, "Panjang"), std::vector<QString>{"6000 mm"});
  EXPECT_EQ(values_of(tie_notes, "Segment"), std::vector<QString>{"TB-01-1 (4000 mm), TB-01-2 (2000 mm)"});
}

// The order of sources is committed marks, row marks, the mark passed in, and at last plain "B".
TEST(BeamSketchLink, NoteMarksFallBackToRowMarksThenTheActiveMark) {
  const SketchLinkNames& names = BEAM_LINK_NAMES;
  const Json unmarked = kept_sketch_payload(names, Json{{"segments", Json::array({row("", 1.0), row(" ", 2.0)})}});
  EXPECT_EQ(note_marks(names, unmarked, ""), std::vector<std::string>{"B"});
  EXPECT_EQ(note_marks(names, unmarked, " B-09 "), std::vector<std::string>{"B-09"});
  // Rows without a mark belong to whatever mark is asked for; otherwise an unmarked sketch would
  // yield notes with no length.
  EXPECT_EQ(note_mark_rows(unmarked, "B").size(), 2u);
  const Json marked = kept_sketch_payload(
      names, Json{{"segments", Json::array({row("B-2", 1.0), row("B-1", -2.0)})},
                  {"committed_marks", Json::array({})}});
  // Marks taken from rows are sorted, so B-2 before B-1 in the input comes out as B-1, B-2.
  EXPECT_EQ(note_marks(names, marked, ""), (std::vector<std::string>{"B-1", "B-2"}));
  // The B-1 row has a length of -2.0, which counts as 0 and doesn't shorten the total.
  EXPECT_DOUBLE_EQ(rows_length(note_mark_rows(marked, "B-1")), 0.0);
  // A committed mark without rows of its own, while every row carries a mark: all rows.
  EXPECT_EQ(note_mark_rows(marked, "B-7").size(), 2u);
}

}  // namespace
}  // namespace kalvoro::ui::sketch_link
