/*
 * Moves template headers and elements between their structs and the account set's tables. Two
 * static lists of bindings, one per struct, pair each column with a getter and a setter; the
 * SELECT lists, the placeholders, the parameters and the reading back are all derived from them,
 * so their positions agree. Loading runs the setters over a result row, saving runs the getters
 * into bound parameters. Headers are matched by template name, elements by their numeric ID, which
 * is handled outside the bindings.
 */
#include "data/template_rows.h"

#include "data/names.h"
#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

#include <functional>

namespace tq::data {

namespace {

// How one member maps to one column.
template <class Row> struct Binding {
  QString column;
  // Getter and setter capture a member pointer, not a row, so one static list serves every row
  // object.
  std::function<QVariant(const Row &)> get;
  std::function<void(Row &, const QVariant &)> set;
};

template <class Row> Binding<Row> textCol(const QString &c, QString Row::*m) {
  // A null text writes NULL; a NULL reads back as a null text.
  return {c, [m](const Row &r) { return (r.*m).isNull() ? QVariant() : QVariant(r.*m); },
          [m](Row &r, const QVariant &v) { r.*m = v.isNull() ? QString() : v.toString(); }};
}
// NULL or text that is no number reads as 0, and the getter always writes a number, so a NULL
// loaded here is saved as 0.
template <class Row> Binding<Row> intCol(const QString &c, int Row::*m) {
  return {c, [m](const Row &r) { return QVariant(r.*m); },
          [m](Row &r, const QVariant &v) { r.*m = v.toInt(); }};
}
// As with intCol, a NULL reads as 0 and is written back as 0.
template <class Row> Binding<Row> realCol(const QString &c, double Row::*m) {
  return {c, [m](const Row &r) { return QVariant(r.*m); },
          [m](Row &r, const QVariant &v) { r.*m = v.toDouble(); }};
}
// A number kept in a text column (a date keeps a list there instead), written
// in its shortest form: 5 as "5", 0.5 as "0.5".
template <class Row> Binding<Row> numberTextCol(const QString &c, double Row::*m) {
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as "0.3", not
  // "0.30000000000000004".
  return {c, [m](const Row &r) { return QVariant(QString::number(r.*m, 'g', 15)); },
          [m](Row &r, const QVariant &v) { r.*m = v.toDouble(); }};
}
template <class Row> Binding<Row> yesNoCol(const QString &c, bool Row::*m) {
  return {c, [m](const Row &r) { return db::yesNo(r.*m); },
          [m](Row &r, const QVariant &v) { r.*m = db::isYes(v); }};
}
// An empty picture is written as NULL, and NULL reads back as an empty array, so the two are one
// state to the program.
template <class Row> Binding<Row> blobCol(const QString &c, QByteArray Row::*m) {
  return {c, [m](const Row &r) { return (r.*m).isEmpty() ? QVariant() : QVariant(r.*m); },
          [m](Row &r, const QVariant &v) { r.*m = v.toByteArray(); }};
}

using H = TemplateHeader;
// A member missing from this list is neither loaded nor saved. The order of entries is free, since
// each statement and its values follow the same list.
const QList<Binding<H>> &headerBindings() {
  static const QList<Binding<H>> b{textCol(col::Folder, &H::folder),
                                   textCol(col::TemplateName, &H::name),
                                   blobCol(QStringLiteral("背景图片"), &H::backgroundPicture),
                                   yesNoCol(QStringLiteral("打印背景"), &H::printBackground),
                                   realCol(QStringLiteral("缩放背景"), &H::backgroundZoom),
                                   blobCol(QStringLiteral("模板图标"), &H::icon),
                                   textCol(QStringLiteral("文件路径"), &H::filePath),
                                   yesNoCol(QStringLiteral("嵌入"), &H::embedded),
                                   yesNoCol(QStringLiteral("空白背景"), &H::blankBackground),
                                   intCol(QStringLiteral("背景颜色"), &H::backgroundColor),
                                   realCol(QStringLiteral("页宽"), &H::pageWidth),
                                   realCol(QStringLiteral("页高"), &H::pageHeight),
                                   intCol(QStringLiteral("像素宽"), &H::pixelWidth),
                                   intCol(QStringLiteral("像素高"), &H::pixelHeight),
                                   realCol(QStringLiteral("右移"), &H::offsetRight),
                                   realCol(QStringLiteral("下移"), &H::offsetDown),
                                   yesNoCol(QStringLiteral("侧向"), &H::sideFeed),
                                   textCol(QStringLiteral("打印机名称"), &H::printerName),
                                   textCol(QStringLiteral("纸张大小"), &H::paperName),
                                   textCol(QStringLiteral("进纸位置"), &H::feedPosition),
                                   textCol(QStringLiteral("模板公式"), &H::formula),
                                   textCol(QStringLiteral("模板代码"), &H::code),
                                   intCol(QStringLiteral("冻结列"), &H::frozenColumns),
                                   realCol(QStringLiteral("行高"), &H::rowHeight),
                                   textCol(QStringLiteral("模板版本"), &H::version),
                                   textCol(QStringLiteral("模板种类"), &H::kind),
                                   realCol(QStringLiteral("连续纸误差"), &H::continuousError)};
  return b;
}

using E = TemplateElement;
// The element's ID is deliberately absent: loadAll reads it as an extra first column, and save
// uses it only in the WHERE clause, so an update cannot change it.
const QList<Binding<E>> &elementBindings() {
  static const QList<Binding<E>> b = [] {
    QList<Binding<E>> l{textCol(col::TemplateName, &E::templateName),
                        textCol(col::ElementName, &E::name),
                        textCol(col::ElementKind, &E::kind),
                        intCol(QStringLiteral("M左边距"), &E::left),
                        intCol(QStringLiteral("M顶边距"), &E::top),
                        intCol(QStringLiteral("M宽度"), &E::width),
                        intCol(QStringLiteral("M高度"), &E::height),
                        textCol(QStringLiteral("M字体"), &E::font),
                        intCol(QStringLiteral("M字体颜色"), &E::foreColor),
                        intCol(QStringLiteral("M边框颜色"), &E::borderColor),
                        intCol(QStringLiteral("M背景颜色"), &E::backColor),
                        intCol(QStringLiteral("M焦点颜色"), &E::focusColor),
                        intCol(QStringLiteral("M显示边框"), &E::showBorder),
                        intCol(QStringLiteral("M背景样式"), &E::backStyle),
                        textCol(QStringLiteral("M预置数据"), &E::presetData),
                        intCol(QStringLiteral("M加锁"), &E::locked),
                        intCol(QStringLiteral("M只读"), &E::readOnly),
                        intCol(QStringLiteral("M可见"), &E::visible),
                        intCol(QStringLiteral("M启用"), &E::enabled),
                        intCol(QStringLiteral("M必填"), &E::required)};
    // MT1 to MT20 live in mt[0] to mt[19]. A member pointer cannot name an array slot, so these
    // bindings are written out, with the same null rule as textCol. The index is captured by value
    // because the lambdas outlive the loop.
    for (int i = 0; i < 20; ++i)
      l << Binding<E>{
          QStringLiteral("MT%1").arg(i + 1),
          [i](const E &r) { return r.mt[size_t(i)].isNull() ? QVariant() : QVariant(r.mt[size_t(i)]); },
          [i](E &r, const QVariant &v) { r.mt[size_t(i)] = v.isNull() ? QString() : v.toString(); }};
    l << blobCol(QStringLiteral("MImage"), &E::image) << textCol(QStringLiteral("Mmemo"), &E::memo)
      << intCol(QStringLiteral("p是否打印"), &E::printed)
      << intCol(QStringLiteral("p文本控制"), &E::printTextControl)
      << textCol(QStringLiteral("p字体"), &E::printFont)
      << intCol(QStringLiteral("P字体颜色"), &E::printForeColor)
      << numberTextCol(QStringLiteral("p字符间隔"), &E::printCharSpace)
      << intCol(QStringLiteral("p文字方向"), &E::printTextDirection)
      << realCol(QStringLiteral("p宽度"), &E::printWidth) << realCol(QStringLiteral("p高度"), &E::printHeight)
      << realCol(QStringLiteral("p顶边距"), &E::printTop) << realCol(QStringLiteral("p左边距"), &E::printLeft)
      << textCol(QStringLiteral("关联表名"), &E::linkTable)
      << textCol(QStringLiteral("关联列名"), &E::linkColumn)
      << intCol(QStringLiteral("默认分组"), &E::autoGroup) << textCol(QStringLiteral("分组"), &E::group)
      << intCol(QStringLiteral("TAB"), &E::tab) << intCol(QStringLiteral("ZOrder"), &E::zOrder)
      << intCol(QStringLiteral("回车转下一控件"), &E::enterToNext)
      << intCol(QStringLiteral("新开票重置"), &E::resetOnNewBill)
      << textCol(QStringLiteral("运行代码"), &E::code) << yesNoCol(col::Shown, &E::queryShown)
      << realCol(col::Width, &E::queryWidth) << intCol(col::Order, &E::queryOrder)
      << yesNoCol(col::Classification, &E::classification);
    return l;
  }();
  return b;
}

// Plain names, unlike columnList, which quotes them for use in SQL.
template <class Row> QStringList namesOf(const QList<Binding<Row>> &bindings) {
  QStringList n;
  for (const auto &b : bindings)
    n << b.column;
  return n;
}

template <class Row> QString columnList(const QList<Binding<Row>> &bindings) {
  QStringList q;
  for (const auto &b : bindings)
    q << db::quoteName(b.column);
  return q.join(QStringLiteral(", "));
}

// Sets every bound member from one result row. The row must hold at least offset + bindings.size()
// values in binding order; offset skips columns selected ahead of the bound ones.
template <class Row>
void fill(Row &row, const QList<Binding<Row>> &bindings, const QVariantList &values, int offset) {
  for (int i = 0; i < bindings.size(); ++i)
    bindings[i].set(row, values.at(offset + i));
}

} // namespace

QStringList TemplateHeader::columnNames() {
  return namesOf(headerBindings());
}
// The ID comes first, in the same place as in loadAll's SELECT.
QStringList TemplateElement::columnNames() {
  return QStringList{col::ElementID} + namesOf(elementBindings());
}

// Gives nullopt both when the read fails and when no template has the name.
std::optional<TemplateHeader> TemplateHeader::load(db::Database &db, const QString &name) {
  const auto rows = db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(columnList(headerBindings()), db::quoteName(tbl::TemplateHeaders),
                                       db::quoteName(col::TemplateName)),
                              {name});
  if (!rows || rows->isEmpty())
    return std::nullopt;
  TemplateHeader h;
  fill(h, headerBindings(), rows->values.first(), 0);
  return h;
}

// Inserts the header, or overwrites the bound columns of the row that already has this name; its
// other columns keep their values. Since the name is the key, saving under a changed name writes
// to the row of the new name and leaves the old row alone. SQLite accepts the ON CONFLICT target
// only if the name column has a unique index or is the primary key.
bool TemplateHeader::save(db::Database &db) const {
  const auto &b = headerBindings();
  QStringList marks, updates;
  QVariantList params;
  for (const auto &x : b) {
    marks << QStringLiteral("?");
    params << x.get(*this);
    // The conflicting row already has this name, so there is nothing to update. For the others,
    // "excluded" is the row the INSERT offered, which lets each value be bound just once.
    if (x.column != col::TemplateName)
      updates << QStringLiteral("%1 = excluded.%1").arg(db::quoteName(x.column));
  }
  return db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO UPDATE SET %5")
                     .arg(db::quoteName(tbl::TemplateHeaders), columnList(b),
                          marks.join(QStringLiteral(", ")), db::quoteName(col::TemplateName),
                          updates.join(QStringLiteral(", "))),
                 params);
}

// Elements come in ascending ID order. A failed read gives an empty list, the same as a template
// without elements.
QList<TemplateElement> TemplateElement::loadAll(db::Database &db, const QString &templateName) {
  QList<TemplateElement> out;
  const auto rows =
      db.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
                    .arg(db::quoteName(col::ElementID), columnList(elementBindings()),
                         db::quoteName(tbl::TemplateElements), db::quoteName(col::TemplateName)),
                {templateName});
  if (!rows)
    return out;
  for (const QVariantList &r : rows->values) {
    TemplateElement e;
    e.id = r.at(0).toLongLong();
    // Offset 1 steps over the ID: binding 0 takes value 1, binding 1 takes value 2, and so on.
    fill(e, elementBindings(), r, 1);
    out << e;
  }
  return out;
}

// An id of 0 marks an element not yet stored, which is inserted; any other id updates its row. All
// bound columns are written either way, so the element should be fully loaded or filled first.
bool TemplateElement::save(db::Database &db) {
  const auto &b = elementBindings();
  QVariantList params;
  QStringList marks, sets;
  for (const auto &x : b) {
    params << x.get(*this);
    marks << QStringLiteral("?");
    sets << db::quoteName(x.column) + QStringLiteral(" = ?");
  }
  if (id == 0) {
    if (!db.exec(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(db::quoteName(tbl::TemplateElements), columnList(b), marks.join(QStringLiteral(", "))),
            params))
      return false;
    // Must follow the INSERT directly, before another one on this connection. With the id kept,
    // the next save updates this row instead of adding a second; after a failed insert it stays 0
    // and the element still counts as new.
    id = db.lastInsertId();
    return true;
  }
  // Goes last because the WHERE placeholder comes after all those of the SET list.
  params << id;
  // An UPDATE that matches no row is still a successful statement, so the count is checked too:
  // saving an element whose row was deleted gives false. SQLite counts a matched row even if its
  // values stay the same.
  return db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                     .arg(db::quoteName(tbl::TemplateElements), sets.join(QStringLiteral(", ")),
                          db::quoteName(col::ElementID)),
                 params) &&
         db.changes() == 1;
}

} // namespace tq::data
