// The masonry form's wall-finish master data as the architecture window merges it from
// the family templates and the project's stored items: which source of a mark wins, the
// mark order and the one material row per material and size whatever their case.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/common/text.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/shell/family_template_manager.h"
#include "ui/shell/main_window_test_support.h"

namespace kalvoro::ui {
namespace {

using test::WorkspaceTest;

// Feeds templates and stored items into a temporary database, loads the project into the
// architecture window and compares the lists the masonry form would be offered. Each case of a
// table goes through the same steps: templates saved, items added, project loaded, lists read,
// templates removed. This helper reduces the returned rows to one column, with an empty text where
// the key is missing.
std::vector<std::string> column(const Json& rows, const char* key) {
  std::vector<std::string> values;
  for (const Json& row : rows) values.push_back(row.value(key, std::string()));
  return values;
}

TEST_F(WorkspaceTest, WallFinishTemplatesAndMaterialsMergeTheirSources) {
  // One window and one store serve all the cases, so each case has to clear away its templates
  // before the next begins.
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  Database& store = get_database();
  using Payloads = std::vector<std::pair<std::string, Json>>;  // element type, payload
  const struct {
    const char* name;
    Payloads templates;
    Payloads items;
    // A display text is the mark, then " | " and the material with its size; a mark without
    // material stands alone. The materials list holds the same material and size without the mark.
    std::vector<std::string> displays;
    std::vector<std::string> materials;
  } cases[] = {
      {"a disabled masonry template offers nothing",
       {{"masonry_wall", {{"mwMark", "T-1"}, {"mwWallFinishEnabled", false}, {"mwCeramicEnabled", true},
                          {"mwWallFinishMaterial", "Keramik"}}}},
       {},
       {},
       {}},
      {"the enabled masonry template wins over the legacy one",
       {{"wall_finish", {{"wfMark", "T-1"}, {"wfType", "Cat Tembok"}}},
        {"masonry_wall", {{"mwMark", "T-1"}, {"mwWallFinishEnabled", true}, {"mwWallFinishMaterial", "Keramik"},
                          {"mwWallFinishSizeLabel", "20x20"}}}},
       {},
       {"T-1 | Keramik 20x20"},
       {"Keramik | 20x20"}},
      {"a legacy template alone",
       {{"wall_finish", {{"wfMark", "T-1"}, {"wfType", "Cat Tembok"}}}},
       {},
       {"T-1 | Cat Tembok"},
       {"Cat Tembok"}},
      {"of two stored items with one mark the older one",
       {},
       {{"masonry_wall", {{"mwMark", "M-1"}, {"mwCeramicMaterial", "Granit"}}},
        {"masonry_wall", {{"mwMark", "M-1"}, {"mwCeramicMaterial", "Marmer"}}}},
       {"M-1 | Granit"},
       {"Granit"}},
      {"marks in character order, one material row whatever the case",
       {},
       {{"masonry_wall", {{"mwMark", "b-1"}, {"mwWallFinishMaterial", "Keramik"}, {"mwWallFinishSizeLabel", "30x30"}}},
        {"masonry_wall", {{"mwMark", "A-1"}, {"mwWallFinishMaterial", "keramik"}, {"mwWallFinishSizeLabel", "30X30"}}},
        {"masonry_wall", {{"mwMark", "a-1"}, {"mwWallFinishEnabled", true}}},
        {"masonry_wall", {{"mwMark", "c-1"}}}},
       // The load keeps an enabled item as its family's template, which then offers the mark.
       {"A-1 | keramik 30X30", "a-1", "b-1 | Keramik 30x30"},
       {"keramik | 30X30"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh project for each case keeps the stored items apart; templates are not tied to a
    // project.
    const long long project = make_project(c.name, "architecture");
    for (const auto& [type, payload] : c.templates) {
      // Saving returns an empty value on failure, and a case with a missing template would prove
      // nothing.
      ASSERT_FALSE(save_family_template(&store, to_qstring(type), payload).isEmpty());
    }
    // The order in the table is the order of storing, so the first item listed is the older one.
    for (const auto& [type, payload] : c.items) store.add_item(project, type, payload);
    // Comes after all the writes, because loading is also the step that turns an enabled stored
    // item into a template.
    window->load_project(project);
    // The comparison includes the order. Capitals sort before small letters, so "A-1" precedes
    // "a-1", and both count as separate marks.
    EXPECT_EQ(column(window->_list_masonry_wall_finish_family_templates(), "display"), c.displays);
    // Here, unlike with marks, case is ignored: "keramik 30X30" and "Keramik 30x30" share one row,
    // which keeps the spelling of the mark that sorts first.
    EXPECT_EQ(column(window->_list_masonry_wall_finish_material_rows(), "display"), c.materials);
    for (const auto& [type, payload] : c.templates) {
      // Each element type stores its mark under its own key, so the key is chosen by type to find
      // the template to delete.
      delete_family_template(&store, to_qstring(type), to_qstring(payload.value(type == "wall_finish" ? "wfMark" : "mwMark", std::string())));
    }
  }
}

}  // namespace
}  // namespace kalvoro::ui
