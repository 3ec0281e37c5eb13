// The project session without a window: what it holds after open, recompute, reference
// and workbook reads, and that clearing leaves nothing behind.
#include <gtest/gtest.h>

#include <QDir>

#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/store/database.h"
#include "support/element_payloads.h"
#include "support/test_env.h"
#include "ui/shell/project_session.h"

namespace kalvoro::ui {
namespace {

using ::kalvoro::test::beam_b01;

class ProjectSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = &get_database();
    project_id = db->create_project("Sesi Uji " + std::to_string(++counter), "Bandung", std::string("2026-01-02"));
    session.set_store(db);
    session.open(project_id, db->get_project(project_id));
  }

  static inline int counter = 0;
  Database* db = nullptr;
  long long project_id = 0;
  ProjectSession session;
  engine::Calculator calculator;
};

TEST_F(ProjectSessionTest, RecomputeRebuildsEveryStoredItemInOrderAndDescribesTheRest) {
  const long long first = db->add_item(project_id, "beam", beam_b01());
  const long long unknown = db->add_item(project_id, "floor_finish", Json{{"ffMark", "F-1"}});
  Json broken = beam_b01({{"beamMark", "B-02"}});
  broken["beamWidth"] = "lebar";
  const long long broken_id = db->add_item(project_id, "beam", broken);
  const long long last = db->add_item(project_id, "slab", ::kalvoro::test::element_payload("slab"));

  std::size_t seen = 0;
  const QStringList issues =
      session.recompute_items(calculator, [&](const std::vector<ItemRecord>& stored) { seen = stored.size(); });
  EXPECT_EQ(seen, 4u) << "the hook sees every stored item before any calculation";
  ASSERT_EQ(session.items().size(), 2u);
  EXPECT_EQ(session.items()[0].element_key, "beam");
  EXPECT_EQ(session.items()[0].source_item_id, first);
  EXPECT_EQ(session.items()[0].source_data["beamMark"], "B-01");
  EXPECT_EQ(session.items()[1].source_item_id, last);
  ASSERT_EQ(issues.size(), 2);
  EXPECT_EQ(issues[0], QString("floor_finish [ID %1]: Tipe elemen tidak dikenali: floor_finish").arg(unknown));
  EXPECT_EQ(issues[1], QString("Beam [ID %1]: Nilai beamWidth bukan angka: \"lebar\"").arg(broken_id));

  // Reported once per distinct list; an empty list forgets.
  EXPECT_TRUE(session.issues_are_new(issues));
  EXPECT_FALSE(session.issues_are_new(issues));
  EXPECT_TRUE(session.issues_are_new({issues[0]}));
  EXPECT_FALSE(session.issues_are_new({}));
  EXPECT_FALSE(session.reported_issues().has_value());

  // The store is the only truth: a second recompute starts afresh.
  db->delete_all_items(project_id);
  EXPECT_TRUE(session.recompute_items(calculator).isEmpty());
  EXPECT_TRUE(session.items().empty());
}

TEST_F(ProjectSessionTest, ReferencesAndLinkedWorkbookAreReadFromTheStore) {
  EXPECT_FALSE(session.primary_reference().has_value());
  EXPECT_FALSE(session.linked_workbook().linked());
  db->add_project_reference(project_id, "/gambar/denah.pdf");
  const long long second = db->add_project_reference(project_id, "/gambar/potongan.pdf");
  session.refresh_references();
  ASSERT_EQ(session.references().size(), 2u);
  ASSERT_TRUE(session.primary_reference().has_value());
  db->set_primary_project_reference(project_id, second);
  session.refresh_references();
  EXPECT_EQ(session.primary_reference()->id, second);

  const QString workbook = QDir(to_qstring(::kalvoro::test::make_temp_dir("session").string())).filePath("uji.xlsx");
  session.store_linked_workbook(workbook, QString("2026-01-03 10:00:00"));
  const ExcelLinkInfo link = session.linked_workbook();
  EXPECT_TRUE(link.linked());
  EXPECT_FALSE(link.exists) << "nothing was written at the path";
  EXPECT_EQ(link.path, workbook);
  EXPECT_EQ(link.last_export, std::optional<std::string>("2026-01-03 10:00:00"));

  session.clear();
  EXPECT_FALSE(session.has_project());
  EXPECT_TRUE(session.references().empty());
  EXPECT_FALSE(session.linked_workbook().linked());
  session.refresh_references();  // nothing to read without a project
  EXPECT_TRUE(session.references().empty());
}

}  // namespace
}  // namespace kalvoro::ui
