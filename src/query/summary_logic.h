#pragma once

#include "query/query_parts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::query {

// A column of the calling query window as the summary dialog sees it.
struct SummaryColumn {
  QString name;
  int adoType = 202; // 5 double, 7 date, 202/203 text
  bool hidden = false;
};

// One row of the summary dialog's column grid.
struct SummaryRow {
  QString column;
  bool group = false; // 分组 "√"
  QString type;       // "", "<无>", "统计" or "合计"
  int adoType = 202;
};

// The summary dialog without its screen: the column grid with its marks,
// the summary schemes of 汇总方案 and the composing of the summary statement.
class SummaryLogic {
public:
  // The template of the calling query window, as it was told it.
  struct CallerTemplate {
    QString name;
  };
  SummaryLogic(db::Database &db, CallerTemplate caller, const QString &caption = QStringLiteral("单票汇总"));
  // The same from the calling window's caption form (mode, " - ", template).
  SummaryLogic(db::Database &db, const QString &callerCaption,
               const QString &caption = QStringLiteral("单票汇总"));

  // The calling window's columns: from the first, or after ID and the five
  // bill-management columns in 票据管理 mode; hidden ones left out.
  void fill(const QList<SummaryColumn> &columns, bool billManagement);

  QString caption() const { return caption_; }
  QString templateName() const { return template_; }
  const QList<SummaryRow> &rows() const { return rows_; }

  // A double-click on a row's 分组 cell: clears a mark, or moves it here.
  void toggleGroup(int row);
  void setGroup(int row, bool on);
  // The choices of a 汇总类型 cell: "合计" only for a column of numbers.
  QStringList typeChoices(int row) const;
  void setType(int row, const QString &type);
  bool canMoveUp(int row) const { return row > 0 && row < rows_.size(); }
  bool canMoveDown(int row) const { return row >= 0 && row + 1 < rows_.size(); }
  bool moveUp(int row);
  bool moveDown(int row);

  // Scheme names of this dialog and template, for the scheme box.
  QStringList schemeNames();
  QStringList &shownSchemes() { return schemes_; }
  // Sets the marks a stored scheme names; rows it does not name keep theirs.
  bool loadScheme(const QString &name);
  // Asks for a name (proposing `current`) and stores the marked rows in one
  // transaction, replacing a scheme of that name when the user agrees.
  bool saveScheme(const QString &current);
  // Asks, then deletes the scheme and clears every mark.
  bool deleteScheme(const QString &name);

  // The summary of the source records: grouped rows and a last 合计 row when
  // a column is grouped, else one row of totals. In bill management voided
  // bills are left out; with keys given only those records count. nullopt
  // when nothing is marked.
  struct Summary {
    SqlText sum;   // the statement and its bound values
    QString group; // " GROUP BY [column]", or empty
  };
  std::optional<Summary> BuildSummarySql(const QueryParts &source, bool billManagement,
                                         const QList<qint64> &keys) const;

  // OK: composes the summary; refuses an empty one with its message. The
  // results are set only when it succeeds. `listed`, the source narrowed to
  // the records its listing holds (ListedRecords), gives the same summary
  // over them as well, and `held` over them where the listing holds them.
  bool ok(const QueryParts &source, bool billManagement, const QList<qint64> &keys,
          const std::optional<QueryParts> &listed = std::nullopt,
          const std::optional<QueryParts> &held = std::nullopt);
  void cancel();
  // The results as the dialog answers its caller.
  QVariantMap answer() const;

  bool DialogResult = false;
  QString MySum;
  QString MyGroup;
  QVariantList MySumParams;
  SqlText sumOverListed; // empty without `listed`
  SqlText sumOverHeld;   // empty without `held`
  QString ItemSel;       // the selected records as the caller describes them

private:
  db::Database &db_;
  QString caption_;
  QString template_;
  QList<SummaryRow> rows_;
  QStringList schemes_;
};

} // namespace tq::query
