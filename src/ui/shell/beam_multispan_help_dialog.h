#pragma once
// The "Beam Multispan" guide: one worked example (four column supports, three spans,
// 18 m) that explains how each number of the beam's cutting list in the "BESI BETON"
// sheet follows from the detailing rules. Constant text and two optional images; it
// computes nothing and reads no project data.
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QTextBrowser;

namespace kalvoro::ui {

inline constexpr const char* BEAM_MULTISPAN_CUTTING_LIST_IMAGE = "beam_multispan_cutting_list_reference.png";
inline constexpr const char* BEAM_MULTISPAN_EXCEL_IMAGE = "beam_multispan_excel_reference.png";
inline constexpr int BEAM_MULTISPAN_IMAGE_WIDTH = 1010;
inline constexpr int BEAM_MULTISPAN_TEXT_WIDTH = 900;
// App setting holding the address of the tutorial web page, and its value while absent.
inline constexpr const char* TUTORIAL_PAGE_URL_SETTING = "tutorial_page_url";
inline constexpr const char* DEFAULT_TUTORIAL_PAGE_URL = "https://kalvoro.id/tutorial";

// The folder of the help images: "ui/help_assets" under the program's data folder.
QString help_assets_dir();
// The explanation document (cards A to H and the closing note).
QString _build_beam_multispan_explanation_html();

class BeamMultispanHelpDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BeamMultispanHelpDialog(QWidget* parent = nullptr);

  QLabel* cutting_list_image() const { return cutting_list_image_; }
  QLabel* excel_image() const { return excel_image_; }
  QFrame* cutting_list_card() const { return cutting_list_card_; }
  QFrame* excel_card() const { return excel_card_; }
  QTextBrowser* explanation() const { return explanation_; }

 private:
  QFrame* build_image_card(const QString& file_name, QLabel*& image_label);

  QFrame* cutting_list_card_ = nullptr;
  QFrame* excel_card_ = nullptr;
  QLabel* cutting_list_image_ = nullptr;
  QLabel* excel_image_ = nullptr;
  QTextBrowser* explanation_ = nullptr;
};

}  // namespace kalvoro::ui
