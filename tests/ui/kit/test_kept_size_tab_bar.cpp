// The tab bar that keeps its tabs' measures lays its tabs out exactly as the plain bar
// does, through every change a tab or the bar's look can go through.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QTabBar>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ui/kit/kept_size_tab_bar.h"

namespace kalvoro::ui {
namespace {

constexpr const char* kTabLook =
    "QTabBar::tab { padding: 7px 16px; margin-right: 3px; font-weight: 600; border: 1px solid #c8d2e2; }"
    "QTabBar::tab:selected { padding: 7px 22px; font-weight: 700; }"
    "QTabBar::tab:disabled { padding: 7px 4px; }"
    "QTabBar::tab:last { margin-right: 11px; }";

// A bar whose measures of single tabs can be read.
template <class Bar>
struct Measurable : Bar {
  using Bar::Bar;
  using Bar::minimumTabSizeHint;
  using Bar::tabSizeHint;
};

// The same bar twice, one plain, one keeping its measures, inside one styled parent each.
struct Bars {
  Bars() {
    for (QWidget* parent : {&plain_parent, &kept_parent}) parent->setStyleSheet(kTabLook);
    plain = new Measurable<QTabBar>(&plain_parent);
    kept = new Measurable<KeptSizeTabBar>(&kept_parent);
    for (QTabBar* bar : std::initializer_list<QTabBar*>{plain, kept}) {
      for (const char* text : {"Beam", "Column", "Slab", "Tie Beam / Sloof"}) bar->addTab(text);
      bar->ensurePolished();
    }
  }
  void both(const std::function<void(QTabBar&)>& change) {
    change(*plain);
    change(*kept);
  }
  // Each tab's measures and place, and the bar's size, as the layout gives them.
  template <class Bar>
  static std::vector<QRect> layout_of(Measurable<Bar>& bar) {
    std::vector<QRect> out;
    for (int i = 0; i < bar.count(); ++i) {
      out.emplace_back(QPoint(), bar.tabSizeHint(i));
      out.emplace_back(QPoint(), bar.minimumTabSizeHint(i));
      out.push_back(bar.tabRect(i));
    }
    out.emplace_back(QPoint(), bar.sizeHint());
    out.emplace_back(QPoint(), bar.minimumSizeHint());
    return out;
  }

  QWidget plain_parent;
  QWidget kept_parent;
  Measurable<QTabBar>* plain = nullptr;
  Measurable<KeptSizeTabBar>* kept = nullptr;
};

TEST(KeptSizeTabBar, LaysOutAsThePlainBarThroughEveryChange) {
  Bars bars;
  QPixmap dot(10, 10);
  dot.fill(Qt::red);
  const std::vector<std::pair<std::string, std::function<void(QTabBar&)>>> changes = {
      {"as made", [](QTabBar&) {}},
      {"another tab current", [](QTabBar& bar) { bar.setCurrentIndex(2); }},
      {"a text changed", [](QTabBar& bar) { bar.setTabText(1, "Column (12)"); }},
      {"a tab disabled", [](QTabBar& bar) { bar.setTabEnabled(3, false); }},
      {"an icon", [&](QTabBar& bar) { bar.setTabIcon(0, QIcon(dot)); }},
      {"a larger icon size", [](QTabBar& bar) { bar.setIconSize({24, 24}); }},
      {"a tab inserted", [](QTabBar& bar) { bar.insertTab(1, "Wall"); }},
      {"a tab moved", [](QTabBar& bar) { bar.moveTab(0, 3); }},
      {"a tab removed", [](QTabBar& bar) { bar.removeTab(2); }},
      {"a tab hidden", [](QTabBar& bar) { bar.setTabVisible(1, false); }},
      {"document mode", [](QTabBar& bar) { bar.setDocumentMode(true); }},
      {"a larger font", [](QTabBar& bar) {
         QFont font = bar.font();
         font.setPixelSize(19);
         bar.setFont(font);
       }},
      {"the parent's look changed", [](QTabBar& bar) {
         bar.parentWidget()->setStyleSheet("QTabBar::tab { padding: 12px 30px; }");
       }},
      // Measured for its minimum, an elided tab is measured in both texts.
      {"eliding", [](QTabBar& bar) { bar.setElideMode(Qt::ElideRight); }},
      {"a smaller font, eliding", [](QTabBar& bar) {
         QFont font = bar.font();
         font.setPixelSize(9);
         bar.setFont(font);
       }},
      {"a text changed, eliding", [](QTabBar& bar) { bar.setTabText(0, "Footing and pile cap"); }},
      {"west shape", [](QTabBar& bar) { bar.setShape(QTabBar::RoundedWest); }},
  };
  for (const auto& [what, change] : changes) {
    bars.both(change);
    EXPECT_EQ(Bars::layout_of(*bars.kept), Bars::layout_of(*bars.plain)) << what;
  }
}

TEST(KeptSizeTabBar, TheTabWidgetUsesIt) {
  KeptSizeTabWidget tabs;
  EXPECT_NE(dynamic_cast<KeptSizeTabBar*>(tabs.tabBar()), nullptr);
  tabs.addTab(new QWidget, "Beam");
  EXPECT_EQ(tabs.tabBar()->tabText(0), "Beam");
}

}  // namespace
}  // namespace kalvoro::ui
