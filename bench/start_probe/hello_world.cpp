// The floor of the start-up benchmark: the smallest Qt Widgets program that
// shows a window with a label.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Hello, world")));
  window.show();
  return app.exec();
}
