// The themed prompts as the default responder builds them: each request's mode, range
// and starting value.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputDialog>

#include "qt_printers.h"
#include "ui/kit/themed_dialog_responder.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {
namespace {

// Fills in what the prompts have in common. The starting value, range or items are added by the
// caller, since they differ with the kind.
InputRequest request_of(DialogKind kind, const QString& title, const QString& label) {
  InputRequest request;
  request.kind = kind;
  request.title = title;
  request.label = label;
  return request;
}

// Builds one prompt of each kind and reads the settings back from the dialog without running it,
// so no answer has to be given.
TEST(ThemedInputDialog, EachKindStartsWhereTheCallerSaid) {
  InputRequest text = request_of(DialogKind::TextInput, "Ganti Type Code", "Type Code baru:");
  text.text = "C-01";
  auto text_dialog = _build_input_dialog(text);
  EXPECT_EQ(text_dialog->inputMode(), QInputDialog::TextInput);
  EXPECT_EQ(text_dialog->textValue(), "C-01");
  EXPECT_EQ(text_dialog->labelText(), "Type Code baru:");
  EXPECT_EQ(text_dialog->windowTitle(), "Ganti Type Code");
  EXPECT_EQ(text_dialog->styleSheet(), FILE_DIALOG_STYLE);

  InputRequest item = request_of(DialogKind::ItemInput, "Tambah OP", "Terapkan ke:");
  item.items = {"Semua segmen", "Segmen terpilih", "Segmen aktif"};
  // The index counts from zero, so 1 starts the prompt on "Segmen terpilih", which is read back
  // below as the dialog's text value.
  item.current_item = 1;
  item.editable = false;
  auto item_dialog = _build_input_dialog(item);
  EXPECT_EQ(item_dialog->comboBoxItems(), item.items);
  EXPECT_FALSE(item_dialog->isComboBoxEditable());
  EXPECT_EQ(item_dialog->textValue(), "Segmen terpilih");

  InputRequest whole = request_of(DialogKind::IntegerInput, "FILLET", "Radius fillet (mm):");
  // The starting value lies inside the range given with it. A spin box moves a value outside its
  // limits to the nearest one, so 20 would come back as 50.
  whole.value = 500;
  whole.minimum = 50;
  whole.maximum = 100000;
  whole.step = 10;
  auto whole_dialog = _build_input_dialog(whole);
  EXPECT_EQ(whole_dialog->inputMode(), QInputDialog::IntInput);
  EXPECT_EQ(whole_dialog->intValue(), 500);
  EXPECT_EQ(whole_dialog->intMinimum(), 50);
  EXPECT_EQ(whole_dialog->intMaximum(), 100000);
  EXPECT_EQ(whole_dialog->intStep(), 10);

  InputRequest real = request_of(DialogKind::RealInput, "ARC", "Bulge / offset (m, + kiri / - kanan):");
  real.value = 0.35;
  // The lower limit is negative because the sign carries the side, as the label tells the user.
  real.minimum = -100.0;
  real.maximum = 100.0;
  // Two decimals are needed to keep 0.35; a field with one decimal would round it.
  real.decimals = 2;
  auto real_dialog = _build_input_dialog(real);
  EXPECT_EQ(real_dialog->inputMode(), QInputDialog::DoubleInput);
  EXPECT_EQ(real_dialog->doubleDecimals(), 2);
  EXPECT_DOUBLE_EQ(real_dialog->doubleValue(), 0.35);
  EXPECT_DOUBLE_EQ(real_dialog->doubleMinimum(), -100.0);

  // Shown only to save a picture to look at; nothing is checked after this point.
  item_dialog->show();
  item_dialog->grab().save("/tmp/uikit-input-item.png");
  item_dialog->close();
}

}  // namespace
}  // namespace kalvoro::ui
