#pragma once

#include <QPalette>
#include <QString>

class QApplication;

namespace tq {

// The window skin of the whole program: a light blue office look made of
// the Fusion style, a palette and a style sheet of our own. Applied once to
// the application; every window and control picks it up.
class Skin {
public:
  static QPalette palette();
  static QString styleSheet();
  // Applies the skin to the application (style, palette, style sheet).
  static void apply(QApplication &app);
  // The application-workspace colour behind child windows.
  static QColor workspaceColor();
};

} // namespace tq
