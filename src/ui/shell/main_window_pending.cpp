// Operations of MainWindow whose real bodies are still being written elsewhere. Each
// stub here is the least that keeps the window usable and the build linking: a no-op,
// an information box, or a short working version where the window's own start-up,
// routing and closing depend on it. Whoever writes the real operation deletes its stub
// from this file and puts the real body in a file of their own.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "ui/forms/base_form.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

[[maybe_unused]] void not_yet_available(QWidget* parent, const QString& title) {
  themed_information(parent, title, "Fitur ini belum tersedia di versi ini.");
}

}  // namespace

// ---- Outputs ---------------------------------------------------------------------------

// Output commands, the linked workbook and the summary: main_window_outputs.cpp.

// ---- Settings, help, update check ----------------------------------------------------


}  // namespace kalvoro::ui
