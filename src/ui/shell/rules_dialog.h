#pragma once
// The read-only "Rules" dialog: the standards, formulas, fixed assumptions and constants
// the structural engine uses. Its cover, steel-mass and mix tables come from the engine's
// constants each time the dialog is made; the rest is fixed text that describes the
// defaults, whatever the current calculation settings are.
#include <QDialog>
#include <QImage>
#include <QString>

class QTextBrowser;

namespace kalvoro::ui {

// The rules document (HTML for the rich-text viewer). The multi-span figure is referenced
// as the image resource MULTISPAN_FIGURE_URL.
QString _build_rules_html();
// The multi-span figure as an SVG document (view box 980 x 300).
QString _build_multispan_figure_svg();
// The figure drawn from the SVG at the given width (height in proportion).
QImage _render_multispan_figure(int width);

inline constexpr const char* MULTISPAN_FIGURE_URL = "kalvoro-rules://multispan-figure.png";

class RulesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RulesDialog(QWidget* parent = nullptr);

  QTextBrowser* viewer() const { return viewer_; }

 private:
  QTextBrowser* viewer_ = nullptr;
};

}  // namespace kalvoro::ui
