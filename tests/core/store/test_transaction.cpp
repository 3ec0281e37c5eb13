// Several operations of the store in one transaction: each still all or nothing, all of
// them written by one commit, a failing body keeping what its completed operations wrote,
// a failed commit or a process that dies before it leaving the store as it was.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "store_fixture.h"
#include "support/store_rows.h"

namespace kalvoro {
namespace {

class TransactionTest : public test::StoreTest {
 protected:
  std::string rows() { return test::store_rows(db()); }

  // A table whose rows must name a project by the end of the transaction: a dangling
  // row makes the commit itself fail.
  void add_commit_check() {
    exec("CREATE TABLE commit_check (project_id INTEGER REFERENCES projects(id) DEFERRABLE INITIALLY DEFERRED)");
  }
  void break_the_commit() { db()._lease().connection().exec("INSERT INTO commit_check VALUES (999999)"); }

  void write_a_commit(long long project, long long item) {
    db().update_item(item, "beam", Json{{"beamMark", "B-2"}});
    db().set_settings({{"family_templates_v1", Json{{"beam", {{"B", {{"w", 1}}}}}}}, {"last_used_family_v1", Json{{"beam", "B"}}}});
    db().save_project_drafts(project, {{"beam", Json{{"typed", 2}}}});
  }
};

TEST_F(TransactionTest, OperationsJoinOneTransactionAndSeeTheirOwnWrites) {
  const long long project = db().create_project("Satu");
  const long long item = db().add_item(project, "beam", Json{{"beamMark", "B-1"}});
  db().in_one_transaction([&] {
    write_a_commit(project, item);
    EXPECT_EQ(db().get_item(item)->data["beamMark"], "B-2") << "reads inside see the writes";
    EXPECT_EQ(db().get_setting("last_used_family_v1"), (Json{{"beam", "B"}}));
    // Another connection sees none of it before the commit.
    SQLite::Database other = db()._connection();
    EXPECT_EQ(other.execAndGet("SELECT COUNT(*) FROM project_drafts").getInt(), 0);
  });
  EXPECT_EQ(db().get_items(project)[0].data["beamMark"], "B-2");
  EXPECT_EQ(db().get_project_drafts(project)["beam"]["typed"], 2);
  EXPECT_EQ(db().get_setting("family_templates_v1")["beam"]["B"]["w"], 1);

  // Nested, the inner one joins the outer.
  db().in_one_transaction([&] {
    db().in_one_transaction([&] { db().add_item(project, "slab", Json{{"slabMark", "S-1"}}); });
    EXPECT_EQ(db().get_items(project).size(), 2u);
  });
  EXPECT_EQ(db().get_items(project).size(), 2u);
}

TEST_F(TransactionTest, AFailingOperationLeavesNoTraceAndTheCompletedOnesStay) {
  const long long project = db().create_project("Dua");
  const long long item = db().add_item(project, "beam", Json{{"beamMark", "B-1"}});
  exec("CREATE TRIGGER refuse_drafts BEFORE INSERT ON project_drafts BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");
  // The project touch of the failing draft save goes with it; the update before it stays.
  EXPECT_THROW(db().in_one_transaction([&] { write_a_commit(project, item); }), OperationError);
  EXPECT_EQ(db().get_items(project)[0].data["beamMark"], "B-2");
  EXPECT_EQ(db().get_setting("last_used_family_v1"), (Json{{"beam", "B"}}));
  EXPECT_TRUE(db().get_project_drafts(project).empty());
  // A refused value and a failure of the body's own work pass on the same way.
  EXPECT_THROW(db().in_one_transaction([&] {
    db().add_item(project, "slab", Json{{"slabMark", "S-1"}});
    db().update_item(424242, "beam", Json::object());
  }), InvalidInputError);
  EXPECT_EQ(db().get_items(project).size(), 2u);
  EXPECT_THROW(db().in_one_transaction([&] {
    db().add_item(project, "slab", Json{{"slabMark", "S-2"}});
    throw std::runtime_error("form rusak");
  }), std::runtime_error);
  EXPECT_EQ(db().get_items(project).size(), 3u);
  // The store goes on working afterwards.
  exec("DROP TRIGGER refuse_drafts");
  db().save_project_draft(project, "beam", Json{{"typed", 3}});
  EXPECT_EQ(db().get_project_drafts(project)["beam"]["typed"], 3);
}

TEST_F(TransactionTest, ABodyThatMustWriteAllOrNothingLeavesTheStoreAsItWasWhenItFails) {
  const long long project = db().create_project("Lima");
  const long long item = db().add_item(project, "beam", Json{{"beamMark", "B-1"}});
  db().get_items(project);  // the held items, which must not keep the undone writes
  const std::string before = rows();
  exec("CREATE TRIGGER refuse_drafts BEFORE INSERT ON project_drafts WHEN NEW.element_type = 'refused' "
       "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");
  struct Case {
    const char* name;
    std::function<void()> fail;
  };
  const std::vector<Case> cases{
      {"a failing operation", [&] { db().save_project_drafts(project, {{"refused", Json{{"typed", 1}}}}); }},
      {"a refused value", [&] { db().update_item(424242, "beam", Json::object()); }},
      {"the body's own failure", [] { throw std::runtime_error("form rusak"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ANY_THROW(db().in_one_transaction([&] {
      write_a_commit(project, item);
      db().add_item(project, "slab", Json{{"slabMark", "S-1"}});
      c.fail();
    }, Database::WhenBodyFails::write_nothing));
    EXPECT_EQ(rows(), before);
    ASSERT_EQ(db().get_items(project).size(), 1u);
    EXPECT_EQ(db().get_items(project)[0].data["beamMark"], "B-1");
    EXPECT_TRUE(db().get_project_drafts(project).empty());
  }
  // A body that goes through is written whole, and the store goes on working.
  db().in_one_transaction([&] { write_a_commit(project, item); }, Database::WhenBodyFails::write_nothing);
  EXPECT_EQ(db().get_items(project)[0].data["beamMark"], "B-2");
  EXPECT_EQ(db().get_project_drafts(project)["beam"]["typed"], 2);
}

TEST_F(TransactionTest, AFailedCommitLeavesTheStoreAsItWas) {
  const long long project = db().create_project("Tiga");
  const long long item = db().add_item(project, "beam", Json{{"beamMark", "B-1"}});
  add_commit_check();
  const std::string before = rows();
  EXPECT_THROW(db().in_one_transaction([&] {
    write_a_commit(project, item);
    break_the_commit();
  }), OperationError);
  EXPECT_EQ(rows(), before);
  // Also when the body failed as well: its own error passes on.
  EXPECT_THROW(db().in_one_transaction([&] {
    write_a_commit(project, item);
    break_the_commit();
    throw std::runtime_error("form rusak");
  }), std::runtime_error);
  EXPECT_EQ(rows(), before);
  write_a_commit(project, item);
  EXPECT_EQ(db().get_items(project)[0].data["beamMark"], "B-2");
}

TEST_F(TransactionTest, AProcessThatDiesBeforeTheCommitLeavesTheStoreAsItWas) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const long long project = db().create_project("Empat");
  const long long item = db().add_item(project, "beam", Json{{"beamMark", "B-1"}});
  const std::string before = rows();
  EXPECT_EXIT(
      {
        // A store of its own: the connection held by the parent is not the child's.
        Database child(db().db_path());
        child.in_one_transaction([&] {
          child.update_item(item, "beam", Json{{"beamMark", "B-2"}});
          child.set_setting("family_templates_v1", Json{{"beam", Json::object()}});
          std::_Exit(7);
        });
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(rows(), before);
  // Each operation outside a transaction is durable on its own, as before.
  EXPECT_EXIT(
      {
        Database child(db().db_path());
        child.update_item(item, "beam", Json{{"beamMark", "B-3"}});
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(db().get_items(project)[0].data["beamMark"], "B-3");
}

TEST_F(TransactionTest, AStoreFileReplacedUnderTheStoreIsOpenedAfresh) {
  db().create_project("Lima");
  // The held connection would still write into the removed file, and nothing would be kept.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db().db_path() + suffix);
  std::ofstream(db().db_path()) << "not a database, just text that fills the header page of the file";
  EXPECT_THROW(db().create_project("Enam"), OperationError);
  EXPECT_THROW(db().get_items(1), OperationError);
}

}  // namespace
}  // namespace kalvoro
