// The smart commit rules: transient keys, the stored form of a payload, signatures,
// business keys and the insert / update / no-change decision.
#include <gtest/gtest.h>

#include <vector>

#include "ui/shell/smart_commit_helpers.h"

namespace kalvoro::ui {
namespace {

// Builds a stored row with just the id, type and payload set. The type is kept exactly as given,
// so a case can store an untidy one such as "Masonry_Wall " and check that matching still finds
// it.
ItemRecord stored(long long id, const std::string& type, Json data) {
  ItemRecord item;
  item.id = id;
  item.element_type = type;
  item.data = std::move(data);
  return item;
}

// Floor and grid have defaults, so two beams built with the same mark also share a business key.
// Width and height are outside that key: changing one alters the signature but still points at the
// same stored beam.
Json beam(const std::string& mark, const std::string& floor = "Lt 1", const std::string& grid = "A/1-2") {
  return Json{{"beamMark", mark}, {"beamFloor", floor}, {"beamGrid", grid}, {"beamWidth", 0.25}, {"beamHeight", 0.5}};
}

// Blanks around a key, Unicode ones included, are ignored. `_edit_item_id` must then match with
// its exact case, while the committed-marks spellings match in any case and also as the ending of
// a longer key. They must stand at the end: `committedMarksCount` is ordinary data and is kept.
TEST(SmartCommitTransientKeys, Table) {
  const struct {
    const char* key;
    bool transient;
  } cases[] = {
      {"_edit_item_id", true},
      {"  _edit_item_id ", true},
      {"_EDIT_ITEM_ID", false},  // the listed keys compare with case
      {"committed_marks", true},
      {"Committed_Marks", true},
      {"__element_type__", true},
      {"tieSketchCommittedMarks", true},
      {"beamSketchCommittedMarks", true},
      {"slabSketchCOMMITTEDMARKS", true},
      {" committedmarks ", true},
      {"committedMarksCount", false},
      {"beamMark", false},
      {"\xC2\xA0_edit_item_id\xE2\x80\x83", true},  // Unicode blanks around it
      {"_edit_item_id\xC3\xA9", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(_is_transient_payload_key(c.key), c.transient);
  }
}

// Transient keys go at every depth, also in maps inside lists, while their parents stay: `sketch`
// keeps `rows` after losing its marks. Reals are rounded to ten decimals, so 1.00000000004 becomes
// 1.0, and list entries that are not maps pass through.
TEST(SmartCommitSanitize, StoredFormOfAPayload) {
  const Json payload = Json::parse(R"({
    "z": 1, "a": 0.30000000000000004, "__element_type__": "roundcolumn", "_edit_item_id": 4,
    "sketch": {"beamSketchCommittedMarks": ["B-1"], "rows": [{"x": 1.00000000004, "committed_marks": [1]}, 2]},
    "flag": true, "text": "", "none": null, "count": 2, "real": 2.0
  })");
  const Json before = payload;
  const Json clean = sanitize_payload(payload);
  EXPECT_EQ(payload.dump(), before.dump()) << "the input is not changed";
  // Comparing the exact text checks three things at once: keys in sorted order, rounded reals, and
  // `2` kept apart from `2.0`.
  EXPECT_EQ(clean.dump(), R"({"a":0.3,"count":2,"flag":true,"none":null,"real":2.0,"sketch":{"rows":[{"x":1.0},2]},"text":"","z":1})");
  // The number type is asked for directly because the JSON library's own equality treats 2 and 2.0
  // as the same value.
  EXPECT_TRUE(clean["count"].is_number_integer());
  EXPECT_TRUE(clean["real"].is_number_float());

  // A null payload counts as an empty map, so it has the signature of `{}` and not that of a null
  // value.
  EXPECT_EQ(sanitize_payload(Json()), Json::object());
  EXPECT_EQ(payload_signature(Json()), "{}");
  // 0.1 + 0.2 is 0.30000000000000004 as a double; rounding must return exactly the double nearest
  // 0.3 for this strict comparison to hold.
  EXPECT_EQ(_normalize_scalar(Json(0.1 + 0.2)).get<double>(), 0.3);
  EXPECT_TRUE(_normalize_scalar(Json(3)).is_number_integer());
}

TEST(SmartCommitSignature, EqualAndDifferentPayloads) {
  const struct {
    const char* name;
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"key order", R"({"a":1,"b":{"c":2,"d":3}})", R"({"b":{"d":3,"c":2},"a":1})", true},
      {"transient keys at any depth", R"({"a":1,"s":{"rows":[{"committed_marks":[1],"v":2}]}})",
       R"({"a":1,"_edit_item_id":9,"s":{"rows":[{"v":2}],"tieSketchCommittedMarks":["T"]}})", true},
      {"float noise", R"({"v":0.30000000000000004})", R"({"v":0.3})", true},
      {"whole and real", R"({"v":2})", R"({"v":2.0})", false},
      {"boolean and number", R"({"v":true})", R"({"v":1})", false},
      {"null and empty text", R"({"v":null})", R"({"v":""})", false},
      {"absent and null", R"({})", R"({"v":null})", false},
      {"zero and empty text", R"({"v":0})", R"({"v":""})", false},
      {"text and number", R"({"v":"2"})", R"({"v":2})", false},
      {"list order counts", R"({"v":[1,2]})", R"({"v":[2,1]})", false},
      {"eleventh decimal", R"({"v":0.12345678901})", R"({"v":0.12345678904})", true},
      {"tenth decimal", R"({"v":0.1234567891})", R"({"v":0.1234567892})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the outcome of the equality with `equal` lets one line check both the matching and
    // the differing pairs.
    EXPECT_EQ(payload_signature(Json::parse(c.a)) == payload_signature(Json::parse(c.b)), c.equal);
  }
  // Non-ASCII is written as itself and a real never reads as a whole number.
  EXPECT_EQ(payload_signature(Json{{"m", "Kolom Ø"}, {"r", 1.0}, {"i", 1}}), R"({"i":1,"m":"Kolom Ø","r":1.0})");
  // Values JSON cannot hold still give a signature, different from null and from text.
  Json nan_payload{{"v", std::nan("")}};
  // A plain JSON dump writes NaN as `null`, which would make a broken number look like a field
  // left empty.
  EXPECT_NE(payload_signature(nan_payload), payload_signature(Json{{"v", nullptr}}));
  EXPECT_NE(payload_signature(nan_payload), payload_signature(Json{{"v", "NaN"}}));
}

// The type, trimmed and lower-cased, picks the fields that form the key. The first field is
// required: absent, blank or 0 gives no key at all. Later fields only turn into empty text, so
// floor 0 and grid false give {"b-1", "", ""}. Trimming takes Unicode blanks but leaves control
// bytes such as 0x1f in place.
TEST(SmartCommitBusinessKey, Table) {
  using Key = std::optional<std::vector<std::string>>;
  const struct {
    const char* name;
    const char* type;
    const char* payload;
    // `std::nullopt` means the payload cannot be matched by key, which differs from a key whose
    // later parts are empty.
    Key key;
  } cases[] = {
      {"beam, blanks and case", " Beam ", R"({"beamMark":" B-1 ","beamFloor":"Lt 1","beamGrid":"A/1"})",
       std::vector<std::string>{"b-1", "lt 1", "a/1"}},
      {"later fields may be empty", "beam", R"({"beamMark":"B-1","beamFloor":0,"beamGrid":false})",
       std::vector<std::string>{"b-1", "", ""}},
      {"column: mark alone", "column", R"({"colMark":"C-1","colFloor":"2"})", std::vector<std::string>{"c-1"}},
      {"round column", "roundcolumn", R"({"roundColMark":"RC-1"})", std::vector<std::string>{"rc-1"}},
      {"numbers as text", "slab", R"({"slabMark":12,"slabFloor":2.5})", std::vector<std::string>{"12", "2.5"}},
      {"empty mark", "slab", R"({"slabMark":"","slabFloor":"1"})", std::nullopt},
      {"blank mark", "wall", R"({"wallMark":"   ","wallFloor":"1"})", std::nullopt},
      {"zero mark", "footing", R"({"footMark":0})", std::nullopt},
      {"absent mark", "tiebeam", R"({"tieFloor":"1"})", std::nullopt},
      {"type without a row", "gutter", R"({"mark":"G-1"})", std::nullopt},
      {"architecture", "masonry_wall", R"({"mwMark":"DK-1","mwFloor":"LT 2"})", std::vector<std::string>{"dk-1", "lt 2"}},
      {"letters beyond ASCII", "ceiling", R"({"ceilMark":"ÉTAGE","ceilFloor":"Ä"})", std::vector<std::string>{"étage", "ä"}},
      {"spaces of every kind, control bytes kept", "\tBEAM\n",
       R"({"beamMark":"\u00a0B-1\u3000","beamFloor":"\tLt 1\r\n","beamGrid":"\u001fA/1 "})",
       std::vector<std::string>{"b-1", "lt 1", "\x1f" "a/1"}},
      {"a type beyond ASCII is not a known one", "B\xC3\x89" "AM", R"({"beamMark":"B-1"})", std::nullopt},
      {"not a map", "beam", R"([1,2])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(business_key_for(c.type, Json::parse(c.payload)), c.key);
  }
  EXPECT_EQ(business_key_for("beam", Json()), std::nullopt);
}

// An explicit non-zero id of the same type is taken first, then the business key, and a payload
// without a key can only match a stored item with an identical signature. Once an item is found by
// key, equal signatures give "noop" and different ones "update"; with nothing found the plan is
// "insert".
TEST(SmartCommitDecision, Cases) {
  // Ids 4 and 9 deliberately share the key of B-2. Ids 6 and 12 are slabs with an empty mark,
  // reachable only by signature, and id 14 holds numbers that must match keys sent as text.
  const std::vector<ItemRecord> items = {
      stored(1, "beam", beam("b-1")),
      stored(4, "beam", beam("B-2")),
      stored(5, "column", Json{{"colMark", "C-1"}, {"colFloor", "1"}, {"colWidth", 0.4}}),
      stored(6, "slab", Json{{"slabMark", ""}, {"slabThick", 0.12}}),
      stored(7, "Masonry_Wall ", Json{{"mwMark", "DK-1"}, {"mwFloor", "1"}, {"mwLength", 3}}),
      stored(8, "beam", Json{{"beamMark", "B-3"}, {"beamCount", 2}}),
      stored(9, "beam", beam("b-2")),
      stored(10, "gutter", Json{{"len", 2}}),
      stored(11, "wall_finish", Json{{"wfMark", "WF-1"}, {"wfFloor", "1"}}),
      stored(12, "slab", Json{{"slabMark", ""}, {"slabNote", "a\xff"}}),
      stored(13, "ceiling", Json{{"ceilMark", " \xC3\x89tage "}, {"ceilFloor", "LT 1"}}),
      stored(14, "footing", Json{{"footMark", 12}, {"footFloor", 2.5}, {"footGrid", "A"}}),
  };
  Json changed_b2 = beam("B-2");
  changed_b2["beamWidth"] = 0.3;
  // The mark is overwritten with "b-1" so that the payload equals item 1 except for the transient
  // list added next. That list must not count, which makes the result a "noop". The first case
  // sends " B-1 " unchanged: its key matches too, but the differing text makes it an "update".
  Json same_b1 = beam(" B-1 ");
  same_b1["beamMark"] = "b-1";
  same_b1["beamSketchCommittedMarks"] = Json::array({"b-1"});
  const struct {
    const char* name;
    const char* type;
    Json payload;
    // Empty and 0 both mean that no particular item is being edited.
    std::optional<long long> explicit_id;
    const char* action;
    // Stays empty for an "insert", since there is no stored item to point at yet.
    std::optional<long long> item_id;
  } cases[] = {
      {"mark between blanks, other case", "beam", beam(" B-1 "), {},
       "update", 1},
      {"same key and sanitised payload", "beam", same_b1, {}, "noop", 1},
      {"two holders of a key: the newer decides", "beam", changed_b2, {}, "update", 9},
      {"column floor does not separate", "column", Json{{"colMark", "C-1"}, {"colFloor", "2"}, {"colWidth", 0.4}}, {},
       "update", 5},
      {"slab without key, identical", "slab", Json{{"slabThick", 0.12}, {"slabMark", ""}}, {}, "noop", 6},
      {"slab without key, different", "slab", Json{{"slabThick", 0.15}, {"slabMark", ""}}, {}, "insert", {}},
      {"slab without key, a differing transient text", "slab",
       Json{{"slabThick", 0.12}, {"slabMark", ""}, {"slabSketchCommittedMarks", "S-1"}}, {}, "noop", 6},
      // Malformed texts read alike once their bad bytes are replaced.
      {"slab without key, another malformed text", "slab", Json{{"slabMark", ""}, {"slabNote", "a\xfe"}}, {}, "noop", 12},
      {"slab without key, another text", "slab", Json{{"slabMark", ""}, {"slabNote", "b"}}, {}, "insert", {}},
      {"stored 2, sent 2.0", "beam", Json{{"beamMark", "B-3"}, {"beamCount", 2.0}}, {}, "update", 8},
      {"new key", "beam", beam("B-9"), {}, "insert", {}},
      {"explicit id wins over a changed mark", "masonry_wall", Json{{"mwMark", "DK-2"}, {"mwFloor", "1"}}, 7, "update", 7},
      {"explicit id of another type is ignored", "wall_finish", Json{{"wfMark", "WF-2"}, {"wfFloor", "1"}}, 7, "insert",
       {}},
      {"explicit id 0 is none", "wall_finish", Json{{"wfMark", "WF-1"}, {"wfFloor", "1"}}, 0, "noop", 11},
      {"type without a row: identical", "gutter", Json{{"len", 2}}, {}, "noop", 10},
      {"type without a row: different", "gutter", Json{{"len", 3}}, {}, "insert", {}},
      {"type is normalised", " BEAM ", changed_b2, {}, "update", 9},
      {"a stored key beyond ASCII, other case and blanks", "ceiling",
       Json{{"ceilMark", "\xC3\xA9TAGE"}, {"ceilFloor", " lt 1"}}, {}, "update", 13},
      {"a stored key beyond ASCII, another floor", "ceiling", Json{{"ceilMark", "\xC3\xA9tage"}, {"ceilFloor", "LT 2"}},
       {}, "insert", {}},
      {"stored numbers, sent texts", "footing", Json{{"footMark", "12"}, {"footFloor", "2.5"}, {"footGrid", " a"}}, {},
       "update", 14},
      {"stored numbers, a later field differs", "footing", Json{{"footMark", "12"}, {"footFloor", "2.5"}}, {},
       "insert", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommitPlan plan = resolve_smart_commit_action(items, c.type, c.payload, c.explicit_id);
    EXPECT_EQ(plan.action, c.action);
    EXPECT_EQ(plan.item_id, c.item_id);
    // The plan carries the signature and key of the payload that was sent, not those of the
    // matched item, whatever the action.
    EXPECT_EQ(plan.signature, payload_signature(c.payload));
    EXPECT_EQ(plan.business_key, business_key_for(c.type, c.payload));
  }
}

// Stored items may also come as a JSON list of maps, and the same rules must hold there. Entries
// that are not maps are skipped without stopping the search.
TEST(SmartCommitDecision, NoStoredItemsAndStoredMaps) {
  const CommitPlan empty = resolve_smart_commit_action(std::vector<ItemRecord>{}, "beam", beam("B-1"));
  EXPECT_EQ(empty.action, "insert");
  EXPECT_FALSE(empty.item_id);

  // The map form the architecture window hands in, with an entry that is not a map.
  const Json maps = Json::parse(R"([
    {"id": 3, "element_type": "ceiling", "data": {"ceilMark": "CL-1", "ceilFloor": "1", "area": 4.0}},
    "junk",
    {"id": 12, "element_type": "ceiling", "data": {"ceilMark": "CL-1", "ceilFloor": "1", "area": 5.0}}
  ])");
  // Ids 3 and 12 share the key CL-1 on floor 1. The area of 5.0 equals that of 12, hence "noop";
  // had 3 been chosen, its 4.0 would have led to an "update" of the wrong item.
  const CommitPlan plan =
      resolve_smart_commit_action(maps, "ceiling", Json{{"ceilMark", "CL-1"}, {"ceilFloor", "1"}, {"area", 5.0}});
  EXPECT_EQ(plan.action, "noop");
  EXPECT_EQ(plan.item_id, 12);
  // No stored ceiling has the mark CL-9, so only the explicit id 3 can lead to this update;
  // without it the payload would be inserted as a new item.
  const CommitPlan edit = resolve_smart_commit_action(maps, "ceiling", Json{{"ceilMark", "CL-9"}}, 3);
  EXPECT_EQ(edit.action, "update");
  EXPECT_EQ(edit.item_id, 3);
  // A null list is read as no stored items.
  EXPECT_EQ(resolve_smart_commit_action(Json(), "ceiling", Json{{"ceilMark", "X"}}).action, "insert");
}

}  // namespace
}  // namespace kalvoro::ui
