/*
 * Pins the helpers that read segment rows by comparing their results with worked values, from
 * single JSON cells up to whole lists of rows. Most tests run a local table of cases through one
 * helper and stream the offending input into the failure message. Some expected values are built
 * with helpers that are themselves checked here, such as _node_key in the column tests, so a break
 * in a basic helper can surface in several tests. The tests share constants and a row builder but
 * no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/common/errors.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::geometry::segment {
namespace {

// Absolute and in metres, so it forgives floating-point rounding but not a lost fraction of a
// millimetre: 50.01 mm must come out as 0.05001, not 0.05.
constexpr double kMetreTolerance = 1e-12;
constexpr double kAngleTolerance = 1e-9;
// The coordinate scales every geometric case is repeated at.
constexpr double kScales[] = {1e-3, 1.0, 1e3};

// Sets the four coordinates and nothing else, so a helper given this row sees its other keys as
// absent.
Json segment(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

TEST(SegmentConverters, TellAbsentNullBlankAndZeroApart) {
  struct FloatCase {
    Json value;
    double expected;
  };
  // The fallback 7.0 differs from each readable result here, so a fallback cannot pass for a
  // parsed zero. A comma is no decimal point for this reader, "nan" is refused, and true counts as
  // 1.
  const FloatCase floats[] = {
      {Json(), 7.0},          {Json(""), 7.0},       {Json(" 1.5e1 "), 15.0}, {Json("2,5"), 7.0},
      {Json("abc"), 7.0},     {Json("nan"), 7.0},    {Json(0), 0.0},          {Json("0"), 0.0},
      {Json(true), 1.0},      {Json(-2.25), -2.25},  {Json::array(), 7.0},    {Json("  "), 7.0},
  };
  for (const auto& c : floats) EXPECT_EQ(_safe_float(c.value, 7.0), c.expected) << c.value.dump();
  // An absent default comes back as itself, for a caller that tests for it.
  EXPECT_EQ(_safe_float(Json(""), std::nullopt), std::nullopt);
  EXPECT_EQ(_safe_float(Json("x"), std::nullopt), std::nullopt);
  EXPECT_EQ(_safe_float(Json("3"), std::nullopt), std::optional<double>(3.0));

  struct IndexCase {
    Json value;
    long long expected;
  };
  // Numbers are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, not -3. Text has to be written
  // as an integer: "+4" and " 3 " are read, "2.0" is not. 1e30 lies outside long long, where a
  // plain cast would be undefined behaviour, so the default -1 is expected.
  const IndexCase indexes[] = {{Json(2.9), 2},    {Json(-2.9), -2},  {Json("2.0"), -1}, {Json(""), -1},
                               {Json(" 3 "), 3},  {Json("+4"), 4},   {Json(), -1},      {Json(true), 1},
                               {Json("abc"), -1}, {Json(1e30), -1}};
  for (const auto& c : indexes) EXPECT_EQ(_safe_index(c.value), c.expected) << c.value.dump();
  EXPECT_EQ(_safe_index(Json(""), 9), 9);

  // Unreadable input lands in the middle of the range, not at an end.
  EXPECT_EQ(_clamp_ratio(Json("abc")), 0.5);
  EXPECT_EQ(_clamp_ratio(Json(-3)), 0.0);
  // The default goes through the clamp as well: null falls back to 7.0, which is then limited to
  // 1.0.
  EXPECT_EQ(_clamp_ratio(Json(), 7.0), 1.0);
  EXPECT_EQ(_clamp_ratio(Json("0.25")), 0.25);

  struct TextCase {
    Json value;
    double expected;
  };
  // Here a comma does act as a decimal point, unlike in _safe_float, and a unit may follow the
  // number. The number 0 and false count as not given and yield -1, while the text "0" is a real
  // zero. The unit matters too: "1.5e1kg" reads as 15, but "20 kg/sak" yields the default.
  const TextCase texts[] = {{Json("2,5 m2/sak"), 2.5}, {Json("20 kg/sak"), -1.0}, {Json(" 12 MM "), 12.0},
                            {Json(0), -1.0},           {Json("0"), 0.0},           {Json(false), -1.0},
                            {Json(), -1.0},            {Json(3.5), 3.5},           {Json("4 m2"), 4.0},
                            {Json("1.5e1kg"), 15.0},   {Json(""), -1.0}};
  for (const auto& c : texts) EXPECT_EQ(_parse_numeric_text(c.value, -1.0), c.expected) << c.value.dump();

  // The 5 is no map but has to survive the copy, so this helper does not filter; null becomes an
  // empty list.
  const Json rows = Json::array({Json{{"a", 1}}, 5});
  EXPECT_EQ(_copy_rows(rows), rows);
  EXPECT_EQ(_copy_rows(Json()), Json::array());
}

TEST(SegmentLengthUnits, InputsAreMillimetres) {
  struct Case {
    Json value;
    double metres;
  };
  // Bare numbers are taken as millimetres whatever their size, so 50 is 0.05 m. Unreadable, null
  // and negative lengths all end at 0 m.
  const Case inputs[] = {{Json(50), 0.05},  {Json(50.01), 0.05001}, {Json(50.5), 0.0505}, {Json(1000), 1.0},
                         {Json(0), 0.0},    {Json("abc"), 0.0},     {Json(), 0.0},        {Json(-20), 0.0},
                         {Json(" 4000 "), 4.0}};
  for (const auto& c : inputs) EXPECT_NEAR(_length_input_to_m(c.value), c.metres, kMetreTolerance) << c.value.dump();

  // 0.0004 m is 0.4 mm and rounds to 0. In the cases below, a result under the second argument is
  // raised to it: 0.4 mm becomes 100, and without that argument -2.0 m becomes 0.
  EXPECT_EQ(_mm_value_from_m(Json(0.0004)), 0);
  EXPECT_EQ(_mm_value_from_m(Json(0.0004), 100), 100);
  EXPECT_EQ(_mm_value_from_m(Json("abc"), 50), 50);
  EXPECT_EQ(_mm_value_from_m(Json(-2.0)), 0);
  EXPECT_EQ(_mm_value_from_m(Json(2.4)), 2400);

  EXPECT_EQ(_format_mm_text(Json(-1)), "0 mm");
  EXPECT_EQ(_format_mm_text(Json(0.0025)), "2 mm");  // halves go to the even neighbour
  EXPECT_EQ(_format_mm_text(Json(0.0035)), "4 mm");
  EXPECT_EQ(_format_mm_text(Json("1.25")), "1250 mm");
}

TEST(SegmentNodeKeys, FourDecimalsWithTheSignKept) {
  EXPECT_EQ(_node_key(1.25, -0.4), "1.2500|-0.4000");
  EXPECT_EQ(_node_key(0.00004, -0.00004), "0.0000|-0.0000");
  // Keys are compared as text, so a coordinate that rounds to zero from below does not match the
  // key of the origin. Dropping the sign would merge nodes that this expects to stay apart.
  EXPECT_NE(_node_key(0.00004, -0.00004), _node_key(0.0, 0.0));
  EXPECT_EQ(_node_key(-0.0, 0.0), "-0.0000|0.0000");
  // Ties are decided on the exact binary value: 0.00005 lies just above, 0.00015 just below.
  EXPECT_EQ(_node_key(0.00005, 0.00015), "0.0001|0.0001");
  // The same rule on two more ties: 0.00025 goes up to 0.0003, while 1234.56785 goes down to
  // 1234.5678.
  EXPECT_EQ(_node_key(0.00025, 1234.56785), "0.0003|1234.5678");

  // The parser does not insist on four decimals; blanks around a part and exponents are read too.
  const PointXY point = _parse_node_key("1.5|2");
  EXPECT_EQ(point.x, 1.5);
  EXPECT_EQ(point.y, 2.0);
  EXPECT_EQ(_parse_node_key(" -0.4000 | 1e1 ").y, 10.0);
  // Unlike the cell readers above, a malformed key throws and no default stands in. It takes
  // exactly two parts, each a readable number, so a third part, an empty part, "nan" and a decimal
  // comma all fail.
  for (const char* bad : {"1.5|2|3", "1.5", "", "|", "a|1", "1|nan", "1,5|2"}) {
    EXPECT_THROW(_parse_node_key(bad), InvalidInputError) << bad;
  }

  for (double scale : kScales) {
    // The unreadable start_y has to count as 0 in the key.
    const Json row{{"start_x", 1.25 * scale}, {"start_y", "x"}, {"end_x", -2.0 * scale}, {"end_y", 3.0 * scale}};
    const auto [start_key, end_key] = _segment_node_keys(row);
    EXPECT_EQ(start_key, _node_key(1.25 * scale, 0.0));
    EXPECT_EQ(end_key, _node_key(-2.0 * scale, 3.0 * scale));
    const PointXY back = _parse_node_key(end_key);
    // Four decimals are kept, so a coordinate read back may be off by half the last place,
    // 0.00005, at whatever scale.
    EXPECT_NEAR(back.x, -2.0 * scale, 0.00005);
  }
}

TEST(SegmentFamilies, CodesCountRowsOfTheSameMark) {
  // The number counts the rows of one mark up to this row, not the row's position: index 2 is the
  // first W-02, and MW then carries on with 3. The mark may hold a hyphen of its own.
  const Json rows = Json::array({Json{{"base_mark", "MW"}}, Json{{"base_mark", "MW"}}, Json{{"base_mark", "W-02"}},
                                 Json{{"base_mark", "MW"}}});
  const char* codes[] = {"MW-1", "MW-2", "W-02-1", "MW-3"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(_segment_code_from_rows(rows, i), codes[i]);
  EXPECT_EQ(_segment_codes(rows), std::vector<std::string>(std::begin(codes), std::end(codes)));

  // The empty mark takes the default W and starts a family of its own, so the MW rows around it
  // still count 1 and 2.
  const Json mixed = Json::array({Json{{"base_mark", "MW"}}, Json{{"base_mark", ""}}, Json{{"base_mark", "MW"}}});
  EXPECT_EQ(_segment_code_from_rows(mixed, 0, "W"), "MW-1");
  EXPECT_EQ(_segment_code_from_rows(mixed, 1, "W"), "W-1");
  EXPECT_EQ(_segment_code_from_rows(mixed, 2, "W"), "MW-2");
  EXPECT_EQ(_segment_codes(mixed, "W"), std::vector<std::string>({"MW-1", "W-1", "MW-2"}));
  // Past the last row there is nothing to count, so the number is the index plus one: 5 gives W-6,
  // and 7 gives 8 below. A negative index gives 1.
  EXPECT_EQ(_segment_code_from_rows(mixed, 5, "W"), "W-6");
  EXPECT_EQ(_segment_code_from_rows(mixed, 5, "  "), "MW-6");
  EXPECT_EQ(_segment_family_ordinal(mixed, 2, "W"), 2);
  EXPECT_EQ(_segment_family_ordinal(mixed, 7), 8);
  EXPECT_EQ(_segment_family_ordinal(mixed, -4), 1);

  struct MarkCase {
    Json row;
    const char* default_mark;
    const char* expected;
  };
  // The sources are tried in the order base_mark, segment_prefix, default, MW. A null base_mark
  // lets the prefix in, but one made of blanks ends the search at MW and never reaches the default
  // X.
  const MarkCase marks[] = {
      {Json{{"base_mark", " W-01 "}}, "X", "W-01"},
      {Json{{"segment_prefix", "B-2"}}, "X", "B-2"},
      {Json{{"base_mark", nullptr}, {"segment_prefix", "B-2"}}, "X", "B-2"},
      {Json{{"base_mark", "   "}}, "X", "MW"},  // blanks are non-empty, then trim to nothing
      {Json::object(), "X", "X"},
      {Json::object(), "", "MW"},
  };
  for (const auto& c : marks) EXPECT_EQ(_segment_base_mark(c.row, c.default_mark), c.expected) << c.row.dump();

  // The mark is added where it is missing, other keys stay even when null, and the 3 passes
  // through so that the positions of the rows do not shift.
  const Json filled = _backfill_segment_base_marks(
      Json::array({Json{{"keep", 0}}, Json{{"base_mark", "K1"}, {"keep", nullptr}}, 3}), " ");
  EXPECT_EQ(filled[0], (Json{{"keep", 0}, {"base_mark", "MW"}}));
  EXPECT_EQ(filled[1], (Json{{"base_mark", "K1"}, {"keep", nullptr}}));
  EXPECT_EQ(filled[2], Json(3));
  EXPECT_EQ(_backfill_segment_base_marks(Json::array({Json::object()}), " W-9 ")[0]["base_mark"], "W-9");
}

TEST(SegmentMainColumns, HostModeAndEffectiveNode) {
  struct ModeCase {
    Json row;
    const char* mode;
  };
  // host_mode is read before hostMode, trimmed and in either case. A known mode wins even over a
  // stored node key; an unknown one such as "corner" is settled by whether a node key that is not
  // blank exists.
  const ModeCase modes[] = {
      {Json{{"host_mode", " Segment "}, {"node_key", "1.0000|0.0000"}}, "segment"},
      {Json{{"host_mode", ""}, {"hostMode", "NODE"}}, "node"},
      {Json{{"host_mode", "corner"}, {"nodeKey", "1.0000|0.0000"}}, "node"},
      {Json{{"host_mode", "corner"}, {"node_key", "  "}}, "segment"},
      {Json::object(), "segment"},
  };
  for (const auto& c : modes) EXPECT_EQ(_main_column_host_mode(c.row), c.mode) << c.row.dump();

  for (double scale : kScales) {
    // An L shape: segment 0 runs right and segment 1 goes up from its end, so the corner belongs
    // to both.
    const Json segments = Json::array({segment(0, 0, 2 * scale, 0), segment(2 * scale, 0, 2 * scale, 3 * scale)});
    const std::string start = _node_key(0, 0);
    const std::string corner = _node_key(2 * scale, 0);
    struct NodeCase {
      Json row;
      std::string expected;
    };
    // Near an end the column belongs to that end's node: ratios 0.0005 and 0.9995 snap, 0.5 does
    // not. The cutoff is on the ratio, as it holds at each scale. A ratio of -4 is clamped to the
    // start, a missing one finds no node, and neither does index 2 in a list of two. Mode "node"
    // without a key is not worked out from the ratio. A stored key wins, trimmed, even if no
    // segment ends there.
    const NodeCase nodes[] = {
        {Json{{"host_mode", "segment"}, {"segment_index", 0}, {"position_ratio", 0.0005}}, start},
        {Json{{"host_mode", "segment"}, {"segment_index", 0}, {"position_ratio", 0.5}}, ""},
        {Json{{"host_mode", "segment"}, {"segment_index", 0}, {"position_ratio", 0.9995}}, corner},
        {Json{{"host_mode", "segment"}, {"segment_index", "0"}, {"position_ratio", -4}}, start},
        {Json{{"host_mode", "segment"}, {"segment_index", 0}}, ""},
        {Json{{"host_mode", "segment"}, {"segment_index", 2}, {"position_ratio", 0.0}}, ""},
        {Json{{"host_mode", "node"}, {"segment_index", 0}, {"position_ratio", 0.0}}, ""},
        {Json{{"host_mode", "segment"}, {"nodeKey", " 9.0000|9.0000 "}}, "9.0000|9.0000"},
        {Json{{"segment_index", 1}, {"position_ratio", 1}}, _node_key(2 * scale, 3 * scale)},
    };
    for (const auto& c : nodes) {
      EXPECT_EQ(_main_column_effective_node_key(c.row, segments), c.expected) << c.row.dump() << " at " << scale;
    }
  }
}

TEST(SegmentMainColumns, RotationAndSize) {
  struct RotationCase {
    Json value;
    double expected;
  };
  // Results lie above -180 and go up to 180 inclusive, so -180 turns into 180. Whole turns are
  // taken off: 190 - 360 = -170, 540 - 360 = 180 and 720.5 - 720 = 0.5.
  const RotationCase rotations[] = {{Json(190), -170}, {Json(-180), 180}, {Json(540), 180},  {Json(-190), 170},
                                    {Json(180), 180},  {Json("abc"), 0},  {Json(" 45 "), 45}, {Json(-180.0000000001), 180},
                                    {Json(720.5), 0.5}};
  for (const auto& c : rotations) {
    EXPECT_NEAR(_normalize_rotation_deg(c.value), c.expected, kAngleTolerance) << c.value.dump();
  }
  EXPECT_EQ(_normalize_rotation_deg(Json(), 30.0), 30.0);

  struct ColumnCase {
    Json row;
    double expected;
  };
  // A blank or null rotation_deg passes on to rotationDeg, here 200 - 360 = -160, and the axis
  // counts when both are blank. Unreadable text is still treated as given: "abc" reads as 0 and
  // the axis "y" is ignored.
  const ColumnCase columns[] = {
      {Json{{"rotation_deg", ""}, {"rotationDeg", 200}}, -160},
      {Json{{"axis", " Y "}}, 90},
      {Json{{"axis", "x"}}, 0},
      {Json{{"rotation_deg", 0}, {"axis", "y"}}, 0},  // a zero rotation is given
      {Json{{"rotation_deg", nullptr}, {"axis", "y"}}, 90},
      {Json{{"rotation_deg", "abc"}, {"axis", "y"}}, 0},
      {Json{{"rotation_deg", 370}, {"rotationDeg", 5}}, 10},
      {Json{{"rotationDeg", "  "}, {"axis", "Y"}}, 90},
  };
  for (const auto& c : columns) EXPECT_NEAR(_main_column_rotation_deg(c.row), c.expected, kAngleTolerance) << c.row.dump();

  const MainColumnSize defaults = _main_column_size_mm(Json{{"width_mm", "abc"}});
  EXPECT_EQ(defaults.width_mm, 300.0);
  EXPECT_EQ(defaults.depth_mm, 600.0);
  // A given zero is kept and not replaced by 300, so a caller can receive a width of 0.
  const MainColumnSize given = _main_column_size_mm(Json{{"width_mm", 0}, {"depth_mm", "450"}});
  EXPECT_EQ(given.width_mm, 0.0);
  EXPECT_EQ(given.depth_mm, 450.0);
}

TEST(SegmentFinishAssignments, NormaliseSortAndMap) {
  struct SideCase {
    Json value;
    const char* label;
    const char* text;
  };
  // Any word that is not known, such as "c", falls to both sides in the same way as a blank.
  const SideCase sides[] = {{Json(" LEFT "), "side_a", "Side A"}, {Json("a"), "side_a", "Side A"},
                            {Json("side_b"), "side_b", "Side B"}, {Json("Right"), "side_b", "Side B"},
                            {Json(""), "both", "2 Sides"},        {Json(), "both", "2 Sides"},
                            {Json("c"), "both", "2 Sides"}};
  for (const auto& c : sides) {
    EXPECT_EQ(_normalize_finish_side_label(c.value), c.label) << c.value.dump();
    EXPECT_EQ(_finish_side_text(_normalize_finish_side_label(c.value)), c.text);
  }
  // The text helper takes raw words as well, so callers need not normalise first.
  EXPECT_EQ(_finish_side_text("left"), "Side A");

  // Six entries go in and three come out. The text, the index -1 and the blank index are dropped;
  // "1" and 1.7 both become segment 1, which makes a duplicate.
  const Json rows = Json::array({
      Json{{"segment_index", 3}, {"note", "keep"}},
      Json{{"segment_index", "1"}, {"wall_finish_side", ""}, {"acian_enabled", "yes"}, {"tag", "first"}},
      "not a row",
      Json{{"segment_index", -1}},
      Json{{"segment_index", ""}},
      Json{{"segment_index", 1.7},
           {"acian_height_mode", " Custom_Height "},
           {"acian_custom_height_m", -2},
           {"wall_finish_material", "  Granit "},
           {"wall_finish_waste", "5"},
           {"tag", "second"}},
  });
  const Json normalised = _normalize_finish_assignments(rows);
  ASSERT_EQ(normalised.size(), 3u);
  // Sorted by index, with equal indexes kept in input order, so "first" has to stay ahead of
  // "second".
  EXPECT_EQ(normalised[0]["tag"], "first");
  EXPECT_EQ(normalised[1]["tag"], "second");
  EXPECT_EQ(normalised[2]["note"], "keep");

  const Json& plain = normalised[2];
  // Compared as a whole, so an extra or missing key fails too. The two groups have different
  // defaults: acian takes both sides at full wall height, the wall finish side A at a custom
  // height of 0.
  const Json expected_plain{{"segment_index", 3},
                            {"note", "keep"},
                            {"acian_enabled", false},
                            {"acian_side", "both"},
                            {"acian_height_mode", "full_wall"},
                            {"acian_custom_height_m", 0.0},
                            {"acian_coverage_per_bag", 20.0},
                            {"wall_finish_enabled", false},
                            {"wall_finish_side", "side_a"},
                            {"wall_finish_height_mode", "custom_height"},
                            {"wall_finish_custom_height_m", 0.0},
                            {"wall_finish_template_mark", ""},
                            {"wall_finish_material", ""},
                            {"wall_finish_size_label", ""},
                            {"wall_finish_waste", 0.0},
                            {"wall_finish_coverage_per_bag", 4.0}};
  EXPECT_EQ(plain, expected_plain);

  EXPECT_EQ(normalised[0]["segment_index"], 1);
  // JSON equality treats 1 and 1.0 as the same, so the stored type needs a check of its own.
  EXPECT_TRUE(normalised[0]["segment_index"].is_number_integer());
  EXPECT_EQ(normalised[0]["wall_finish_side"], "both");
  EXPECT_EQ(normalised[0]["acian_enabled"], true);
  EXPECT_EQ(normalised[1]["acian_height_mode"], "custom_height");
  EXPECT_EQ(normalised[1]["acian_custom_height_m"], 0.0);
  EXPECT_EQ(normalised[1]["wall_finish_material"], "Granit");
  EXPECT_EQ(normalised[1]["wall_finish_waste"], 5.0);

  const auto by_segment = _finish_assignment_map(rows);
  ASSERT_EQ(by_segment.size(), 2u);
  // The map holds one row per segment, and the later of two duplicates wins.
  EXPECT_EQ(by_segment.at(1)["tag"], "second");
  EXPECT_EQ(by_segment.at(3)["note"], "keep");
  EXPECT_EQ(_normalize_finish_assignments(Json()), Json::array());
  // A side that is there, even as null, is read by the side rule; only a missing one is side A.
  const Json null_side = _normalize_finish_assignments(Json::array({Json{{"segment_index", 0}, {"wall_finish_side", nullptr}}}));
  EXPECT_EQ(null_side[0]["wall_finish_side"], "both");
}

}  // namespace
}  // namespace kalvoro::geometry::segment
