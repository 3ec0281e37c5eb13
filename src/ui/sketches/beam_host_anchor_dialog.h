#pragma once
// BeamHostAnchorDialog: the modal prompt of "Insert Node Balok Anak". It asks where on a
// host span a child beam frames in: measured from the span's start or end, and how far in
// whole millimetres (0 up to the span's length).
#include <QDialog>
#include <QString>

#include <utility>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kalvoro::ui {

struct BeamHostAnchorOptions {
  QString segment_code;
  long long max_distance_mm = 0;
  QString default_reference = "start";
  long long default_distance_mm = 0;
  QWidget* parent = nullptr;
};

class BeamHostAnchorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BeamHostAnchorDialog(const BeamHostAnchorOptions& options = {});

  // The chosen reference ("start" or "end", "start" when none) and the distance in mm.
  std::pair<QString, long long> values() const;

  QLabel* message_label = nullptr;
  QComboBox* reference_input = nullptr;
  QSpinBox* distance_input = nullptr;
  QPushButton* cancel_btn = nullptr;
  QPushButton* save_btn = nullptr;
};

}  // namespace kalvoro::ui
