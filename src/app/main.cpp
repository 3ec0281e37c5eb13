#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kalvoro");
  QApplication::setOrganizationName("Kalvoro");
  QApplication::setApplicationVersion("3.0.1");
  QApplication::setStyle("Fusion");
  QMainWindow window;
  window.setWindowTitle("Kalvoro");
  window.resize(1100, 720);
  window.show();
  return app.exec();
}
