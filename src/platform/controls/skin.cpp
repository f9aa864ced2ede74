/*
 * Gives the application one light blue look in three layers: a Fusion style wrapped in a proxy, a
 * palette, and a style sheet. apply() installs them in that order from what palette() and
 * styleSheet() build. The palette colours what the style draws, and the sheet overrides it for the
 * widgets its selectors name. Several colours are written in both, so a change of shade may be
 * needed in each.
 */
#include "platform/controls/skin.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>

namespace tq {

// The same colour as the QMdiArea rule in styleSheet(), #ABC7EC; change both together to keep them
// equal.
QColor Skin::workspaceColor() {
  return QColor(0xAB, 0xC7, 0xEC);
}

QPalette Skin::palette() {
  QPalette pal;
  const QColor face(0xE4, 0xEC, 0xF7);
  pal.setColor(QPalette::Window, face);
  pal.setColor(QPalette::WindowText, QColor(0x15, 0x42, 0x8B));
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF7, 0xFC));
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::Button, QColor(0xDB, 0xE6, 0xF4));
  pal.setColor(QPalette::ButtonText, QColor(0x15, 0x42, 0x8B));
  pal.setColor(QPalette::Highlight, QColor(0xFF, 0xD5, 0x6B));
  pal.setColor(QPalette::HighlightedText, Qt::black);
  pal.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
  pal.setColor(QPalette::ToolTipText, Qt::black);
  pal.setColor(QPalette::Light, Qt::white);
  pal.setColor(QPalette::Midlight, QColor(0xC5, 0xD5, 0xEA));
  pal.setColor(QPalette::Mid, QColor(0x8D, 0xAE, 0xD9));
  pal.setColor(QPalette::Dark, QColor(0x6A, 0x8C, 0xCB));
  // setColor() without a group writes the disabled group too, so these three must come after the
  // general colours above or they would be overwritten.
  pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8D, 0x8D, 0x8D));
  pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8D, 0x8D, 0x8D));
  pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8D, 0x8D, 0x8D));
  return pal;
}

// Where rules clash the more specific selector wins, and between equals the later one. So
// QPushButton#TaskItem stays transparent under the pointer although the plain QPushButton:hover
// comes later, and QPushButton:disabled must stay after :hover and :pressed. The # names must
// match the widgets' object names, and StatusBar::addPane() sets the statusPane property.
// popupMode="1" is QToolButton::MenuButtonPopup.
QString Skin::styleSheet() {
  return QStringLiteral(R"(
QMdiArea { background: #ABC7EC; }
QMenuBar {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E3EFFF, stop:1 #C4DAF6);
  border-bottom: 1px solid #8DB2E3;
}
QMenuBar::item { padding: 3px 10px; background: transparent; color: #15428B; }
QMenuBar::item:selected { background: #FFE7A2; border: 1px solid #FFBD69; border-radius: 2px; }
QMenu { background: #FAFAFA; border: 1px solid #868686; }
QMenu::item { padding: 4px 24px 4px 28px; color: black; }
QMenu::item:selected { background: #FFE7A2; border: 1px solid #FFBD69; }
QMenu::item:disabled { color: #8D8D8D; }
QMenu::item:disabled:selected { color: #8D8D8D; background: transparent; border: 1px solid transparent; }
QMenuBar::item:disabled { color: #8D8D8D; }
QMenu::separator { height: 1px; background: #C5C5C5; margin: 3px 4px 3px 28px; }
QToolBar {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F0F6FF, stop:1 #C9DCF5);
  border: none; border-bottom: 1px solid #8DB2E3; spacing: 2px; padding: 2px;
}
QToolBar QToolButton { color: #15428B; padding: 3px; border: 1px solid transparent; border-radius: 3px; }
QToolBar QToolButton:hover { background: #FFE7A2; border-color: #FFBD69; }
QToolBar QToolButton:pressed, QToolBar QToolButton:checked { background: #FFC56D; border-color: #C28A30; }
QToolBar QToolButton:disabled { color: #8D8D8D; background: transparent; border-color: transparent; }
QToolBar QToolButton[popupMode="1"] { padding-right: 16px; }
QToolBar QToolButton::menu-button { width: 14px; border: none; }
QStatusBar {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #DDE9F9, stop:1 #AFCBEF);
  border-top: 1px solid #8DB2E3; color: #15428B; min-height: 22px;
}
QStatusBar::item { border: none; }
QStatusBar QLabel[statusPane="true"] { color: #15428B; padding: 0 2px; }
QScrollArea#TaskPanel, QWidget#TaskPanelContent {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #D6E5F7, stop:1 #A9C6EC);
}
QWidget#TaskGroup { background: transparent; }
QPushButton#TaskGroupHeader {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FFFFFF, stop:1 #C6D8F1);
  color: #15428B; font-weight: bold; text-align: left; padding: 5px 8px;
  border: 1px solid #FFFFFF; border-top-left-radius: 5px; border-top-right-radius: 5px;
}
QPushButton#TaskGroupHeader:hover { color: #428EFF; }
QWidget#TaskGroupBody { background: #EFF5FC; border: 1px solid #FFFFFF; border-top: none; }
QPushButton#TaskItem { color: #215DC6; border: none; padding: 3px 2px; text-align: left; background: transparent; }
QPushButton#TaskItem:hover { color: #428EFF; text-decoration: underline; }
QPushButton#TaskItem:disabled { color: #8D8D8D; }
QPushButton#TaskItem:checked { background: #FFE7A2; border: 1px solid #FFBD69; }
QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F6FAFF, stop:0.5 #DCE8F7, stop:1 #C7DAF2);
  border: 1px solid #8DB2E3; border-radius: 3px; padding: 3px 10px; color: #15428B;
}
QPushButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFF9DF, stop:0.5 #FFE7A2, stop:1 #FFD871);
  border-color: #FFBD69;
}
QPushButton:pressed { background: #FFC56D; border-color: #C28A30; }
QPushButton:disabled { color: #8D8D8D; background: #EEF2F8; border-color: #B9C9DE; }
QPushButton:default { border: 1px solid #4A7BC0; }
)");
}

namespace {

// Fusion reads its standard pictures from their image files each time one is
// asked for, and every sub-window asks for six as it is made (its system
// menu): each is read once and kept.
class KeptPicturesStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap sp, const QStyleOption *option, const QWidget *widget) const override {
    // The picture may depend on the option, which the key does not hold, so such a call is not
    // kept. The widget is not in the key either: the icon made for the first caller serves later
    // ones.
    if (option)
      return QProxyStyle::standardIcon(sp, option, widget);
    // One key for each layout direction, as a style may mirror a picture: number 9 is kept under
    // 18 left-to-right and 19 right-to-left.
    const int key = int(sp) * 2 + (QGuiApplication::layoutDirection() == Qt::RightToLeft ? 1 : 0);
    auto it = kept_.constFind(key);
    if (it == kept_.constEnd())
      it = kept_.insert(key, QProxyStyle::standardIcon(sp, option, widget));
    return *it;
  }

private:
  // Mutable because standardIcon() is const yet fills it.
  mutable QHash<int, QIcon> kept_;
};

} // namespace

// The style goes first because setting one can reset the application's palette. setStyle() takes
// ownership of the proxy, and the proxy of the Fusion style. If the factory returns null, the
// current style stays and the palette and sheet still apply.
void Skin::apply(QApplication &app) {
  if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    app.setStyle(new KeptPicturesStyle(fusion));
  app.setPalette(palette());
  app.setStyleSheet(styleSheet());
}

} // namespace tq
