#pragma once
// The program's message box: brand icon, its own style sheet, plain-text content, widths
// that follow the screen it is shown on, centred in that screen's available area.
#include <QMessageBox>
#include <QRect>

#include <optional>

namespace kalvoro::ui {

extern const char* const MESSAGE_BOX_STYLE;

// The available geometry of the parent's screen when the parent sits on one, else of the
// dialog's own screen, else of the primary screen; absent without any screen.
std::optional<QRect> _available_dialog_area(const QWidget* dialog, const QWidget* parent = nullptr);

// Moves the dialog's centre onto the centre of its available area, keeping its top-left
// corner inside the area so a dialog larger than the area keeps its title bar on screen.
// Without an area the dialog stays where it is.
void _center_dialog(QWidget* dialog, const QWidget* parent = nullptr);

// 0.52 of the area's width, kept between 480 and 660; 620 without an area.
int _target_box_width(const std::optional<QRect>& area);

// The widths the box content is fitted to for a target width M.
struct MessageBoxWidths {
  int target = 0;         // M
  int minimum = 0;        // larger of 520 and the smaller of 580 and M
  int text_maximum = 0;   // larger of 300 and M minus the larger of 240 and icon + 140
};
MessageBoxWidths message_box_widths(int target_width, int widest_icon);

class ThemedMessageBox : public QMessageBox {
  Q_OBJECT

 public:
  explicit ThemedMessageBox(QWidget* parent = nullptr);

  // Fits labels and the box to the given available area (see message_box_widths). Runs
  // on every show with the area of the box's screen; public so the rules can be checked
  // against areas of any size.
  void _polish_content(const std::optional<QRect>& area);

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void polish_for_current_screen();
  void add_surplus_column();
  bool polishing_ = false;
  bool surplus_column_added_ = false;
};

}  // namespace kalvoro::ui
