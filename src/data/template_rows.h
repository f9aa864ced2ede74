#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tq::db {
class Database;
}

namespace tq::data {

// A template header: one row of 票据模板表. Members start with the values
// a new template gets.
struct TemplateHeader {
  QString folder;                                // 票据种类
  QString name;                                  // 票据模板名称
  QByteArray backgroundPicture;                  // 背景图片 (empty: NULL)
  bool printBackground = false;                  // 打印背景
  double backgroundZoom = 100;                   // 缩放背景, percent
  QByteArray icon;                               // 模板图标
  QString filePath = QLatin1String("");          // 文件路径
  bool embedded = true;                          // 嵌入
  bool blankBackground = false;                  // 空白背景
  int backgroundColor = 16777215;                // 背景颜色, 0x00BBGGRR
  double pageWidth = 0;                          // 页宽, mm
  double pageHeight = 0;                         // 页高, mm
  int pixelWidth = 0;                            // 像素宽
  int pixelHeight = 0;                           // 像素高
  double offsetRight = 0;                        // 右移, mm
  double offsetDown = 0;                         // 下移, mm
  bool sideFeed = false;                         // 侧向
  QString printerName = QLatin1String("");       // 打印机名称
  QString paperName = QLatin1String("");         // 纸张大小
  QString feedPosition = QStringLiteral("靠左"); // 进纸位置
  QString formula = QLatin1String("");           // 模板公式
  QString code = QLatin1String("");              // 模板代码
  int frozenColumns = 0;                         // 冻结列
  double rowHeight = 20;                         // 行高, pixels
  QString version = QStringLiteral("17");        // 模板版本
  QString kind = QLatin1String("");              // 模板种类
  double continuousError = 0;                    // 连续纸误差

  static std::optional<TemplateHeader> load(db::Database &db, const QString &name);
  // Inserts the row or updates the one with this name (never replaces it,
  // which would cascade into the elements).
  bool save(db::Database &db) const;
  // Every column, in table order, as written by save().
  static QStringList columnNames();
};

// A template element: one row of 模板明细表. The check items (border
// shown, locked, visible, printed, ...) hold 1 or 0; the query-column flags
// 显示 and 分类 are Yes/No.
struct TemplateElement {
  qint64 id = 0;                                // 模板明细ID, 0 until saved
  QString templateName;                         // 票据模板名称
  QString name;                                 // 控件名称
  QString kind;                                 // M控件类型
  int left = 0, top = 0, width = 0, height = 0; // M左边距, M顶边距, M宽度, M高度 (pixels)
  QString font = defaultFont();                 // M字体
  int foreColor = 0;                            // M字体颜色
  int borderColor = 14001492;                   // M边框颜色
  int backColor = 16777215;                     // M背景颜色
  int focusColor = 16777215;                    // M焦点颜色
  int showBorder = 1;                           // M显示边框
  int backStyle = 0;                            // M背景样式
  QString presetData = QLatin1String("");       // M预置数据
  int locked = 0;                               // M加锁
  int readOnly = 0;                             // M只读
  int visible = 1;                              // M可见
  int enabled = 1;                              // M启用
  int required = 0;                             // M必填
  std::array<QString, 20> mt;                   // MT1 … MT20 (null: NULL)
  QByteArray image;                             // MImage
  QString memo;                                 // Mmemo
  int printed = 1;                              // p是否打印
  int printTextControl = 0;                     // p文本控制
  QString printFont = defaultFont();            // p字体
  int printForeColor = 0;                       // P字体颜色
  double printCharSpace = 0;                    // p字符间隔, mm (a date keeps its list there)
  int printTextDirection = 0;                   // p文字方向
  double printWidth = 0, printHeight = 0, printTop = 0, printLeft = 0; // p宽度, p高度, p顶边距, p左边距 (mm)
  QString linkTable = QStringLiteral("<无>");                          // 关联表名
  QString linkColumn = QStringLiteral("<无>");                         // 关联列名
  int autoGroup = 1;                                                   // 默认分组
  QString group = QStringLiteral("<无>");                              // 分组
  int tab = 0;                                                         // TAB, -1: no tab stop
  int zOrder = -1;                                                     // ZOrder
  int enterToNext = 0;                                                 // 回车转下一控件
  int resetOnNewBill = 1;                                              // 新开票重置
  QString code = QLatin1String("");                                    // 运行代码
  bool queryShown = true;                                              // 显示
  double queryWidth = 100;                                             // 列宽
  int queryOrder = 0;                                                  // 排序
  bool classification = false;                                         // 分类

  static QString defaultFont() {
    return QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9");
  }
  // The elements of a template in the order they were written.
  static QList<TemplateElement> loadAll(db::Database &db, const QString &templateName);
  // Inserts a new row (and sets id) or updates the row with this id.
  bool save(db::Database &db);
  static QStringList columnNames();
};

} // namespace tq::data
