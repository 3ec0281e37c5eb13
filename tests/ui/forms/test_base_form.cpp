// BaseForm: two-phase construction reaching derived overrides, the frame, option lists,
// defaults and drafts by payload key, and the commit protocol.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QPointer>
#include <QSvgRenderer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

#include "ui/kit/qt_printers.h"
#include "ui/forms/base_form.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {
namespace {

// A beam-like form whose fields cover every widget kind the generic operations know.
class ProbeForm : public BaseForm {
 public:
  // The mark text is only stored here because the mark box does not exist yet: BaseForm::create
  // runs build_form in the second construction phase, and that override reads preset_mark_. The
  // null parent leaves ownership to whoever takes the form from the factory.
  explicit ProbeForm(bool embedded = false, QString preset_mark = "preset")
      : BaseForm("beam", "Balok Uji", nullptr, embedded), preset_mark_(std::move(preset_mark)) {}

  // Verdict that validate hands back. The commit tests flip it between calls on one form to drive
  // both outcomes of on_add_clicked.
  bool valid = true;
  int validate_calls = 0;
  int build_calls = 0;
  // Returned by get_data as it stands, so a test can also supply a JSON array and see what the
  // base class makes of a payload that is no map.
  Json data_to_give = Json::object();

  // The widget pointers stay null until build_form has run. From then on the Qt parent chain owns
  // the widgets, so none of these pointers may be used once the form is destroyed.
  QLineEdit* mark = nullptr;
  QDoubleSpinBox* length = nullptr;  // metres shown as millimetres
  QSpinBox* mid_space = nullptr;     // whole millimetres
  QSpinBox* stirrup_space = nullptr;
  QComboBox* concrete = nullptr;
  QComboBox* top_dia = nullptr;
  QComboBox* stirrup_dia = nullptr;
  QComboBox* hook_type = nullptr;
  QCheckBox* on_ground = nullptr;
  QDoubleSpinBox* plain_real = nullptr;

  Json get_data() override { return data_to_give; }
  bool validate() override {
    ++validate_calls;
    if (!valid) themed_warning(this, "Validasi Error", "Mark wajib diisi.");
    return valid;
  }

 protected:
  // The values set here are not final. The option lists are refilled and the element defaults
  // applied afterwards, so top_dia, created with 19 as its one entry, shows 16 once the factory
  // returns.
  void build_form(QVBoxLayout* layout) override {
    ++build_calls;
    QGroupBox* box = create_group_box("Data");
    auto* box_layout = new QVBoxLayout(box);
    mark = new QLineEdit(preset_mark_);
    length = new QDoubleSpinBox;
    // QDoubleSpinBox stops at 99.99 unless told otherwise, so the wider range is needed for the 4
    // m default, which this box shows as 4000.
    length->setRange(0, 100000);
    length->setSuffix(" mm");
    mid_space = new QSpinBox;
    mid_space->setRange(50, 500);
    mid_space->setSuffix(" mm");
    stirrup_space = new QSpinBox;
    stirrup_space->setRange(50, 500);
    concrete = new QComboBox;
    concrete->addItems({"K175", "K250", "K400"});
    concrete->setCurrentText("K250");
    top_dia = new QComboBox;
    top_dia->addItem("D19", 19);
    stirrup_dia = new QComboBox;
    stirrup_dia->addItem("D19", 19);
    hook_type = new QComboBox;
    hook_type->addItem("6d", 6);
    hook_type->addItem("12d", 12);
    on_ground = new QCheckBox("On ground");
    plain_real = new QDoubleSpinBox;
    plain_real->setRange(0, 100);
    // The Qt default of two decimals would round a restored 0.125; three keep it exact.
    plain_real->setDecimals(3);
    // The element type is spelled out because the pointers have different static types, and a
    // braced list of them gives the loop no common type to deduce.
    for (QWidget* widget : std::initializer_list<QWidget*>{mark, length, mid_space, stirrup_space, concrete, top_dia,
                                                           stirrup_dia, hook_type, on_ground, plain_real}) {
      box_layout->addWidget(widget);
    }
    // The key ties a widget to the payload for defaults and drafts, and its wording also selects
    // the option list: beamSupportStirrupDia gets the stirrup diameters, beamSupportTopDia the
    // main ones, and beamHookType keeps its own. Registration order shows in field_names, whose
    // first entry must be beamMark.
    register_field("beamMark", mark);
    register_field("beamLength", length);
    register_field("beamMidStirrupSpace", mid_space);
    register_field("beamStirrupSpace", stirrup_space);
    register_field("beamConcrete", concrete);
    register_field("beamSupportTopDia", top_dia);
    register_field("beamSupportStirrupDia", stirrup_dia);
    register_field("beamHookType", hook_type);
    register_field("beamOnGround", on_ground);
    register_field("beamPlainReal", plain_real);
    layout->addWidget(box);
  }

 private:
  QString preset_mark_;
};

// The form has no Qt parent, so the unique_ptr is its sole owner and a reset destroys it at once.
// The launcher test relies on that.
std::unique_ptr<ProbeForm> make_probe(bool embedded = false) {
  return std::unique_ptr<ProbeForm>(BaseForm::create<ProbeForm>(embedded));
}

// The surviving "preset" text shows that the derived members were already initialised when
// build_form ran. A virtual call from the base constructor would not have reached the override at
// all.
TEST(BaseFormConstruction, DerivedBuildAndDefaultsRunThroughTheFactory) {
  auto form = make_probe();
  EXPECT_EQ(form->build_calls, 1);
  // The element defaults of "beam" replace what build_form preset.
  EXPECT_DOUBLE_EQ(form->length->value(), 4000.0);  // 4 m in a "mm" box
  EXPECT_EQ(form->mid_space->value(), 150);          // whole millimetres, no conversion
  EXPECT_EQ(form->stirrup_space->value(), 50);       // 0.15 truncates to 0, raised to the minimum
  EXPECT_EQ(form->concrete->currentText(), "K250");
  EXPECT_EQ(form->top_dia->currentData().toInt(), 16);
  EXPECT_EQ(form->mark->text(), "preset");  // no default for the mark
}

TEST(BaseFormConstruction, FrameShowsUpperCasedTitleAndGoldInputButton) {
  auto form = make_probe();
  const auto labels = form->findChildren<QLabel*>("FormTitle");
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "BALOK UJI");
  ASSERT_NE(form->btn_add, nullptr);
  EXPECT_EQ(form->btn_add->text(), "INPUT BEAM KE PROYEK");
  EXPECT_GE(form->btn_add->minimumWidth(), 280);
  EXPECT_GE(form->btn_add->minimumHeight(), 44);
  EXPECT_NE(form->_form_scroll_area, nullptr);
  EXPECT_TRUE(form->prefers_local_add_button());
}

TEST(BaseFormConstruction, EmbeddedFormHasNoTitleScrollAreaOrButton) {
  auto form = make_probe(true);
  // An embedded form leaves these pointers null, so code that handles both kinds must test btn_add
  // before using it.
  EXPECT_EQ(form->btn_add, nullptr);
  EXPECT_EQ(form->_form_scroll_area, nullptr);
  EXPECT_TRUE(form->findChildren<QLabel*>("FormTitle").isEmpty());
  EXPECT_FALSE(form->prefers_local_add_button());
}

TEST(BaseFormOptions, StandardListsAreRefilledByAttributeName) {
  auto form = make_probe();
  EXPECT_EQ(form->concrete->count(), 14);
  EXPECT_EQ(form->concrete->itemText(0), "K175");
  EXPECT_EQ(form->concrete->itemText(13), "K500");
  EXPECT_EQ(form->concrete->currentData().toString(), "K250");
  // Main bars keep 19; a stirrup list has no 19 and falls to its first diameter before
  // the defaults set 10.
  EXPECT_EQ(form->top_dia->count(), 9);
  // Four entries also prove that the 19 put in by build_form was dropped and not appended. A
  // refill discards a value the list lacks, whereas a draft restore keeps it as an extra entry.
  EXPECT_EQ(form->stirrup_dia->count(), 4);
  EXPECT_EQ(form->stirrup_dia->itemText(0), "D8");
  // hookType lists are left alone.
  EXPECT_EQ(form->hook_type->count(), 2);
}

TEST(BaseFormOptions, ComboTargetsFollowTheRules) {
  QComboBox concrete;
  concrete.addItems({"K175", "K200", "K250", "K400"});
  concrete.setCurrentText("K400");
  // The spy is attached after the setup calls, so their index changes do not count. The refill
  // itself replaces every item and must still report nothing.
  QSignalSpy changes(&concrete, &QComboBox::currentIndexChanged);
  BaseForm::_set_combo_string_items(&concrete, BaseForm::CONCRETE_OPTIONS, "K250");
  EXPECT_EQ(concrete.count(), 14);
  EXPECT_EQ(concrete.currentText(), "K400");
  EXPECT_EQ(changes.count(), 0);  // signals blocked

  QComboBox odd;
  odd.addItem("beton biasa");
  BaseForm::_set_combo_string_items(&odd, BaseForm::CONCRETE_OPTIONS, "K250");
  EXPECT_EQ(odd.currentText(), "K250");

  const struct {
    int value;
    const std::vector<int>& list;
    const char* expected;
  } dia_cases[] = {
      {19, BaseForm::STIRRUP_DIA_OPTIONS, "D8"},
      {19, BaseForm::MAIN_DIA_OPTIONS, "D19"},
      {13, BaseForm::STIRRUP_DIA_OPTIONS, "D13"},
  };
  // With 19 preselected, the stirrup list has no match and falls back to its first entry, D8,
  // while the main list keeps D19. With 13 the stirrup list does match, so D13 stays.
  for (const auto& entry : dia_cases) {
    QComboBox combo;
    combo.addItem(QString("D%1").arg(entry.value), entry.value);
    BaseForm::_set_combo_dia_items(&combo, entry.list);
    EXPECT_EQ(combo.currentText(), entry.expected) << entry.value;
  }
}

// Surrounding blanks, letter case and repeated leading D are tolerated, but anything after the
// digits is not, and -1 means no diameter. The JSON type counts too: the integer 16 is accepted
// while the float 16.0 gives -1.
TEST(BaseFormOptions, ParseDiaValue) {
  const struct {
    Json value;
    int expected;
  } cases[] = {
      {"D16", 16}, {" d16 ", 16}, {"16", 16}, {"DD16", 16}, {16, 16},
      {"16mm", -1}, {"", -1}, {16.0, -1}, {nullptr, -1}, {"D", -1},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(BaseForm::_parse_dia_value(entry.value), entry.expected) << entry.value.dump();
  }
}

// The two answers are independent calls, yet in this table a stirrup name is also a diameter name.
// The rows mix camel case and snake case because both spellings have to be recognised.
TEST(BaseFormOptions, DiameterAndStirrupAttributeNames) {
  const struct {
    const char* name;
    bool dia;
    bool stirrup;
  } cases[] = {
      {"roundColSpiralDia", true, true}, {"roundColMainDia", true, false}, {"colSupportTieDia", true, true},
      {"col_mid_tie_dia", true, true},   {"ret_h_d_bg_bawah", true, true}, {"d_main", true, false},
      {"slab_d", true, false},           {"beamConcrete", false, false},   {"retFormType", false, false},
      {"footB0Type", false, false},      {"beamMark", false, false},       {"beamBegelDia", true, true},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(BaseForm::_is_dia_attr(entry.name), entry.dia) << entry.name;
    EXPECT_EQ(BaseForm::_is_stirrup_attr(entry.name), entry.stirrup) << entry.name;
  }
}

// One draft covers each way a value can meet its widget: null clears a line edit, "k300" matches
// K300 regardless of case, 2.5 m becomes 2500 in the mm box, and 0.125 goes unscaled into the box
// without a suffix. An unknown key or an unusable value must not stop the remaining fields from
// being restored.
TEST(BaseFormDrafts, RestoreSetsEachWidgetByKeyAndSkipsWhatItCannotTake) {
  auto form = make_probe();
  form->restore_draft_data(Json::parse(R"({
    "beamMark": null, "beamConcrete": "k300", "beamLength": 2.5, "beamMidStirrupSpace": 124.5,
    "beamStirrupSpace": "abc", "beamOnGround": true, "beamSupportTopDia": 22, "unknownKey": 5,
    "beamPlainReal": 0.125})"));
  EXPECT_EQ(form->mark->text(), "");
  EXPECT_EQ(form->concrete->currentText(), "K300");
  EXPECT_DOUBLE_EQ(form->length->value(), 2500.0);
  EXPECT_EQ(form->mid_space->value(), 124);  // halves to even
  EXPECT_EQ(form->stirrup_space->value(), 50);  // not a number: unchanged
  EXPECT_TRUE(form->on_ground->isChecked());
  EXPECT_EQ(form->top_dia->currentData().toInt(), 22);
  EXPECT_DOUBLE_EQ(form->plain_real->value(), 0.125);

  form->restore_draft_data(Json::parse(R"({"beamConcrete": "", "beamMark": "B-07"})"));
  EXPECT_EQ(form->concrete->currentText(), "K300");  // empty leaves the combo alone
  EXPECT_EQ(form->mark->text(), "B-07");

  form->restore_draft_data(Json::array({1, 2}));  // not a map: nothing
  EXPECT_EQ(form->mark->text(), "B-07");
}

// The extra entry needs both text and data in the form the list uses: 36 becomes "D36" with the
// integer 36 behind it. A fallback to the first entry would silently change a stored beam when it
// is saved again.
TEST(BaseFormDrafts, AStoredValueTheListLacksIsKeptAsAnExtraEntry) {
  auto form = make_probe();
  form->restore_draft_data(Json::parse(R"({"beamSupportTopDia": 36, "beamConcrete": "K600", "beamHookType": 0})"));
  EXPECT_EQ(form->top_dia->currentText(), "D36");
  EXPECT_EQ(form->top_dia->currentData().toInt(), 36);
  EXPECT_EQ(form->concrete->currentText(), "K600");
  EXPECT_EQ(form->concrete->currentData().toString(), "K600");
  EXPECT_EQ(form->hook_type->currentText(), "0");  // a stored 0 stays 0
  EXPECT_EQ(form->hook_type->currentData().toInt(), 0);
  // Restoring it again finds the entry instead of adding another.
  const int count = form->top_dia->count();
  form->restore_draft_data(Json::parse(R"({"beamSupportTopDia": 36})"));
  EXPECT_EQ(form->top_dia->count(), count);
}

TEST(BaseFormDrafts, RestoreDoesNotFireEditingFinished) {
  auto form = make_probe();
  // editingFinished stands for input by the user. If a restore emitted it, slots connected to it
  // would react to loaded data as if it had been typed.
  QSignalSpy finished(form->mark, &QLineEdit::editingFinished);
  form->restore_draft_data(Json::parse(R"({"beamMark": "B-02"})"));
  EXPECT_EQ(finished.count(), 0);
}

TEST(BaseFormDrafts, ExportDraftIsACopyOfAMapElseEmpty) {
  auto form = make_probe();
  form->data_to_give = Json::parse(R"({"beamMark": "B-01", "beamQty": 2})");
  EXPECT_EQ(form->export_draft_data(), form->data_to_give);
  form->data_to_give = Json::array({1});
  EXPECT_EQ(form->export_draft_data(), Json::object());
}

// The same form is refused once and then accepted twice, first by a direct call and then through
// the button. The count goes from 0 to 1 to 2, so a refusal leaves nothing behind that a later add
// would emit.
TEST(BaseFormCommit, AddEmitsOnePayloadOnlyWhenValid) {
  ScriptedDialogResponder dialogs;
  auto form = make_probe();
  form->data_to_give = Json::parse(R"({"beamMark": "B-03"})");
  QSignalSpy added(form.get(), &BaseForm::item_added);

  form->valid = false;
  EXPECT_FALSE(form->on_add_clicked());
  EXPECT_EQ(added.count(), 0);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");

  form->valid = true;
  EXPECT_TRUE(form->on_add_clicked());
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added[0][0].value<Json>(), form->data_to_give);

  form->btn_add->click();  // the button runs the same road
  EXPECT_EQ(added.count(), 2);
}

// A sketch holds its launcher as a plain object and reaches the form only through the
// launcher interface; a form that is gone, or an object that is no form, adds nothing.
TEST(BaseFormCommit, SketchReachesTheFormThroughItsLauncherSide) {
  ScriptedDialogResponder dialogs;
  auto form = make_probe();
  QSignalSpy added(form.get(), &BaseForm::item_added);
  // QPointer becomes null when the form is destroyed, which the last two checks depend on. The raw
  // launcher pointer has no such protection and is not used after the reset.
  QPointer<QObject> held(form.get());
  SketchLauncher* launcher = launcher_of(held);
  // The cast yields the address of the SketchLauncher part of the form, which can differ from the
  // QObject address, so the comparison is made on that type.
  ASSERT_EQ(launcher, static_cast<SketchLauncher*>(form.get()));
  EXPECT_FALSE(launcher->_apply_tie_layout_payload(Json::object()));
  EXPECT_EQ(launcher->_beam_preview_calculator(), nullptr);

  EXPECT_TRUE(commit_through_launcher(held));
  form->valid = false;
  EXPECT_FALSE(commit_through_launcher(held));
  EXPECT_EQ(added.count(), 1);

  QObject plain;
  EXPECT_FALSE(commit_through_launcher(QPointer<QObject>(&plain)));
  form.reset();
  EXPECT_EQ(launcher_of(held), nullptr);
  EXPECT_FALSE(commit_through_launcher(held));
}

TEST(BaseFormProtocol, BaseAnswers) {
  auto form = make_probe();
  EXPECT_TRUE(form->validate());
  EXPECT_FALSE(form->supports_sketch_pdf_export());
  EXPECT_FALSE(form->export_sketch_pdf().has_value());
  EXPECT_FALSE(form->offers_sync_with_project_items());
  EXPECT_TRUE(form->field_names().startsWith("beamMark"));
  // An unregistered key gives null and no error, so callers have to check the result.
  EXPECT_EQ(form->field("nothing"), nullptr);
}

TEST(BaseFormStyles, GroupBoxesTickTheirCheckBoxesWithTheShippedImage) {
  const QString path = BaseForm::checkbox_tick_image_path();
  // The path is placed inside url() in a style sheet, where a backslash would start an escape.
  // Being absolute keeps it independent of the working directory.
  EXPECT_FALSE(path.contains('\\'));
  EXPECT_TRUE(QFileInfo(path).isAbsolute());
  QSvgRenderer tick(path);
  EXPECT_TRUE(tick.isValid()) << path.toStdString();
  auto form = make_probe();
  // This box is never added to a layout, so the test owns it and deletes it itself.
  std::unique_ptr<QGroupBox> box(form->create_group_box("Tulangan"));
  EXPECT_EQ(box->title(), "Tulangan");
  EXPECT_TRUE(box->styleSheet().contains("image: url(" + path + ")"));
  EXPECT_TRUE(box->styleSheet().contains("border-radius: 18px"));
  EXPECT_TRUE(form->create_input_style(true).contains("QDoubleSpinBox"));
  EXPECT_FALSE(form->create_input_style(false).contains("QDoubleSpinBox"));
}

}  // namespace
}  // namespace kalvoro::ui
