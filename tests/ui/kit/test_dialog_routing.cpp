// Every modal question of the program goes through the dialog seam: no code outside the
// UI kit calls the toolkit's static boxes, prompts and file dialogs or runs a dialog or
// menu with exec() itself, which would show an unthemed box and block scripted tests.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

TEST(DialogRouting, NoModalRunBypassesTheSeam) {
  const QString source = QString(KALVORO_SOURCE_DIR) + "/src";
  const struct {
    const char* pattern;
    const char* use_instead;
    bool ui_only;
  } rules[] = {
      {R"(QMessageBox::(information|warning|critical|question|about)\s*\()", "themed_information and friends", false},
      {R"(QFileDialog::get\w+\s*\()", "themed_get_open_file_name and friends", false},
      {R"(QInputDialog::get\w+\s*\()", "themed_get_text and friends", false},
      {R"((\.|->)exec\s*\(\s*(\)|[^)]*[Pp]os|[^)]*mapToGlobal))", "exec_dialog or exec_context_menu", true},
  };
  QStringList offences;
  QDirIterator files(source, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    const QString relative = path.mid(source.size() + 1);
    if (relative.startsWith("ui/kit/") || relative == "app/main.cpp") continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (const auto& rule : rules) {
      if (rule.ui_only && !relative.startsWith("ui/")) continue;
      const QRegularExpression expression(rule.pattern);
      ASSERT_TRUE(expression.isValid()) << rule.pattern;
      for (qsizetype number = 0; number < lines.size(); ++number) {
        const QString& line = lines.at(number);
        // An event loop of one's own (a QEventLoop) is no dialog.
        if (rule.ui_only && line.contains("loop", Qt::CaseInsensitive)) continue;
        if (expression.match(line).hasMatch())
          offences.append(QString("%1:%2 (use %3)").arg(relative).arg(number + 1).arg(rule.use_instead));
      }
    }
  }
  EXPECT_TRUE(offences.isEmpty()) << offences.join("\n").toStdString();
}

}  // namespace
