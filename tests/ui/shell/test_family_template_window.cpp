// Family templates and help commands in the workspace window: the mark recall, the apply
// callback of the manager, the predicted family of a new form, the manager command, and
// the help dialogs opened through the dialog seam.
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QStatusBar>
#include <QTabWidget>

#include <memory>

#include "core/common/text.h"
#include "ui/forms/base_form.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/beam_multispan_help_dialog.h"
#include "ui/shell/external_links.h"
#include "ui/shell/family_template_manager.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/shell/rules_dialog.h"

namespace kalvoro::ui {
namespace {

using test::settle;
using test::WorkspaceTest;

// A column form answers its shape through an invokable _is_round_column_shape.
class ShapeForm : public BaseForm {
  Q_OBJECT

 public:
  ShapeForm() : BaseForm("column", "Column") {}
  // The round-column check finds this method by name on the meta-object, so it needs both
  // Q_INVOKABLE and the Q_OBJECT above; the moc include at the end of the file supplies that
  // meta-object.
  Q_INVOKABLE bool _is_round_column_shape() const { return round; }
  // Flipped between two calls on the same form, which shows that the shape is asked for anew at
  // each call.
  bool round = false;
};

class FamilyWindowTest : public WorkspaceTest {
 protected:
  // Both family settings are emptied before the window opens and the project loads, so no template
  // or last-used family already in the application database can prefill a form.
  void SetUp() override {
    WorkspaceTest::SetUp();
    get_database().set_setting(FAMILY_TEMPLATES_KEY, nullptr);
    get_database().set_setting(LAST_USED_FAMILY_KEY, nullptr);
    window = open_window(WindowStart::for_routing);
    project_id = make_project("Gedung A");
    window->load_project(project_id);
    settle();
  }

  // Returns null when the window gives no form for the key, so a missing form shows up as a null
  // edit and not as a crash inside this helper.
  QLineEdit* mark_edit(const QString& form_key, const QString& field) {
    BaseForm* form = window->get_form(form_key);
    return form ? form->field_as<QLineEdit>(field) : nullptr;
  }

  MainWindow* window = nullptr;
  long long project_id = 0;
};

TEST_F(FamilyWindowTest, FinishingAMarkEditRecallsItsFamily) {
  // The template is stored under family B-01, because the trailing member number of B-01-1 is
  // dropped on saving.
  save_family_template(&get_database(), "beam", {{"beamMark", "B-01-1"}, {"beamWidth", 0.3}});
  QLineEdit* edit = mark_edit("beam", "beamMark");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->property(FAMILY_TEMPLATE_WIRED_PROPERTY).toBool());

  // QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand to stand
  // for the user leaving the field. B-01-3 reduces to B-01, which has a template, and the field
  // then shows the family mark.
  edit->setText("B-01-3");
  emit edit->editingFinished();
  EXPECT_EQ(edit->text(), "B-01");
  EXPECT_EQ(window->status_bar->currentMessage(), "Template family B-01 dimuat ke form Beam.");
  // The recall also reaches the database: the project now has a beam draft without any explicit
  // save in the test.
  EXPECT_TRUE(get_database().get_project_drafts(project_id).contains("beam"));

  // A mark without a template leaves the form alone; so does a restore in progress.
  edit->setText("B-09-1");
  emit edit->editingFinished();
  EXPECT_EQ(edit->text(), "B-09-1");
  // Setting the flag by hand imitates a restore in progress. Without it B-01-5 would be turned
  // into B-01, just as B-01-3 was above.
  window->get_form("beam")->_family_template_applying = true;
  edit->setText("B-01-5");
  emit edit->editingFinished();
  EXPECT_EQ(edit->text(), "B-01-5");
  EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(FamilyWindowTest, ApplyCallbackSwitchesToTheTabOfTheTemplate) {
  save_family_template(&get_database(), "slab", {{"slabMark", "S-04-2"}, {"slabThick", 0.12}});
  save_family_template(&get_database(), "retwall", {{"retMark", "RW-01"}});
  // The two refusals have different causes: retwall has a template but no tab in this window,
  // while slab has a tab but no template for S-09.
  EXPECT_FALSE(window->_family_template_apply_callback("retwall", "RW-01"));  // no tab of its own here
  EXPECT_FALSE(window->_family_template_apply_callback("slab", "S-09"));

  EXPECT_TRUE(window->_family_template_apply_callback(" Slab ", "S-04"));
  // The template type and the tab lookup both ignore case, so " Slab " and "SLAB" lead to the same
  // tab.
  EXPECT_EQ(window->element_tabs->currentIndex(), window->_find_tab_index_by_form_name("SLAB"));
  EXPECT_EQ(mark_edit("slab", "slabMark")->text(), "S-04");
  EXPECT_TRUE(get_database().get_project_drafts(project_id).contains("slab"));
  EXPECT_EQ(window->_find_tab_index_by_form_name("nothing"), -1);

  // The provider reports the form of the current tab, so after the switch it must name slab and
  // hand out the same form object that get_form returns.
  const ActiveFamilyForm active = window->_family_template_provider();
  ASSERT_TRUE(active.element_type.has_value());
  EXPECT_EQ(*active.element_type, "slab");
  EXPECT_EQ(active.form.data(), window->get_form("slab"));
}

TEST_F(FamilyWindowTest, TheColumnTabServesRoundColumnsByTheFormsShape) {
  std::unique_ptr<ShapeForm> form(BaseForm::create<ShapeForm>());
  EXPECT_EQ(window->_family_template_type_for("column", form.get()), "column");
  form->round = true;
  EXPECT_EQ(window->_family_template_type_for(" Column ", form.get()), "roundcolumn");
  // The form still answers round here, so this shows that the shape matters for the column type
  // alone and a beam stays a beam.
  EXPECT_EQ(window->_family_template_type_for("beam", form.get()), "beam");
  // A form without the check counts as rectangular, and asking it prints nothing.
  static QStringList warnings;
  // The list is static because qInstallMessageHandler takes a plain function pointer, so the
  // lambda cannot capture a local. Being static it outlives the test body and is emptied before
  // use.
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { warnings << message; });
  // The beam form is passed under the column key because it has no shape method. Invoking a
  // missing method by name would make Qt print a warning, which the handler would collect.
  EXPECT_EQ(window->_family_template_type_for("column", window->get_form("beam")), "column");
  window->element_tabs->setCurrentIndex(window->_find_tab_index_by_form_name("column"));
  settle();
  // The earlier handler goes back only after the tab switch has settled, so messages from that
  // switch are caught too, and before the expectation, so later messages do not land in the list.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(FamilyWindowTest, NewBlankFormsGetTheLastUsedFamilyUnlessTheProjectHasADraft) {
  save_family_template(&get_database(), "footing", {{"footMark", "F-02-1"}, {"footLength", 1.2}});
  save_last_used_family(&get_database(), "footing", "F-02");
  BaseForm* form = window->get_form("footing");
  ASSERT_NE(form, nullptr);
  QLineEdit* edit = form->field_as<QLineEdit>("footMark");
  ASSERT_NE(edit, nullptr);

  edit->setText("F-07");  // a form that already names its family keeps it
  window->_apply_predicted_family_to_form("footing", form);
  EXPECT_EQ(edit->text(), "F-07");

  edit->clear();
  // The draft holds only an empty mark, yet its mere presence blocks the prediction: the project's
  // own state wins over the last-used family even when it names no family.
  window->drafts().set("footing", {{"footMark", ""}});
  window->_apply_predicted_family_to_form("footing", form);
  EXPECT_EQ(edit->text(), "");

  // With the draft gone and the mark blank, nothing holds the prediction back and F-02 fills the
  // form.
  window->drafts().erase("footing");
  window->_apply_predicted_family_to_form("footing", form);
  EXPECT_EQ(edit->text(), "F-02");
}

TEST_F(FamilyWindowTest, ManagerCommandOpensTheDialogOnTheActiveForm) {
  save_family_template(&get_database(), "beam", {{"beamMark", "B-01"}});
  window->element_tabs->setCurrentIndex(window->_find_tab_index_by_form_name("beam"));
  window->get_form("beam");
  QString active_label;
  // The row count starts at -1, a value no table can report, so the check below fails if the
  // scripted callback never ran.
  int rows = -1;
  // The answer is queued before the command, which runs the dialog to its end before returning.
  // Label and row count are copied out inside the callback, as the dialog is gone afterwards.
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
    auto* manager = qobject_cast<FamilyTemplateManagerDialog*>(&dialog);
    if (!manager) return int(QDialog::Rejected);
    active_label = manager->active_form_label()->text();
    rows = manager->table()->rowCount();
    return int(QDialog::Accepted);
  }));
  window->show_family_template_manager();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::ModalDialog);
  EXPECT_EQ(dialogs.records()[0].title, "Family Template Manager");
  EXPECT_EQ(active_label, "Form aktif: Beam");
  EXPECT_EQ(rows, 1);
  EXPECT_TRUE(window->family_template_manager_dialog.isNull());
}

// Each command is reached twice, for the rules by method and by menu action and for the multispan
// help likewise, and the four records must come in call order.
TEST_F(FamilyWindowTest, HelpCommandsOpenANewModalDialogEachTime) {
  window->show_rules_dialog();
  window->rules_action->trigger();
  window->show_beam_multispan_help_dialog();
  window->beam_multispan_help_action->trigger();
  ASSERT_EQ(dialogs.records().size(), 4u);
  const char* titles[] = {"Rules - Kalvoro", "Rules - Kalvoro", "Beam Multispan - Kalvoro",
                          "Beam Multispan - Kalvoro"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dialogs.records()[i].kind, DialogKind::ModalDialog);
    EXPECT_EQ(dialogs.records()[i].title, titles[i]);
  }
}

TEST_F(FamilyWindowTest, TutorialPageOpensInTheBrowserOrIsNamedInABox) {
  std::vector<QUrl> opened;
  bool accept = true;
  // The opener replaces the desktop's for this test. It notes each address and returns the current
  // value of accept, so one variable switches between a browser that opens and one that refuses.
  ScopedDesktopUrlOpener opener([&](const QUrl& url) {
    opened.push_back(url);
    return accept;
  });
  window->show_input_guide_dialog("beam");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(DEFAULT_TUTORIAL_PAGE_URL));
  EXPECT_TRUE(dialogs.records().empty());

  accept = false;
  window->show_input_guide_dialog();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Tutorial Kalvoro");
  EXPECT_EQ(dialogs.records()[0].text,
            QString("Tutorial sekarang tersedia terpisah di website Kalvoro:\n") + DEFAULT_TUTORIAL_PAGE_URL);

  // The address is a setting; one that is not https is never handed to the desktop.
  get_database().set_setting(TUTORIAL_PAGE_URL_SETTING, "file:///C:/Windows/System32/calc.exe");
  // The opener would accept again, so an empty list proves that the address was stopped before
  // reaching it. The second box record shows that the user is still told something.
  opened.clear();
  accept = true;
  window->show_input_guide_dialog();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(dialogs.records().size(), 2u);
  // The setting is cleared again because the first part of this test relies on the default address
  // applying when nothing is stored.
  get_database().set_setting(TUTORIAL_PAGE_URL_SETTING, nullptr);
}

}  // namespace
}  // namespace kalvoro::ui

#include "test_family_template_window.moc"
