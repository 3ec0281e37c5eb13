// Drawing references: derived names and types, one primary per project, promotion.
#include "store_fixture.h"

namespace kalvoro::test {
namespace {

// Checks how the store files drawing references under a project: what it derives from a path,
// which reference is primary, and what happens to that flag on insert, on request and on delete.
// Each test starts from a fresh project made in SetUp, after the base fixture is set up, since
// creating the project needs its store. The tests act through db() and then read the whole list
// back, so a stray second primary shows up as well as a missing one.
class ReferencesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    project_ = db().create_project("Gedung");
  }
  // Returns the ids of all flagged rows in list order, not just the first, so comparing with a
  // one-element vector proves both which reference is primary and that no other is.
  std::vector<long long> primaries() {
    std::vector<long long> ids;
    for (const auto& reference : db().list_project_references(project_)) {
      if (reference.is_primary) ids.push_back(reference.id);
    }
    return ids;
  }
  long long project_ = 0;
};

TEST_F(ReferencesTest, NamesTypesAndPathsAreDerived) {
  struct Case {
    const char* path;
    ReferenceDetails details;
    const char* stored_path;
    const char* file_name;
    const char* file_type;
  };
  // The type is the extension in capitals, or FILE when nothing follows a dot or the only dot
  // leads the name. Details given by the caller are trimmed but keep their case: " dwg " becomes
  // "dwg", not "DWG".
  const Case cases[] = {
      {"gambar//denah/./Denah Lt1.pdf", {}, "gambar/denah/Denah Lt1.pdf", "Denah Lt1.pdf", "PDF"},
      {"/arsip/README", {}, "/arsip/README", "README", "FILE"},
      {"/arsip/.hidden", {}, "/arsip/.hidden", ".hidden", "FILE"},
      {"/", {}, "/", "reference", "FILE"},
      {"a/potongan.dwg", {.file_name = "  Potongan A  ", .file_type = " dwg "}, "a/potongan.dwg", "Potongan A", "dwg"},
      {"a/foto.", {}, "a/foto.", "foto.", "FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    long long id = db().add_project_reference(project_, c.path, c.details);
    for (const auto& reference : db().list_project_references(project_)) {
      if (reference.id != id) continue;
      EXPECT_EQ(reference.file_path, c.stored_path);
      EXPECT_EQ(reference.file_name, c.file_name);
      EXPECT_EQ(reference.file_type, c.file_type);
      EXPECT_EQ(reference.revision, "");
      EXPECT_EQ(reference.project_id, project_);
    }
  }
}

TEST_F(ReferencesTest, ExactlyOnePrimaryIsKept) {
  long long first = db().add_project_reference(project_, "a.pdf");
  EXPECT_EQ(primaries(), std::vector<long long>{first});
  long long second = db().add_project_reference(project_, "b.pdf");
  EXPECT_EQ(primaries(), std::vector<long long>{first});
  long long third = db().add_project_reference(project_, "c.pdf", {.is_primary = true});
  EXPECT_EQ(primaries(), std::vector<long long>{third});

  // Primary first, then the newest: same second, so the highest id.
  std::vector<ReferenceRecord> list = db().list_project_references(project_);
  // Stops here on a wrong size, because the lines below index the list.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, third);
  EXPECT_EQ(list[1].id, second);
  EXPECT_EQ(list[2].id, first);
  EXPECT_EQ(db().get_primary_project_reference(project_)->id, third);

  db().set_primary_project_reference(project_, first);
  EXPECT_EQ(primaries(), std::vector<long long>{first});

  // A reference of another project is not made primary here; the project is left
  // without one, as asked.
  long long other_project = db().create_project("Lain");
  long long foreign = db().add_project_reference(other_project, "x.pdf");
  db().set_primary_project_reference(project_, foreign);
  EXPECT_TRUE(primaries().empty());
  EXPECT_FALSE(db().get_primary_project_reference(project_));
  EXPECT_TRUE(db().get_primary_project_reference(other_project));
}

TEST_F(ReferencesTest, DeletingThePrimaryPromotesTheMostRecentlyUpdated) {
  long long first = db().add_project_reference(project_, "a.pdf");
  long long second = db().add_project_reference(project_, "b.pdf");
  long long third = db().add_project_reference(project_, "c.pdf");
  {
    // The second was edited most recently.
    SQLite::Database connection = db()._connection();
    // Backdates every row but the second. The third still has the highest id, so promotion by id
    // instead of update time would pick it and fail the test.
    SQLite::Statement statement(connection, "UPDATE project_references SET updated_at = ? WHERE id <> ?");
    statement.bind(1, std::string(kOldTime));
    statement.bind(2, static_cast<int64_t>(second));
    statement.exec();
  }
  // The first reference became primary by being added to an empty project, so deleting it is what
  // triggers the promotion.
  db().delete_project_reference(first);
  EXPECT_EQ(primaries(), std::vector<long long>{second});

  db().delete_project_reference(third);  // not primary: nothing promoted
  EXPECT_EQ(primaries(), std::vector<long long>{second});
  db().delete_project_reference(second);
  EXPECT_TRUE(db().list_project_references(project_).empty());
  db().delete_project_reference(123456);  // missing: nothing happens
}

}  // namespace
}  // namespace kalvoro::test
