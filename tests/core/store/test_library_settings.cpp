// Finish master data, the custom column profile library, the calculation settings row
// and the app settings.
#include <cmath>
#include <stdexcept>

#include "core/common/errors.h"
#include "store_fixture.h"

namespace kalvoro::test {
namespace {

using LibraryTest = StoreTest;

// Entries that are not maps or have a blank type name are dropped, text is trimmed, and the rest
// replaces the project's whole list: "Lama" from the first save is gone.
TEST_F(LibraryTest, FinishTypesReplaceAllWithTrimmedFieldsAndPositions) {
  long long project = db().create_project("P");
  db().save_architecture_floor_finish_types(project, Json::array({{{"type_name", "Lama"}}}));
  db().save_architecture_floor_finish_types(
      project, Json::array({{{"type_name", "   "}, {"category", "skip"}},
                            {{"type_name", " Granit 60x60 "}, {"material_size", " 600x600 "}, {"thickness", 10},
                             {"category", "lantai"}, {"notes", nullptr}, {"extra", "ignored"}},
                            "not a map",
                            {{"type_name", "Keramik"}}}));
  std::vector<FloorFinishTypeRecord> floors = db().list_architecture_floor_finish_types(project);
  ASSERT_EQ(floors.size(), 2u);
  EXPECT_EQ(floors[0].type_name, "Granit 60x60");
  EXPECT_EQ(floors[0].material_size, "600x600");
  // The field is text, so the number 10 comes back as "10". The null note and the unknown key
  // "extra" do not fail the save either.
  EXPECT_EQ(floors[0].thickness, "10");
  EXPECT_EQ(floors[0].category, "lantai");
  EXPECT_EQ(floors[0].notes, "");
  // The sort order is the entry's index in the list passed in, counted from 0 before anything is
  // dropped. Granit stood at 1 and Keramik at 3, so the dropped entries at 0 and 2 leave gaps.
  EXPECT_EQ(floors[0].sort_order, 1);
  EXPECT_EQ(floors[1].sort_order, 3);

  db().save_architecture_wall_finish_types(
      project, Json::array({{{"type_name", "Cat"}, {"finish_category", "paint"}, {"apply_default", "yes"}},
                            {{"type_name", "Plester"}}}));
  std::vector<WallFinishTypeRecord> walls = db().list_architecture_wall_finish_types(project);
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_EQ(walls[0].finish_category, "paint");
  EXPECT_EQ(walls[0].apply_default, "yes");
  EXPECT_EQ(walls[1].sort_order, 1);

  // Input that is not a list clears the kind.
  db().save_architecture_wall_finish_types(project, Json{{"type_name", "x"}});
  EXPECT_TRUE(db().list_architecture_wall_finish_types(project).empty());
  EXPECT_EQ(db().list_architecture_floor_finish_types(project).size(), 2u);
}

// The trimmed name is a profile's key: saving under a name already stored rewrites that row
// instead of adding one, and its id and creation time stay.
TEST_F(LibraryTest, CustomProfilesAreSavedByNameAndKeepTheirId) {
  Json l_shape = Json::array({{0.0, 0.0}, {1.0, 0.0}, {1.0, 0.4}, {0.4, 0.4}, {0.4, 1.0}, {0.0, 1.0}});
  // Each size is settled by itself: a width of 0 is replaced by the default 0.4 while the depth of
  // 0.6 stays, and the node index -3 is raised to 0. The points span 1.0 by 1.0, so the sizes are
  // not worked out from them.
  long long id = db().save_column_custom_profile(" Kolom L ", l_shape, {.width_m = 0.0, .depth_m = 0.6,
                                                                       .insert_node_index = -3});
  ASSERT_GT(id, 0);
  std::vector<StoredCustomProfile> profiles = db().list_column_custom_profiles();
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].profile_name, "Kolom L");
  EXPECT_EQ(profiles[0].shape_type, "polygon");
  EXPECT_EQ(profiles[0].points, l_shape);
  EXPECT_EQ(profiles[0].width_m, 0.4);
  EXPECT_EQ(profiles[0].depth_m, 0.6);
  EXPECT_EQ(profiles[0].insert_node_index, 0);
  std::string created = profiles[0].created_at;

  Json triangle = Json::array({{0, 0}, {1, 0}, {0, 1}});
  EXPECT_EQ(db().save_column_custom_profile("Kolom L", triangle, {.shape_type = "  ", .insert_node_index = 2}), id);
  profiles = db().list_column_custom_profiles();
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].points, triangle);
  EXPECT_EQ(profiles[0].insert_node_index, 2);
  EXPECT_EQ(profiles[0].created_at, created);

  for (const char* name : {"", "   "}) {
    try {
      db().save_column_custom_profile(name, triangle);
      // FAIL() returns from the test rather than throwing, so the catch below cannot take it for
      // the expected error.
      FAIL();
    } catch (const InvalidInputError& error) {
      EXPECT_STREQ(error.what(), "Column custom profile name is required");
    }
  }
  db().delete_column_custom_profile(id);
  db().delete_column_custom_profile(id);
  EXPECT_TRUE(db().list_column_custom_profiles().empty());
}

TEST_F(LibraryTest, CustomProfileRowsOfEveryShapeRead) {
  db().save_column_custom_profile("Ñandú", Json::array({{0, 0}, {1, 0}, {1, 1}}));
  {
    SQLite::Database connection = db()._connection();
    SQLite::Statement statement(connection, "SELECT points_json FROM column_custom_profiles");
    statement.executeStep();
    // Saved without options, a profile gets 0.4 by 0.4 and node 0. Comparing the text also pins
    // the key order and the compact form.
    EXPECT_EQ(statement.getColumn(0).getString(),
              R"({"points":[[0,0],[1,0],[1,1]],"width_m":0.4,"depth_m":0.4,"insert_node_index":0})");
  }
  // These rows go in past the save call, so reading has to apply the defaults by itself: a bare
  // list of points with no sizes, a text that is not JSON (listed all the same, without points),
  // and a map with a zero, a null and a negative index.
  exec("INSERT INTO column_custom_profiles (profile_name, shape_type, points_json) VALUES "
       "('b lama', '', '[[0,0],[2,0],[2,2]]'), "
       "('A rusak', 'polygon', 'not json'), "
       "('c nol', 'ring', '{\"points\":[[0,0]],\"width_m\":0,\"depth_m\":null,\"insert_node_index\":-1}')");
  std::vector<StoredCustomProfile> profiles = db().list_column_custom_profiles();
  ASSERT_EQ(profiles.size(), 4u);
  // Names without regard to ASCII case.
  EXPECT_EQ(profiles[0].profile_name, "A rusak");
  EXPECT_EQ(profiles[0].points, Json::array());
  EXPECT_EQ(profiles[0].width_m, 0.4);
  EXPECT_EQ(profiles[1].profile_name, "b lama");
  EXPECT_EQ(profiles[1].shape_type, "polygon");
  EXPECT_EQ(profiles[1].points, Json::parse("[[0,0],[2,0],[2,2]]"));
  EXPECT_EQ(profiles[1].depth_m, 0.4);
  EXPECT_EQ(profiles[2].shape_type, "ring");
  EXPECT_EQ(profiles[2].width_m, 0.4);
  EXPECT_EQ(profiles[2].depth_m, 0.4);
  EXPECT_EQ(profiles[2].insert_node_index, 0);
  EXPECT_EQ(profiles[3].profile_name, "Ñandú");
  Json map = profiles[3].to_json();
  EXPECT_EQ(map.size(), 9u);
  EXPECT_EQ(map["points"].size(), 3u);
}

using SettingsTest = StoreTest;

TEST_F(SettingsTest, CalculationSettingsStartWithTheExactDefaults) {
  Json settings = db().get_bex_settings();
  // Compared as text because JSON equality takes 5 and 5.0 for the same: the dump also fixes which
  // settings are whole numbers and which are reals, and the order of the keys.
  EXPECT_EQ(settings.dump(),
            R"({"loss_concrete":5.0,"loss_steel":5.0,"loss_formwork":10.0,"steel_grade":390,"reuse_plywood":8,)"
            R"("reuse_wood":15,"loss_stirrup":false,"splice_overlap_factor":1.3,"cover_above_ground_cm":2.5,)"
            R"("cover_buried_cm":7.0})");
  exec("DELETE FROM bex_settings");
  EXPECT_EQ(db().get_bex_settings(), settings);
}

TEST_F(SettingsTest, SavedSettingsReadBackWithDefaultsForMissingKeys) {
  // Each key falls back alone: "12" is read as the number 12, "abc" gives way to 7.0, and
  // loss_steel, not passed, reads 5.0. loss_stirrup reads false although true was passed.
  db().save_bex_settings({{"loss_concrete", 7.5}, {"steel_grade", 240}, {"loss_stirrup", true},
                          {"splice_overlap_factor", 1.0}, {"reuse_wood", "12"}, {"cover_buried_cm", "abc"}});
  Json settings = db().get_bex_settings();
  EXPECT_EQ(settings["loss_concrete"], 7.5);
  EXPECT_EQ(settings["loss_steel"], 5.0);
  EXPECT_EQ(settings["steel_grade"], 240);
  EXPECT_EQ(settings["reuse_wood"], 12);
  EXPECT_EQ(settings["loss_stirrup"], false);
  EXPECT_EQ(settings["splice_overlap_factor"], 1.0);
  EXPECT_EQ(settings["cover_buried_cm"], 7.0);
  EXPECT_EQ(count_rows("bex_settings"), 1);

  SQLite::Database connection = db()._connection();
  // The getter gives false even for a stored 1, as the next test shows, so only the column itself
  // can prove that the save wrote 0.
  SQLite::Statement stirrup(connection, "SELECT loss_stirrup FROM bex_settings WHERE id = 1");
  stirrup.executeStep();
  EXPECT_EQ(stirrup.getColumn(0).getInt(), 0);
}

TEST_F(SettingsTest, ZeroOrMissingFactorsReadAsTheirDefaults) {
  // A zero cover or a NULL counts as not set, so 0 cm reads as 2.5 or 7.0. loss_stirrup differs:
  // its 1 is set, and still reads false.
  exec("UPDATE bex_settings SET cover_above_ground_cm = 0, cover_buried_cm = 0, splice_overlap_factor = NULL, "
       "loss_stirrup = 1, loss_steel = NULL");
  Json settings = db().get_bex_settings();
  EXPECT_EQ(settings["cover_above_ground_cm"], 2.5);
  EXPECT_EQ(settings["cover_buried_cm"], 7.0);
  EXPECT_EQ(settings["splice_overlap_factor"], 1.3);
  EXPECT_EQ(settings["loss_stirrup"], false);
  EXPECT_EQ(settings["loss_steel"], 5.0);
}

TEST_F(SettingsTest, SavingRecreatesAMissingSettingsRow) {
  // A bare UPDATE would match no row here and lose the value without an error, so the save has to
  // put the row back.
  exec("DELETE FROM bex_settings");
  db().save_bex_settings({{"loss_formwork", 15.0}});
  EXPECT_EQ(count_rows("bex_settings"), 1);
  EXPECT_EQ(db().get_bex_settings()["loss_formwork"], 15.0);
}

TEST_F(SettingsTest, AppSettingsStoreJsonValues) {
  EXPECT_EQ(db().get_setting("missing", "fallback"), "fallback");
  EXPECT_TRUE(db().get_setting("missing").is_null());

  // 2.0 is among the values because it must not come back as the whole number 2. The equality
  // check would let that pass, hence the check of the number kind after it.
  const Json values[] = {Json(12), Json(2.0), Json("teks ü"), Json({{"a", {1, 2}}}), Json(true), Json(nullptr)};
  for (const Json& value : values) {
    SCOPED_TRACE(value.dump());
    db().set_setting("key", value);
    // The default tells a stored null from a missing key: with null stored, null has to come back
    // and not "fallback".
    Json read = db().get_setting("key", "fallback");
    EXPECT_EQ(read, value);
    EXPECT_EQ(read.is_number_float(), value.is_number_float());
  }
  EXPECT_EQ(count_rows("app_settings"), 1);

  // A text that is not JSON is returned as it stands. A NULL value still has a row, so it reads as
  // null and the default 5 is not used.
  exec("INSERT INTO app_settings (key, value) VALUES ('raw', 'bukan json'), ('nul', NULL)");
  EXPECT_EQ(db().get_setting("raw"), "bukan json");
  EXPECT_TRUE(db().get_setting("nul", 5).is_null());
  Json all = db().get_all_settings();
  EXPECT_EQ(all.dump(), R"({"key":null,"nul":null,"raw":"bukan json"})");
}

TEST_F(SettingsTest, ReadsStayExactWhoeverWroteAndUnchangedValuesAreNotWrittenAgain) {
  auto stored_at = [&] {
    SQLite::Database connection = db()._connection();
    SQLite::Statement statement(connection, "SELECT updated_at FROM app_settings WHERE key = 'k'");
    return statement.executeStep() ? statement.getColumn(0).getString() : std::string();
  };
  // Read back as a fresh store reads it: whole numbers from 0 up unsigned, a real that
  // is not finite as null.
  for (const Json& value : {Json{{"n", 5}, {"m", -3}, {"r", 2.0}, {"list", {1, "a"}}}, Json{{"nan", std::nan("")}}}) {
    db().set_setting("k", value);
    for (int read = 0; read < 2; ++read) {
      Json got = db().get_setting("k");
      Json fresh = Database(db().db_path()).get_setting("k");
      EXPECT_EQ(got.dump(), fresh.dump());
      // The dumps can agree where the types do not: 5 prints alike signed or unsigned, and a real
      // NaN prints as null. So the type of each top-level value is compared as well.
      for (const auto& [key, item] : got.items()) EXPECT_EQ(item.type(), fresh[key].type()) << key;
    }
  }
  // The loop left the NaN map in the row. The first map is put back so that the save below repeats
  // what is stored.
  db().set_setting("k", Json{{"n", 5}, {"m", -3}, {"r", 2.0}, {"list", {1, "a"}}});

  // The same value again writes nothing: the row keeps its time.
  exec(std::string("UPDATE app_settings SET updated_at = '") + kOldTime + "' WHERE key = 'k'");
  db().set_setting("k", Json{{"n", 5}, {"m", -3}, {"r", 2.0}, {"list", {1, "a"}}});
  EXPECT_EQ(stored_at(), kOldTime);
  db().set_setting("k", Json{{"n", 6}});
  EXPECT_NE(stored_at(), kOldTime);

  // Another writer's change is read, not an earlier parse.
  exec(R"(UPDATE app_settings SET value = '{"n":7}' WHERE key = 'k')");
  EXPECT_EQ(db().get_setting("k"), (Json{{"n", 7}}));
  exec("UPDATE app_settings SET value = 'teks' WHERE key = 'k'");
  EXPECT_EQ(db().get_setting("k"), "teks");
}

// Texts written as they are read and compared as stored, whoever changed them since.
TEST_F(SettingsTest, SettingTextsAreWrittenReadAndComparedAsStored) {
  EXPECT_FALSE(db().get_setting_text("t").has_value());
  EXPECT_FALSE(db().setting_text_is("t", ""));
  const std::string text = Json{{"a", "\xC3\xBC"}, {"n", 1}}.dump(-1, ' ', true);
  db().set_setting_texts({{"t", text}, {"u", "[1,2]"}});
  EXPECT_EQ(db().get_setting_text("t"), text);
  EXPECT_TRUE(db().setting_text_is("t", text));
  EXPECT_FALSE(db().setting_text_is("t", text + " "));
  EXPECT_EQ(db().get_setting("t"), (Json{{"a", "\xC3\xBC"}, {"n", 1}}));
  EXPECT_EQ(db().get_setting("u"), Json::array({1, 2}));

  // A text written over a value read before is what the next read gives.
  db().set_setting("t", Json{{"n", 2}});
  EXPECT_EQ(db().get_setting("t"), (Json{{"n", 2}}));
  db().set_setting_texts({{"t", text}});
  EXPECT_EQ(db().get_setting("t"), (Json{{"a", "\xC3\xBC"}, {"n", 1}}));

  exec(R"(UPDATE app_settings SET value = '{"n":7}' WHERE key = 't')");
  EXPECT_FALSE(db().setting_text_is("t", text)) << "another writer's text";
  EXPECT_TRUE(db().setting_text_is("t", R"({"n":7})"));
  // Inside the transaction the store sees its own write; the exception then undoes it. Whatever
  // the store remembers of the text must go with it, or the comparison after would still find the
  // undone one.
  EXPECT_THROW(db().in_one_transaction([&] {
    db().set_setting_texts({{"t", text}});
    EXPECT_TRUE(db().setting_text_is("t", text));
    throw std::runtime_error("batal");
  }, Database::WhenBodyFails::write_nothing), std::runtime_error);
  EXPECT_TRUE(db().setting_text_is("t", R"({"n":7})")) << "the undone write is gone";
  exec("UPDATE app_settings SET value = NULL WHERE key = 't'");
  EXPECT_FALSE(db().get_setting_text("t").has_value());
}

TEST_F(SettingsTest, ValueWithoutJsonFormFailsAndStoresNothing) {
  db().set_setting("key", "lama");
  // Json takes the bytes 0xFF 0xFE unchecked, but they are not UTF-8 and have no JSON text. The
  // save has to fail before it touches the row, so that the old value survives.
  EXPECT_THROW(db().set_setting("key", std::string("\xff\xfe")), InvalidInputError);
  EXPECT_EQ(db().get_setting("key"), "lama");
}

}  // namespace
}  // namespace kalvoro::test
