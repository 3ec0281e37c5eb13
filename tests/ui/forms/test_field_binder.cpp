// The field binder without a form: order and re-pointing of keys, and how payload values
// reach each kind of widget and come back from it, millimetre boxes included.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

#include "core/engine/payload_keys.h"
#include "ui/forms/field_binder.h"

namespace kalvoro::ui {
namespace {

TEST(FieldBinder, KeysKeepTheirFirstPlaceAndValuesReachTheirWidgets) {
  QWidget host;
  auto* mark = new QLineEdit(&host);
  auto* other_mark = new QLineEdit(&host);
  auto* width_mm = new QDoubleSpinBox(&host);
  width_mm->setRange(0, 100000);
  width_mm->setSuffix(" mm");
  auto* length_m = new QDoubleSpinBox(&host);
  length_m->setRange(0, 1000);
  auto* qty = new QSpinBox(&host);
  qty->setRange(0, 1000);
  auto* layer = new QCheckBox(&host);
  auto* grade = new QComboBox(&host);
  grade->addItem("K250", "K250");
  grade->addItem("K300", "K300");

  FieldBinder binder;
  binder.bind("mark", mark);
  binder.bind("width", width_mm);
  binder.bind("mark", other_mark);  // re-pointed, same place
  for (const auto& [key, widget] : std::initializer_list<std::pair<const char*, QWidget*>>{
           {"length", length_m}, {"qty", qty}, {"layer2", layer}, {"grade", grade}}) {
    binder.bind(key, widget);
  }
  EXPECT_EQ(binder.names(), QStringList({"mark", "width", "length", "qty", "layer2", "grade"}));
  EXPECT_EQ(binder.field("mark"), other_mark);
  EXPECT_EQ(binder.field("none"), nullptr);

  binder.restore(Json{{"mark", " B-01 "}, {"width", 0.25}, {"length", "4.5"}, {"qty", 2.5}, {"layer2", "true"},
                      {"grade", "K450"}, {"unknown", 1}});
  EXPECT_EQ(other_mark->text(), " B-01 ");
  EXPECT_TRUE(mark->text().isEmpty());
  EXPECT_DOUBLE_EQ(width_mm->value(), 250.0) << "metres shown as millimetres";
  EXPECT_DOUBLE_EQ(length_m->value(), 4.5);
  EXPECT_EQ(qty->value(), 2) << "half to even";
  EXPECT_TRUE(layer->isChecked());
  EXPECT_EQ(grade->currentText(), "K450") << "a stored value the list lacks is kept as an extra entry";
  EXPECT_EQ(grade->currentData().toString(), "K450");

  // A value its widget cannot take is skipped; the others still restore.
  binder.restore(Json{{"width", "lebar"}, {"mark", "B-02"}});
  EXPECT_DOUBLE_EQ(width_mm->value(), 250.0);
  EXPECT_EQ(other_mark->text(), "B-02");

  binder.apply_defaults(Json{{"width", 0.3}, {"qty", 3.9}, {"grade", "K300"}});
  EXPECT_DOUBLE_EQ(width_mm->value(), 300.0);
  EXPECT_EQ(qty->value(), 3) << "defaults cut toward zero";
  EXPECT_EQ(grade->currentText(), "K300");
}

TEST(FieldBinder, KeyValuesAreCollectedFromTheWidgetsBoundUnderTheirKeys) {
  QWidget host;
  auto* mark = new QLineEdit(" W-01 ", &host);
  auto* length_mm = new QDoubleSpinBox(&host);
  length_mm->setRange(0, 100000);
  length_mm->setSuffix(" mm");
  length_mm->setValue(4200);
  auto* factor = new QDoubleSpinBox(&host);
  factor->setValue(1.5);
  auto* spacing = new QSpinBox(&host);
  spacing->setRange(0, 500);
  spacing->setSuffix(" mm");
  spacing->setValue(150);
  auto* layer = new QCheckBox(&host);
  auto* grade = new QComboBox(&host);
  grade->addItem("K250", "K250");
  auto* dia = new QComboBox(&host);
  dia->addItem("D13", 13);
  auto* plain = new QComboBox(&host);
  plain->addItem("tanpa datum");
  FieldBinder binder;
  const std::pair<const char*, QWidget*> bound[] = {{"mark", mark},     {"length", length_mm}, {"factor", factor},
                                                    {"spacing", spacing}, {"layer", layer},      {"grade", grade},
                                                    {"dia", dia},       {"plain", plain},      {"host", &host}};
  for (const auto& [key, widget] : bound) binder.bind(key, widget);

  constexpr engine::KeyDescriptor keys[] = {{.key = "mark"},  {.key = "length"}, {.key = "factor"}, {.key = "spacing"},
                                            {.key = "layer"}, {.key = "grade"},  {.key = "dia"},    {.key = "plain"},
                                            {.key = "host"},  {.key = "free"}};
  std::vector<engine::KeyValue> values(std::begin(keys), std::end(keys));
  values.back().set("as set");
  std::vector<engine::KeyValue*> pointers;
  for (engine::KeyValue& value : values) pointers.push_back(&value);
  binder.collect(pointers);
  // As typed; metres from a millimetre box; an integer from a whole-number box, whatever
  // its suffix; the datum of a combo (null without one); a widget of no known kind and a
  // key without a widget are left as they were.
  const char* const expected[] = {"\" W-01 \"", "4.2", "1.5", "150", "false", "\"K250\"", "13", "null", "", "\"as set\""};
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i].present() ? values[i].stored().dump() : "", expected[i]) << values[i].key();
  }
  EXPECT_EQ(binder.value("none"), std::nullopt);
}

}  // namespace
}  // namespace kalvoro::ui
