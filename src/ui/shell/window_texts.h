#pragma once
// WindowTexts: how a workspace window words and sizes what it shows (workbook paths and
// dates in the sidebar, tool tips, project file names, the "Hapus" button's width).
// Pure functions without state, kept out of the window's surface; MainWindow inherits
// them, so they are still called MainWindow::_format_tooltip_text(...) and so on.
#include <QString>

#include <optional>
#include <string>

namespace kalvoro::ui {

struct WindowTexts {
  // Workbook sidebar and tool tips.
  static QString _format_excel_path_label(const QString& path, int maximum_length = 56);
  static QString _format_excel_last_export_label(const std::optional<std::string>& value);
  static QString _wrap_long_display_line(const QString& text, int soft_limit = 44);
  static QString _format_tooltip_text(const QString& text);

  // Project files.
  static QString _normalize_project_file_path(const QString& path);
  static QString _default_project_file_name(const QString& project_name);
  // Letters, digits (any script), "-" and "_" kept, every other character "_", outer "_"
  // removed, at most 60 characters; "Project" when nothing is left.
  static QString _safe_project_file_stem(const QString& project_name);

  // The fixed size of the narrow red "Hapus" button for its natural sizes.
  static int clear_button_width(int preferred_width, int minimum_preferred_width);

  // The theme of the window itself: its background, menus, status bar and combo lists.
  static QString workspace_style_sheet();
};

}  // namespace kalvoro::ui
