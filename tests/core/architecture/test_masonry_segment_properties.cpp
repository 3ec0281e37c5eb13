// The properties a masonry sketch shows for one segment, with the audit texts of its
// practical columns, practical beams and main columns.
#include <gtest/gtest.h>

#include <map>

#include "core/architecture/masonry_segment_properties.h"
#include "core/geometry/segment_chain.h"

namespace kalvoro::architecture {
namespace {

// The 4000 x 3000 x 100 mm segment from (0, 0) to (4, 0), plastered on both sides, 15 mm.
SegmentPropertiesInput wall() {
  // A fresh input is built at each call, so a test can change its own without touching another's.
  SegmentPropertiesInput input;
  input.model.segments = geometry::segment::_normalize_segments(Json::array(
      {Json{{"start_x", 0}, {"start_y", 0}, {"end_x", 4}, {"end_y", 0}, {"height_m", 3.0}}}));
  // These defaults apply to a segment that has no finish assignment of its own. They say nothing
  // of acian or wall finish, which therefore show as inactive.
  input.plaster_defaults = Json{{"mwPlasterEnabled", true}, {"mwPlasterApplySide", "both"},
                                {"mwPlasterMode", "conventional_plaster"}, {"mwPlasterThicknessMm", 15.0}};
  // The net volume follows from this thickness: 12 m2 x 0.1 m = 1.2 m3.
  input.wall_thickness_m = 0.1;
  return input;
}

// The map drops the row order, and a repeated label would keep its last value. Order is checked on
// the pairs themselves; a label missing from the map makes at() throw and fails the test.
std::map<std::string, std::string> by_label(const PropertyPairs& rows) {
  std::map<std::string, std::string> out;
  for (const auto& [label, value] : rows) out[label] = value;
  return out;
}

TEST(MasonrySegmentProperties, ABareSegmentShowsItsAreasAndNothingTaken) {
  const PropertyPairs rows = masonry_segment_properties_rows(wall(), 0, "MW-1");
  ASSERT_FALSE(rows.empty());
  // The code row leads the list and repeats the mark passed in, not one read from the segment.
  EXPECT_EQ(rows.front(), (std::pair<std::string, std::string>{"Kode", "MW-1"}));
  const auto values = by_label(rows);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Arah", "Right"},
      {"Start Node", "(0.00, 0.00) m"},
      {"End Node", "(4.00, 0.00) m"},
      {"Dimensi Dinding", "4000 x 3000 x 100 mm"},
      {"Plaster", "2 Sides | Conventional | t 15 mm"},
      {"Acian", "Tidak aktif"},
      {"Wall Finish", "Tidak aktif"},
      {"Luas Gross", "12.00 m2"},
      {"Opening", "0 item | 0.00 m2"},
      {"Kolom Praktis / KP", "0 bh | deduct 0.00 m2 | -"},
      {"Volume KP", "0.000 m3"},
      {"Audit KP", "-"},
      {"Balok Praktis / BP", "0 bh | deduct 0.00 m2"},
      {"Audit BP", "-"},
      {"Kolom Utama / K", "0 bh | deduct 0.00 m2 | -"},
      {"Audit K", "-"},
      {"Luas Net", "12.00 m2"},
      {"Volume Net", "1.200 m3"},
  };
  for (const auto& [label, value] : expected) EXPECT_EQ(values.at(label), value) << label;
  // Some rows appear only when there is something to report, so readers must not count on finding
  // them.
  EXPECT_FALSE(values.contains("Wiremesh KP"));
  EXPECT_FALSE(values.contains("Luas Acian"));
  // An index past the last segment or below zero gives an empty list, not an error.
  EXPECT_TRUE(masonry_segment_properties_rows(wall(), 1, "MW-2").empty());
  EXPECT_TRUE(masonry_segment_properties_rows(wall(), -1, "MW-0").empty());

  SegmentPropertiesInput instant = wall();
  instant.plaster_defaults["mwPlasterMode"] = "instant_plaster";
  // The finish rows can be built on their own, and a change of plaster mode alters just the middle
  // part of this text.
  EXPECT_EQ(by_label(masonry_segment_finish_properties_rows(instant, 0)).at("Plaster"), "2 Sides | Instant Mortar | t 15 mm");
}

TEST(MasonrySegmentProperties, MembersAreAuditedAsTheEngineTakesThem) {
  SegmentPropertiesInput input = wall();
  // A practical column stands over its host's height whatever length the row holds.
  input.model.practical_columns = Json::array({Json{{"segment_index", 0}, {"width_mm", 150}, {"length_m", 1.0}}});
  // The beam is shorter than its 4 m host, so its own length has to be the one used.
  input.model.practical_beams = Json::array({Json{{"segment_index", 0}, {"width_mm", 100}, {"depth_mm", 150},
                                            {"length_m", 2.0}, {"wiremesh", true}}});
  // One column names the end node by its key, with four decimals per coordinate; the other lies on
  // the segment so close to the start that it is moved to that node.
  input.model.main_columns = Json::array({Json{{"host_mode", "node"}, {"node_key", "4.0000|0.0000"}, {"segment_index", 0},
                                         {"width_mm", 300}, {"depth_mm", 600}, {"rotation_deg", 0}},
                                    Json{{"host_mode", "segment"}, {"segment_index", 0}, {"position_ratio", 0.0005}}});
  EXPECT_EQ(masonry_kp_audit_text(input, 0, 3.0), "KP-1: 150 mm x 3000 mm x 1 = 0.45 m2");
  // The area is 0.1 m x 2 m; the 150 mm depth does not enter, and the 4.0 passed as segment length
  // does not replace the row's 2 m.
  EXPECT_EQ(masonry_bp_audit_text(input, 0, 4.0), "BP-1: 100 mm x 2000 mm x 1 = 0.20 m2");
  // Both columns give half their 300 mm even though no second segment meets them there: 0.15 x 3 =
  // 0.45 m2. The auto-node tag marks the one that was moved.
  EXPECT_EQ(masonry_main_column_audit_text(input, 0, 3.0),
            "K-1: node end (4.00, 0.00) -> 150 mm x 3000 mm x 1 = 0.45 m2 | "
            "K-2: node start (0.00, 0.00) [auto-node] -> 150 mm x 3000 mm x 1 = 0.45 m2");
  const auto values = by_label(masonry_segment_properties_rows(input, 0, "MW-1"));
  EXPECT_EQ(values.at("Kolom Praktis / KP"), "1 bh | deduct 0.45 m2 | 150x150");
  EXPECT_EQ(values.at("Wiremesh BP"), "2.00 m");
  // The moved column acts on a node but is labelled without the node suffix, so the two stay
  // separate entries.
  EXPECT_EQ(values.at("Kolom Utama / K"), "2 bh | deduct 0.90 m2 | 300x600 rot 0°, 300x600 rot 0° [node]");
  EXPECT_EQ(values.at("Luas Net"), "10.45 m2");  // 12 - 0.45 - 0.20 - 0.90

  // Two openings of 4 x 3 m come to 24 m2, twice the gross area. The count shows one item because
  // it counts rows, not quantity, and net area and volume stop at zero.
  input.model.openings = Json::array({Json{{"segment_index", 0}, {"width_m", 4.0}, {"height_m", 3.0}, {"qty", 2}}});
  const auto covered = by_label(masonry_segment_properties_rows(input, 0, "MW-1"));
  EXPECT_EQ(covered.at("Opening"), "1 item | 24.00 m2");
  EXPECT_EQ(covered.at("Luas Net"), "0.00 m2");
  EXPECT_EQ(covered.at("Volume Net"), "0.000 m3");
}

TEST(MasonrySegmentProperties, FinishRowsFollowTheSegmentsAssignment) {
  SegmentPropertiesInput input = wall();
  // The assignment turns acian on although the defaults lack it. Both sides of 12 m2 make 24 m2,
  // and at 20 m2 per bag that is 1.2 bags.
  input.model.finish_assignments = Json::array({Json{{"segment_index", 0}, {"acian_enabled", true}, {"acian_side", "both"},
                                               {"acian_height_mode", "full_wall"}, {"acian_coverage_per_bag", 20.0}}});
  PropertyPairs rows = masonry_segment_properties_rows(input, 0, "MW-1");
  auto values = by_label(rows);
  EXPECT_EQ(values.at("Acian"), "2 Sides | Full Wall");
  EXPECT_EQ(values.at("Luas Acian"), "24.00 m2");
  EXPECT_EQ(values.at("Kebutuhan Acian"), "1.20 sak");
  EXPECT_FALSE(values.contains("Luas Wall Finish"));

  // The wall finish is added to the same assignment, so the rows are built again from the changed
  // input; the earlier map is stale by then.
  input.model.finish_assignments[0]["wall_finish_enabled"] = true;
  input.model.finish_assignments[0]["wall_finish_material"] = "Granit";
  input.model.finish_assignments[0]["wall_finish_size_label"] = "60x60";
  input.model.finish_assignments[0]["wall_finish_side"] = "side_a";
  input.model.finish_assignments[0]["wall_finish_height_mode"] = "custom_height";
  input.model.finish_assignments[0]["wall_finish_custom_height_m"] = 1.5;
  input.model.finish_assignments[0]["wall_finish_waste"] = 5.0;
  input.model.finish_assignments[0]["wall_finish_template_mark"] = "WF-1";
  values = by_label(masonry_segment_properties_rows(input, 0, "MW-1"));
  // The height is stored in metres and shown in mm, so 1.5 reads as 1500.
  EXPECT_EQ(values.at("Wall Finish"), "Granit 60x60 | Side A | H 1500 mm | Waste 5.0%");
  EXPECT_EQ(values.at("Template Finish"), "WF-1");
  // Presence alone is checked for these, leaving their amounts open.
  for (const char* label : {"Luas Wall Finish", "Order Wall Finish", "Adhesive Finish"})
    EXPECT_TRUE(values.contains(label)) << label;

  // Case and outer spaces in the mode are ignored. A blank mode means the full wall, and the
  // height passed with it is not shown.
  EXPECT_EQ(masonry_finish_height_text(" CUSTOM_HEIGHT ", 1.2), "H 1200 mm");
  EXPECT_EQ(masonry_finish_height_text("", 1.0), "Full Wall");
}

}  // namespace
}  // namespace kalvoro::architecture
