/*
 * Checks that readElementRows gives the present content of the account set file, also when the
 * same template has been read before. The fixture puts one element with a known preset into a
 * template; the tests then read, change something and read again. Changes come through the open
 * connection, through SQL run separately on the file's path, through the returned rows themselves
 * and through a swap of the whole file. For the swap the session must be closed first and opened
 * again afterwards.
 */
#include "data/names.h"
#include "elements/element_row.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "support/account_set_fixture.h"
#include "support/spoiled_file.h"
#include "support/template_rows_fixture.h"

#include <QFile>

#include <functional>

using namespace tq;

namespace {

// Starts each test with one template holding a single 收款人 element whose preset is 原值, the value
// that later reads are held against.
class ElementRowsReadTest : public test::TemplateRowsFixture {
protected:
  // The base goes first so that its state is in place. The template is then added before the
  // element that names it.
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(kTemplate);
    id = addElement(kTemplate, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(10, 10, 100, 30),
                    [](data::TemplateElement &e) { e.presetData = QStringLiteral("原值"); });
  }

  // A failed read is reported with the database's error and then becomes an empty list, so a
  // caller that takes the first row must know that one exists.
  QList<ElementRow> read() {
    const auto rows = readElementRows(db(), kTemplate);
    EXPECT_TRUE(rows) << db().lastError().toStdString();
    return rows.value_or(QList<ElementRow>());
  }
  // The marker for no rows keeps a template without elements apart from an element whose preset is
  // empty.
  QString preset() {
    const QList<ElementRow> rows = read();
    return rows.isEmpty() ? QStringLiteral("<无行>")
                          : rows.first().value(QStringLiteral("M预置数据")).toString();
  }
  // There is no WHERE clause, so the update reaches all rows of the table. The tests use it while
  // just one element is stored.
  QString sqlSetPreset(const QString &value) const {
    return QStringLiteral("UPDATE %1 SET %2 = '%3'")
        .arg(db::quoteName(data::tbl::TemplateElements), db::quoteName(QStringLiteral("M预置数据")), value);
  }

  const QString kTemplate = QStringLiteral("转账支票");
  qint64 id = 0;
};

// Reading a template again gives what the file holds now, whoever changed
// it and however.
TEST_F(ElementRowsReadTest, AReadAgainSeesEveryChangeToTheFile) {
  const QString table = db::quoteName(data::tbl::TemplateElements);
  struct Case {
    const char *what;
    std::function<void()> change;
    std::function<bool()> seen;
  } cases[] = {
      {"a row changed by this connection",
       [&] { setColumn(id, QStringLiteral("M预置数据"), QStringLiteral("本程序")); },
       [&] { return preset() == QStringLiteral("本程序"); }},
      {"a row changed by another program",
       [&] { test::runSqlOn(db().path(), sqlSetPreset(QStringLiteral("别的程序"))); },
       [&] { return preset() == QStringLiteral("别的程序"); }},
      {"a row added by another program",
       [&] {
         // Only template, name and kind are given and the other columns take their defaults. The
         // shared template name is what makes this the second row of the read.
         test::runSqlOn(db().path(),
                        QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES ('%5', '付款人', '编辑框')")
                            .arg(table, db::quoteName(data::col::TemplateName),
                                 db::quoteName(data::col::ElementName), db::quoteName(data::col::ElementKind),
                                 kTemplate));
       },
       [&] { return read().size() == 2; }},
      {"a column added by this connection",
       [&] { EXPECT_TRUE(db().exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN 新列 TEXT").arg(table))); },
       [&] { return read().first().has(QStringLiteral("新列")); }},
      {"rows deleted by this connection",
       [&] { EXPECT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(table))); },
       [&] { return read().isEmpty(); }},
  };
  // The cases run in order on the same file. The new column is looked for in the first row, so the
  // deletion has to come last.
  for (const Case &c : cases) {
    // Gives the next read something older that it could wrongly return.
    read(); // as a window opened before the change read it
    c.change();
    EXPECT_TRUE(c.seen()) << c.what;
  }
}

TEST_F(ElementRowsReadTest, RowsChangedByTheirReaderDoNotChangeTheNextRead) {
  QList<ElementRow> first = read();
  // Asserted rather than expected because the next statement indexes the first row.
  ASSERT_EQ(first.size(), 1);
  first[0].set(QStringLiteral("M预置数据"), QStringLiteral("窗口里改的"));
  QList<QString> columns[2];
  // Two rounds, so that the column names handed to the callback can be compared between one
  // repeated read and the next.
  for (QList<QString> &seen : columns) {
    const auto again =
        readElementRows(db(), kTemplate, [&](const QStringList &c, const QList<QVariantList> &v) {
          seen = c;
          EXPECT_EQ(v.size(), 1);
        });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->first().value(QStringLiteral("M预置数据")).toString(), QStringLiteral("原值"));
  }
  // Every reader is shown the rows as read, kept or not.
  EXPECT_FALSE(columns[0].isEmpty());
  // Equality alone would also hold if the callback had run in neither round; the check for names
  // before it rules that out.
  EXPECT_EQ(columns[0], columns[1]);
}

// Another file put in the place of the first and opened by the same name
// is read for itself.
TEST_F(ElementRowsReadTest, AnotherFileOpenedUnderTheSameNameIsReadAfresh) {
  // Kept as a copy, since the file is closed, removed and opened again under this path.
  const QString path = db().path();
  QString reason;
  // Both openings read before they change anything.
  data::Session::current().closeAccountSet();
  ASSERT_TRUE(data::Session::current().openAccountSet(path, &reason)) << reason.toStdString();
  ASSERT_EQ(preset(), QStringLiteral("原值"));
  {
    // The folder lives only as long as this block, which is enough because its file is copied out
    // before the end.
    test::TempFolder other;
    const QString otherPath = test::makeAccountSet(other);
    test::runSqlOn(
        otherPath,
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES ('%6', '收款人', '编辑框', '另一个文件')")
            .arg(db::quoteName(data::tbl::TemplateElements), db::quoteName(data::col::TemplateName),
                 db::quoteName(data::col::ElementName), db::quoteName(data::col::ElementKind),
                 db::quoteName(QStringLiteral("M预置数据")), kTemplate));
    // The session lets go of the file before it is replaced. Windows, for one, refuses to delete a
    // file that is open without delete sharing.
    data::Session::current().closeAccountSet();
    // The old file has to go first, as QFile::copy does not overwrite and returns false when the
    // target exists.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(otherPath, path));
  }
  ASSERT_TRUE(data::Session::current().openAccountSet(path, &reason)) << reason.toStdString();
  // Path, template and element names are the same in both files, so the preset is what tells them
  // apart.
  EXPECT_EQ(preset(), QStringLiteral("另一个文件"));
}

} // namespace
