#include "app/startup.h"

#include "platform/ui/program_folder.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>

namespace tq {

int runApplication(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TalvorQuorvex"));
  installFontSubstitutions();
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("TalvorQuorvex"));
  window.setWindowIcon(QIcon(ProgramFolder::resolve(QStringLiteral("Bin\\MyIcon.ico"))));
  window.resize(1024, 700);
  window.show();
  return app.exec();
}

} // namespace tq
