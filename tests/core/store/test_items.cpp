// Stored elements and form drafts: order, replacement, stored JSON text, bad input.
#include "core/common/errors.h"
#include "core/common/json_depth.h"
#include "core/common/json_identity.h"
#include "store_fixture.h"

namespace kalvoro::test {
namespace {

// Gives each test a store with one project, plus helpers that reach the stored JSON text directly,
// past the encoding and checks of Database.
class ItemsTest : public StoreTest {
 protected:
  void SetUp() override {
    // Has to run first, since the next line already needs the fixture's store.
    StoreTest::SetUp();
    project_ = db().create_project("Gedung");
  }

  // The table name is joined into the SQL because a name cannot be bound as a parameter. The id
  // must exist, as the text is read without a check for a row.
  std::string stored_text(const char* table, long long id) {
    SQLite::Database connection = db()._connection();
    SQLite::Statement statement(connection, std::string("SELECT data FROM ") + table + " WHERE id = ?");
    // SQLiteCpp overloads bind for fixed-width integers. Where int64_t is long, passing a long
    // long would be ambiguous.
    statement.bind(1, static_cast<int64_t>(id));
    statement.executeStep();
    return statement.getColumn(0).getString();
  }

  // Plants text that Database itself would not write, such as broken JSON, to test how it reads
  // back.
  void set_stored_text(const char* table, long long id, const std::string& text) {
    SQLite::Database connection = db()._connection();
    SQLite::Statement statement(connection, std::string("UPDATE ") + table + " SET data = ? WHERE id = ?");
    statement.bind(1, text);
    statement.bind(2, static_cast<int64_t>(id));
    statement.exec();
  }

  long long project_ = 0;
};

TEST_F(ItemsTest, OrderFollowsInsertionAndSurvivesUpdates) {
  std::vector<long long> ids;
  for (const char* mark : {"B-01", "B-02", "B-03"}) ids.push_back(db().add_item(project_, "beam", {{"beamMark", mark}}));
  // Changes both type and data of the oldest item, which must still come first in the list.
  db().update_item(ids[0], "tiebeam", {{"tieMark", "TB-01"}});

  std::vector<ItemRecord> items = db().get_items(project_);
  ASSERT_EQ(items.size(), 3u);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(items[i].id, ids[i]);
  EXPECT_EQ(items[0].element_type, "tiebeam");
  // The payload is replaced, not merged: the old beamMark is gone.
  EXPECT_EQ(items[0].data, (Json{{"tieMark", "TB-01"}}));
  EXPECT_EQ(db().get_item_count(project_), 3);
  // One item reads back as the whole list has it.
  for (const ItemRecord& listed : items) {
    // get_item and get_items must agree on type, data and creation time.
    const std::optional<ItemRecord> one = db().get_item(listed.id);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->element_type, listed.element_type);
    EXPECT_EQ(one->data, listed.data);
    EXPECT_EQ(one->created_at, listed.created_at);
  }
  EXPECT_FALSE(db().get_item(999999).has_value());

  db().delete_item(ids[1]);
  db().delete_item(999999);  // missing: nothing happens
  EXPECT_EQ(db().get_items(project_).size(), 2u);
  // Two items are left at this point, so this clears a list that is not already empty.
  db().delete_all_items(project_);
  EXPECT_TRUE(db().get_items(project_).empty());
}

TEST_F(ItemsTest, UpdateOfAMissingItemRaises) {
  try {
    db().update_item(4242, "beam", Json::object());
    // Reached only when update_item returns without throwing, for instance because it silently
    // changed no row.
    FAIL();
  } catch (const InvalidInputError& error) {
    EXPECT_STREQ(error.what(), "Item tidak ditemukan: 4242");
  }
}

TEST_F(ItemsTest, UpdateOnAnArchivedProjectStillTouchesIt) {
  long long item = db().add_item(project_, "beam", Json::object());
  db().archive_project(project_);
  // Backdating comes after archiving and just before the update, so nothing but update_item can
  // have moved the time.
  backdate(project_);
  db().update_item(item, "beam", {{"beamMark", "B-09"}});
  EXPECT_NE(updated_at(project_), kOldTime);
  EXPECT_EQ(db().get_items(project_)[0].data["beamMark"], "B-09");
}

TEST_F(ItemsTest, PayloadsKeepTheirValuesAndEscapeNonAscii) {
  Json payload = {{"beamMark", "B-01"}, {"area", "12 m²"}, {"qty", 2}, {"len", 2.0}, {"empty", ""},
                  {"none", nullptr}, {"nested", {{"list", {1, 2.5, "x"}}}}};
  long long id = db().add_item(project_, "beam", payload);
  std::string text = stored_text("items", id);
  EXPECT_NE(text.find("\\u00b2"), std::string::npos) << text;
  EXPECT_EQ(text.find("²"), std::string::npos);

  Json read = db().get_items(project_)[0].data;
  EXPECT_EQ(read, payload);
  // JSON equality treats 2 and 2.0 as the same number, so the comparison above would not notice a
  // changed type.
  EXPECT_TRUE(read["qty"].is_number_integer());
  EXPECT_TRUE(read["len"].is_number_float());
  // Keys must come back in the order they were given; sorted, "area" would come before "beamMark".
  EXPECT_EQ(std::vector<std::string>({"beamMark", "area", "qty", "len", "empty", "none", "nested"}),
            [&] {
              std::vector<std::string> keys;
              for (const auto& [key, value] : read.items()) keys.push_back(key);
              return keys;
            }());
}

TEST_F(ItemsTest, PayloadsOfOneReadShareTheValuesTheyHoldAlike) {
  // Every column of a grid sketch carries the whole sketch.
  Json sketch = Json::array();
  for (int i = 0; i < 30; ++i) sketch.push_back({{"column_id", "c-" + std::to_string(i)}, {"width", 0.4}, {"qty", 1}});
  Json edited = sketch;
  // One width out of thirty goes from 0.4 to 0.5, the smallest kind of change that still has to
  // count as a different value.
  edited[3]["width"] = 0.5;
  // The first two payloads hold the same sketch at different positions, and the third holds the
  // edited one.
  const Json payloads[] = {{{"colMark", "C-1"}, {"colSketchColumns", sketch}},
                           {{"colSketchColumns", sketch}, {"colMark", "C-2"}},
                           {{"colMark", "C-3"}, {"colSketchColumns", edited}}};
  for (const Json& payload : payloads) db().add_item(project_, "column", payload);

  const std::vector<ItemRecord> items = db().get_items(project_);
  ASSERT_EQ(items.size(), 3u);
  // As the whole text parses (a stored 1 reads back unsigned).
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_TRUE(identical_json(items[i].data, Json::parse(payloads[i].dump()))) << i;
  // Gives an optional: a value too short to be shared has no number. The assertion below has to
  // pass before the numbers are dereferenced.
  const auto number = [&](std::size_t i) { return items[i].shared_value_number("colSketchColumns"); };
  ASSERT_TRUE(number(0) && number(1) && number(2));
  // Equal texts share a number across items, wherever the key stands in the payload.
  EXPECT_EQ(*number(0), *number(1));
  EXPECT_NE(*number(0), *number(2));
  EXPECT_FALSE(items[0].shared_value_number("colMark")) << "a short value is not shared";
  // The next read meets the same texts under the same numbers; a changed text gets a new
  // one, and a number is never given to another text.
  db().update_item(items[1].id, "column", {{"colSketchColumns", edited}, {"colMark", "C-2"}});
  const std::vector<ItemRecord> again = db().get_items(project_);
  EXPECT_EQ(again[0].shared_value_number("colSketchColumns"), number(0));
  // Item 1 now holds the edited sketch, the text item 2 had in the first read, and so takes over
  // its number.
  EXPECT_EQ(again[1].shared_value_number("colSketchColumns"), number(2));
  EXPECT_EQ(again[2].shared_value_number("colSketchColumns"), number(2));
  // Item 2 was not changed between the two reads and compares as identical; item 1 was, and must
  // not.
  EXPECT_TRUE(identical_payloads(again[2].data, again[2].shared_values, items[2].data, items[2].shared_values));
  EXPECT_FALSE(identical_payloads(again[1].data, again[1].shared_values, items[1].data, items[1].shared_values));
  Json sketch_edited_again = sketch;
  // Gives item 0 a text no read has met, while item 1 goes back to the first sketch, which item 0
  // still held in the read before.
  sketch_edited_again[0]["qty"] = 2;
  db().update_item(items[0].id, "column", {{"colMark", "C-1"}, {"colSketchColumns", sketch_edited_again}});
  db().update_item(items[1].id, "column", {{"colSketchColumns", sketch}, {"colMark", "C-2"}});
  const std::vector<ItemRecord> later = db().get_items(project_);
  EXPECT_NE(later[0].shared_value_number("colSketchColumns"), number(0));
  EXPECT_EQ(later[1].shared_value_number("colSketchColumns"), number(0)) << "met by the read before";
  EXPECT_TRUE(identical_json(later[1].data["colSketchColumns"], items[0].data["colSketchColumns"]));
  // A text that the read before did not meet is forgotten and numbered afresh.
  db().update_item(items[1].id, "column", {{"colSketchColumns", edited}, {"colMark", "C-2"}});
  // The result is dropped on purpose; the read itself matters. Item 0 holds its newest sketch and
  // items 1 and 2 the edited one, so the first sketch is not met and loses its number.
  db().get_items(project_);
  db().update_item(items[1].id, "column", {{"colSketchColumns", sketch}, {"colMark", "C-2"}});
  EXPECT_NE(db().get_items(project_)[1].shared_value_number("colSketchColumns"), number(0));
}

TEST_F(ItemsTest, BadPayloadsNeverFailOrCorrupt) {
  // A text that is not UTF-8 is stored in its replaced form instead of failing the commit.
  long long broken = db().add_item(project_, "beam", {{"beamMark", std::string("B-\xff")}});
  // The lone byte 0xFF cannot occur in UTF-8 and reads back as U+FFFD, the replacement character,
  // encoded as EF BF BD.
  EXPECT_EQ(db().get_items(project_)[0].data["beamMark"], "B-\xEF\xBF\xBD");
  // A payload that is not a map is stored as an empty one.
  long long listed = db().add_item(project_, "beam", Json::array({1, 2}));
  EXPECT_EQ(stored_text("items", listed), "{}");

  // Covers text that is no JSON, valid JSON that is not a map, an empty text, and NaN, which JSON
  // does not allow.
  const char* unreadable[] = {"not json", "[1, 2]", "", "{\"a\": NaN}"};
  for (const char* text : unreadable) {
    SCOPED_TRACE(text);
    set_stored_text("items", broken, text);
    // Index 0 is the item called broken, since it was added first. Unreadable text gives an empty
    // map, not an error.
    EXPECT_EQ(db().get_items(project_)[0].data, Json::object());
  }
}

// Texts of a store written by another program or damaged on disk.
TEST_F(ItemsTest, DeepAndMisencodedStoreTextsReadSafely) {
  long long item = db().add_item(project_, "beam", {{"beamMark", "B-01"}});
  db().save_project_draft(project_, "beam", {{"beamMark", "B-02"}});
  db().set_setting("catatan", "ok");
  // The outer object counts as the first level and the arrays add levels - 1, so nested(3) ends in
  // "deep": [[]]}.
  auto nested = [](int levels) {
    return "{\"beamMark\": \"B-01\", \"deep\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  // Nesting as deep as a project file may hold reads; deeper reads as no payload at all,
  // whether the whole payload is parsed or its large values one by one.
  set_stored_text("items", item, nested(kMaxJsonDepth));
  EXPECT_EQ(db().get_items(project_)[0].data["beamMark"], "B-01");
  // Tests the first depth past the limit and one far beyond it, where a parser without a limit
  // could exhaust the stack.
  for (int levels : {kMaxJsonDepth + 1, 20'000}) {
    SCOPED_TRACE(levels);
    set_stored_text("items", item, nested(levels));
    EXPECT_EQ(db().get_items(project_)[0].data, Json::object());
    // The nested text holds no single quotes, so it can be placed in the SQL literal as it is.
    exec("UPDATE project_drafts SET data = '" + nested(levels) + "'");
    EXPECT_EQ(db().get_project_drafts(project_)["beam"], Json::object());
    exec("UPDATE app_settings SET value = '" + nested(levels) + "' WHERE key = 'catatan'");
    // Unlike items and drafts, a setting that cannot be parsed comes back as a string and not as
    // an empty map.
    EXPECT_TRUE(db().get_setting("catatan").is_string());
  }

  // Bytes that are not UTF-8 are replaced as the texts leave the store: the payload keeps
  // its values, and a project with such a name exports.
  set_stored_text("items", item, "{\"beamMark\": \"B-\xff\", \"beamWidth\": 0.3}");
  // The lookups below use value() with a null default, so a lost key fails the comparison instead
  // of being an invalid access on a const object.
  const Json data = db().get_items(project_)[0].data;
  EXPECT_EQ(data.value("beamMark", Json()), "B-\xEF\xBF\xBD");
  EXPECT_EQ(data.value("beamWidth", Json()), 0.3);
  // Casting a blob to TEXT stores the bytes unchecked, which is how invalid UTF-8 gets into the
  // columns.
  exec("UPDATE projects SET name = CAST(X'476564756E6720FF' AS TEXT), location = CAST(X'FE' AS TEXT)");
  const std::optional<Json> exported = db().export_project_to_json(project_);
  ASSERT_TRUE(exported.has_value());
  // dump() throws on invalid UTF-8 by default, so a single byte left unreplaced would show here.
  EXPECT_NO_THROW(exported->dump());
  EXPECT_EQ(db().get_project(project_)->name, "Gedung \xEF\xBF\xBD");
  EXPECT_NE(exported->dump().find("Gedung \xEF\xBF\xBD"), std::string::npos);
}

TEST_F(ItemsTest, ItemsOfAMissingProjectAreRefused) {
  // The missing project must surface as the store's own OperationError, not as a raw SQLite
  // exception.
  EXPECT_THROW(db().add_item(31337, "beam", Json::object()), OperationError);
  EXPECT_EQ(count_rows("items"), 0);
}

TEST_F(ItemsTest, DraftsAreKeptPerProjectAndNormalisedKey) {
  // Keys are trimmed and lowercased, so " Column" and "column" are one draft and the second save
  // replaces the first.
  db().save_project_draft(project_, " Column", {{"colMark", "C-01"}});
  db().save_project_draft(project_, "column", {{"colMark", "C-02"}});
  db().save_project_draft(project_, "BEAM", {{"beamMark", "B-01"}});
  db().save_project_draft(project_, "slab", Json("not a map"));
  long long other = db().create_project("Lain");
  db().save_project_draft(other, "column", {{"colMark", "C-99"}});

  Json drafts = db().get_project_drafts(project_);
  // Drafts come back sorted by key and not in the order they were saved, and the slab payload,
  // which is no map, is stored as an empty one.
  EXPECT_EQ(drafts.dump(), R"({"beam":{"beamMark":"B-01"},"column":{"colMark":"C-02"},"slab":{}})");
  // Three drafts of this project and one of the other; the replaced column draft left no extra
  // row.
  EXPECT_EQ(count_rows("project_drafts"), 4);

  for (const char* key : {"", "   "}) {
    try {
      db().save_project_draft(project_, key, Json::object());
      FAIL() << key;
    } catch (const InvalidInputError& error) {
      EXPECT_STREQ(error.what(), "Element type draft tidak valid.");
    }
  }

  // Several at once: all stored, or none when one key is empty.
  db().save_project_drafts(project_, {{"Wall", {{"wallMark", "W-01"}}}, {"beam", {{"beamMark", "B-02"}}}});
  EXPECT_EQ(db().get_project_drafts(project_)["wall"]["wallMark"], "W-01");
  EXPECT_EQ(db().get_project_drafts(project_)["beam"]["beamMark"], "B-02");
  // The blank key comes after a valid beam draft. That beam still reads B-02 afterwards shows that
  // the whole batch was dropped, not just the bad entry.
  EXPECT_THROW(db().save_project_drafts(project_, {{"beam", {{"beamMark", "B-03"}}}, {" ", Json::object()}}),
               InvalidInputError);
  EXPECT_EQ(db().get_project_drafts(project_)["beam"]["beamMark"], "B-02");
  db().delete_project_draft(project_, "wall");

  // Deleting normalises the key just as saving does.
  db().delete_project_draft(project_, " COLUMN ");
  // A blank key is ignored here, whereas saving under one throws.
  db().delete_project_draft(project_, "  ");
  EXPECT_FALSE(db().get_project_drafts(project_).contains("column"));
  EXPECT_TRUE(db().get_project_drafts(other).contains("column"));
}

TEST_F(ItemsTest, UnreadableDraftsAndOddKeysReadSafely) {
  db().save_project_draft(project_, "beam", {{"a", 1}});
  exec("UPDATE project_drafts SET data = '[1]'");
  // Plain SQL gets past the key normalisation. On reading, the blank key is left out and "Wall "
  // appears as "wall", so odd rows neither fail nor show up under odd names.
  exec("INSERT INTO project_drafts (project_id, element_type, data) VALUES (1, '  ', '{}'), (1, 'Wall ', '{\"w\":1}')");
  Json drafts = db().get_project_drafts(project_);
  EXPECT_EQ(drafts.dump(), R"({"beam":{},"wall":{"w":1}})");
}

}  // namespace
}  // namespace kalvoro::test
