// The structure workspace window: construction through the factory, the start-up project,
// the element tabs with their lazily created forms, and the shared workspace helpers.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/kit/window_fit.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/main_window_test_support.h"
#include "support/test_env.h"
#include "core/common/errors.h"
#include "core/engine/calculator.h"
#include "ui/forms/base_form.h"
#include "ui/shell/bex_settings_panel.h"
#include "ui/shell/project_setup_dialog.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {
namespace {

using test::settle;
using test::WorkspaceTest;

// A window whose tabs and forms are its own, to show that the base construction reaches
// the replacements of the window actually built.
class TwoTabWindow : public MainWindow {
 public:
  // This body runs after the MainWindow constructor, so the count restarts for a new window and
  // holds only calls made once the derived part exists.
  TwoTabWindow() { tabs_asked_before_build = 0; }
  static inline int tabs_asked_before_build = 0;
  std::vector<TabDefinition> get_tab_definitions() const override {
    // The method is const, so it can count only because the counter is a static member.
    ++tabs_asked_before_build;
    return {{"stairs", "Tangga"}, {"footing", "Pondasi"}};
  }
};

// A form that cannot follow the project's items.
class FailingSyncForm : public BaseForm {
 public:
  // Carries the element type "beam" although BrokenFormsWindow hands it out for "column"; the
  // error the test expects names the tab, not this type.
  FailingSyncForm() : BaseForm("beam", "Gagal") {}
  // Offers the synchronisation, so that opening the tab reaches the throwing method below.
  bool offers_sync_with_project_items() const override { return true; }
  void sync_with_project_items(const std::vector<engine::CalculationResult>&) override {
    throw InvalidInputError("sketsa rusak");
  }
};

// A window whose beam form cannot be made and whose column form cannot open.
class BrokenFormsWindow : public MainWindow {
 public:
  std::map<QString, FormFactory> get_form_definitions() const override {
    // Starts from the normal definitions and replaces two keys, so the other tabs keep their
    // working forms.
    auto definitions = MainWindow::get_form_definitions();
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a factory that returns a form pointer.
    definitions["beam"] = [](QWidget*) -> BaseForm* { throw InvalidInputError("default tidak valid"); };
    definitions["column"] = form_factory<FailingSyncForm>();
    return definitions;
  }
};

// Covers two stages of failure with different messages. The beam factory throws, so get_form
// reports it and returns null; the column form is made but throws while its tab is being opened,
// and that report carries the tab's label.
TEST_F(WorkspaceTest, FormsThatFailReportAndLeaveTheTabEmpty) {
  auto* window = open_window<BrokenFormsWindow>(WindowStart::for_routing);
  EXPECT_EQ(window->get_form("beam"), nullptr);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Error");
  EXPECT_EQ(dialogs.records()[0].text, "Failed to load form beam: default tidak valid");

  // Emptied so that the next count of one belongs to the column failure alone.
  dialogs.clear();
  // Index 1 is Column in the standard tab order, where Beam is 0.
  window->load_tab_form(1);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].text, "Gagal membuka tab Column:\nsketsa rusak");
  // The form that failed to open must not stay behind in the tab's layout.
  EXPECT_EQ(window->_tab_widgets["column"]->layout()->count(), 0);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(WorkspaceTest, RememberedProjectThatIsNoWholeNumberStopsAHeadlessStart) {
  get_database().set_setting("last_project_id", "abc");
  EXPECT_THROW(open_window(), std::exception);
  // Takes the unreadable id out again, so that a later start on the same database does not stop on
  // it.
  get_database().set_setting("last_project_id", nullptr);
}

TEST_F(WorkspaceTest, OpensMaximisedWithTheElementTabs) {
  MainWindow* window = open_window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isMaximized());
  EXPECT_EQ(window->windowTitle(), "Kalvoro - Structure Workspace");
  // 1400 x 900, capped at what the screen offers so that the window fits a small laptop.
  EXPECT_EQ(window->minimumSize(), capped_to_area(QSize(1400, 900), available_screen_area(window)));
  // The order matters beyond the labels: other tests pick tabs by index, with Column at 1, Stair
  // at 4 and Footing at 5.
  const QStringList expected = {"Beam", "Column", "Slab", "Wall", "Stair", "Footing", "Tie Beam / Sloof"};
  ASSERT_EQ(window->element_tabs->count(), expected.size());
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(window->element_tabs->tabText(i), expected[i]);
  EXPECT_EQ(window->tab_names.size(), 7u);
  EXPECT_TRUE(window->_forms.empty());  // the first form waits for its timer
  EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(WorkspaceTest, DerivedTabDefinitionsRunDuringConstruction) {
  TwoTabWindow* window = open_window<TwoTabWindow>(WindowStart::for_routing);
  // At least one call is required, not exactly one, because how often the window asks for its tabs
  // is left open.
  EXPECT_GE(TwoTabWindow::tabs_asked_before_build, 1);
  ASSERT_EQ(window->element_tabs->count(), 2);
  EXPECT_EQ(window->element_tabs->tabText(0), "Tangga");
}

TEST_F(WorkspaceTest, FirstTabFormArrivesByTimerAndFormsAreCreatedOnce) {
  MainWindow* window = open_window();
  // Has to outlast the timer that brings the first form; without running the event loop the list
  // would still be empty.
  QTest::qWait(260);
  ASSERT_EQ(window->_forms.size(), 1u);
  EXPECT_EQ(window->_forms[0].first, "beam");
  BaseForm* beam = window->_forms[0].second;
  EXPECT_EQ(beam->parentWidget(), window->_tab_widgets["beam"]);

  // Changing the tab creates its form within this call, so the lookup on the next line needs no
  // wait.
  window->element_tabs->setCurrentIndex(1);
  BaseForm* column = window->created_form("column");
  ASSERT_NE(column, nullptr);
  // Leaving and returning must give the same pointer, two forms in total and a single widget in
  // the column layout; a second creation would break one of these.
  window->element_tabs->setCurrentIndex(0);
  window->element_tabs->setCurrentIndex(1);
  EXPECT_EQ(window->created_form("column"), column);
  EXPECT_EQ(window->_forms.size(), 2u);
  EXPECT_EQ(window->_tab_widgets["column"]->layout()->count(), 1);
  EXPECT_EQ(window->_get_current_form(), column);
}

TEST_F(WorkspaceTest, FormsWithoutTabsAreCreatedButNotPlaced) {
  MainWindow* window = open_window();
  for (const char* key : {"roundcolumn", "retwall"}) {
    BaseForm* form = window->get_form(key);
    ASSERT_NE(form, nullptr) << key;
    // These keys have no tab to hold them, so the form stays without a parent, and asking again
    // returns the same object.
    EXPECT_EQ(form->parentWidget(), nullptr) << key;
    EXPECT_EQ(window->get_form(key), form) << key;
  }
  // An unknown key gives null without a dialog, unlike a known key whose factory throws.
  EXPECT_EQ(window->get_form("nothing"), nullptr);
  EXPECT_TRUE(dialogs.records().empty());
  for (auto& [key, form] : window->_forms) {
    // Qt deletes children together with their parent, but these forms have none, so the test
    // deletes them. Forms placed in a tab are skipped because their parent owns them.
    if (form && !form->parentWidget()) delete form.data();
  }
}

TEST_F(WorkspaceTest, LocalInputButtonFollowsTheFormsChoice) {
  MainWindow* window = open_window();
  window->element_tabs->setCurrentIndex(4);  // Stair keeps its button
  BaseForm* stairs = window->created_form("stairs");
  ASSERT_NE(stairs, nullptr);
  // isVisible is true only if the ancestors are shown too, so the tab has to be current before its
  // button is checked.
  EXPECT_TRUE(stairs->btn_add->isVisible());
  window->element_tabs->setCurrentIndex(5);  // Footing enters through its sketch
  BaseForm* footing = window->created_form("footing");
  ASSERT_NE(footing, nullptr);
  EXPECT_FALSE(footing->btn_add->isVisible());
}

TEST_F(WorkspaceTest, SketchPdfControlsAreOffWithoutAnExportableForm) {
  MainWindow* window = open_window();
  EXPECT_FALSE(window->export_sketch_pdf_btn->isEnabled());
  EXPECT_FALSE(window->export_sketch_pdf_action->isEnabled());
  EXPECT_EQ(window->export_sketch_pdf_btn->toolTip(), "Form aktif tidak memiliki sketch yang bisa diexport ke PDF.");
  // Lets the timer make the first form, to show that the mere presence of a form does not switch
  // the export on.
  QTest::qWait(260);
  EXPECT_FALSE(window->export_sketch_pdf_btn->isEnabled());
}

TEST_F(WorkspaceTest, HeadlessStartWithoutProjectsShowsItsStatusAndNoDialog) {
  MainWindow* window = open_window();
  EXPECT_FALSE(window->current_project_id().has_value());
  EXPECT_EQ(window->status_bar->currentMessage(), "Mode non-interaktif aktif. Project startup tidak dibuka otomatis.");
  EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(WorkspaceTest, StartupOpensTheRememberedProjectElseTheMostRecentActiveOne) {
  Database& store = get_database();
  const long long remembered = make_project("Gedung Ingat");
  const long long other = make_project("Gedung Lain");

  store.set_setting("last_project_id", remembered);
  MainWindow* first = open_window();
  ASSERT_TRUE(first->current_project_id().has_value());
  EXPECT_EQ(*first->current_project_id(), remembered);
  EXPECT_EQ(first->project_name_label->text(), "Gedung Ingat");
  // The rest of the load follows the window's first paint.
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->status_bar->currentMessage().startsWith("Project:"); }, 2000));
  EXPECT_TRUE(first->status_bar->currentMessage().startsWith("Project: Gedung Ingat | Scope: Structure | Items: 0"));

  // An archived remembered project falls back to the most recently updated active one.
  store.archive_project(remembered);
  // Written again after archiving, so that the second start certainly meets the id of an archived
  // project.
  store.set_setting("last_project_id", remembered);
  MainWindow* second = open_window();
  ASSERT_TRUE(second->current_project_id().has_value());
  EXPECT_EQ(*second->current_project_id(), other);
  EXPECT_TRUE(QTest::qWaitFor([&] { return second->status_bar->currentMessage().startsWith("Project:"); }, 2000));
  // Opening the fallback also replaces the remembered id, so the archived project is no longer the
  // one remembered.
  EXPECT_EQ(store.get_setting("last_project_id"), Json(other));
}

TEST_F(WorkspaceTest, RememberedProjectsFormWaitsForItsTabAndArrivesWithTheDraft) {
  Database& store = get_database();
  const long long project = make_project("Gedung Draft");
  store.add_item(project, "beam", Json{{"beamMark", "B-07"}, {"beamFloor", "Lt 1"}});
  // The draft's mark differs from the stored item's B-07, so the text read from the field at the
  // end tells which of the two filled the form.
  store.save_project_draft(project, "beam", Json{{"beamMark", "B-31"}});
  store.set_setting("last_project_id", project);

  MainWindow* window = open_window();
  ASSERT_TRUE(window->current_project_id().has_value());
  // The items are recomputed once the window has been painted, before the tab's form is
  // made: the form is synchronised with them.
  EXPECT_TRUE(window->current_items().empty());
  // That first paint shows the project's link state and the commands its stored item
  // allows, as the load leaves them, not those of a window without a project.
  EXPECT_EQ(window->excel_link_status_label->text(), "Belum linked");
  EXPECT_TRUE(window->export_excel_btn->isEnabled());
  EXPECT_TRUE(window->export_whatsapp_btn->isEnabled());
  EXPECT_TRUE(window->change_excel_link_btn->isEnabled());
  // Updating stays off because the project has no linked workbook yet, while choosing a link is
  // already possible.
  EXPECT_FALSE(window->update_excel_btn->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->current_items().size() == 1u; }, 2000));
  // Not built before the window was first shown; its timer brings it.
  EXPECT_TRUE(window->_forms.empty());
  QTest::qWait(260);
  BaseForm* beam = window->created_form("beam");
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->parentWidget(), window->_tab_widgets["beam"]);
  EXPECT_TRUE(beam->isVisible());
  EXPECT_EQ(beam->field_as<QLineEdit>("beamMark")->text(), "B-31");
}

// The calculation settings come with the settings panel, which is built after the first
// paint; the first recompute must still use what the user saved, as the panel reads it
// (an unknown grade is the usual 390, a zero cover the default one).
TEST_F(WorkspaceTest, FirstRecomputeOfTheRememberedProjectUsesTheSavedSettings) {
  // The last three fields are the values expected in use, not those saved: a saved grade of 400 is
  // expected as 390, and a saved cover of 0.0 as 2.5 cm.
  struct Case {
    const char* name;
    Json saved;
    int grade;
    double splice;
    double cover_above_cm;
  };
  const Case cases[] = {
      {"defaults", Json::object(), 390, 1.3, 2.5},
      {"saved by the user", Json{{"steel_grade", 240}, {"splice_overlap_factor", 1.0}, {"cover_above_ground_cm", 4.0}},
       240, 1.0, 4.0},
      {"read as the panel reads them", Json{{"steel_grade", 400}, {"cover_above_ground_cm", 0.0}}, 390, 1.3, 2.5},
  };
  const Json slab = {{"slabMark", "S-1"}, {"slabFloor", "Lt 2"}, {"slabLength", 14.0}, {"slabWidth", 3.0},
                     {"slabThick", 0.12}};
  // Reduces a result to one comparable number, the sum of length times quantity: 4 bars of 2.0 and
  // 3 bars of 1.5 give 12.5.
  const auto bar_length = [](const engine::CalculationResult& result) {
    double total = 0.0;
    for (const auto& bar : engine::unique_steel_items(result)) total += bar->len * bar->qty;
    return total;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database& store = get_database();
    // Must be saved before the window opens, since the test is about what the first recompute
    // reads.
    store.save_bex_settings(c.saved);
    const long long project = make_project(std::string("Gedung ") + c.name);
    store.add_item(project, "slab", slab);
    store.set_setting("last_project_id", project);

    MainWindow* window = open_window();
    EXPECT_TRUE(window->bex_settings.isNull()) << "not built before the first paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->current_items().size() == 1u; }, 2000));
    EXPECT_FALSE(window->bex_settings.isNull());
    EXPECT_EQ(window->calculator->steel_grade, c.grade);
    EXPECT_EQ(window->calculator->splice_overlap_factor, c.splice);
    // The setting is in centimetres and the calculator works in metres: 4.0 becomes 0.04.
    EXPECT_DOUBLE_EQ(window->calculator->cover_above_ground_m, c.cover_above_cm / 100.0);

    // A second calculator is set up by hand from the expected values, so the window's stored
    // result is checked and not just its settings. Were the items computed before the settings
    // arrived, the fields above could match while the lengths differ.
    engine::Calculator reference;
    reference.loss_stirrup_enabled = false;
    reference.set_steel_grade(c.grade);
    reference.set_splice_overlap_factor(Json(c.splice));
    // No case saves a cover for buried parts, so the panel's default applies throughout.
    reference.set_cover_defaults(Json(c.cover_above_cm), Json(BexSettingsPanel::DEFAULT_COVER_BURIED_CM));
    EXPECT_DOUBLE_EQ(bar_length(window->current_items()[0]), bar_length(reference.calculate_slab(slab)));
  }
  // Clears the last case's settings, which would otherwise stay in the store.
  get_database().save_bex_settings(Json::object());
}

TEST_F(WorkspaceTest, StartupFileComesFirst) {
  Database& store = get_database();
  const long long stored = make_project("Dari Berkas");
  // Exported before the deletion below; afterwards the file is the only source of this project, so
  // finding its name proves that the file was read.
  const Json payload = *store.export_project_to_json(stored);
  store.delete_project(stored);
  const auto folder = kalvoro::test::make_temp_dir("startup_file");
  const QString path = QString::fromStdString((folder / "proyek.dvk").string());
  kalvoro::test::write_file(folder / "proyek.dvk", payload.dump(2));
  // A valid remembered project competes with the file, and the file has to win.
  store.set_setting("last_project_id", make_project("Lain"));

  // The blanks around the path must be trimmed, as the next check shows.
  MainWindow* window = open_window(WindowStart::with_startup_project, "  " + path + "  ");
  EXPECT_EQ(window->startup_project_file, path);
  ASSERT_TRUE(window->current_project().has_value());
  EXPECT_EQ(window->current_project()->name, "Dari Berkas");
}

TEST_F(WorkspaceTest, InteractiveStartWithoutProjectsAsksForANewProject) {
  // Qt chooses its platform plugin when the application object is created, so this does not change
  // the running one; it only makes the start-up code take the session for an interactive one. It
  // is set back right after the window opens.
  qputenv("QT_QPA_PLATFORM", "xcb");
  MainWindow* window = open_window();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ASSERT_FALSE(dialogs.records_of(DialogKind::ModalDialog).empty());
  EXPECT_FALSE(window->current_project_id().has_value());
}

TEST_F(WorkspaceTest, RoutedWindowSkipsTheStartupProject) {
  // The remembered project is a valid one, so only the routing start explains why it is not
  // opened.
  get_database().set_setting("last_project_id", make_project("Tidak Dibuka"));
  MainWindow* window = open_window(WindowStart::for_routing);
  EXPECT_FALSE(window->current_project_id().has_value());
  EXPECT_TRUE(window->isVisible());
}

TEST(WorkspaceHelpers, DisplayNames) {
  // Types are matched without regard to case or outer blanks, so "  ROUNDCOLUMN " gives "Kolom
  // Bulat". An unknown type shows its own trimmed text, and a blank one shows "-".
  const struct {
    const char* type;
    const char* name;
  } cases[] = {
      {"beam", "Beam"},         {"  ROUNDCOLUMN ", "Kolom Bulat"}, {"stairs", "Stair"},
      {"retwall", "RetWall"},   {"tiebeam", "Tie Beam / Sloof"},   {"masonry_wall", "Masonry Wall & Wall Finish"},
      {"floor_finish", "floor_finish"}, {" odd ", "odd"},          {"", "-"},
      {"   ", "-"},
  };
  for (const auto& entry : cases) EXPECT_EQ(element_display_name(entry.type), entry.name) << entry.type;
  EXPECT_EQ(scope_display_name(" Architecture "), "Architecture");
  EXPECT_EQ(scope_display_name("structure"), "Structure");
  // Unlike an element type, an unknown or empty scope is not echoed but falls back to Structure.
  EXPECT_EQ(scope_display_name("landscape"), "Structure");
  EXPECT_EQ(scope_display_name(""), "Structure");
}

TEST(WorkspaceHelpers, RuntimeVersionAndMissingFiles) {
  QCoreApplication::setApplicationVersion(" 3.0.1 ");
  EXPECT_EQ(runtime_app_version(), "3.0.1");
  QCoreApplication::setApplicationVersion("");
  EXPECT_EQ(runtime_app_version(), "0.0.0");
  // Caught by hand because the message itself is checked; FAIL covers the case where nothing is
  // thrown.
  try {
    open_external_file("/no/such/file.xlsx");
    FAIL() << "expected a failure";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()), "File tidak ditemukan:\n/no/such/file.xlsx");
  }
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

// At the first start the user makes an architecture project: its window takes the session,
// and the structure window stays closed, so closing the architecture window ends the program.
TEST_F(WorkspaceTest, AnArchitectureProjectMadeAtTheFirstStartLeavesNoStructureWindow) {
  const auto folder = kalvoro::test::make_temp_dir("first_start_architecture");
  // Answers are queued in the order the start asks for them: first the setup dialog, then the path
  // of the project file. The cast to a reference throws if another dialog comes up first.
  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    auto& setup = dynamic_cast<ProjectSetupDialog&>(dialog);
    setup.name_input->setText("Rumah Arsitek");
    setup.scope_input->setCurrentIndex(setup.scope_input->findText("Architecture"));
    return int(QDialog::Accepted);
  }));
  dialogs.push(ScriptedAnswer::path(QString::fromStdString((folder / "rumah.dvk").string())));
  qputenv("QT_QPA_PLATFORM", "xcb");
  // A guarded pointer, because the event loop deletes this window later and a plain pointer would
  // then dangle.
  QPointer<MainWindow> structure = open_window();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Closed by the hand-over and not shown again after it, before the loop deletes it.
  ASSERT_FALSE(structure.isNull());
  EXPECT_FALSE(structure->isVisible()) << "an empty structure window stays open";
  // Runs the pending events, including the deletion of the closed window, before the remaining
  // windows are counted.
  kalvoro::test::settle();
  EXPECT_TRUE(dialogs.script_errors().empty()) << dialogs.script_errors().join("; ").toStdString();
  std::vector<MainWindow*> shown;
  // The list of top-level widgets also holds hidden ones and other kinds, so only visible main
  // windows are collected; exactly one may remain, the architecture window.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<MainWindow*>(widget); window && window->isVisible()) shown.push_back(window);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->workspace_scope(), "architecture");
  ASSERT_TRUE(shown[0]->current_project().has_value());
  EXPECT_EQ(shown[0]->current_project()->name, "Rumah Arsitek");
}

}  // namespace
}  // namespace kalvoro::ui
