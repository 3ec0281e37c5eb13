// The items a store keeps between reads: after every kind of change, by this store or by
// anyone else, a read gives exactly what a store opened afresh on the file reads.
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "store_fixture.h"

namespace kalvoro::test {
namespace {

class ItemsCacheTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ids_.clear();
    project_ = db().create_project("Gedung");
    other_project_ = db().create_project("Gudang");
    for (int i = 1; i <= 3; ++i) {
      ids_.push_back(db().add_item(project_, "beam", Json{{"beamMark", "B-" + std::to_string(i)}, {"beamWidth", 0.25}}));
    }
    db().add_item(other_project_, "slab", Json{{"slabMark", "S-1"}});
  }

  static std::string rows_of(const std::vector<ItemRecord>& items) {
    std::ostringstream out;
    for (const ItemRecord& item : items) {
      out << item.id << '|' << item.element_type << '|' << item.data.dump() << '|' << item.created_at << '\n';
    }
    return out.str();
  }
  // What a store that never read the file before reads from it.
  std::string fresh_rows(long long project) { return rows_of(Database(db().db_path()).get_items(project)); }

  // A commit whose own writes succeed and whose COMMIT fails: nothing of it is kept.
  void failed_commit(const std::function<void()>& writes) {
    exec("CREATE TABLE IF NOT EXISTS commit_check "
         "(project_id INTEGER REFERENCES projects(id) DEFERRABLE INITIALLY DEFERRED)");
    EXPECT_THROW(db().in_one_transaction([&] {
      writes();
      db()._lease().connection().exec("INSERT INTO commit_check VALUES (999999)");
    }), OperationError);
  }

  long long project_ = 0;
  long long other_project_ = 0;
  std::vector<long long> ids_;
};

TEST_F(ItemsCacheTest, EveryChangeIsReadAsAFreshStoreReadsIt) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Json changed{{"beamMark", "B-2"}, {"beamWidth", 0.4}};
  const std::vector<Case> cases = {
      {"update", [&] { db().update_item(ids_[1], "tiebeam", changed); }},
      {"insert", [&] { db().add_item(project_, "slab", Json{{"slabMark", "S-9"}}); }},
      {"delete", [&] { db().delete_item(ids_[0]); }},
      {"insert into another project", [&] { db().add_item(other_project_, "beam", changed); }},
      {"all items deleted", [&] { db().delete_all_items(project_); }},
      {"project deleted with its items", [&] { db().delete_project(project_); }},
      {"written by another connection", [&] { exec("UPDATE items SET data = '{\"beamMark\":\"X\"}'"); }},
      {"deleted by another connection", [&] { exec("DELETE FROM items WHERE id = " + std::to_string(ids_[2])); }},
      {"written under the store on its own connection",
       [&] { db()._lease().connection().exec("UPDATE items SET element_type = 'slab'"); }},
      {"a commit whose COMMIT failed", [&] { failed_commit([&] { db().update_item(ids_[1], "beam", changed); }); }},
      {"an insert whose commit failed", [&] { failed_commit([&] { db().add_item(project_, "beam", changed); }); }},
      {"a commit whose body failed after its write", [&] {
         EXPECT_THROW(db().in_one_transaction([&] {
           db().update_item(ids_[0], "beam", changed);
           throw std::runtime_error("form rusak");
         }), std::runtime_error);
       }},
      {"an update of a missing item", [&] { EXPECT_THROW(db().update_item(987654, "beam", changed), InvalidInputError); }},
      {"items moved to another project under the store",
       [&] { exec("UPDATE items SET project_id = " + std::to_string(other_project_)); }},
  };
  // Each change once with nobody holding the store's list, and once with a view of it held
  // across the change: the view stays as it was read, and every read after shows the change.
  for (const bool holding_view : {false, true}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.name) + (holding_view ? ", a view held" : ""));
      SetUp();
      // Both projects read once, so that whatever the store keeps is in use.
      db().get_items(other_project_);
      std::shared_ptr<const std::vector<ItemRecord>> held = db().get_items_view(project_);
      const std::string before = rows_of(*held);
      if (!holding_view) held.reset();
      test.change();
      if (held) {
        EXPECT_EQ(rows_of(*held), before) << "the view held";
      }
      for (const long long project : {project_, other_project_}) {
        EXPECT_EQ(rows_of(db().get_items(project)), fresh_rows(project));
        EXPECT_EQ(rows_of(*db().get_items_view(project)), fresh_rows(project)) << "read again as a view";
      }
    }
  }
}

// The store counts its own connection's item changes from the first read of items on. A
// first read inside a commit that is undone must not leave it trusting a count whose
// triggers the undo took away.
TEST_F(ItemsCacheTest, AFirstReadInsideAnUndoneCommitStillSeesLaterChanges) {
  EXPECT_THROW(db().in_one_transaction([&] {
    db().get_items(project_);
    throw std::runtime_error("form rusak");
  }, Database::WhenBodyFails::write_nothing), std::runtime_error);
  db().get_items(project_);
  db()._lease().connection().exec("UPDATE items SET element_type = 'slab'");
  EXPECT_EQ(rows_of(db().get_items(project_)), fresh_rows(project_));
  db().get_items(project_);
  db()._lease().connection().exec("DELETE FROM items WHERE id = " + std::to_string(ids_[0]));
  EXPECT_EQ(rows_of(db().get_items(project_)), fresh_rows(project_)) << "once counted";
}

TEST_F(ItemsCacheTest, RevisionsTellUnchangedRowsFromChangedOnes) {
  const std::vector<ItemRecord> first = db().get_items(project_);
  ASSERT_EQ(first.size(), 3u);
  for (const ItemRecord& item : first) EXPECT_NE(item.revision, 0u);
  db().update_item(ids_[1], "beam", Json{{"beamMark", "B-2"}, {"beamWidth", 0.3}});
  std::vector<ItemRecord> second = db().get_items(project_);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0].revision, first[0].revision);
  EXPECT_NE(second[1].revision, first[1].revision);
  EXPECT_EQ(second[1].data["beamWidth"], 0.3);
  EXPECT_EQ(second[2].revision, first[2].revision);
  // A change by another connection gives the rows read again new revisions.
  exec("UPDATE items SET data = '{\"beamMark\":\"B-1\",\"beamWidth\":0.5}' WHERE id = " + std::to_string(ids_[0]));
  const std::vector<ItemRecord> third = db().get_items(project_);
  EXPECT_NE(third[0].revision, second[0].revision);
  EXPECT_EQ(third[0].data["beamWidth"], 0.5);
}

// Letting go ahead of what the next read of a list lets go of reads nothing: the kept list,
// whoever's it is, stays with its revisions (another window reusing results by revision
// keeps them), and every read after gives what a fresh store reads.
TEST_F(ItemsCacheTest, LettingGoOfReadPayloadsAheadReadsNothing) {
  const auto revisions = [](const std::vector<ItemRecord>& items) {
    std::vector<std::size_t> all;
    for (const ItemRecord& item : items) all.push_back(item.revision);
    return all;
  };
  struct Case {
    const char* name;
    std::function<void()> between;
    bool list_kept;  // the project's list read before is still the store's
  };
  const std::vector<Case> cases = {
      {"nothing in between", [] {}, true},
      {"another project read in between", [&] { db().get_items_view(other_project_); }, false},
      {"written by another connection", [&] { exec("UPDATE items SET data = '{\"beamMark\":\"X\"}'"); }, false},
      {"written by this store", [&] { db().update_item(ids_[1], "beam", Json{{"beamMark", "B-2"}, {"beamWidth", 0.3}}); },
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SetUp();
    db().get_items_view(project_);
    test.between();
    if (test.list_kept) {
      const std::vector<std::size_t> before = revisions(*db().get_items_view(project_));
      db().forget_read_payloads_of(project_);
      EXPECT_EQ(revisions(*db().get_items_view(project_)), before) << "the list kept, not read again";
    } else {
      // The other project's list is the store's now.
      const std::vector<std::size_t> other_before = revisions(*db().get_items_view(other_project_));
      db().forget_read_payloads_of(project_);
      EXPECT_EQ(revisions(*db().get_items_view(other_project_)), other_before) << "the other list kept";
    }
    for (const long long project : {project_, other_project_}) {
      EXPECT_EQ(rows_of(*db().get_items_view(project)), fresh_rows(project));
    }
  }
}

// The reader forgets the values no kept row holds each time the kept list changed or it
// read since it last forgot, however the list is read after (ahead, or by the next read):
// a value only a deleted or rewritten row held is parsed afresh, under a new number, when
// a row holds it again, exactly as when it was forgotten on every read.
TEST_F(ItemsCacheTest, TheReaderForgetsWhatNoKeptRowHoldsAfterEveryChangeOfTheList) {
  Json sketch = Json::array();
  for (int i = 0; i < 60; ++i) sketch.push_back({{"column_id", "c-" + std::to_string(i)}, {"width", 0.4}});
  const Json column = {{"colMark", "C-1"}, {"colSketchColumns", sketch}};
  struct Case {
    const char* name;
    std::function<void(long long column_id)> change;  // lets go of the one row holding the sketch
  };
  const std::vector<Case> cases = {
      {"deleted", [&](long long id) { db().delete_item(id); }},
      {"rewritten", [&](long long id) { db().update_item(id, "column", {{"colMark", "C-1"}}); }},
  };
  for (const bool ahead : {false, true}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.name) + (ahead ? ", let go ahead" : ""));
      SetUp();
      const long long id = db().add_item(project_, "column", column);
      const std::vector<ItemRecord> first = db().get_items(project_);
      const std::optional<std::size_t> number = first.back().shared_value_number("colSketchColumns");
      ASSERT_TRUE(number);
      // Forgotten twice over with no read between: the second changes nothing.
      db().forget_read_payloads_of(project_);
      db().get_items_view(project_);
      EXPECT_EQ(db().get_items(project_).back().shared_value_number("colSketchColumns"), number);
      test.change(id);
      if (ahead) db().forget_read_payloads_of(project_);
      db().get_items_view(project_);
      db().add_item(project_, "column", column);
      const std::vector<ItemRecord> after = db().get_items(project_);
      ASSERT_TRUE(after.back().shared_value_number("colSketchColumns"));
      EXPECT_NE(after.back().shared_value_number("colSketchColumns"), number) << "read afresh";
      EXPECT_EQ(rows_of(after), fresh_rows(project_));
    }
  }
}

TEST_F(ItemsCacheTest, AStoreFileReplacedIsReadAfresh) {
  db().get_items(project_);
  // Another store with other items takes the file's place.
  const std::filesystem::path other_path = folder_ / "other.db";
  {
    Database other(other_path.string());
    const long long project = other.create_project("Lain");
    ASSERT_EQ(project, project_);
    other.add_item(project, "footing", Json{{"footMark", "F-1"}});
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db().db_path() + suffix);
  std::filesystem::copy_file(other_path, db().db_path());
  const std::vector<ItemRecord> items = db().get_items(project_);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].element_type, "footing");

  // A broken file gives a clear error, never the items read before.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db().db_path() + suffix);
  std::ofstream(db().db_path()) << "not a database, just text that fills the header page of the file";
  EXPECT_THROW(db().get_items(project_), OperationError);
}

}  // namespace
}  // namespace kalvoro::test
