// Draws the program's own icons and pictures into the Bin folder given on
// the command line. Every picture the program ships is made here. The page
// and task-panel icons are rendered from a freely licensed icon theme (KDE's
// Breeze, LGPL-3+) whose folder is the second argument; without it, or for
// an icon the theme lacks, a simple drawn icon stands in.
#include "template_artwork.h"

#include "platform/ui/command_icons.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>
#include <QSvgRenderer>
#include <cstdio>
#include <iterator>

namespace {

// The program icon: a cheque slip with a printed amount line and a corner fold.
QImage programIcon(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size / 32.0;
  QRectF slip(2 * s, 7 * s, 28 * s, 18 * s);
  QLinearGradient g(slip.topLeft(), slip.bottomRight());
  g.setColorAt(0, QColor(0xFF, 0xF6, 0xD8));
  g.setColorAt(1, QColor(0xF2, 0xD9, 0x8C));
  p.setPen(QPen(QColor(0x8A, 0x5A, 0x14), 1.2 * s));
  p.setBrush(g);
  p.drawRoundedRect(slip, 2 * s, 2 * s);
  p.setPen(QPen(QColor(0xB0, 0x2A, 0x2A), 1.6 * s));
  p.drawLine(QPointF(5 * s, 13 * s), QPointF(19 * s, 13 * s));
  p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.0 * s));
  p.drawLine(QPointF(5 * s, 17 * s), QPointF(16 * s, 17 * s));
  p.drawLine(QPointF(5 * s, 21 * s), QPointF(13 * s, 21 * s));
  QRectF box(20 * s, 16 * s, 7 * s, 6 * s);
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 1.0 * s));
  p.drawRect(box);
  p.drawLine(QPointF(21.5 * s, 19 * s), QPointF(23 * s, 20.7 * s));
  p.drawLine(QPointF(23 * s, 20.7 * s), QPointF(26 * s, 17 * s));
  return img;
}

// The drop arrow (Bin\DropDown.Ico) of the drop-down list's button and the
// grid's drop-down columns: a small dark triangle pointing down, on a clear
// ground so that the button face shows around it.
QImage dropDownIcon() {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1F, 0x3A, 0x5F));
  const QPointF arrow[] = {{4.0, 6.0}, {12.0, 6.0}, {8.0, 10.5}};
  p.drawPolygon(arrow, 3);
  return img;
}

// The login window's background: a blue banner with the product name and a
// cheque slip, and a light panel where the boxes and buttons sit.
QImage loginBackground() {
  const int w = 542, h = 346;
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient panel(0, 0, 0, h);
  panel.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
  panel.setColorAt(1, QColor(0xDA, 0xE7, 0xF6));
  p.fillRect(img.rect(), panel);
  QLinearGradient banner(0, 0, w, 140);
  banner.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
  banner.setColorAt(1, QColor(0x4A, 0x86, 0xD0));
  p.fillRect(QRect(0, 0, w, 140), banner);
  p.setPen(QPen(QColor(255, 255, 255, 60), 1));
  for (int x = -140; x < w; x += 18)
    p.drawLine(x, 140, x + 140, 0);
  p.setPen(QPen(QColor(0xFF, 0xD5, 0x6B), 3));
  p.drawLine(0, 140, w, 140);
  p.save();
  p.translate(40, 30);
  p.rotate(-8);
  p.drawImage(QRect(0, 0, 96, 96), programIcon(256));
  p.restore();
  QFont title(QStringLiteral("Liberation Sans"));
  title.setPixelSize(34);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(160, 30, w - 170, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TalvorQuorvex"));
  QFont sub(QStringLiteral("WenQuanYi Zen Hei"));
  sub.setPixelSize(18);
  p.setFont(sub);
  p.setPen(QColor(0xE3, 0xEF, 0xFF));
  p.drawText(QRect(162, 82, w - 170, 30), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("票据套打与出纳管理"));
  p.setPen(QPen(QColor(0x8D, 0xB2, 0xE3), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(img.rect().adjusted(0, 0, -1, -1));
  return img;
}

// The about box's background, with room for the version and the button.
QImage aboutBackground() {
  const int w = 449, h = 260;
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(0x2A, 0x5C, 0xA0));
  g.setColorAt(0.45, QColor(0x4A, 0x86, 0xD0));
  g.setColorAt(0.46, QColor(0xF4, 0xF8, 0xFD));
  g.setColorAt(1, QColor(0xDA, 0xE7, 0xF6));
  p.fillRect(img.rect(), g);
  p.drawImage(QRect(24, 22, 72, 72), programIcon(256));
  QFont title(QStringLiteral("Liberation Sans"));
  title.setPixelSize(28);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(110, 28, w - 120, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TalvorQuorvex"));
  QFont text(QStringLiteral("WenQuanYi Zen Hei"));
  text.setPixelSize(14);
  p.setFont(text);
  p.setPen(QColor(0xE3, 0xEF, 0xFF));
  p.drawText(QRect(112, 70, w - 120, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("票据套打与出纳管理"));
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.drawText(QRect(24, 140, w - 48, 60), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("在预印的支票、发票上按毫米位置精确打印，\n并管理票据记录与出纳账簿。"));
  p.setPen(QPen(QColor(0x8D, 0xB2, 0xE3), 1));
  p.drawRect(img.rect().adjusted(0, 0, -1, -1));
  return img;
}

// The question picture of the three-answer box.
QImage helpPicture() {
  QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(18, 16), 30);
  g.setColorAt(0, QColor(0x8C, 0xC4, 0xFF));
  g.setColorAt(1, QColor(0x1F, 0x5F, 0xC0));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x15, 0x42, 0x8B), 1.5));
  p.drawEllipse(QRectF(3, 3, 42, 42));
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(30);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(3, 3, 42, 42), Qt::AlignCenter, QStringLiteral("?"));
  return img;
}

bool save(const QImage &img, const QString &path) {
  if (img.save(path))
    return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

// ---- main page -------------------------------------------------------------

const QColor kMainBlue(0x1F, 0x4E, 0x8C);
const QColor kMainLight(0xDA, 0xE7, 0xF6);
const QStringList kPageNames = {QStringLiteral("票据打印"), QStringLiteral("票据管理"),
                                QStringLiteral("出纳管理"), QStringLiteral("系统管理")};

// The main page's background: a banner over the pages and a light column
// under the navigation. The page places it below its menu bar.
QImage mainBackground() {
  const int w = 1920, h = 1200, banner = 144, column = 161;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, w, banner);
  g.setColorAt(0, kMainBlue);
  g.setColorAt(0.6, QColor(0x4A, 0x86, 0xD0));
  g.setColorAt(1, QColor(0x8D, 0xB2, 0xE3));
  p.fillRect(QRect(0, 0, w, banner), g);
  p.setPen(QPen(QColor(255, 255, 255, 40), 1));
  for (int x = -banner; x < w; x += 18)
    p.drawLine(x, banner, x + banner, 0);
  p.setPen(QPen(QColor(0xFF, 0xD5, 0x6B), 3));
  p.drawLine(0, banner - 2, w, banner - 2);
  p.drawImage(QRect(24, 26, 80, 80), programIcon(256));
  QFont title(QStringLiteral("Liberation Sans"));
  title.setPixelSize(34);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(124, 28, 600, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TalvorQuorvex"));
  QFont sub(QStringLiteral("WenQuanYi Zen Hei"));
  sub.setPixelSize(17);
  p.setFont(sub);
  p.setPen(QColor(0xE3, 0xEF, 0xFF));
  p.drawText(QRect(126, 76, 600, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("票据套打与出纳管理"));
  QLinearGradient col(0, banner, column, banner);
  col.setColorAt(0, QColor(0xE8, 0xF0, 0xFA));
  col.setColorAt(1, kMainLight);
  p.fillRect(QRect(0, banner, column, h - banner), col);
  p.setPen(QPen(QColor(0x8D, 0xB2, 0xE3), 1));
  p.drawLine(column, banner, column, h);
  return img;
}

// A small white pictogram per page for the navigation buttons.
void drawPageGlyph(QPainter &p, int page, const QRectF &r, const QColor &ink) {
  p.save();
  p.setPen(QPen(ink, 2));
  p.setBrush(Qt::NoBrush);
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  switch (page) {
  case 0: // a slip coming out of a printer
    p.drawRect(QRectF(x + 2, y + h * 0.45, w - 4, h * 0.35));
    p.drawRect(QRectF(x + w * 0.2, y + 2, w * 0.6, h * 0.45));
    p.drawLine(QPointF(x + w * 0.3, y + h * 0.2), QPointF(x + w * 0.7, y + h * 0.2));
    break;
  case 1: // a stack of bills with a tick
    p.drawRect(QRectF(x + 4, y + 6, w - 8, h - 10));
    p.drawLine(QPointF(x + 2, y + 2), QPointF(x + w - 6, y + 2));
    p.drawLine(QPointF(x + w * 0.3, y + h * 0.55), QPointF(x + w * 0.45, y + h * 0.72));
    p.drawLine(QPointF(x + w * 0.45, y + h * 0.72), QPointF(x + w * 0.72, y + h * 0.35));
    break;
  case 2: // a coin
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("¥"));
    break;
  default: // a gear
    p.drawEllipse(r.adjusted(w * 0.3, h * 0.3, -w * 0.3, -h * 0.3));
    for (int i = 0; i < 8; ++i) {
      p.save();
      p.translate(r.center());
      p.rotate(i * 45);
      p.drawLine(QPointF(0, -h * 0.28), QPointF(0, -h * 0.45));
      p.restore();
    }
    break;
  }
  p.restore();
}

// The navigation picture with one page's button shown as selected. Four
// buttons, 161 x 65 pixels, one below the other at 86-pixel steps.
QImage navigationPicture(int selected) {
  const int w = 162, h = 356;
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, w, 0);
  bg.setColorAt(0, QColor(0xE8, 0xF0, 0xFA));
  bg.setColorAt(1, kMainLight);
  p.fillRect(img.rect(), bg);
  QFont f(QStringLiteral("WenQuanYi Zen Hei"));
  f.setPixelSize(17);
  f.setBold(true);
  for (int i = 0; i < 4; ++i) {
    const QRectF button(4, 17 + i * 86, 152, 62);
    const bool on = i == selected;
    QLinearGradient g(button.topLeft(), button.bottomLeft());
    if (on) {
      g.setColorAt(0, QColor(0xFF, 0xE3, 0x9A));
      g.setColorAt(1, QColor(0xF5, 0xB3, 0x3C));
      p.setPen(QPen(QColor(0xC0, 0x7A, 0x10), 1.2));
    } else {
      g.setColorAt(0, QColor(0xFA, 0xFC, 0xFF));
      g.setColorAt(1, QColor(0xC9, 0xDA, 0xF0));
      p.setPen(QPen(QColor(0x8D, 0xB2, 0xE3), 1.2));
    }
    p.setBrush(g);
    p.drawRoundedRect(button, 8, 8);
    const QColor ink = on ? QColor(0x7A, 0x3E, 0x00) : kMainBlue;
    QFont gf = f;
    gf.setPixelSize(14);
    p.setFont(gf);
    drawPageGlyph(p, i, QRectF(button.x() + 12, button.y() + 15, 32, 32), ink);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(button.x() + 52, button.y(), button.width() - 56, button.height()),
               Qt::AlignLeft | Qt::AlignVCenter, kPageNames[i]);
  }
  return img;
}

// A picture's file name at scale 1 or 2 (the "@2x" form Qt's icons take).
QString atScale(const QString &file, int scale) {
  return scale == 1 ? file : tq::twiceTheScaleFile(file);
}

// The icon theme's folder (e.g. /usr/share/icons/breeze), empty for none.
QString &iconTheme() {
  static QString folder;
  return folder;
}

// One icon of the theme rendered at size x size pixels; null when the theme
// or the icon is missing or cannot be read.
QImage themeIcon(const QString &relativePath, int size) {
  if (iconTheme().isEmpty())
    return {};
  QSvgRenderer svg(QDir(iconTheme()).filePath(relativePath));
  if (!svg.isValid())
    return {};
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  svg.render(&p, QRectF(0, 0, size, size));
  p.end();
  // An icon that drew nothing (a feature the renderer lacks) is no icon.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (qAlpha(img.pixel(x, y)) != 0)
        return img;
  return {};
}

// The theme's icon for a page icon, by the icon's index.
QString pageIconFile(int index) {
  switch (index) {
  case 1:
    return QStringLiteral("apps/48/kuser.svg"); // 用户管理
  case 2:
    return QStringLiteral("apps/48/kwalletmanager.svg"); // 修改密码
  case 3:
    return QStringLiteral("places/64/folder-database.svg"); // 新建账套
  case 4:
    return QStringLiteral("apps/48/kup.svg"); // 账套备份
  case 5:
    return QStringLiteral("apps/48/utilities-file-archiver.svg"); // 账套恢复
  case 6:
    return QStringLiteral("apps/48/sweeper.svg"); // 账套整理
  case 7:
    return QStringLiteral("apps/48/systemsettings.svg"); // 账套设置
  case 8:
    return QStringLiteral("apps/48/system-software-update.svg"); // 在线升级
  case 9:
    return QStringLiteral("actions/48/financial-account.svg"); // 现金日记账
  case 10:
    return QStringLiteral("actions/48/institution.svg"); // 银行日记账
  case 11:
    return QStringLiteral("actions/48/financial-list.svg"); // 银行对账单
  case 12:
    return QStringLiteral("apps/48/accessories-calculator.svg"); // 现金盘点
  case 13:
    return QStringLiteral("apps/48/kompare.svg"); // 银行对账
  case 14:
    return QStringLiteral("apps/48/office-calendar.svg"); // 出纳结账
  default:
    return {};
  }
}

// The theme's icon for a task-panel item, by the item's icon number.
QString taskIconFile(int number) {
  static const QHash<int, QString> names = {
      {1, QStringLiteral("edit-find")},                           // 票据查询
      {2, QStringLiteral("document-edit")},                       // 票据设计
      {3, QStringLiteral("document-print")},                      // 批量套打
      {4, QStringLiteral("document-multiple")},                   // 多票联查
      {5, QStringLiteral("table")},                               // 资料表
      {6, QStringLiteral("folder-new")},                          // 新建票夹
      {7, QStringLiteral("edit-delete")},                         // 删除票夹
      {8, QStringLiteral("view-sort")},                           // 重排票夹
      {9, QStringLiteral("document-import")},                     // 导入模板
      {10, QStringLiteral("document-export")},                    // 导出模板
      {11, QStringLiteral("document-new")},                       // 新建票据
      {12, QStringLiteral("edit-cut")},                           // 剪切票据
      {13, QStringLiteral("edit-copy")},                          // 复制票据
      {14, QStringLiteral("edit-paste")},                         // 粘贴票据
      {15, QStringLiteral("edit-delete")},                        // 删除票据
      {16, QStringLiteral("edit-rename")},                        // 重命名
      {17, QStringLiteral("view-financial-account-add")},         // 新建票据账户
      {18, QStringLiteral("configure")},                          // 设置状态属性
      {19, QStringLiteral("view-financial-account-edit")},        // 修改票据账户
      {20, QStringLiteral("view-financial-account-delete")},      // 删除票据账户
      {24, QStringLiteral("view-calendar-upcoming-days")},        // 长期未达账
      {28, QStringLiteral("view-bank")},                          // 结算方式
      {30, QStringLiteral("tag")},                                // 凭证字
      {31, QStringLiteral("view-financial-account-cash")},        // 现金日报表
      {32, QStringLiteral("view-financial-account-checking")},    // 银行存款日报表
      {33, QStringLiteral("view-financial-transfer-reconciled")}, // 银行存款余额调节表
      {34, QStringLiteral("view-financial-transfer-reconcile")},  // 银行对账日报表
      {37, QStringLiteral("view-financial-account")},             // 账户管理
      {38, QStringLiteral("view-calendar-month")},                // 资金月报表
  };
  const QString name = names.value(number);
  return name.isEmpty() ? QString() : QStringLiteral("actions/16/") + name + QStringLiteral(".svg");
}

// The account-book window's toolbar commands, in the order of its icon
// files BookIcon1.png ... BookIcon15.png, with the theme's icon for each.
struct BookCommand {
  const char16_t *caption;
  const char *file;
};
const BookCommand kBookCommands[] = {
    {u"新增", "actions/32/document-new.svg"},
    {u"修改", "actions/32/document-edit.svg"},
    {u"删除", "actions/32/edit-delete.svg"},
    {u"启用", "actions/32/media-playback-start.svg"},
    {u"停用", "actions/32/media-playback-stop.svg"},
    {u"审核", "actions/32/dialog-ok-apply.svg"},
    {u"过账", "actions/22/view-financial-transfer-reconciled.svg"},
    {u"企业未达", "actions/22/view-financial-account-checking.svg"},
    {u"银行未达", "actions/22/view-bank.svg"},
    {u"打印", "actions/32/document-print.svg"},
    {u"预览", "actions/32/document-preview.svg"},
    {u"导出", "actions/32/document-export.svg"},
    {u"过滤", "actions/32/view-filter.svg"},
    {u"列属性", "actions/32/view-list-details.svg"},
    {u"退出", "actions/32/application-exit.svg"},
};

// A 32-pixel toolbar icon of the account-book window (scale times as many
// pixels for a screen at that scale): the theme's icon, or a tile with the
// command's first character where the theme is missing.
QImage bookIcon(const BookCommand &command, int scale) {
  if (QImage themed = themeIcon(QString::fromLatin1(command.file), 32 * scale); !themed.isNull())
    return themed;
  QImage img(32 * scale, 32 * scale, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 0, 60), 1));
  p.setBrush(QColor(0x2E, 0x7D, 0x3A));
  p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 6, 6);
  QFont f(QStringLiteral("WenQuanYi Zen Hei"));
  f.setPixelSize(17);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, QString::fromUtf16(command.caption).left(1));
  return img;
}

// A page icon of the cashier and system-management pages, 48 pixels times
// scale: the theme's icon, or a glossy tile in the page's colour with the command's first
// character where the theme is missing.
QImage pageIcon(int index, int scale) {
  if (QImage themed = themeIcon(pageIconFile(index), 48 * scale); !themed.isNull())
    return themed;
  static const char16_t glyphs[] = u"?户密新备恢整设升现银单盘对结";
  QImage img(48 * scale, 48 * scale, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing);
  const bool cashier = index >= 9;
  QLinearGradient g(0, 0, 0, 48);
  g.setColorAt(0, cashier ? QColor(0x6F, 0xC2, 0x7A) : QColor(0x6A, 0xA4, 0xE8));
  g.setColorAt(1, cashier ? QColor(0x2E, 0x7D, 0x3A) : kMainBlue);
  p.setPen(QPen(QColor(0, 0, 0, 60), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 50));
  p.drawRoundedRect(QRectF(4, 4, 40, 18), 7, 7);
  QFont f(QStringLiteral("WenQuanYi Zen Hei"));
  f.setPixelSize(24);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(2, 2, 44, 44), Qt::AlignCenter, QString(QChar(glyphs[index])));
  return img;
}

// The picture behind the cashier icons: arrows from the books to the cash
// count and the reconciliation, and on to the period closing.
QImage cashierFlow() {
  const int w = 526, h = 337;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF2, 0xF7, 0xFD));
  p.drawRoundedRect(QRectF(4, 4, w - 8, h - 8), 18, 18);
  auto arrow = [&p](QPointF a, QPointF b) {
    p.setPen(QPen(QColor(0x8D, 0xB2, 0xE3), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    const QLineF l(b, a);
    QLineF l1 = l, l2 = l;
    l1.setAngle(l.angle() + 28);
    l2.setAngle(l.angle() - 28);
    l1.setLength(16);
    l2.setLength(16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8D, 0xB2, 0xE3));
    const QPointF head[] = {b, l1.p2(), l2.p2()};
    p.drawPolygon(head, 3);
  };
  arrow({32, 90}, {44, 170});    // cash journal to cash count
  arrow({263, 90}, {365, 175});  // bank journal to reconciliation
  arrow({495, 90}, {405, 175});  // bank statement to reconciliation
  arrow({70, 260}, {190, 325});  // cash count to closing
  arrow({380, 260}, {260, 325}); // reconciliation to closing
  return img;
}

// The small icons of the task-panel items, by number, 16 pixels times
// scale: a document, folder,
// table or chart with a badge for what the command does.
QImage taskIcon(int number, int scale) {
  if (QImage themed = themeIcon(taskIconFile(number), 16 * scale); !themed.isNull())
    return themed;
  enum Base { Doc, Folder, Table, Chart, Person };
  enum Badge { None, Plus, Minus, Cross, Arrow, Search, Pen };
  struct Look {
    Base base;
    Badge badge;
  };
  auto look = [](int n) -> Look {
    switch (n) {
    case 1:
      return {Doc, Search};
    case 2:
      return {Doc, Pen};
    case 3:
      return {Table, None};
    case 4:
      return {Table, Search};
    case 5:
      return {Table, None};
    case 6:
      return {Folder, Plus};
    case 7:
      return {Folder, Cross};
    case 8:
      return {Folder, Arrow};
    case 9:
      return {Doc, Arrow};
    case 10:
      return {Doc, Arrow};
    case 11:
      return {Doc, Plus};
    case 12:
      return {Doc, Minus};
    case 13:
      return {Doc, None};
    case 14:
      return {Doc, Plus};
    case 15:
      return {Doc, Cross};
    case 16:
      return {Doc, Pen};
    case 17:
      return {Person, Plus};
    case 18:
      return {Table, Pen};
    case 19:
      return {Person, Pen};
    case 20:
      return {Person, Cross};
    case 37:
      return {Person, None};
    case 28:
    case 30:
      return {Table, Pen};
    default:
      return {Chart, None};
    }
  };
  const Look l = look(number);
  QImage img(16 * scale, 16 * scale, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kMainBlue, 1));
  switch (l.base) {
  case Doc:
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 10, 13));
    p.drawLine(QPointF(4.5, 5.5), QPointF(10.5, 5.5));
    p.drawLine(QPointF(4.5, 8.5), QPointF(9.5, 8.5));
    break;
  case Folder:
    p.setBrush(QColor(0xFF, 0xD5, 0x6B));
    p.setPen(QPen(QColor(0xB0, 0x7A, 0x14), 1));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    break;
  case Table:
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
    p.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
    p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
    break;
  case Chart:
    p.setBrush(QColor(0x4A, 0x86, 0xD0));
    p.drawRect(QRectF(2.5, 8.5, 3, 6));
    p.setBrush(QColor(0x6F, 0xC2, 0x7A));
    p.drawRect(QRectF(6.5, 4.5, 3, 10));
    p.setBrush(QColor(0xF5, 0xB3, 0x3C));
    p.drawRect(QRectF(10.5, 6.5, 3, 8));
    break;
  case Person:
    p.setBrush(QColor(0x8D, 0xB2, 0xE3));
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6), 3, 3);
    break;
  }
  QPen badge(QColor(0xB0, 0x2A, 0x2A), 2);
  p.setPen(badge);
  p.setBrush(Qt::NoBrush);
  switch (l.badge) {
  case Plus:
    p.drawLine(QPointF(12, 9), QPointF(12, 15));
    p.drawLine(QPointF(9, 12), QPointF(15, 12));
    break;
  case Minus:
    p.drawLine(QPointF(9, 12), QPointF(15, 12));
    break;
  case Cross:
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
    break;
  case Arrow:
    p.setPen(QPen(QColor(0x2E, 0x7D, 0x3A), 2));
    p.drawLine(QPointF(8, 12), QPointF(14.5, 12));
    p.drawLine(QPointF(12, 9.5), QPointF(14.5, 12));
    p.drawLine(QPointF(12, 14.5), QPointF(14.5, 12));
    break;
  case Search:
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5));
    p.drawEllipse(QRectF(8, 8, 5, 5));
    p.drawLine(QPointF(12.5, 12.5), QPointF(15, 15));
    break;
  case Pen:
    p.setPen(QPen(QColor(0xB0, 0x7A, 0x14), 2));
    p.drawLine(QPointF(9, 15), QPointF(15, 9));
    break;
  case None:
    break;
  }
  return img;
}

// A theme icon by name, from the folder whose size is nearest to size (the
// actions first, then the other contexts); null when the theme lacks it.
QImage namedThemeIcon(const QString &name, int size) {
  static const int sizes32[] = {32, 24, 22, 48, 64, 16};
  static const int sizes16[] = {16, 22, 24, 32, 48, 64};
  for (const char *context : {"actions", "apps", "places", "status", "devices"})
    for (int folder : size <= 16 ? sizes16 : sizes32) {
      const QString path = QStringLiteral("%1/%2/%3.svg").arg(QLatin1String(context)).arg(folder).arg(name);
      if (QFileInfo::exists(QDir(iconTheme()).filePath(path)))
        if (QImage img = themeIcon(path, size); !img.isNull())
          return img;
    }
  return {};
}

// A command's picture where the theme lacks it: a rounded tile with the
// caption's first character.
QImage commandStandIn(const QString &caption, int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kMainBlue.darker(130), 1));
  p.setBrush(QColor(0xDD, 0xE8, 0xF6));
  p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), size / 6.0, size / 6.0);
  QFont f(QStringLiteral("WenQuanYi Zen Hei"));
  f.setPixelSize(size * 9 / 16);
  p.setFont(f);
  p.setPen(kMainBlue);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, caption.left(1));
  return img;
}

// A theme icon at three quarters of the size in the upper left corner with
// a second one at three fifths over its lower right corner; the first is
// cleared a pixel round the second so that their strokes do not run into
// each other. Null when the theme lacks either.
QImage badgedThemeIcon(const QString &name, const QString &badge, int size) {
  const QImage base = namedThemeIcon(name, qRound(size * 0.75));
  const int badgeSize = qRound(size * 0.6);
  const QImage over = namedThemeIcon(badge, badgeSize);
  if (base.isNull() || over.isNull())
    return {};
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.drawImage(0, 0, base);
  const QPoint at(size - badgeSize, size - badgeSize);
  p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      p.drawImage(at + QPoint(dx, dy), over);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawImage(at, over);
  return img;
}

// The toolbar and task-panel commands' pictures, 32 and 16 pixels.
bool saveCommandIcons(const QDir &bin) {
  bool ok = true;
  QStringList done;
  for (const tq::CommandIconName &c : tq::kCommandIcons) {
    const QString name = tq::commandIconFileName(c);
    if (done.contains(name))
      continue;
    done << name;
    for (int size : {32, 16})
      for (int scale : {1, 2}) {
        const QString theme = QString::fromLatin1(c.theme);
        const int side = size * scale;
        QImage img = c.badge ? badgedThemeIcon(theme, QString::fromLatin1(c.badge), side)
                             : namedThemeIcon(theme, side);
        if (img.isNull())
          img = commandStandIn(QString::fromUtf16(c.caption), side);
        const QString file =
            QStringLiteral("Cmd_%1%2.png").arg(name, size == 32 ? QString() : QStringLiteral("-16"));
        ok = save(img, bin.filePath(atScale(file, scale))) && ok;
      }
  }
  return ok;
}

// Everything the main page shows.
bool saveMainPageArtwork(const QDir &bin) {
  bool ok = save(mainBackground(), bin.filePath("MainBack.png"));
  for (int i = 0; i < 4; ++i)
    ok = save(navigationPicture(i), bin.filePath(QStringLiteral("MainNav%1.png").arg(i))) && ok;
  for (int scale : {1, 2}) {
    for (int i = 1; i <= 14; ++i)
      ok = save(pageIcon(i, scale), bin.filePath(atScale(QStringLiteral("MainIcon%1.png").arg(i), scale))) &&
           ok;
    for (int i = 0; i < int(std::size(kBookCommands)); ++i)
      ok = save(bookIcon(kBookCommands[i], scale),
                bin.filePath(atScale(QStringLiteral("BookIcon%1.png").arg(i + 1), scale))) &&
           ok;
    for (int n : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                  16, 17, 18, 19, 20, 24, 28, 30, 31, 32, 33, 34, 37, 38})
      ok = save(taskIcon(n, scale), bin.filePath(atScale(QStringLiteral("TaskIcon%1.png").arg(n), scale))) &&
           ok;
  }
  ok = save(cashierFlow(), bin.filePath("CashierFlow.png")) && ok;
  return ok;
}
} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_artwork BIN_FOLDER [ICON_THEME_FOLDER]\n");
    return 2;
  }
  if (argc >= 3)
    iconTheme() = QString::fromLocal8Bit(argv[2]);
  QDir bin(QString::fromLocal8Bit(argv[1]));
  if (!bin.mkpath("."))
    return 1;
  bool ok = save(programIcon(32), bin.filePath("MyIcon.ico"));
  ok = save(programIcon(256), bin.filePath("MyIcon.png")) && ok;
  ok = save(dropDownIcon(), bin.filePath("DropDown.ico")) && ok;
  ok = save(loginBackground(), bin.filePath("Login.png")) && ok;
  ok = save(aboutBackground(), bin.filePath("About.png")) && ok;
  ok = save(helpPicture(), bin.filePath("Help.png")) && ok;
  ok = saveMainPageArtwork(bin) && ok;
  ok = saveCommandIcons(bin) && ok;
  ok = saveTemplateArtwork(bin) && ok;
  return ok ? 0 : 1;
}
