#pragma once
// The success toast: a small rounded notice in the middle of the window that stays for a
// moment and then fades out. It never takes the focus and lets mouse clicks through.
#include <QFrame>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QTimer;

namespace kalvoro::ui {

class SuccessToast : public QFrame {
  Q_OBJECT

 public:
  static constexpr int FADE_DURATION_MS = 850;
  static constexpr int MINIMUM_VISIBLE_MS = 600;
  static constexpr int MINIMUM_WIDTH = 220;
  static constexpr int MAXIMUM_WIDTH = 420;
  static constexpr int MINIMUM_HEIGHT = 50;

  explicit SuccessToast(QWidget* parent = nullptr);

  // Shows the whole message at full opacity, wrapped within the widest toast; it stays
  // max(600, duration - 850) ms, then fades for 850 ms. A new message during the fade starts afresh.
  void show_message(const QString& message, int duration_ms = 2000);

  // The width the toast takes for a preferred width.
  static int toast_width_for(int preferred_width);
  // How long a message stays fully visible for a duration.
  static int visible_time_for(int duration_ms);

  QLabel* message_label = nullptr;
  QTimer* hide_timer = nullptr;
  QGraphicsOpacityEffect* opacity_effect = nullptr;
  QPropertyAnimation* fade_animation = nullptr;
  bool _fading_out = false;

  // What the hide timer starts: the 850 ms fade from full opacity to nothing.
  void start_fade_out();
  // The end of the fade: hides the toast unless a new message cancelled the fade.
  void on_fade_finished();
};

}  // namespace kalvoro::ui
