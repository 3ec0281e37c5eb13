// The masonry wall form's sketch rules over held rows: the summary and its text, the mark
// context, the payload and the checks in their order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/architecture/masonry_wall_form_sketch_rows.h"
#include "ui/kit/qt_printers.h"

namespace kalvoro::ui {
namespace {

// The row runs along x from the origin, so end_x and length_m hold the same number. A null height
// or mark leaves its key out altogether, which lets a test tell a missing height from a height of
// 0.
Json segment_row(double length_m, Json height_m = nullptr, Json base_mark = nullptr) {
  Json row{{"start_x", 0.0}, {"start_y", 0.0}, {"end_x", length_m}, {"end_y", 0.0}, {"length_m", length_m}};
  if (!height_m.is_null()) row["height_m"] = height_m;
  if (!base_mark.is_null()) row["base_mark"] = base_mark;
  return row;
}

// The lengths add up to 6.5 m, and the single opening of 0.9 x 2.1 m (1.89 m2) sits on segment 0.
// Passing nullptr for a height drops the key, while passing 0 keeps it with the value 0.
MasonrySketchHold two_segments(Json first_height = 3.0, Json second_height = 3.0) {
  MasonrySketchHold sketch;
  sketch._sketch_segments = Json::array({segment_row(4.0, first_height, "MW-01"), segment_row(2.5, second_height, "MW-01")});
  sketch._sketch_openings = Json::array({Json{{"segment_index", 0}, {"width_m", 0.9}, {"height_m", 2.1}, {"qty", 1}}});
  return sketch;
}

TEST(MasonryWallFormSketchRows, SummaryAndItsText) {
  MasonrySketchHold empty;
  EXPECT_EQ(masonry_sketch_summary_text(masonry_sketch_summary(empty, 3.0)), "Sketch kosong.");
  // The wall height of 3.0 passed in does not reach an empty sketch: without segments the lowest
  // height stays 0.
  EXPECT_DOUBLE_EQ(masonry_sketch_summary(empty, 3.0).height_min_m, 0.0);

  const MasonrySketchSummary summary = masonry_sketch_summary(two_segments(), 3.0);
  EXPECT_EQ(summary.segment_count, 2);
  // 4.0 x 3.0 + 2.5 x 3.0 = 12.0 + 7.5 = 19.5. The opening is reported apart and is not taken off
  // this gross area.
  EXPECT_DOUBLE_EQ(summary.gross_area_m2, 19.5);
  // Lengths and heights are held in metres but written in millimetres, so 6.5 becomes 6500. Equal
  // lowest and highest heights are written as one number.
  EXPECT_EQ(masonry_sketch_summary_text(summary),
            "MW 2 seg | L 6500 mm | Gross 19.50 m2 | H 3000 mm | OP 1.89 m2 | KP 0 | BP 0 | K 0");
  // Each segment counts with its own height: 4.0 x 2.8 + 2.5 x 3.2 = 11.2 + 8.0 = 19.2. Differing
  // heights turn the H part into a range.
  EXPECT_EQ(masonry_sketch_summary_text(masonry_sketch_summary(two_segments(2.8, 3.2), 3.0)),
            "MW 2 seg | L 6500 mm | Gross 19.20 m2 | H 2800-3200 mm | OP 1.89 m2 | KP 0 | BP 0 | K 0");

  // A row without (or with a 0) height counts with the wall height in metres; counts are
  // whole and at least 1.
  MasonrySketchHold sketch = two_segments(nullptr, 0);
  // A quantity held as text is still read and then cut to a whole number, so "2.7" counts as 2
  // openings, not 3.
  sketch._sketch_openings[0]["qty"] = "2.7";
  // The count of 0 is raised to 1, which gives 3 + 1 = 4 practical columns below.
  sketch._sketch_practical_columns = Json::array({Json{{"count", 3}}, Json{{"count", 0}}});
  // An empty row has no count at all and still stands for one column.
  sketch._sketch_main_columns = Json::array({Json::object()});
  const MasonrySketchSummary with_members = masonry_sketch_summary(sketch, 2.5);
  // Both rows fall back to the 2.5 m passed in: (4.0 + 2.5) x 2.5 = 16.25.
  EXPECT_DOUBLE_EQ(with_members.gross_area_m2, 16.25);
  EXPECT_DOUBLE_EQ(with_members.height_max_m, 2.5);
  // 2 x 0.9 x 2.1 = 3.78. The factors have no exact binary form, hence the small tolerance.
  EXPECT_NEAR(with_members.opening_area_m2, 3.78, 1e-12);
  EXPECT_EQ(with_members.practical_column_count, 4);
  EXPECT_EQ(with_members.main_column_count, 1);
}

// The held prefix is the mark that rows without a base_mark belong to. When the mark changes,
// those rows must be stamped with the old prefix before the new one replaces it, or segments
// already drawn would move to the new mark.
TEST(MasonryWallFormSketchRows, MarkContextKeepsDrawnSegmentsInTheirFamily) {
  MasonrySketchHold sketch;
  sketch._sketch_segments = Json::array({segment_row(4.0), segment_row(2.0)});
  masonry_sync_mark_context(sketch, "MW-01", false);  // the first sync only takes the mark
  EXPECT_EQ(sketch._sketch_segment_prefix, "MW-01");
  EXPECT_FALSE(sketch._sketch_segments[0].contains("base_mark"));

  masonry_sync_mark_context(sketch, "MW-02", false);
  EXPECT_EQ(sketch._sketch_segment_prefix, "MW-02");
  // The stamp is the mark held before this sync, MW-01, and not the MW-02 just passed in.
  EXPECT_EQ(sketch._sketch_segments[0]["base_mark"], "MW-01");
  EXPECT_EQ(sketch._sketch_segments[1]["base_mark"], "MW-01");

  sketch._sketch_segments.push_back(segment_row(1.0));  // drawn afterwards
  // The mark equals the held prefix, so there is no change of family and the new row stays without
  // a stamp.
  masonry_sync_mark_context(sketch, "MW-02", false);
  EXPECT_FALSE(sketch._sketch_segments[2].contains("base_mark"));
  // A row without a base_mark counts as part of the current mark, so index 2 is active while the
  // two rows stamped MW-01 are left out.
  EXPECT_EQ(_masonry_active_segment_indexes(sketch._sketch_segments, "MW-02"), std::vector<int>{2});
  EXPECT_EQ(masonry_sketch_summary(sketch, 3.0).segment_count, 3);  // both families count

  // In edit mode every row is stamped, with the context.
  masonry_sync_mark_context(sketch, "MW-03", true);
  // The stamp is again the prefix held before the call. MW-03 becomes the prefix only for what
  // follows.
  EXPECT_EQ(sketch._sketch_segments[2]["base_mark"], "MW-02");
  EXPECT_EQ(sketch._sketch_segment_prefix, "MW-03");
}

TEST(MasonryWallFormSketchRows, PayloadKeysInOrder) {
  MasonryFormValues values;
  values.mark = " MW-01 ";
  values.type_name = "Clay Brick 120";
  values.module_height_mm = 50;
  values.thickness_mm = 120;
  values.wall_finish_material = "Granit";
  // The second row is blank and must be dropped from the payload, which is why one row is expected
  // below.
  values.workspace_material_rows = {WorkspaceMaterialRow{"Granit", "600x600", 5, "Granit | 600x600"},
                                    WorkspaceMaterialRow{}};
  values.adhesive_row = {{"product_name", "MU-380"}, {"brand", "MU"}};
  values.plaster_thickness_mm = 12.5;
  MasonrySketchHold empty;
  // What the bound fields hold: every key present; the ones the form computes are replaced.
  architecture::MasonryWallPayload fields;
  // Filling the fields with 0 makes a computed key that was not replaced show up as a 0 in the
  // checks below.
  for (engine::KeyValue* value : fields.key_values()) value->set(0);
  // These three values differ from the 0 filling, so the checks on the twin keys can tell a real
  // copy from a leftover.
  fields.ceramic_enabled.set(true);
  fields.ceramic_apply_side.set("side_b");
  fields.ceramic_waste.set(7.5);
  // A cleared id leaves its key out of the payload instead of writing an empty value.
  fields.edit_item_id.clear();
  const Json payload = build_masonry_payload(fields, values, empty, masonry_sketch_summary(empty, 3.0));
  EXPECT_EQ(payload["mwMark"], "MW-01");
  EXPECT_EQ(payload["mwQty"], 1);
  EXPECT_EQ(payload["mwTypeName"], "Clay Brick 120");
  EXPECT_DOUBLE_EQ(payload["mwLength"].get<double>(), 0.0);
  EXPECT_EQ(payload["mwPlasterThicknessMm"], 12.5);  // millimetres, as the box shows them
  // The wall finish's twins copy its fields.
  EXPECT_EQ(payload["mwWallFinishEnabled"], true);
  EXPECT_EQ(payload["mwWallFinishApplySide"], "side_b");
  EXPECT_EQ(payload["mwWallFinishWaste"], 7.5);
  EXPECT_EQ(payload["mwCeramicWaste"], 7.5);
  EXPECT_EQ(payload["mwSketchSegments"], Json::array());
  EXPECT_EQ(payload["mwSketchOpenings"], Json::array());
  // The mark is taken over here with its spaces, while mwMark above is trimmed.
  EXPECT_EQ(payload["mwSketchSegmentPrefix"], " MW-01 ");  // no context yet: the mark
  EXPECT_EQ(payload["mwWallFinishMaterial"], "Granit");
  EXPECT_EQ(payload["mwCeramicMaterial"], "Granit");
  EXPECT_EQ(payload["mwWorkspaceMaterialDatabaseRows"].size(), 1u);
  EXPECT_EQ(payload["mwAdhesiveBrand"], "MU");
  // The adhesive row has no coverage entry, and a missing entry becomes an empty text, so the key
  // is still present.
  EXPECT_EQ(payload["mwAdhesiveCoverage"], "");
  // The test gives no reference thickness, concrete grade or beam length, so the values here come
  // from defaults and not from the 0 filling.
  EXPECT_DOUBLE_EQ(payload["mwPlasterReferenceThicknessMm"].get<double>(), 10.0);
  EXPECT_EQ(payload["mwPracticalConcrete"], "K225");
  EXPECT_DOUBLE_EQ(payload["mwPracticalBeamLengthM"].get<double>(), 1.0);
  EXPECT_FALSE(payload.contains("_edit_item_id"));

  std::vector<std::string> keys;
  // The expected order is not alphabetical, so this check depends on a Json type that keeps keys
  // in the order they were inserted.
  for (const auto& [key, value] : payload.items()) keys.push_back(key);
  // Every key of the payload, in its order.
  const std::string expected =
      "mwMark mwFloor mwZone mwQty mwTypeName mwCoreMaterial mwModuleWidth mwModuleHeight mwMortarCoeff "
      "mwCoverageMode mwCoveragePerBag mwGeometrySource mwLength mwHeight mwThickness mwLayerFactor "
      "mwWaste mwPlasterEnabled mwPlasterApplySide mwPlasterMode mwPlasterThicknessMm mwPlasterMixRatio "
      "mwPlasterInstantProduct mwPlasterInstantProductLabel mwPlasterCoveragePerBag "
      "mwPlasterReferenceThicknessMm mwAcianEnabled mwAcianApplySide mwAcianHeightMode "
      "mwAcianCustomHeightM mwAcianCoveragePerBag mwCeramicEnabled mwCeramicApplySide "
      "mwCeramicHeightMode mwCeramicCustomHeightM mwWallFinishTemplateMark mwWallFinishTemplateLabel "
      "mwWallFinishEnabled mwWallFinishApplySide mwWallFinishHeightMode mwWallFinishCustomHeightM "
      "mwWallFinishMaterial mwWallFinishSizeLabel mwWallFinishWaste mwWallFinishCoveragePerBag "
      "mwCeramicMaterial mwCeramicSizeLabel mwCeramicWaste mwCeramicCoveragePerBag "
      "mwWorkspaceMaterialDatabaseRows mwFinishScope mwFinishSelectedSegmentIndex "
      "mwFinishSelectedSegmentIndexes mwAdhesiveProduct mwAdhesiveBrand mwAdhesiveCoverage "
      "mwAdhesiveThickness mwSketchSegmentPrefix mwSketchSegments mwSketchOpenings "
      "mwSketchPracticalColumns mwSketchPracticalBeams mwSketchMainColumns mwSketchFinishAssignments "
      "mwSketchSelectedSegmentIndex mwSketchSelectedSegmentIndices mwSketchTotalLengthM "
      "mwSketchGrossAreaM2 mwSketchOpeningAreaM2 mwSketchPracticalColumnCount "
      "mwSketchPracticalBeamCount mwSketchMainColumnCount mwSketchHeightMinM mwSketchHeightMaxM "
      "mwPracticalLengthM mwPracticalColumnWidthMm mwPracticalColumnDepthMm mwPracticalConcrete "
      "mwPracticalMainBarCount mwPracticalMainDiaMm mwPracticalStirrupDiaMm mwPracticalStirrupSpacingMm "
      "mwPracticalWiremesh mwPracticalBeamLengthM mwPracticalBeamWidthMm mwPracticalBeamDepthMm "
      "mwPracticalBeamConcrete mwPracticalBeamMainBarCount mwPracticalBeamMainDiaMm "
      "mwPracticalBeamStirrupDiaMm mwPracticalBeamStirrupSpacingMm mwPracticalBeamWiremesh "
      "mwMainColumnWidthMm mwMainColumnDepthMm";
  std::string joined;
  // Joining the keys into one text checks names, order and completeness in a single comparison: a
  // missing, extra or moved key changes the text.
  for (const std::string& key : keys) joined += (joined.empty() ? "" : " ") + key;
  EXPECT_EQ(joined, expected);
  // The last argument is the id of the item being edited. Only when it is given does the payload
  // carry _edit_item_id.
  EXPECT_EQ(build_masonry_payload(fields, values, empty, {}, 7)["_edit_item_id"], 7);
}

TEST(MasonryWallFormSketchRows, ChecksInOrder) {
  // No error is turned into "ok", so passing and failing cases use the same comparison. The
  // default targets are the indexes of the two segments from two_segments.
  const auto error = [](const MasonryFormValues& values, const MasonrySketchHold& sketch,
                        std::vector<int> targets = {0, 1}) {
    return masonry_validation_error(values, sketch, targets, "MW-01").value_or("ok");
  };
  MasonryFormValues values;
  MasonrySketchHold sketch = two_segments();
  // The default values pass by themselves, as the next check shows, so this message comes from the
  // missing segments alone.
  EXPECT_EQ(error(values, MasonrySketchHold{}), "Sketch masonry wall masih kosong. Tambah segmen MW terlebih dahulu.");
  EXPECT_EQ(error(values, sketch), "ok");

  struct Case {
    const char* name;
    std::function<void(MasonryFormValues&)> change;
    QString message;
  };
  // The mode with spaces and capitals must still be recognised as instant plaster. The acian case
  // has to choose custom_height itself, while the finish case gets its message with the default
  // mode.
  const std::vector<Case> cases{
      {"thicker than high", [](MasonryFormValues& v) { v.height_mm = 500; v.thickness_mm = 600; },
       "Thickness masonry wall harus lebih kecil dari height."},
      {"no plaster thickness", [](MasonryFormValues& v) { v.plaster_thickness_mm = 0; },
       "Thickness plaster masonry harus > 0 mm."},
      {"instant without coverage",
       [](MasonryFormValues& v) { v.plaster_mode = " Instant_Plaster "; v.plaster_coverage_per_bag = 0; },
       "Coverage mortar instant plaster masonry harus > 0."},
      {"acian custom 0",
       [](MasonryFormValues& v) { v.acian_enabled = true; v.acian_height_mode = "custom_height"; v.acian_custom_height_mm = 0; },
       "Custom height acian masonry harus > 0 mm."},
      {"acian coverage 0", [](MasonryFormValues& v) { v.acian_enabled = true; v.acian_coverage_per_bag = 0; },
       "Coverage acian masonry harus > 0."},
      {"finish custom 0", [](MasonryFormValues& v) { v.ceramic_enabled = true; v.ceramic_custom_height_mm = 0; },
       "Custom height wall finish harus > 0 mm."},
      {"finish coverage 0", [](MasonryFormValues& v) { v.ceramic_enabled = true; v.wall_finish_coverage_per_bag = 0; },
       "Coverage adhesive wall finish harus > 0."},
  };
  for (const Case& c : cases) {
    // Each case starts from new default values, so its message can come only from its own change.
    MasonryFormValues changed;
    c.change(changed);
    EXPECT_EQ(error(changed, sketch), c.message) << c.name;
  }
  MasonryFormValues thin;
  thin.thickness_mm = 50;  // 0.05 m passes against a 3.0 m wall
  EXPECT_EQ(error(thin, sketch), "ok");

  // Finish assignments: labelled by their segment code, else by index + 1.
  MasonrySketchHold assigned = two_segments();
  // An entry that is not an object is passed over. Index -1 has no segment to take a code from, so
  // its label is -1 + 1 = 0.
  assigned._sketch_finish_assignments =
      Json::array({"not a row", Json{{"segment_index", -1}, {"acian_enabled", true}, {"acian_coverage_per_bag", 0}}});
  EXPECT_EQ(error(values, assigned), "Coverage acian pada segmen 0 harus > 0.");
  // The custom height is left out and so fails as not above 0. The coverage of 4 is valid, which
  // keeps the message on the height. Index 1 is the second MW-01 segment, hence MW-01-2.
  assigned._sketch_finish_assignments = Json::array({Json{{"segment_index", 1},
                                                          {"wall_finish_enabled", true},
                                                          {"wall_finish_height_mode", "custom_height"},
                                                          {"wall_finish_coverage_per_bag", 4}}});
  EXPECT_EQ(error(values, assigned), "Custom height wall finish pada MW-01-2 harus > 0 mm.");

  // A selection scope without a target of the current mark.
  MasonryFormValues scoped;
  scoped.finish_scope = "selected_segment";
  // The empty list replaces the default targets, so the scope asks for a selection that is not
  // there.
  EXPECT_EQ(error(scoped, sketch, {}),
            "Finish scope dipilih ke segmen tertentu, tetapi belum ada segmen host yang dipilih di sketch masonry.");
  EXPECT_EQ(error(values, sketch, {}), "ok");  // all segments: no selection needed

  // Openings: wider or higher than their host; outside the sketch they are skipped.
  MasonrySketchHold host;
  // Without a height of its own this segment uses the form's wall height, the 3000 mm in the last
  // message.
  host._sketch_segments = Json::array({segment_row(2.0, nullptr, "MW-01")});
  // The first opening would fail by far if it were measured, so the message about the second
  // proves it was passed over. One millimetre too much is enough: 2.001 m against 2.0 m.
  host._sketch_openings = Json::array({Json{{"segment_index", 5}, {"width_m", 9.0}, {"height_m", 9.0}},
                                       Json{{"segment_index", 0}, {"width_m", 2.001}, {"height_m", 1.0}}});
  EXPECT_EQ(error(values, host), "Opening lebih lebar dari dinding host pada segmen 1: 2001 mm > 2000 mm.");
  // An index held as text finds the same host. The width now equals the host's exactly and passes,
  // so the check goes on to the height.
  host._sketch_openings[1] = Json{{"segment_index", "0"}, {"width_m", 2.0}, {"height_m", 3.2}};
  EXPECT_EQ(error(values, host), "Opening lebih tinggi dari dinding host pada segmen 1: 3200 mm > 3000 mm.");
}

}  // namespace
}  // namespace kalvoro::ui
