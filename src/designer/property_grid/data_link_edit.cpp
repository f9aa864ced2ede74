// The link of an element to a column of a data table: table, column,
// grouping and, for a tree drop-down list, its root column.
#include "designer/property_grid/property_edit.h"

#include "platform/db/column_type.h"
#include "platform/db/recordset.h"

namespace tq::designer {

namespace {
// Applies edits of an element's data link and keeps the rows that depend on each other in step. A
// new table resets the column, and the group too while it follows the table; a new column decides
// whether a save mode can be chosen. For a drop-down the linked column and the root column in MT10
// must differ unless they are <无>. Values are written to the row first, and later checks read them
// back with text.
const QString kNone = QStringLiteral("<无>");
} // namespace

PropertyEdit::Done PropertyEdit::editDataLink(const QString &caption, PropItem *item) {
  PropCategory *link = item->category();
  // Finds a row of the same category by caption. It gives null without a category, so each use
  // tests the result.
  auto at = [&](const QString &c) { return link ? link->findItem(c) : nullptr; };
  const QString k = kind();
  const QString clash = QStringLiteral("关联列名和根目录不能同一列！");

  if (caption == QStringLiteral("关联表名")) {
    const QString t = item->displayText();
    PropItem *autoGroup = at(QStringLiteral("默认分组"));
    // While the default group is checked, the group takes the name of the table.
    if (autoGroup && checkValue(autoGroup) == 1) {
      if (PropItem *group = at(QStringLiteral("分组")))
        group->value = t;
      write(QStringLiteral("分组"), t);
    }
    write(QStringLiteral("关联表名"), t);
    if (PropItem *column = at(QStringLiteral("关联列名"))) {
      // The old table's columns mean nothing in the new one, so <无> is left as the one choice,
      // with 1 as its value.
      column->value = 1;
      column->choices.clear();
      column->addChoice(kNone, 1);
    }
    write(QStringLiteral("关联列名"), kNone);
    return Done::NoExit;
  }
  if (caption == QStringLiteral("关联列名")) {
    const QString c = item->displayText();
    write(QStringLiteral("关联列名"), c);
    const bool combo = k == QStringLiteral("下拉框");
    // Two <无> are no clash: the root column has to name a real column before the two are compared.
    if (combo && text(QStringLiteral("MT10")) != kNone &&
        text(QStringLiteral("MT10")) == text(QStringLiteral("关联列名"))) {
      refuse(clash, item);
      return Done::NoExit;
    }
    if (combo || k == QStringLiteral("编辑框")) {
      PropItem *save = at(QStringLiteral("保存方式"));
      const QString column = combo ? QStringLiteral("MT11") : QStringLiteral("MT10");
      // Without a linked column there is nowhere to save new input: the mode drops to 0 in the
      // cell, the property and the row, and the cell is locked.
      if (text(QStringLiteral("关联列名")) == kNone) {
        if (save) {
          save->value = 0;
          save->choices.clear();
          save->addChoice(QStringLiteral("不保存"), 0);
          save->readOnly = true;
        }
        setProp("SaveImage", 0);
        write(column, 0);
      } else if (save) {
        // A real column brings the three modes back and unlocks the cell, but the value already
        // chosen stays.
        save->choices.clear();
        save->addChoice(QStringLiteral("不保存"), 0);
        save->addChoice(QStringLiteral("手动保存"), 1);
        save->addChoice(QStringLiteral("自动保存"), 2);
        save->readOnly = false;
      }
    }
    return Done::Exit;
  }
  if (caption == QStringLiteral("默认分组")) {
    const int s = checkValue(item);
    if (PropItem *group = at(QStringLiteral("分组")))
      group->readOnly = s == 1;
    write(QStringLiteral("默认分组"), s);
    // Checking the switch copies the table name into the group at once. Unchecking it just unlocks
    // the group and keeps its text.
    if (s == 1) {
      if (PropItem *group = at(QStringLiteral("分组")))
        group->value = text(QStringLiteral("关联表名"));
      write(QStringLiteral("分组"), text(QStringLiteral("关联表名")));
    }
    return Done::Exit;
  }
  if (caption == QStringLiteral("分组")) {
    // A group longer than its column would not come back from a template file.
    const int field = rows_.fieldIndex(QStringLiteral("分组"));
    // Without a 分组 field in the row there is no width to check against, and the text goes on to
    // write.
    if (field >= 0 && db::exceedsWidth(rows_.fieldType(field), item->value.toString())) {
      refuse(QStringLiteral("分组超过%1个字符，请重设！").arg(rows_.fieldType(field).size), item);
      item->value = text(QStringLiteral("分组"));
      return Done::Exit;
    }
    write(QStringLiteral("分组"), item->value);
    return Done::Exit;
  }
  if (caption == QStringLiteral("根目录")) {
    const QString r = item->displayText();
    write(QStringLiteral("MT10"), r);
    if (r != kNone && r == text(QStringLiteral("关联列名"))) {
      refuse(clash, item);
      return Done::NoExit;
    }
    return Done::Exit;
  }
  return Done::NotMine;
}

} // namespace tq::designer
