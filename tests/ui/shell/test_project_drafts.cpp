// Project drafts without a window: the drafts older versions stored under their own keys
// are folded into today's forms, a draft is restored once per project, a failed restore
// is offered again, and saving writes every form's draft.
#include <gtest/gtest.h>

#include <QPointer>

#include <memory>
#include <stdexcept>

#include "core/store/database.h"
#include "ui/forms/base_form.h"
#include "ui/shell/project_drafts.h"

namespace kalvoro::ui {
namespace {

class DraftForm : public BaseForm {
 public:
  explicit DraftForm(const QString& key) : BaseForm(key, key) {}
  Json draft = Json::object();
  bool fail_restore = false;
  int restores = 0;
  Json export_draft_data() override { return draft; }
  void restore_draft_data(const Json& data) override {
    if (fail_restore) throw std::runtime_error("restore rusak");
    ++restores;
    draft = data;
  }
};

TEST(ProjectDrafts, OlderKeysAreFoldedIntoTodaysForms) {
  // Both values serve as stored input and again inside the expected result, so a case passes only
  // if the older draft is nested unchanged.
  const Json round = {{"roundColMark", "RC-1"}};
  const Json retwall = {{"retMark", "RW-1"}};
  const struct {
    const char* name;
    Json stored;
    const char* form_key;
    Json expected;
  } cases[] = {
      {"own draft only", {{"beam", {{"beamMark", "B-1"}}}}, "beam", {{"beamMark", "B-1"}}},
      {"round columns join the column draft", {{"column", {{"colMark", "C-1"}}}, {"roundcolumn", round}}, "column",
       {{"colMark", "C-1"}, {"roundDraft", round}}},
      {"the column's own round draft wins", {{"column", {{"roundDraft", 1}}}, {"roundcolumn", round}}, "column",
       {{"roundDraft", 1}}},
      {"a lone retaining wall opens the wall form on it", {{"retwall", retwall}}, "wall",
       {{"wallType", "retwall"}, {"retwallDraft", retwall}}},
      {"beside a wall draft it is kept aside", {{"wall", {{"wallMark", "W-1"}}}, {"retwall", retwall}}, "wall",
       {{"wallMark", "W-1"}, {"retwallDraft", retwall}}},
      {"empty older drafts are ignored", {{"roundcolumn", Json::object()}}, "column", Json::object()},
      {"nothing stored", Json::object(), "slab", Json::object()},
  };
  // Each case gets its own ProjectDrafts, so nothing set for one case can reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectDrafts drafts;
    for (const auto& [key, value] : c.stored.items()) drafts.set(QString::fromStdString(key), value);
    // In the second case `column` holds colMark C-1 and `roundcolumn` holds roundColMark RC-1.
    // Asking for `column` gives C-1 with the round draft nested under `roundDraft`.
    EXPECT_EQ(drafts.draft_for(c.form_key), c.expected);
  }
}

TEST(ProjectDrafts, RestoresOncePerProjectAndSavesEveryForm) {
  Database& store = get_database();
  const long long project = store.create_project("Draft Uji", "Bandung", std::string("2026-01-02"));
  // Stored before `load`, so the restore below has something to offer.
  store.save_project_draft(project, "slab", Json{{"slabMark", "S-9"}});

  ProjectDrafts drafts;
  drafts.load(&store, project);
  std::unique_ptr<DraftForm> slab(BaseForm::create<DraftForm>("slab"));
  slab->fail_restore = true;
  EXPECT_FALSE(drafts.restore_into("slab", slab.get()));
  EXPECT_FALSE(drafts.was_restored("slab")) << "a failed restore is offered again";
  slab->fail_restore = false;
  EXPECT_TRUE(drafts.restore_into("slab", slab.get()));
  // The third call returns false because the second one succeeded. The counter staying at 1 shows
  // the form was not touched again.
  EXPECT_FALSE(drafts.restore_into("slab", slab.get()));
  EXPECT_EQ(slab->restores, 1);
  EXPECT_EQ(slab->draft, (Json{{"slabMark", "S-9"}}));

  slab->draft = Json{{"slabMark", "S-NEW"}};
  std::unique_ptr<DraftForm> beam(BaseForm::create<DraftForm>("beam"));
  beam->draft = Json::array({1});  // not a map: stored as an empty draft
  // A default QPointer is null, as it would be once its form is destroyed, so `save` has to cope
  // with a registered key that has no form behind it.
  QPointer<BaseForm> gone;
  drafts.save(store, project, {{"slab", slab.get()}, {"beam", beam.get()}, {"wall", gone}}, true);
  // The whole object is compared, which also proves that the null `wall` form left no entry, while
  // the array from `beam` became an empty object.
  EXPECT_EQ(store.get_project_drafts(project), (Json{{"beam", Json::object()}, {"slab", {{"slabMark", "S-NEW"}}}}));
  // Saving updates the drafts held in memory too, so S-NEW replaces the S-9 that was loaded.
  EXPECT_EQ(drafts.all().at("slab"), (Json{{"slabMark", "S-NEW"}}));

  // Another project: nothing held, and every form may restore again.
  drafts.load(&store, std::nullopt);
  EXPECT_EQ(drafts.all(), Json::object());
  EXPECT_FALSE(drafts.was_restored("slab"));
}

}  // namespace
}  // namespace kalvoro::ui
