// The forms' value conversions and the one-step arrow clicks of spin boxes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <memory>

#include "ui/kit/qt_printers.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui {
namespace {

// Halves go to the even number: 0.0005 m is 0.5 mm and gives "0", while 0.0015 and 0.0025 (1.5 and
// 2.5 mm) both give "2". Null and unreadable text give "0", and numeric text is converted like a
// number.
TEST(FormValues, MillimetreTextFromMetres) {
  const struct {
    Json value;
    const char* expected;
  } cases[] = {
      {0.4, "400"}, {0.0005, "0"}, {0.0015, "2"}, {0.0025, "2"}, {nullptr, "0"}, {"abc", "0"}, {"0.25", "250"},
      {3, "3000"},
  };
  for (const auto& entry : cases) EXPECT_EQ(_mm_text_from_m(entry.value), entry.expected) << entry.value.dump();
}

TEST(FormValues, UnitConversionsAndWholeNumbers) {
  EXPECT_DOUBLE_EQ(_m_to_mm_value(0.15), 150.0);
  EXPECT_DOUBLE_EQ(_m_to_mm_value(nullptr), 0.0);
  EXPECT_DOUBLE_EQ(_m_to_mm_value("x"), 0.0);
  EXPECT_DOUBLE_EQ(_mm_to_m_value(250), 0.25);
  // A value of a type that can't be a number gives 0 instead of an error.
  EXPECT_DOUBLE_EQ(_mm_to_m_value(Json::array()), 0.0);
  EXPECT_EQ(_safe_int_value(7.9), 7);
  // Cut towards zero, not rounded down, which would give -8.
  EXPECT_EQ(_safe_int_value(-7.9), -7);
  EXPECT_EQ(_safe_int_value("12"), 12);
  // The second argument is used for unreadable text and for null alike.
  EXPECT_EQ(_safe_int_value("abc", 5), 5);
  EXPECT_EQ(_safe_int_value(nullptr, 3), 3);
}

TEST(FormValues, SafePdfText) {
  // Zero and false count as empty, so a real 0 is never printed as "0" by this function.
  EXPECT_EQ(_safe_pdf_text(0), "-");
  EXPECT_EQ(_safe_pdf_text("   "), "-");
  EXPECT_EQ(_safe_pdf_text(false), "-");
  EXPECT_EQ(_safe_pdf_text(nullptr, "n/a"), "n/a");
  EXPECT_EQ(_safe_pdf_text("  C-01 "), "C-01");
  EXPECT_EQ(_safe_pdf_text(2.5), "2.5");
}

TEST(FormValues, PreviewJoin) {
  // Six names are shown by default, and the rest are counted: 8 - 6 = 2.
  EXPECT_EQ(_preview_join({"a", "b", "c", "d", "e", "f", "g", "h"}), "a, b, c, d, e, f, ... (+2)");
  EXPECT_EQ(_preview_join({}), "-");
  EXPECT_EQ(_preview_join({"  ", ""}), "-");
  // Blank names are dropped before the limit is applied. Two of the three remain, one is shown,
  // and so the count is +1 and not +2.
  EXPECT_EQ(_preview_join({" a ", "", "b"}, 1), "a, ... (+1)");
}

TEST(FormValues, SpinboxDisplayValue) {
  QSpinBox whole;
  whole.setSuffix(" mm");
  QDoubleSpinBox plain;
  QDoubleSpinBox millimetres;
  // The unit is recognised despite capitals and surrounding spaces.
  millimetres.setSuffix(" MM ");
  EXPECT_TRUE(_widget_uses_mm(&whole));
  EXPECT_FALSE(_widget_uses_mm(&plain));
  EXPECT_DOUBLE_EQ(_spinbox_display_value(&whole, 0.15), 150.0);
  EXPECT_DOUBLE_EQ(_spinbox_display_value(&plain, 0.15), 0.15);
  EXPECT_DOUBLE_EQ(_spinbox_display_value(&millimetres, 0.4), 400.0);
  EXPECT_DOUBLE_EQ(_spinbox_display_value(&whole, nullptr), 0.0);
  // Null reads as 0, but unreadable text throws, unlike in the conversions above that fall back to
  // 0. Callers must be ready for that.
  EXPECT_THROW(_spinbox_display_value(&whole, "abc"), std::exception);
}

// Asks the style where an arrow lies, because the place and size differ between styles. The
// rectangle is in the spin box's coordinates, not the editor's.
QRect arrow_rect(QSpinBox& spin, QStyle::SubControl control) {
  QStyleOptionSpinBox option;
  option.initFrom(&spin);
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame |
                       QStyle::SC_SpinBoxEditField;
  option.buttonSymbols = spin.buttonSymbols();
  option.frame = spin.hasFrame();
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  return spin.style()->subControlRect(QStyle::CC_SpinBox, &option, control, &spin);
}

// Sends one mouse event to the editor; true when someone consumed it before the editor.
bool press(QLineEdit* editor, QEvent::Type type, const QPoint& position) {
  QMouseEvent event(type, QPointF(position), editor->mapToGlobal(QPointF(position)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // Qt creates events as accepted, so the flag is cleared first; otherwise it would say nothing
  // about what the receivers did.
  event.setAccepted(false);
  QCoreApplication::sendEvent(editor, &event);
  return event.isAccepted();
}

TEST(SpinboxInteraction, ArrowPressOnACoveringEditorStepsExactlyOnce) {
  QSpinBox spin;
  spin.setRange(0, 100);
  // Far from both ends of the range, so no step is lost at a limit.
  spin.setValue(10);
  spin.resize(116, 30);
  configure_spinbox_interaction(&spin);
  QLineEdit* editor = spin.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setGeometry(spin.rect());  // the editor now lies over both arrows

  // Moves the point from the spin box's coordinates to the editor's, since the events are sent to
  // the editor.
  const QPoint up = arrow_rect(spin, QStyle::SC_SpinBoxUp).center() - editor->pos();
  const QPoint down = arrow_rect(spin, QStyle::SC_SpinBoxDown).center() - editor->pos();
  press(editor, QEvent::MouseButtonPress, up);
  EXPECT_EQ(spin.value(), 11);
  press(editor, QEvent::MouseButtonRelease, up);
  EXPECT_EQ(spin.value(), 11);  // releases are left alone
  press(editor, QEvent::MouseButtonPress, down);
  press(editor, QEvent::MouseButtonPress, down);
  // Two presses from 11 give 9, one step each. A second step by the spin box itself would end at
  // 7.
  EXPECT_EQ(spin.value(), 9);
  // A double-click is a press and then a double-click event: two steps.
  press(editor, QEvent::MouseButtonPress, up);
  press(editor, QEvent::MouseButtonDblClick, up);
  EXPECT_EQ(spin.value(), 11);
  // Near the left edge, away from the arrows.
  press(editor, QEvent::MouseButtonPress, QPoint(4, editor->height() / 2));
  EXPECT_EQ(spin.value(), 11);  // the text area only places the cursor
}

TEST(SpinboxInteraction, ConfiguringTwiceInstallsOneProxy) {
  QSpinBox spin;
  configure_spinbox_interaction(&spin);
  // The proxy is remembered in a property of the spin box, which is how both calls can be
  // compared.
  QObject* first = spin.property(SPINBOX_MOUSE_PROXY_PROPERTY).value<QObject*>();
  configure_spinbox_interaction(&spin);
  QLineEdit* editor = spin.findChild<QLineEdit*>();
  // Without this, a property that was never set would pass the next check as null equal to null.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(spin.property(SPINBOX_MOUSE_PROXY_PROPERTY).value<QObject*>(), first);
  // Counted on the editor, which is the proxy's parent: a second proxy there could handle the same
  // press again.
  EXPECT_EQ(editor->findChildren<_SpinBoxButtonEventProxy*>().size(), 1);
  EXPECT_EQ(editor->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(spin.cursor().shape(), Qt::ArrowCursor);
}

// Grade and diameter combos filled from stored or sketched values: a listed value is
// selected, a value the list lacks becomes one extra entry that hands it back unchanged.
TEST(FormValuesCombos, SelectsListedValuesAndKeepsTheOthersAsExtraEntries) {
  // Each case starts from a fresh combo with D13 selected at index 1, so an expected index of 1
  // means that the selection did not move.
  const auto diameters = [] {
    auto combo = std::make_unique<QComboBox>();
    for (int dia : {10, 13, 16}) combo->addItem(QString("D%1").arg(dia), dia);
    combo->setCurrentIndex(1);
    return combo;
  };
  const struct {
    Json value;
    ExtraEntryText text;
    int index;          // selected afterwards
    const char* shown;  // its text
    Json datum;         // its datum, as a payload value
    int count;
  } cases[] = {
      {16, ExtraEntryText::diameter, 2, "D16", 16, 3},
      {16.0, ExtraEntryText::diameter, 2, "D16", 16, 3},   // numbers by value
      {12, ExtraEntryText::diameter, 3, "D12", 12, 4},     // the sketch's D12
      {"D12", ExtraEntryText::diameter, 3, "D12", "D12", 4},
      {"d16", ExtraEntryText::diameter, 2, "D16", 16, 3},  // a text matches an entry's text, any case
      {0, ExtraEntryText::value, 3, "0", 0, 4},            // a stored 0 stays 0
      {nullptr, ExtraEntryText::diameter, 1, "D13", 13, 3},
      {"", ExtraEntryText::diameter, 1, "D13", 13, 3},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.value.dump());
    auto combo = diameters();
    // Attached after the combo is filled, so it counts only the changes made by the call under
    // test.
    QSignalSpy changed(combo.get(), &QComboBox::currentIndexChanged);
    select_combo_value(combo.get(), entry.value, entry.text);
    EXPECT_EQ(combo->currentIndex(), entry.index);
    EXPECT_EQ(combo->currentText(), entry.shown);
    // The extra entry keeps the type it was given: 12 comes back as a number and "D12" as a text,
    // though both show "D12".
    EXPECT_EQ(variant_to_json(combo->currentData()), entry.datum);
    EXPECT_EQ(combo->count(), entry.count) << "no entry is replaced";
    // Keeping D13 sends no signal. Any other result sends exactly one, also when an entry had to
    // be added first.
    EXPECT_EQ(changed.count(), entry.index == 1 ? 0 : 1);
  }

  QComboBox grades;
  for (const char* grade : {"K250", "K300"}) grades.addItem(grade, grade);
  // The return value is the index now selected; the added grade goes to the end, after 0 and 1.
  EXPECT_EQ(select_combo_value(&grades, "K450"), 2);
  EXPECT_EQ(grades.currentData().toString(), "K450");
  EXPECT_EQ(select_combo_value(&grades, "K300"), 1);
  EXPECT_EQ(select_combo_value(&grades, "K450"), 2) << "the extra entry is found again, not added twice";
  EXPECT_EQ(grades.count(), 3);
  // Looking up data respects case unless told otherwise, whereas select_combo_value also accepts
  // an entry's text in any case.
  EXPECT_EQ(find_combo_data(&grades, "k300"), -1);
  EXPECT_EQ(find_combo_data(&grades, "k300", Qt::CaseInsensitive), 1);

  QComboBox editable;
  editable.setEditable(true);
  editable.addItem("Plywood", "plywood");
  // Neither the text nor the data of the one entry matches, so the value goes into the edit field
  // and the list is left as it was.
  select_combo_value(&editable, "Kayu");
  EXPECT_EQ(editable.currentText(), "Kayu");
  EXPECT_EQ(editable.count(), 1) << "an editable combo takes the text";
}

}  // namespace
}  // namespace kalvoro::ui
