#pragma once
// MasonryPropertiesDialog: the read-only summary of a segment's properties, shown modally by
// the segment properties commands of the segment sketches: a header in capitals (also the
// window title) and one caption / value row per pair; its only button closes it.
#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QGroupBox;
class QLabel;

namespace kalvoro::ui {

class MasonryPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  MasonryPropertiesDialog(const QString& title, const std::vector<std::pair<QString, QString>>& rows,
                          QWidget* parent = nullptr);

  QLabel* header_label = nullptr;
  QGroupBox* summary_group = nullptr;
};

}  // namespace kalvoro::ui
