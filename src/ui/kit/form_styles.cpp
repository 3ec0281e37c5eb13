/*
 * Holds the look of the forms as Qt style sheet text, some of it fixed and some built on each
 * call. The fixed strings are plain constants, while the two functions build theirs because they
 * must insert image paths that are known only at run time. Both get those paths from data_file and
 * write them with forward slashes. The last function applies a finished sheet to a widget and
 * works with any sheet, not just these.
 */
#include "ui/kit/form_styles.h"

#include <string>

#include <QWidget>

#include "core/common/runtime_paths.h"

namespace kalvoro::ui::form_styles {

// The zero height of add-line and sub-line removes the arrow buttons at the ends of the scroll
// bar. The last rule matches by object name, so the page's inner widget must be named
// FormContainer to get its background.
const char* const PAGE_STYLE =
    "QScrollArea { border: none; background: #eef2f8; }"
    "QScrollBar:vertical { width: 9px; background: #dde4f0; border-radius: 4px; margin: 0; }"
    "QScrollBar::handle:vertical { background: #8fa3c5; min-height: 32px; border-radius: 4px; }"
    "QScrollBar::handle:vertical:hover { background: #758eb6; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "#FormContainer { background: #f3f6fc; }";

// These are bare declarations without a selector, unlike the page and button sheets, so they take
// effect on the widget that is given this string as its own sheet.
const char* const TITLE_STYLE =
    "font-weight: bold; font-size: 16px; color: #203a63; border-bottom: 1px solid #c8d2e2;"
    " padding: 1px 0px 4px 0px; margin-bottom: 1px; letter-spacing: 0.1px; background: transparent;";

const char* const ADD_BUTTON_STYLE =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #e0c35d, stop:0.45 #d5b347,"
    " stop:1 #c09a2c); color: #1b2e4c; border: 1px solid #9f7f22; border-top-color: #f3dc8b;"
    " border-radius: 11px; font-weight: bold; font-size: 13px; padding: 8px 22px; }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #ecd07a, stop:0.45 #debe5e,"
    " stop:1 #caa33a); border-color: #ad8b2a; }"
    "QPushButton:pressed { background: #b38d24; }";

const char* const REBAR_SIDE_LABEL_STYLE = "font-weight: bold; font-size: 11px; color: #244162; padding-right: 4px;";
// The leading space and full selectors let this be appended to a sheet made of complete rules. It
// has to come last: its 8px left padding replaces the 6px that input_style sets for the same
// combo, because of two equal selectors the later one wins.
const char* const COMBO_LEFT_ALIGNMENT_STYLE =
    " QComboBox { padding-left: 8px; } QComboBox QAbstractItemView { text-align: left; }";

QString checkbox_tick_image_path() {
  // Forward slashes matter on Windows, where a backslash inside a style sheet url would be read as
  // an escape.
  return QString::fromStdString(data_file("ui/help_assets/checkbox_tick.svg").generic_string());
}

// The first arg call fills %1 with the radius, 18. The second fills %2 and %3 in a single pass, so
// a percent sign followed by a digit in the image path is not mistaken for another marker.
QString group_box_style() {
  return QString(
      "QGroupBox { font-weight: bold; font-size: 13px; color: #1f3558; border: 1px solid #d4ddeb;"
      " border-radius: %1px; margin-top: 7px; padding: 14px 10px 10px 10px; background: %2; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 3px 10px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #eef4fb);"
      " border: 1px solid #d9e2ef; border-radius: 11px; }"
      "QGroupBox QLabel { color: #1f3558; font-weight: 600; background: transparent; }"
      "QGroupBox QCheckBox { color: #1f3558; font-weight: 600; background: transparent; }"
      "QGroupBox QCheckBox:checked { color: #244d8f; }"
      "QGroupBox QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #b7c4d8; border-radius: 4px;"
      " background: #ffffff; }"
      "QGroupBox QCheckBox::indicator:hover { border-color: #8ea5c8; background: #f5f8fd; }"
      "QGroupBox QCheckBox::indicator:checked { background: #2f5ea8; border-color: #244d8f; image: url(%3); }"
      "QGroupBox QCheckBox::indicator:checked:hover { background: #3a6bb6; }")
      .arg(GROUP_RADIUS)
      .arg(LIGHT_CARD_GRADIENT, checkbox_tick_image_path());
}

namespace {

// A help image beside the program, as a style sheet url: a styled drop-down or spin button
// draws no arrow of its own.
QString arrow_image(const char* name) {
  // The std::string is needed for the + to join text, as two char pointers cannot be added.
  return QString::fromStdString(data_file(std::string("ui/help_assets/") + name).generic_string());
}

}  // namespace

// The sheet is joined with + rather than arg, so percent signs in the image paths need no care.
QString input_style(bool is_number) {
  const QString up_arrow = arrow_image("spin_arrow_up.svg");
  const QString down_arrow = arrow_image("spin_arrow_down.svg");
  // Only declarations, with no braces: each branch puts them inside its own selector and adds the
  // text color before closing the rule.
  const QString common =
      "padding: 3px 6px; border: 1px solid #b8c1d2; border-radius: 9px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #f2f5fb);"
      " font-size: 13px; font-weight: 600; min-height: 18px;";
  if (!is_number) {
    // Setting combobox-popup to 0 makes the combo open a scrolling list instead of a menu-like
    // popup, so the item rules below and the combo's limit on visible items apply.
    return "QLineEdit, QComboBox { " + common + " color: #1e3250; }"
           "QLineEdit:focus, QComboBox:focus { border-color: #5f7eaa; background: #ffffff; }"
           "QComboBox::drop-down { width: 22px; border-left: 1px solid #c5ccdb; }"
           "QComboBox::down-arrow { image: url(" + down_arrow + "); width: 10px; height: 10px; }"
           "QComboBox { combobox-popup: 0; }"
           "QComboBox QAbstractItemView { border: 1px solid #b8c1d2; background: white; color: #1e3250;"
           " selection-background-color: #2f5ea8; selection-color: white; }"
           "QComboBox QAbstractItemView::item { min-height: 22px; padding: 4px 8px; }" +
           COMBO_LEFT_ALIGNMENT_STYLE;
  }
  // The two spin buttons are anchored to the top and bottom right of the border. Their outer
  // corners are rounded by 8px, one less than the 9px of the box, so that they fit inside its 1px
  // border.
  return "QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox { " + common + " color: #2b4569; }"
         "QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus { border-color: #5f7eaa;"
         " background: #ffffff; }"
         "QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right;"
         " width: 22px; border-left: 1px solid #d0d8e6; border-bottom: 1px solid #d7deea;"
         " border-top-right-radius: 8px; background: rgba(243, 247, 252, 0.98); }"
         "QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border;"
         " subcontrol-position: bottom right; width: 22px; border-left: 1px solid #d0d8e6;"
         " border-bottom-right-radius: 8px; background: rgba(236, 242, 250, 0.98); }"
         "QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover { background: rgba(224, 233, 247, 1); }"
         "QSpinBox::down-button:hover, QDoubleSpinBox::down-button:hover { background: rgba(219, 229, 245, 1); }"
         "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(" + up_arrow + "); width: 9px; height: 9px; }"
         "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(" + down_arrow + "); width: 9px; height: 9px; }" +
         COMBO_LEFT_ALIGNMENT_STYLE;
}

}  // namespace kalvoro::ui::form_styles

namespace kalvoro::ui {

void set_style_sheet_if_changed(QWidget* widget, const QString& sheet) {
  // A null widget is ignored. The comparison is with the widget's own sheet, not with what it
  // inherits from its parents, so an equal sheet on a parent does not stop the call.
  if (widget && widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

}  // namespace kalvoro::ui
