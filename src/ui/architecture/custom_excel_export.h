#pragma once
// A form of the architecture window that writes a workbook of its own in place of the
// architecture workbook. The window finds it with dynamic_cast on the active form and
// skips forms without it.
#include <QString>

#include <optional>

class QWidget;

namespace kalvoro::ui {

class CustomExcelExport {
 public:
  virtual ~CustomExcelExport() = default;
  // Whether the form has something to write now.
  virtual bool supports_custom_excel_export() = 0;
  // Asks where and writes; the written path, or nothing when nothing was written (the
  // form has told the user why). Failures to write are raised to the caller.
  virtual std::optional<QString> export_excel(QWidget* parent = nullptr) = 0;
};

}  // namespace kalvoro::ui
