// The slab form's rules without widgets: the kept copy of a sketch payload, the
// manual-input test, the checks the fields' ranges cannot rule out, the strip's area and
// the export test.
#include <gtest/gtest.h>

#include <functional>

#include "core/engine/constants.h"
#include "ui/forms/slab_form_rules.h"
#include "ui/kit/qt_printers.h"

namespace kalvoro::ui::slab_form {
namespace {

// Each row sends one selected_segment_index through kept_sketch. Numeric text is trimmed and
// parsed (" 2 " gives 2), 3.9 is cut to 3 rather than rounded, and blank or non-numeric text
// becomes -1, just as an absent key does.
TEST(SlabFormRulesKept, IndicesRowsAndDroppedKeys) {
  const struct {
    Json index;
    long long kept;
  } indices[] = {{0, 0}, {nullptr, -1}, {"", -1}, {" 2 ", 2}, {3.9, 3}, {"abc", -1}};
  for (const auto& entry : indices) {
    SCOPED_TRACE(entry.index.dump());
    Json payload{{"selected_segment_index", entry.index}};
    // The null row stands for a payload without the key, so the key is erased instead of being
    // passed as null.
    if (entry.index.is_null()) payload.erase("selected_segment_index");
    EXPECT_EQ(kept_sketch(payload)["selected_segment_index"], entry.kept);
  }
  // Of the three segments just the object survives. A voids value that is no array turns into an
  // empty array, both selection indices are filled in with -1, and selected_node_key and
  // slab_props are left out.
  const Json kept = kept_sketch(Json{{"segments", Json::array({Json{{"direction", "up"}}, 5, "x"})},
                                     {"voids", "none"},
                                     {"summary", {{"segment_count", 1}}},
                                     {"selected_node_key", "0.0000|0.0000"},
                                     {"slab_props", {{"slabMark", "S-01"}}}});
  EXPECT_EQ(kept, (Json{{"segments", Json::array({Json{{"direction", "up"}}})},
                        {"voids", Json::array()},
                        {"summary", {{"segment_count", 1}}},
                        {"selected_segment_index", -1},
                        {"selected_void_index", -1}}));
  // A payload that is no object counts as having no sketch.
  EXPECT_EQ(kept_sketch(Json::array()), empty_sketch());
}

TEST(SlabFormRulesManual, EveryFieldAwayFromItsStartValueCounts) {
  const Json& defaults = engine::element_defaults("slab");
  EXPECT_FALSE(has_manual_input(SlabFields{}, defaults));
  // Each change has to differ from the start value, or its row would prove nothing. The blank
  // floor differs too, yet two spaces are expected to count as no input.
  const std::pair<const char*, std::function<void(SlabFields&)>> changes[] = {
      {"mark", [](SlabFields& f) { f.mark = "S-01"; }},
      {"blank floor", [](SlabFields& f) { f.floor = "  "; }},
      {"host marks", [](SlabFields& f) { f.host_beam_marks = "B-01"; }},
      {"quantity", [](SlabFields& f) { f.qty = 2; }},
      {"grade", [](SlabFields& f) { f.concrete = "K300"; }},
      {"length", [](SlabFields& f) { f.length_mm = 5100; }},
      {"thickness", [](SlabFields& f) { f.thick_mm = 130; }},
      {"B0", [](SlabFields& f) { f.b0_mm = 60; }},
      {"on ground", [](SlabFields& f) { f.on_ground = true; }},
      {"diameter", [](SlabFields& f) { f.diameters[3] = 16; }},
      {"spacing", [](SlabFields& f) { f.spacings[2] = 125; }},
  };
  for (const auto& [what, change] : changes) {
    // Fresh fields for each row, so that an earlier change cannot make a later one seem noticed.
    SlabFields fields;
    change(fields);
    EXPECT_EQ(has_manual_input(fields, defaults), std::string(what) != "blank floor") << what;
  }
}

TEST(SlabFormRulesProblems, SizesTheFieldRangesCannotRuleOut) {
  // The closed 3.0 by 2.0 m outline stands in for the typed sizes, which is why the row with
  // length and width both at 0 has no problem.
  const Json sketched{{"summary", {{"boundary_closed", true}, {"segment_count", 4}, {"gross_area_m2", 6.0},
                                   {"bounding_length_m", 3.0}, {"bounding_width_m", 2.0}}}};
  const struct {
    const char* what;
    std::function<void(SlabFields&)> change;
    Json kept;
    const char* text;
  } cases[] = {
      {"no length", [](SlabFields& f) { f.length_mm = 0; }, empty_sketch(), "Panjang pelat harus > 0!"},
      {"no width", [](SlabFields& f) { f.width_mm = -1; }, empty_sketch(), "Lebar pelat harus > 0!"},
      {"the sketch gives the sizes", [](SlabFields& f) { f.length_mm = f.width_mm = 0; }, sketched, nullptr},
      {"no thickness", [](SlabFields& f) { f.thick_mm = 0; }, sketched, "Tebal pelat harus > 0!"},
      {"on ground without B0", [](SlabFields& f) { f.on_ground = true, f.b0_mm = 0; }, sketched,
       "Slab on ground membutuhkan tebal B0 > 0."},
      {"B0 off ground", [](SlabFields& f) { f.b0_mm = 0; }, sketched, nullptr},
  };
  for (const auto& entry : cases) {
    SlabFields fields;
    entry.change(fields);
    const auto found = problem(fields, entry.kept);
    EXPECT_EQ(found.has_value(), entry.text != nullptr) << entry.what;
    // An empty optional must not be dereferenced, and a null text marks a row without a problem,
    // so the texts are compared when both exist.
    if (found && entry.text) {
      EXPECT_EQ(*found, entry.text) << entry.what;
    }
  }
}

TEST(SlabFormRulesStrip, AreaTimesQuantityAndTheExportTest) {
  // The strip shows one slab's area times the quantity: a net of 7.5 at quantity 2 gives 15.00,
  // and a net of 0 falls back to the gross 9.0. With an empty summary the typed length and width
  // count, 20 m2 at their start values, so three slabs give 60.00.
  const struct {
    const char* what;
    Json summary;
    long long qty;
    const char* area;
  } cases[] = {
      {"net area", {{"net_area_base_m2", 7.5}, {"gross_area_m2", 9.0}}, 2, "15.00"},
      {"gross while the net is 0", {{"net_area_base_m2", 0}, {"gross_area_m2", 9.0}}, 1, "9.00"},
      {"manual length x width", Json::object(), 3, "60.00"},
  };
  for (const auto& entry : cases) {
    SlabFields fields;
    fields.qty = entry.qty;
    Json kept = empty_sketch();
    kept["summary"] = entry.summary;
    const auto texts = strip_texts(payload(fields, kept), kept, {});
    EXPECT_EQ(texts[4], (std::pair<QString, QString>{"area", entry.area})) << entry.what;
  }

  // A positive segment_count is enough without any segments. At 0 the segments list decides,
  // whereas -1 rules the export out even with a segment present.
  const struct {
    Json summary;
    Json segments;
    bool exportable;
  } exports[] = {
      {{{"segment_count", 3}}, Json::array(), true},
      {{{"segment_count", 0}}, Json::array({Json{{"direction", "up"}}}), true},
      {Json::object(), Json::array(), false},
      {{{"segment_count", -1}}, Json::array({Json{{"direction", "up"}}}), false},
  };
  for (const auto& entry : exports) {
    Json kept = empty_sketch();
    kept["summary"] = entry.summary;
    kept["segments"] = entry.segments;
    EXPECT_EQ(has_exportable_sketch(kept), entry.exportable) << entry.summary.dump();
  }
}

}  // namespace
}  // namespace kalvoro::ui::slab_form
