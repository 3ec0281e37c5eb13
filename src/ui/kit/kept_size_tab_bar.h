#pragma once
// A tab bar that measures each tab once for what it shows: the plain bar measures every
// tab's text again on each layout, and lays its tabs out several times before its window
// is first painted.
#include <QTabBar>
#include <QTabWidget>

#include <array>
#include <optional>
#include <vector>

namespace kalvoro::ui {

class KeptSizeTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  QSize tabSizeHint(int index) const override;
  void tabInserted(int index) override;
  void tabRemoved(int index) override;
  void changeEvent(QEvent* event) override;

 private:
  // What a tab's size follows, besides the bar's font and style, on whose change all go.
  struct Measured {
    QString text;
    qint64 icon = 0;
    bool enabled = true;
    bool shown = true;
    int current = -1;
    int count = 0;
    QSize left_button;
    QSize right_button;
    QTabBar::Shape shape = QTabBar::RoundedNorth;
    bool document_mode = false;
    QSize icon_size;
    Qt::TextElideMode elide = Qt::ElideNone;
    QSize size;

    bool same_tab(const Measured& other) const;
  };
  Measured key_of(int index) const;

  // Per tab the last two measures: a bar that elides measures each tab in its whole text
  // and, for its minimum, in its elided one.
  mutable std::vector<std::array<std::optional<Measured>, 2>> measured_;
};

// A tab widget on that bar.
class KeptSizeTabWidget : public QTabWidget {
 public:
  explicit KeptSizeTabWidget(QWidget* parent = nullptr);
};

}  // namespace kalvoro::ui
