// The stair form: a new form, the groups each mode, model and profile type shows, the
// manual and profile validation through the dialog seam, the start and L-shape profiles
// with their sync into the manual fields, seed and reset, and draft round trips.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

#include <map>
#include <memory>

#include "ui/forms/stair_form.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

// A form after the turn of the event loop that runs its deferred set-up.
std::unique_ptr<StairForm> make_form() {
  std::unique_ptr<StairForm> form(BaseForm::create<StairForm>());
  // Without this turn the tests would read a form whose deferred set-up has not run yet.
  QCoreApplication::processEvents();
  return form;
}

// Picks an entry by its item data, not by its text. A failed ASSERT leaves just this helper, so
// the calling test goes on with the old choice and may report follow-up failures.
void choose(QComboBox* combo, const char* data) {
  const int index = combo->findData(QString(data));
  ASSERT_GE(index, 0) << data;
  combo->setCurrentIndex(index);
}

QStringList item_texts(const QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  return texts;
}

// The titles of the sections the form shows, in grid order.
QStringList shown_sections(const StairForm& form) {
  QStringList titles;
  // The test is isHidden, not isVisible: most tests never show the form, and isVisible is false
  // for every child of an unshown window. Entries that are null or no group box fail the cast and
  // are skipped.
  for (const auto& section : form._section_widgets) {
    if (auto* group = qobject_cast<QGroupBox*>(section.data()); group && !group->isHidden()) titles << group->title();
  }
  return titles;
}

// The flight bars are expected in every mode, the landing groups just for a manual L or U stair.
// The lists are compared as a whole, so the titles must stay in grid order.
const QStringList kFlightBars = {"Flight-1 Tulangan Atas", "Flight-1 Tulangan Bawah", "Flight-1 Begel"};
const QStringList kLanding = {"Bordes Dimensi (Landing)", "Bordes Tulangan Atas", "Bordes Tulangan Bawah",
                              "Bordes Begel"};

TEST(StairForm, NewFormIsAManualStraightStair) {
  auto form = make_form();
  EXPECT_EQ(form->element_type, "stairs");
  EXPECT_EQ(form->title, "Input Data Tangga (Stair)");
  EXPECT_EQ(form->btn_add->text(), "INPUT STAIRS KE PROYEK");
  EXPECT_TRUE(form->prefers_local_add_button());
  EXPECT_EQ(shown_sections(*form), QStringList({"Data Umum", "Flight-1 Dimensi (Tangga Utama)"}) + kFlightBars);
  EXPECT_TRUE(form->stair_model->isEnabled());
  EXPECT_EQ(form->stairsMark->placeholderText(), "T-01");

  const Json data = form->get_data();
  // A sample of the payload, not all of it. Lengths are stored in metres although the boxes hold
  // millimetres, so 3.5 is a span of 3500 mm. Bar spacings and diameters stay in millimetres. Keys
  // such as f1_d_bg_atas and flight2_length have no input of their own here and repeat the flight
  // 1 values.
  const Json expected = {{"stairsWidth", 1.2},      {"stairsRiser", 0.18},       {"stairsTread", 0.28},
                         {"stairsSpan", 3.5},       {"stairsThick", 0.15},       {"stairsSteps", 12},
                         {"stairsQty", 1},          {"stairsConcrete", "K250"},  {"stair_model", "straight"},
                         {"stairsInputMode", "manual"}, {"f1_d_ut_atas", 13},    {"f1_s_ut_atas", 150},
                         {"f1_d_bg", 10},           {"f1_s_bg", 200},            {"f1_d_bg_atas", 10},
                         {"f1_s_bg_bawah", 200},    {"stairsLandingLength", 1.5}, {"land_d_bg", 10},
                         {"bd_d_ut_atas", 13},      {"bd_s_bg", 200},            {"bordes_enabled", false},
                         {"bordes_manual", true},   {"flight2_length", 3.5},     {"flight2_manual", false},
                         {"f2_d_ut_bawah", 13},     {"f2_s_bg_atas", 200}};
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(data[key], value) << key;
  // The comparison above would accept 12.0 for 12, so the integer type is checked separately.
  EXPECT_TRUE(data["stairsSteps"].is_number_integer());
  EXPECT_FALSE(data.contains("stairsProfileData"));
  EXPECT_FALSE(data.contains("stairsProfileReview"));
  // The sample above cannot notice an extra or lost key; the count can.
  EXPECT_EQ(data.size(), 50u);
  // The payload keeps the order in which keys were put in. Sorted keys would start with bd_d_bg.
  EXPECT_EQ(data.begin().key(), "stairsMark");

  // The option lists by name: main bars, begel bars, and the model's own three entries.
  const QStringList main_bars = {"D8", "D10", "D13", "D16", "D19", "D22", "D25", "D29", "D32"};
  const QStringList begel_bars = {"D8", "D10", "D13", "D16"};
  // These four combos share the main bar list, up to D32, while the two begel combos stop at D16.
  for (QComboBox* combo : {form->f1_d_ut_atas, form->f1_d_ut_bawah, form->land_d_ut_atas, form->land_d_ut_bawah}) {
    EXPECT_EQ(item_texts(combo), main_bars);
  }
  EXPECT_EQ(item_texts(form->f1_d_bg), begel_bars);
  EXPECT_EQ(item_texts(form->land_d_bg), begel_bars);
  EXPECT_EQ(item_texts(form->stair_model), QStringList({"Straight", "L Stair", "U Stair"}));
  EXPECT_EQ(form->stairsConcrete->count(), 14);
  EXPECT_EQ(form->stairProfileConcrete->count(), 14);
  EXPECT_EQ(form->stairProfileConcrete->currentText(), "K250");
}

TEST(StairForm, ThePayloadIsStoredAsTheFieldsReadBack) {
  // A manual L stair with a grade and a diameter the lists lack, then the same form in
  // profile mode: every key in its place, the copies and the profile's records included.
  auto form = make_form();
  // The blanks around the mark are deliberate: the payload is expected to store the text
  // untrimmed.
  form->stairsMark->setText(" T-07 ");
  choose(form->stair_model, "L");
  form->stairsGrid->setText("B/2");
  form->stairsQty->setValue(2);
  // addItem with a text alone gives the entry no item data, so the payload has to fall back on the
  // text and stores "K-777".
  form->stairsConcrete->addItem("K-777");
  form->stairsConcrete->setCurrentIndex(form->stairsConcrete->count() - 1);
  form->stairsSpan->setValue(3150);
  // The list already has a D22. This second one has no item data, so it is stored as the string
  // "D22" where the other diameters are numbers, and it is selected by its position because the
  // text would be ambiguous.
  form->f1_d_ut_bawah->addItem("D22");
  form->f1_d_ut_bawah->setCurrentIndex(form->f1_d_ut_bawah->count() - 1);
  form->f1_s_bg->setValue(225);
  form->land_s_ut_atas->setValue(125);
  // Comparing the dumped text also fixes key order and number types, which comparing single values
  // would miss. It shows where the copies go: the 225 of f1_s_bg reaches the f1 and f2 begel
  // spacings, the 125 of land_s_ut_atas reaches bd_s_ut_atas, and the span of 3.15 becomes
  // flight2_length.
  EXPECT_EQ(form->get_data().dump(),
            "{\"stairsMark\":\" T-07 \",\"stair_model\":\"L\",\"stairsFloor\":\"\",\"stairsGrid\":\"B/2\",\"stairsQty\":2,"
            "\"stairsInputMode\":\"manual\",\"stairsConcrete\":\"K-777\",\"stairsWidth\":1.2,\"stairsRiser\":0.18,"
            "\"stairsTread\":0.28,\"stairsSpan\":3.15,\"stairsThick\":0.15,\"stairsSteps\":12,\"f1_d_ut_atas\":13,"
            "\"f1_s_ut_atas\":150,\"f1_d_ut_bawah\":\"D22\",\"f1_s_ut_bawah\":150,\"f1_d_bg\":10,\"f1_s_bg\":225,"
            "\"stairsLandingLength\":1.5,\"stairsLandingWidth\":1.2,\"stairsLandingThick\":0.15,\"land_d_ut_atas\":13,"
            "\"land_s_ut_atas\":125,\"land_d_ut_bawah\":13,\"land_s_ut_bawah\":150,\"land_d_bg\":10,\"land_s_bg\":200,"
            "\"f1_d_bg_atas\":10,\"f1_d_bg_bawah\":10,\"f1_s_bg_atas\":225,\"f1_s_bg_bawah\":225,\"bordes_enabled\":true,"
            "\"bordes_manual\":true,\"bd_d_ut_atas\":13,\"bd_s_ut_atas\":125,\"bd_d_ut_bawah\":13,\"bd_s_ut_bawah\":150,"
            "\"bd_d_bg\":10,\"bd_s_bg\":200,\"flight2_length\":3.15,\"flight2_manual\":false,\"f2_d_ut_atas\":13,"
            "\"f2_s_ut_atas\":150,\"f2_d_ut_bawah\":\"D22\",\"f2_s_ut_bawah\":150,\"f2_d_bg_atas\":10,\"f2_d_bg_bawah\":10,"
            "\"f2_s_bg_atas\":225,\"f2_s_bg_bawah\":225}");

  // From here the profile overrides part of the manual input: its own grade K250 replaces K-777,
  // its type U replaces model L, and the span becomes 9 x 0.28 = 2.52. The bars entered above stay
  // as they were.
  choose(form->stairsInputMode, "profile");
  choose(form->stairProfileType, "U");
  // Doubles are dumped with all their digits, so this also pins the arithmetic. stairsSpan reads
  // 2.52 while flight2_length carries the unrounded 2.5200000000000005 of flight2Run, and
  // heightGap is the residue of 3.24 minus 18 x 0.18. Reordering a sum can change the last digits
  // and fail the test. The total run is 2.52 + 1.5 + 2.52 = 6.54.
  EXPECT_EQ(form->get_data().dump(),
            "{\"stairsMark\":\" T-07 \",\"stair_model\":\"U\",\"stairsFloor\":\"\",\"stairsGrid\":\"B/2\",\"stairsQty\":2,"
            "\"stairsInputMode\":\"profile\",\"stairsConcrete\":\"K250\",\"stairsWidth\":1.2,\"stairsRiser\":0.18,"
            "\"stairsTread\":0.28,\"stairsSpan\":2.52,\"stairsThick\":0.15,\"stairsSteps\":9,\"f1_d_ut_atas\":13,"
            "\"f1_s_ut_atas\":150,\"f1_d_ut_bawah\":\"D22\",\"f1_s_ut_bawah\":150,\"f1_d_bg\":10,\"f1_s_bg\":225,"
            "\"stairsLandingLength\":1.5,\"stairsLandingWidth\":1.2,\"stairsLandingThick\":0.15,\"land_d_ut_atas\":13,"
            "\"land_s_ut_atas\":125,\"land_d_ut_bawah\":13,\"land_s_ut_bawah\":150,\"land_d_bg\":10,\"land_s_bg\":200,"
            "\"f1_d_bg_atas\":10,\"f1_d_bg_bawah\":10,\"f1_s_bg_atas\":225,\"f1_s_bg_bawah\":225,\"bordes_enabled\":true,"
            "\"bordes_manual\":true,\"bd_d_ut_atas\":13,\"bd_s_ut_atas\":125,\"bd_d_ut_bawah\":13,\"bd_s_ut_bawah\":150,"
            "\"bd_d_bg\":10,\"bd_s_bg\":200,\"flight2_length\":2.5200000000000005,\"flight2_manual\":false,\"f2_d_ut_atas\":13,"
            "\"f2_s_ut_atas\":150,\"f2_d_ut_bawah\":\"D22\",\"f2_s_ut_bawah\":150,\"f2_d_bg_atas\":10,\"f2_d_bg_bawah\":10,"
            "\"f2_s_bg_atas\":225,\"f2_s_bg_bawah\":225,\"stairsProfileData\":{\"stairType\":\"U\",\"concrete\":\"K250\","
            "\"floorHeight\":3.24,\"rise\":0.18,\"tread\":0.28,\"stepCount\":18,\"flight1StepCount\":9,\"flight2StepCount\":9,"
            "\"totalStepCount\":18,\"landingLength\":1.5,\"stairWidth\":1.2,\"waistThickness\":0.15,\"totalRise\":3.2399999999999998,"
            "\"totalRun\":6.540000000000001,\"flight1Run\":2.5200000000000005,\"flight2Run\":2.5200000000000005,\"flight1Slope\":2.9957970558767832,"
            "\"flight2Slope\":2.9957970558767832,\"slopeLength\":5.9915941117535665,\"angleDeg\":32.735226272107596,"
            "\"heightGap\":4.440892098500626e-16},\"stairsProfileReview\":{\"status\":\"OK\",\"color\":\"#2f6b3f\","
            "\"warnings\":[],\"blocking\":false}}");
}

TEST(StairForm, GroupsFollowModeModelAndProfileType) {
  // Most rows give model and profile type different values on purpose, to show which one counts:
  // in manual mode the model decides about the landing groups, in profile mode the type decides
  // about the flight inputs. The landing groups stay away in profile mode even for L and U.
  const struct {
    const char* mode;
    const char* model;
    const char* type;
    QStringList sections;
    bool flights_shown;  // the flight counts and landing length instead of the step count
  } cases[] = {
      {"manual", "straight", "straight", QStringList{"Data Umum", "Flight-1 Dimensi (Tangga Utama)"} + kFlightBars, false},
      {"manual", "L", "straight", QStringList{"Data Umum", "Flight-1 Dimensi (Tangga Utama)"} + kFlightBars + kLanding,
       false},
      {"manual", "U", "L", QStringList{"Data Umum", "Flight-1 Dimensi (Tangga Utama)"} + kFlightBars + kLanding, false},
      {"profile", "U", "straight", QStringList{"Data Umum", "Stair Profile Sketch", "Output Geometry"} + kFlightBars,
       false},
      {"profile", "straight", "L", QStringList{"Data Umum", "Stair Profile Sketch", "Output Geometry"} + kFlightBars,
       true},
      {"profile", "straight", "U", QStringList{"Data Umum", "Stair Profile Sketch", "Output Geometry"} + kFlightBars,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.model + " " + c.type);
    auto form = make_form();
    // The model is chosen while the form is still in manual mode, because profile mode disables
    // that combo and takes the model from the profile type.
    choose(form->stair_model, c.model);
    choose(form->stairProfileType, c.type);
    choose(form->stairsInputMode, c.mode);
    const bool profile = std::string(c.mode) == "profile";
    EXPECT_EQ(shown_sections(*form), c.sections);
    EXPECT_EQ(form->stair_model->isEnabled(), !profile);
    EXPECT_EQ(form->stairModelLabel->isEnabled(), !profile);
    // In profile mode the model follows the profile type.
    EXPECT_EQ(form->stair_model->currentData().toString(), QString(profile ? c.type : c.model));
    // The single step count belongs to the straight profile and gives way to the flight inputs for
    // L and U. In manual mode both kinds are hidden themselves, not just the group around them.
    EXPECT_EQ(form->stairProfileStepCount->isHidden(), !profile || c.flights_shown);
    EXPECT_EQ(form->stairProfileStepCountLabel->isHidden(), !profile || c.flights_shown);
    // The casts give the list one element type; spin boxes and a label would not deduce to a
    // common pointer.
    for (QWidget* widget : {static_cast<QWidget*>(form->stairProfileFlight1Steps),
                            static_cast<QWidget*>(form->stairProfileFlight2Label),
                            static_cast<QWidget*>(form->stairProfileLandingLength)}) {
      EXPECT_EQ(widget->isHidden(), !c.flights_shown);
    }
  }
}

TEST(StairForm, ModelChoiceSetsTheLanding) {
  auto form = make_form();
  choose(form->stair_model, "L");
  // isVisibleTo asks whether the group would appear if the form were shown, which it is not here.
  // Going back to straight below must undo both the group and the bordes_enabled flag.
  EXPECT_TRUE(form->stairLandingTopGroup->isVisibleTo(form.get()));
  EXPECT_EQ(form->get_data()["bordes_enabled"], true);
  choose(form->stair_model, "straight");
  EXPECT_TRUE(form->stairLandingTopGroup->isHidden());
  EXPECT_EQ(form->get_data()["bordes_enabled"], false);
}

TEST(StairForm, ManualRunMustFitTheSpan) {
  // The run is step count times tread, held against a span of 3500 mm. 5 x 280 = 1400 is 0.4 of
  // the span and passes, 4 x 280 = 1120 is 0.32 and fails. 21 x 300 = 6300 is 1.8 times the span
  // and passes, 22 x 300 = 6600 is about 1.89 and fails.
  const struct {
    double tread;
    int steps;
    bool passes;
  } cases[] = {{280, 5, true}, {280, 4, false}, {300, 21, true}, {300, 22, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + " x " + std::to_string(c.tread));
    // A new responder for each row, so its records hold just this row's dialogs. It must exist
    // before the add is tried, since a rejected add reports through a dialog.
    ScriptedDialogResponder dialogs;
    auto form = make_form();
    QSignalSpy added(form.get(), &BaseForm::item_added);
    form->stairsSpan->setValue(3500);
    form->stairsTread->setValue(c.tread);
    form->stairsSteps->setValue(c.steps);
    // The return value and the item_added signal have to agree: a rejected form returns false and
    // emits nothing.
    EXPECT_EQ(form->on_add_clicked(), c.passes);
    EXPECT_EQ(added.count(), c.passes ? 1 : 0);
    if (c.passes) {
      EXPECT_TRUE(dialogs.records().empty());
    } else {
      // ASSERT rather than EXPECT, since the lines below index the first record.
      ASSERT_EQ(dialogs.records().size(), 1u);
      EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
      EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
      EXPECT_EQ(dialogs.records()[0].text, "Kombinasi jumlah step x tread tidak konsisten terhadap panjang span.");
    }
  }
}

TEST(StairForm, StartProfileShowsItsGeometryAndFillsTheManualFields) {
  auto form = make_form();
  choose(form->stairsInputMode, "profile");
  // The start profile has 18 steps of 180 by 280 mm: the rise is 18 x 180 = 3240, the run 18 x 280
  // = 5040. The slope length is 18 times the 332.9 mm diagonal of one step, about 5992, and the
  // angle is atan(180 / 280), about 32.7 degrees.
  EXPECT_EQ(form->stairOutTotalRise->text(), "3240 mm");
  EXPECT_EQ(form->stairOutTotalRun->text(), "5040 mm");
  EXPECT_EQ(form->stairOutSlope->text(), "5992 mm");
  EXPECT_EQ(form->stairOutAngle->text(), "32.7 deg");
  // The gap is floor height minus total rise and carries its sign, even at zero.
  EXPECT_EQ(form->stairOutHeightGap->text(), "+0 mm");
  EXPECT_EQ(form->stairProfileWarnings->text(), "- Tidak ada warning geometry.");
  EXPECT_EQ(form->stairProfileStatus->text(), "Profile konsisten dan siap diterjemahkan ke calculation engine lama.");
  EXPECT_TRUE(form->stairProfileStatus->styleSheet().contains("#2f6b3f"));
  EXPECT_EQ(form->stairProfileSummary->text(),
            "Type: STRAIGHT | Flights: 18 | Total Steps: 18 | Total Run: 5040 mm | Warnings: 0 | Status: OK");
  EXPECT_TRUE(form->stairProfilePreview->toPlainText().contains("STRAIGHT Stair Profile"));
  // Entering profile mode writes the profile into the manual boxes. This includes the landing
  // length, which goes from its start value of 1500 to 1000 for a straight stair and back to 1500
  // for the L shape below.
  const std::map<QDoubleSpinBox*, double> manual = {
      {form->stairsRiser, 180},  {form->stairsTread, 280},        {form->stairsSpan, 5040},
      {form->stairsWidth, 1200}, {form->stairsThick, 150},        {form->stairsLandingLength, 1000},
      {form->stairsLandingWidth, 1200}, {form->stairsLandingThick, 150}};
  for (const auto& [box, value] : manual) EXPECT_DOUBLE_EQ(box->value(), value) << box->objectName().toStdString();
  EXPECT_EQ(form->stairsSteps->value(), 18);

  const Json data = form->get_data();
  // A straight stair has one flight, so flight2_length repeats the whole run of 5.04 m. The
  // product is compared as a double, with room for rounding in the last digits.
  EXPECT_DOUBLE_EQ(data["flight2_length"].get<double>(), 18 * 0.28);
  EXPECT_EQ(data["stairsInputMode"], "profile");
  EXPECT_EQ(data["stairsProfileData"]["totalStepCount"], 18);
  EXPECT_EQ(data["stairsProfileReview"]["status"], "OK");

  // The L shape: two flights of nine with the landing.
  choose(form->stairProfileType, "L");
  EXPECT_EQ(form->stairOutTotalRun->text(), "6540 mm");
  EXPECT_EQ(form->stairProfileSummary->text(),
            "Type: L | Flights: 9 + 9 | Total Steps: 18 | Total Run: 6540 mm | Warnings: 0 | Status: OK");
  EXPECT_DOUBLE_EQ(form->stairsSpan->value(), 2520);
  EXPECT_EQ(form->stairsSteps->value(), 9);
  EXPECT_DOUBLE_EQ(form->stairsLandingLength->value(), 1500);
  EXPECT_EQ(form->stair_model->currentData().toString(), "L");
  const Json l_data = form->get_data();
  EXPECT_EQ(l_data["bordes_enabled"], true);
  EXPECT_EQ(l_data["stair_model"], "L");
  EXPECT_EQ(l_data["stairsProfileData"]["stairType"], "L");
  // The landing bars stay hidden, yet their values travel.
  EXPECT_TRUE(form->stairLandingTopGroup->isHidden());
  EXPECT_EQ(l_data["bd_d_ut_atas"], 13);
}

TEST(StairForm, ProfileReviewDecidesWhatMayBeAdded) {
  // Each pair of rows lies on both sides of a limit. Against the start rise of 3240 mm, a floor of
  // 3300 leaves +60, which warns but may be added, and 3500 leaves +260, which blocks. Flights of
  // 12 and 7 steps differ by 5 and warn; 11 and 7 differ by 4 and do not.
  const struct {
    const char* name;
    std::function<void(StairForm&)> change;
    const char* gap;
    const char* status;
    bool added;
    const char* warning;  // a warning the list must hold; empty: no warning
  } cases[] = {
      {"floor 3300", [](StairForm& f) { f.stairProfileFloorHeight->setValue(3300); }, "+60 mm", "PERLU CEK", true,
       "Total rise belum sama dengan floor height."},
      {"floor 3500", [](StairForm& f) { f.stairProfileFloorHeight->setValue(3500); }, "+260 mm", "BELUM SELARAS", false,
       "Total rise belum sama dengan floor height."},
      {"2R + T 570",
       [](StairForm& f) {
         // 2 x 150 + 270 = 570 mm, the lower end of the 57-65 cm range, which still passes. The
         // floor of 2700 equals 18 x 150 and keeps the gap at zero, so the comfort rule is judged
         // by itself.
         f.stairProfileRise->setValue(150), f.stairProfileTread->setValue(270), f.stairProfileFloorHeight->setValue(2700);
       },
       "+0 mm", "OK", true, ""},
      {"2R + T 560",
       [](StairForm& f) {
         // One centimetre less tread gives 2 x 150 + 260 = 560 mm, just below the range.
         f.stairProfileRise->setValue(150), f.stairProfileTread->setValue(260), f.stairProfileFloorHeight->setValue(2700);
       },
       "+0 mm", "PERLU CEK", true, "Rumus kenyamanan 2R + T berada di luar kisaran 57-65 cm."},
      {"L 12 + 7",
       [](StairForm& f) {
         // 19 steps of 180 mm rise 3420 mm, 20 more than the floor of 3400, hence the negative
         // gap.
         choose(f.stairProfileType, "L"), f.stairProfileFlight1Steps->setValue(12), f.stairProfileFlight2Steps->setValue(7),
             f.stairProfileFloorHeight->setValue(3400);
       },
       "-20 mm", "PERLU CEK", true, "Selisih step Flight-1 dan Flight-2 cukup besar, sebaiknya dicek."},
      {"L 11 + 7",
       [](StairForm& f) {
         // The total stays at 18 steps, so the rise is 3240 mm and matches the floor.
         choose(f.stairProfileType, "L"), f.stairProfileFlight1Steps->setValue(11), f.stairProfileFlight2Steps->setValue(7),
             f.stairProfileFloorHeight->setValue(3240);
       },
       "+0 mm", "OK", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogResponder dialogs;
    auto form = make_form();
    choose(form->stairsInputMode, "profile");
    c.change(*form);
    QSignalSpy added(form.get(), &BaseForm::item_added);
    EXPECT_EQ(form->stairOutHeightGap->text(), c.gap);
    EXPECT_TRUE(form->stairProfileSummary->text().endsWith(QString("Status: ") + c.status));
    const QString warnings = form->stairProfileWarnings->text();
    // An empty string ends at once, so its first character is 0 and the row skips this check.
    if (*c.warning) {
      EXPECT_TRUE(warnings.contains(c.warning)) << warnings.toStdString();
    }
    // These two checks find their rows by name, so a renamed row needs the new name here too. They
    // make sure the warning is absent just inside its limit.
    EXPECT_FALSE(std::string(c.name) == "L 11 + 7" && warnings.contains("Selisih step"));
    EXPECT_FALSE(std::string(c.name) == "2R + T 570" && warnings.contains("2R + T"));
    EXPECT_EQ(form->on_add_clicked(), c.added);
    EXPECT_EQ(added.count(), c.added ? 1 : 0);
    if (!c.added) {
      ASSERT_EQ(dialogs.records().size(), 1u);
      EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
      EXPECT_EQ(dialogs.records()[0].text,
                "Profile tangga belum selaras dengan floor height. Sesuaikan rise atau jumlah step terlebih dahulu.");
    } else {
      EXPECT_TRUE(dialogs.records().empty());
      // The first argument of the signal is the payload, so the review status that the form shows
      // must also travel with the added item.
      EXPECT_EQ(added.at(0).at(0).value<Json>()["stairsProfileReview"]["status"], c.status);
    }
  }
}

TEST(StairForm, SeedFromManualAndReset) {
  auto form = make_form();
  choose(form->stair_model, "L");
  // 12 is also the start value; it is set here because flight 1 is expected to take it over after
  // the seed.
  form->stairsSteps->setValue(12);
  choose(form->stairsInputMode, "profile");
  // Switching the mode has already turned the model to the profile's straight type and refilled
  // the manual fields. The seed must still bring back the L and the 12 steps chosen before the
  // switch.
  EXPECT_EQ(form->stair_model->currentData().toString(), "straight");
  QTest::mouseClick(form->stairProfileSeedButton, Qt::LeftButton);
  EXPECT_EQ(form->stairProfileType->currentData().toString(), "L");
  EXPECT_EQ(form->stairProfileFlight1Steps->value(), 12);
  // The flights now have 12 + 18 = 30 steps, and 30 x 180 = 5400 mm is the floor height, so the
  // gap is zero. The status is still PERLU CEK: the flights differ by 6 steps, more than the 5
  // that already warn in the review test.
  EXPECT_EQ(form->stairProfileFlight2Steps->value(), 18);
  EXPECT_DOUBLE_EQ(form->stairProfileFloorHeight->value(), 5400);
  EXPECT_EQ(form->stairOutHeightGap->text(), "+0 mm");
  EXPECT_TRUE(form->stairProfileSummary->text().endsWith("Status: PERLU CEK"));
  EXPECT_FALSE(form->stairProfileFlight1Steps->isHidden());

  // Reset goes back to the start profile, not to the manual values, and also restores the flight
  // counts that the straight type hides.
  QTest::mouseClick(form->stairProfileResetButton, Qt::LeftButton);
  EXPECT_EQ(form->stairProfileType->currentData().toString(), "straight");
  EXPECT_DOUBLE_EQ(form->stairProfileFloorHeight->value(), 3240);
  EXPECT_EQ(form->stairProfileStepCount->value(), 18);
  EXPECT_EQ(form->stairProfileFlight1Steps->value(), 9);
  EXPECT_EQ(form->stairProfileFlight2Steps->value(), 9);
  EXPECT_EQ(form->stairProfileSummary->text(),
            "Type: STRAIGHT | Flights: 18 | Total Steps: 18 | Total Run: 5040 mm | Warnings: 0 | Status: OK");
}

TEST(StairForm, DraftsComeBackInTheirMode) {
  auto source = make_form();
  QTest::keyClicks(source->stairsMark, "ST-02");
  choose(source->stairsInputMode, "profile");
  choose(source->stairProfileType, "U");
  // Unequal flights and a changed rise, so that start values cannot pass for restored ones. The
  // floor of 3100 is not the total rise of 18 x 170 = 3060 either, which would show a restore that
  // works the floor out instead of reading it.
  source->stairProfileFlight1Steps->setValue(10);
  source->stairProfileFlight2Steps->setValue(8);
  source->stairProfileRise->setValue(170);
  source->stairProfileFloorHeight->setValue(3100);
  const Json draft = source->export_draft_data();
  ASSERT_EQ(draft["stairsInputMode"], "profile");

  // Restored before the deferred set-up, as the window does.
  std::unique_ptr<StairForm> form(BaseForm::create<StairForm>());
  form->restore_draft_data(draft);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->_is_profile_mode());
  EXPECT_EQ(form->stairsMark->text(), "ST-02");
  EXPECT_EQ(form->stairProfileType->currentData().toString(), "U");
  EXPECT_EQ(form->stairProfileFlight1Steps->value(), 10);
  EXPECT_EQ(form->stairProfileFlight2Steps->value(), 8);
  EXPECT_DOUBLE_EQ(form->stairProfileRise->value(), 170);
  EXPECT_DOUBLE_EQ(form->stairProfileFloorHeight->value(), 3100);
  // The manual fields follow the profile: flight 1 of 10 steps of 280 mm.
  EXPECT_DOUBLE_EQ(form->stairsSpan->value(), 2800);
  EXPECT_EQ(form->stairsSteps->value(), 10);
  EXPECT_DOUBLE_EQ(form->stairsRiser->value(), 170);
  EXPECT_EQ(form->stair_model->currentData().toString(), "U");
  EXPECT_FALSE(form->stair_model->isEnabled());
  EXPECT_EQ(shown_sections(*form), QStringList({"Data Umum", "Stair Profile Sketch", "Output Geometry"}) + kFlightBars);
  // The strictest check of the round trip: the restored form has to produce the whole draft again,
  // the profile records included.
  EXPECT_EQ(form->get_data(), draft);

  // A manual draft leaves the profile inputs alone.
  Json manual = draft;
  // The draft still names model U and a rise of 0.17 m, but without the profile mode and its data
  // these may reach just the manual fields.
  manual["stairsInputMode"] = "manual";
  manual.erase("stairsProfileData");
  manual["stairsSpan"] = 4.2;
  auto other = make_form();
  // 190 is neither the start value of 180 nor the draft's 170, so both a reset and an overwrite of
  // the profile rise would be noticed.
  other->stairProfileRise->setValue(190);
  other->restore_draft_data(manual);
  EXPECT_FALSE(other->_is_profile_mode());
  // The draft holds metres, the box millimetres: 4.2 comes back as 4200.
  EXPECT_DOUBLE_EQ(other->stairsSpan->value(), 4200);
  EXPECT_DOUBLE_EQ(other->stairProfileRise->value(), 190);
  EXPECT_EQ(other->stairProfileType->currentData().toString(), "straight");
  EXPECT_TRUE(other->stair_model->isEnabled());
  EXPECT_FALSE(other->get_data().contains("stairsProfileData"));
}

TEST(StairForm, LooksInBothModes) {
  auto form = make_form();
  choose(form->stair_model, "L");
  form->resize(1280, 900);
  // The label checks below need a shown form: isVisible is false in an unshown window, and the
  // widths come from the finished layout. The events are processed before each grab so that
  // pending layout changes are in the picture.
  form->show();
  QCoreApplication::processEvents();
  const QImage manual = form->grab().toImage();
  choose(form->stairsInputMode, "profile");
  choose(form->stairProfileType, "L");
  // A floor of 3300 leaves a gap of 60 mm, so the profile picture includes a warning text.
  form->stairProfileFloorHeight->setValue(3300);
  QCoreApplication::processEvents();
  const QImage profile = form->grab().toImage();
  // A layout with a minimum size beyond 1280 x 900 would enlarge the window and fail here.
  EXPECT_EQ(manual.size(), QSize(1280, 900));
  EXPECT_EQ(profile.size(), QSize(1280, 900));
  // Every label of the profile group has the room its text needs.
  for (QLabel* label : form->stairProfileGroup->findChildren<QLabel*>()) {
    // Labels with word wrap may break their text over lines, so their width says nothing about cut
    // text.
    if (label->isVisible() && !label->wordWrap()) {
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
  }
  // The pictures are written just when the variable names a folder. The folder must already exist,
  // since saving an image does not create it.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    manual.save(QDir(folder).filePath("stair_form_manual.png"));
    profile.save(QDir(folder).filePath("stair_form_profile.png"));
  }
}

}  // namespace
}  // namespace kalvoro::ui
