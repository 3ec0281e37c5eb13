/*
 * Builds a small form that asks for a span end and a distance from it, and reads the choice back
 * through values(). The constructor fits the given defaults to what the inputs accept, so values()
 * can read the widgets directly. The buttons only set the dialog's result, so values() answers
 * after a cancel too.
 */
#include "ui/sketches/beam_host_anchor_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace kalvoro::ui {

BeamHostAnchorDialog::BeamHostAnchorDialog(const BeamHostAnchorOptions& options) : QDialog(options.parent) {
  setWindowTitle("Insert Node Balok Anak");
  setMinimumWidth(330);
  setStyleSheet(
      "QDialog { background: #f7faff; }"
      " QLabel { color: #203d67; font-size: 11px; font-weight: 600; }"
      " QPushButton { background: #31588b; color: #ffffff; font-weight: 700; border: none; border-radius: 9px;"
      " padding: 6px 12px; }"
      " QPushButton:hover { background: #3b679f; }");

  // Widgets made without a parent below become children of the dialog through this layout, which
  // then deletes them.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);

  message_label = new QLabel("Tentukan posisi node balok anak pada host beam " + options.segment_code + ".");
  message_label->setWordWrap(true);
  layout->addWidget(message_label);

  auto* grid = new QGridLayout();
  grid->setSpacing(8);
  reference_input = new QComboBox();
  reference_input->addItem(options.segment_code + " Awal", "start");
  reference_input->addItem(options.segment_code + " Akhir", "end");
  reference_input->setFixedSize(140, 30);
  // findData gives -1 for an unknown reference, and index 0 then selects the start; " End " is
  // found at index 1.
  const int found = reference_input->findData(options.default_reference.trimmed().toLower());
  reference_input->setCurrentIndex(found >= 0 ? found : 0);
  grid->addWidget(new QLabel("Posisi dari"), 0, 0);
  grid->addWidget(reference_input, 0, 1);

  distance_input = new QSpinBox();
  // QSpinBox holds an int, so the length is clamped before the cast: 3000000000 becomes INT_MAX,
  // and a negative length 0.
  const int maximum = static_cast<int>(std::clamp<long long>(options.max_distance_mm, 0, INT_MAX));
  distance_input->setRange(0, maximum);
  distance_input->setSuffix(" mm");
  distance_input->setFixedWidth(120);
  // Set after the range, as a new spin box stops at 99. With a maximum of 4000, a default of 5200
  // shows as 4000.
  distance_input->setValue(static_cast<int>(std::clamp<long long>(options.default_distance_mm, 0, maximum)));
  grid->addWidget(new QLabel("Jarak node"), 1, 0);
  grid->addWidget(distance_input, 1, 1);
  layout->addLayout(grid);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cancel_btn = new QPushButton("Batal");
  save_btn = new QPushButton("Simpan");
  save_btn->setDefault(true);
  buttons->addWidget(cancel_btn);
  buttons->addWidget(save_btn);
  layout->addLayout(buttons);
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_btn, &QPushButton::clicked, this, &QDialog::accept);
}

std::pair<QString, long long> BeamHostAnchorDialog::values() const {
  QString reference = reference_input->currentData().toString().trimmed().toLower();
  if (reference.isEmpty()) reference = "start";
  return {reference, distance_input->value()};
}

}  // namespace kalvoro::ui
