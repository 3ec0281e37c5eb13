/*
 * Builds the anchor dialog from a parameter struct and checks it through its public widgets,
 * without showing it or running an event loop: the constructor's defaults first, then edits read
 * back through values(), then the result each button leaves.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "ui/sketches/beam_host_anchor_dialog.h"

namespace kalvoro::ui {
namespace {

TEST(BeamHostAnchorDialog, OffersBothEndsOfTheSpanAndClampsTheDistance) {
  // Both defaults need normalising: " END " still selects the second entry despite its case and
  // spaces, and 9000 is cut to the 4500 maximum, so values() starts as {"end", 4500}.
  BeamHostAnchorDialog dialog({.segment_code = "B-01-2", .max_distance_mm = 4500, .default_reference = " END ",
                               .default_distance_mm = 9000});
  EXPECT_EQ(dialog.windowTitle(), "Insert Node Balok Anak");
  EXPECT_EQ(dialog.message_label->text(), "Tentukan posisi node balok anak pada host beam B-01-2.");
  ASSERT_EQ(dialog.reference_input->count(), 2);
  EXPECT_EQ(dialog.reference_input->itemText(0), "B-01-2 Awal");
  EXPECT_EQ(dialog.reference_input->itemText(1), "B-01-2 Akhir");
  EXPECT_EQ(dialog.distance_input->maximum(), 4500);
  EXPECT_EQ(dialog.distance_input->suffix(), " mm");
  EXPECT_EQ(dialog.values(), (std::pair<QString, long long>{"end", 4500}));

  // values() must follow the widgets' current state, not the constructor's defaults.
  dialog.reference_input->setCurrentIndex(0);
  dialog.distance_input->setValue(1234);
  EXPECT_EQ(dialog.values(), (std::pair<QString, long long>{"start", 1234}));

  // An unknown reference shows the first entry; a negative length allows 0 only.
  BeamHostAnchorDialog odd({.segment_code = "B-1", .max_distance_mm = -5, .default_reference = "middle",
                            .default_distance_mm = 20});
  EXPECT_EQ(odd.values(), (std::pair<QString, long long>{"start", 0}));
  EXPECT_EQ(odd.distance_input->maximum(), 0);

  // Each click overwrites the stored result, so one dialog serves both checks.
  dialog.save_btn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  dialog.cancel_btn->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace kalvoro::ui
