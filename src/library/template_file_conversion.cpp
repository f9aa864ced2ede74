/*
 * Turns the tables of a template file, from several generations of layouts, into one
 * TemplateFileContent in the current column layout. templateFileVersion() picks the layout from
 * the file extension, and readTemplateFile() runs a Reader over the header, the elements and the
 * record columns in that order, stopping at the first failure with a message. The header has to
 * come first because it settles the template name that the element rows are then stamped with. T13
 * to T17 rows are copied with small corrections, while T11 and TIS rows are rebuilt field by
 * field. Nothing is written to a database here; the result is plain values for the caller.
 */
#include "library/template_file_conversion.h"

#include "data/names.h"
#include "platform/db/record_table_name.h"
#include "platform/db/sql_name.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <initializer_list>

namespace tq::library {

namespace {

// The file's table whose column list, not its rows, is read by readRecordColumns().
const QString kRecordTable = QStringLiteral("票据查询");
// Stands in for both the screen and the print font of TIS elements, whose own fonts are not read.
// It carries no colour part, so fromTIS() puts the colour columns separately.
const QString kFontText =
    QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9");
const QString kColorMark = QStringLiteral(",Color=");

QStringList names(std::initializer_list<const char16_t *> list) {
  QStringList out;
  for (const char16_t *n : list)
    out << QString::fromUtf16(n);
  return out;
}

QString mt(int i) {
  return QStringLiteral("MT%1").arg(i);
}

// The header columns of the current layout, in the file's order.
QStringList headerColumnList() {
  // The order matters beyond looks: readHeader() cuts this list by position. 模板版本 and 模板种类 must
  // stay the last two of the 25 names, with 模板种类 at the very end.
  return names({u"票据模板名称", u"背景图片",   u"打印背景", u"缩放背景", u"模板图标",
                u"文件路径",     u"嵌入",       u"空白背景", u"背景颜色", u"页宽",
                u"页高",         u"像素宽",     u"像素高",   u"右移",     u"下移",
                u"侧向",         u"打印机名称", u"纸张大小", u"进纸位置", u"模板公式",
                u"模板代码",     u"冻结列",     u"行高",     u"模板版本", u"模板种类"});
}

// The element columns of the current layout, in the file's order.
QStringList elementColumnList() {
  QStringList c = names({u"票据模板名称", u"控件名称",  u"M控件类型", u"M左边距",   u"M顶边距",
                         u"M宽度",        u"M高度",     u"M字体",     u"M字体颜色", u"M边框颜色",
                         u"M背景颜色",    u"M焦点颜色", u"M显示边框", u"M背景样式", u"M预置数据",
                         u"M加锁",        u"M只读",     u"M可见",     u"M启用",     u"M必填"});
  for (int i = 1; i <= 20; ++i)
    c << mt(i);
  // readElements() takes MT columns and Mmemo out by exact, case-sensitive name, so a changed
  // spelling here would quietly leave them in the request to the file.
  c << names({u"MImage",         u"Mmemo",      u"p是否打印", u"p文本控制", u"p字体",   u"P字体颜色",
              u"p字符间隔",      u"p文字方向",  u"p宽度",     u"p高度",     u"p顶边距", u"p左边距",
              u"关联表名",       u"关联列名",   u"默认分组",  u"分组",      u"TAB",     u"ZOrder",
              u"回车转下一控件", u"新开票重置", u"运行代码",  u"显示",      u"列宽",    u"排序"});
  return c;
}

// A column that was not found (an invalid QVariant from FileRow) and a database null count as the
// same thing throughout the conversions.
bool isNull(const QVariant &v) {
  return !v.isValid() || v.isNull();
}

// Null becomes empty text, so comparing a missing value with a kind or a number is simply false.
// Code that must tell null from empty text has to ask isNull() as well.
QString text(const QVariant &v) {
  return isNull(v) ? QString() : v.toString();
}

// A value the older layouts' conversions take as text (pictures stay bytes).
QVariant asText(const QVariant &v) {
  // QVariant::toString() would decode a byte array as UTF-8 and spoil a picture, so bytes go
  // through as they are.
  if (isNull(v) || v.typeId() == QMetaType::QByteArray)
    return v;
  return v.toString();
}

QVariant replaced(const QVariant &v,
                  std::initializer_list<std::pair<const char16_t *, const char16_t *>> pairs) {
  // Null stays null instead of turning into empty text, so a later putOld() can still leave the
  // column out.
  if (isNull(v))
    return v;
  QString s = v.toString();
  // The pairs run one after another, each on the result of the one before, and match anywhere in
  // the text. A pair whose output contains a later pair's search text would be changed twice, so
  // check the order when adding one.
  for (const auto &[from, to] : pairs)
    s.replace(QString::fromUtf16(from), QString::fromUtf16(to));
  return s;
}

// One row of the file, read by column name.
struct FileRow {
  // Held by reference: a FileRow must not outlive the Rows it reads.
  const db::Rows &rows;
  int row;
  QVariant operator()(const QString &column) const {
    const int c = rows.column(column);
    // A column that is not among the rows read gives an invalid QVariant, not an error. fromT11()
    // relies on this to ask for MT columns that the file may lack.
    return c < 0 ? QVariant() : rows.value(row, c);
  }
  QVariant operator()(const char16_t *column) const { return (*this)(QString::fromUtf16(column)); }
};

// Builds one row of today's columns.
struct RowBuilder {
  // Kept in the order of the put() calls. Nothing looks for an earlier entry, so putting a column
  // twice leaves two entries instead of replacing the first.
  ColumnValues values;
  void put(const QString &column, const QVariant &value) { values << qMakePair(column, value); }
  void put(const char16_t *column, const QVariant &value) { put(QString::fromUtf16(column), value); }
  void put(const char16_t *column, const char16_t *value) {
    put(column, QVariant(QString::fromUtf16(value)));
  }
  // A value of an older file; where it holds none, the account set's
  // default stands.
  void putOld(const QString &column, const QVariant &value) {
    if (!isNull(value))
      put(column, asText(value));
  }
  void putOld(const char16_t *column, const QVariant &value) { putOld(QString::fromUtf16(column), value); }
};

// Reads one file in three steps that fill content_ bit by bit. Made for a single read(), which
// moves the content out; the source and the error text are the caller's and must outlive it.
class Reader {
public:
  Reader(TemplateFileSource &file, TemplateFileVersion version, bool online, QString *error)
      : file_(file), version_(version), online_(online), error_(error) {}

  std::optional<TemplateFileContent> read() {
    // The steps must keep this order: readElements() uses the name that readHeader() checked and
    // stored, and relies on it to have turned away an Unknown version. A failing step ends the
    // chain, and the partly filled content is dropped.
    if (!readHeader() || !readElements() || !readRecordColumns())
      return std::nullopt;
    // content_ is a member, so without the move it would be copied, pictures included.
    return std::move(content_);
  }

private:
  // Returns false so that a step can report and leave in one statement.
  bool fail(const QString &why) {
    *error_ = why;
    return false;
  }

  // Passes the source's own error text on, so callers just return false when this gives nothing.
  std::optional<db::Rows> rows(const QString &table, const QStringList &columns) {
    std::optional<db::Rows> r = file_.rows(table, columns);
    if (!r)
      fail(file_.lastError());
    return r;
  }

  bool readHeader() {
    QStringList columns;
    switch (version_) {
    case TemplateFileVersion::T17:
    case TemplateFileVersion::T16:
    case TemplateFileVersion::T15:
      columns = templateHeaderColumns();
      // Removes by position, which holds as long as 模板种类 is the last header column. The copy loop
      // below runs over the same shortened list, so the header of an online file has no entry for
      // it at all.
      if (online_)
        columns.removeLast(); // 模板种类
      break;
    case TemplateFileVersion::T13:
      // The first 23 of the 25 columns, up to 行高. The two left off, 模板版本 and 模板种类, are filled in
      // below with fixed values.
      columns = templateHeaderColumns().mid(0, 23);
      break;
    case TemplateFileVersion::T11:
      columns =
          names({u"票据模板名称", u"背景图片", u"文件路径", u"嵌入", u"空白背景", u"背景颜色", u"页宽",
                 u"页高", u"像素宽", u"像素高", u"右移", u"下移", u"侧向", u"模板公式", u"冻结列", u"行高"});
      break;
    case TemplateFileVersion::TIS:
      columns = names({u"票据模板名称", u"背景图片", u"页宽", u"页高", u"模板公式", u"冻结列", u"行高"});
      break;
    case TemplateFileVersion::Unknown:
      return fail(QStringLiteral("文件不是模板文件。"));
    }
    const std::optional<db::Rows> r = rows(data::tbl::TemplateHeaders, columns);
    if (!r)
      return false;
    // One file, one template: the name of the one header row is the
    // template's, and every table name made from it must be sound.
    if (r->size() != 1)
      return fail(QStringLiteral("模板文件的票据模板表必须恰好有一行。"));
    const FileRow f{*r, 0};
    // A null name becomes empty text here and goes through the same name check as the others.
    const QString name = text(f(data::col::TemplateName));
    if (const QString problem = db::prefixedNameProblem(data::tbl::QueryPrefix, name); !problem.isEmpty())
      return fail(QStringLiteral("模板文件中的模板名称不能使用：") + problem);
    // Set only after the check; readElements() writes this name into the element rows.
    content_.name = name;

    RowBuilder h;
    switch (version_) {
    case TemplateFileVersion::T17:
    case TemplateFileVersion::T16:
    case TemplateFileVersion::T15:
    case TemplateFileVersion::T13:
      // Plain put(), so a null in the file is handed on as a null. The T11 and TIS branches use
      // putOld() for the file's values instead, which leaves such a column out.
      for (const QString &c : columns)
        h.put(c, f(c));
      if (version_ == TemplateFileVersion::T13) {
        h.put(u"模板版本", u"15");
        h.put(u"模板种类", u"");
      }
      break;
    case TemplateFileVersion::T11:
      h.put(data::col::TemplateName, name);
      h.putOld(u"背景图片", f(u"背景图片"));
      h.put(u"缩放背景", u"100");
      for (const char16_t *c : {u"文件路径", u"嵌入", u"空白背景", u"背景颜色", u"页宽", u"页高", u"像素宽",
                                u"像素高", u"右移", u"下移", u"侧向"})
        h.putOld(c, f(c));
      h.put(u"打印机名称", u"");
      h.put(u"纸张大小", u"A4 - 210 mm X 297 mm");
      h.put(u"进纸位置", u"靠左");
      h.putOld(u"模板公式", f(u"模板公式"));
      h.put(u"模板代码", u"");
      h.putOld(u"冻结列", f(u"冻结列"));
      h.putOld(u"行高", f(u"行高"));
      h.put(u"模板版本", u"15");
      h.put(u"模板种类", u"");
      break;
    case TemplateFileVersion::TIS: {
      // The page's size in pixels is the background picture's.
      const QVariant picture = f(u"背景图片");
      // Decoding empty data gives a null image, so the missing picture is tested first below;
      // otherwise it would be reported as an unreadable one.
      const QImage image = QImage::fromData(picture.toByteArray());
      if (isNull(picture) || picture.toByteArray().isEmpty())
        return fail(QStringLiteral("模板文件没有背景图片。"));
      if (image.isNull())
        return fail(QStringLiteral("模板文件的背景图片无法读取。"));
      h.put(data::col::TemplateName, name);
      h.put(u"背景图片", picture);
      h.put(u"打印背景", u"0");
      h.put(u"缩放背景", u"100");
      h.put(u"模板图标", QVariant());
      h.put(u"文件路径", u"");
      h.put(u"嵌入", u"-1");
      h.put(u"空白背景", u"0");
      h.put(u"背景颜色", u"16777215");
      h.putOld(u"页宽", f(u"页宽"));
      h.putOld(u"页高", f(u"页高"));
      // TIS files are not asked for a pixel size, so it is measured: a picture of 800 by 600
      // pixels gives the texts "800" and "600". This is why a TIS file without a readable picture
      // is refused.
      h.put(u"像素宽", QString::number(image.width()));
      h.put(u"像素高", QString::number(image.height()));
      h.put(u"右移", u"0");
      h.put(u"下移", u"0");
      h.put(u"侧向", u"0");
      h.put(u"打印机名称", u"");
      h.put(u"纸张大小", u"A4 - 210 mm X 297 mm");
      h.put(u"进纸位置", u"靠左");
      h.putOld(u"模板公式", f(u"模板公式"));
      h.put(u"模板代码", u"");
      h.putOld(u"冻结列", f(u"冻结列"));
      h.putOld(u"行高", f(u"行高"));
      h.put(u"模板版本", u"16");
      h.put(u"模板种类", u"");
      break;
    }
    // Not reached, as the first switch has already returned for Unknown.
    case TemplateFileVersion::Unknown:
      break;
    }
    content_.header = h.values;
    return true;
  }

  bool readElements() {
    QStringList columns;
    switch (version_) {
    case TemplateFileVersion::T17:
    case TemplateFileVersion::T16:
    case TemplateFileVersion::T15:
      columns = templateElementColumns();
      // Mmemo is neither asked for nor put back for an online file of these versions, so its
      // element rows have no entry for it.
      if (online_)
        columns.removeAll(QStringLiteral("Mmemo"));
      break;
    case TemplateFileVersion::T13:
      // Starts from the full list and drops MT13 to MT20 and Mmemo; copied() adds the same nine
      // columns again as empty text. The two places must change together.
      columns = templateElementColumns();
      for (int i = 13; i <= 20; ++i)
        columns.removeAll(mt(i));
      columns.removeAll(QStringLiteral("Mmemo"));
      break;
    case TemplateFileVersion::T11: {
      columns = names({u"票据模板名称", u"控件名称", u"M控件类型", u"M左边距", u"M顶边距",   u"M宽度",
                       u"M高度",        u"M字体",    u"M预置数据", u"M加锁",   u"p是否打印", u"p字体",
                       u"p字符间隔",    u"p宽度",    u"p高度",     u"p顶边距", u"p左边距",   u"关联表名",
                       u"关联列名",     u"默认分组", u"分组",      u"TAB",     u"列宽",      u"排序"});
      // Which of MT1 to MT9 a file has depends on the kinds it was made for.
      const std::optional<QList<SourceColumn>> have = file_.columns(data::tbl::TemplateElements);
      // Only MT columns found in the file are added to the request, in the spelling of mt(). With
      // MT1 and MT3 present, for instance, just those two are asked for, and fromT11() sees the
      // others as null.
      if (!have)
        return fail(file_.lastError());
      for (int i = 1; i <= 9; ++i)
        for (const SourceColumn &c : *have)
          if (c.name.compare(mt(i), Qt::CaseInsensitive) == 0)
            columns << mt(i);
      break;
    }
    case TemplateFileVersion::TIS:
      columns = names({u"票据模板名称", u"控件名称",   u"M控件类型", u"M左边距",   u"M顶边距",  u"M宽度",
                       u"M高度",        u"M预置数据",  u"p是否打印", u"p字符间隔", u"p宽度",    u"p高度",
                       u"p顶边距",      u"p左边距",    u"关联表名",  u"关联列名",  u"默认分组", u"分组",
                       u"TAB",          u"查询表列宽", u"查询表位置"});
      break;
    case TemplateFileVersion::Unknown:
      // No message is needed here: readHeader() has already failed with one for this version.
      return false;
    }
    const std::optional<db::Rows> r = rows(data::tbl::TemplateElements, columns);
    if (!r)
      return false;
    // Unlike the header, the number of rows is not checked; a file without elements gives an empty
    // list.
    for (int i = 0; i < r->size(); ++i) {
      const FileRow f{*r, i};
      ColumnValues row;
      switch (version_) {
      case TemplateFileVersion::T11:
        row = fromT11(f);
        break;
      case TemplateFileVersion::TIS:
        row = fromTIS(f);
        break;
      default:
        // T13, T15, T16 and T17 arrive here; their layouts differ little enough to copy column by
        // column.
        row = copied(f, columns);
      }
      // Whatever the file's element rows name, they belong to its template.
      for (auto &[column, value] : row)
        if (column == data::col::TemplateName)
          value = content_.name;
      // Element names become column names of the record tables: the file
      // gets the designer's rules (a name given twice fails at the insert).
      for (const auto &[column, value] : row) {
        // The check runs on the converted row, so one place covers the copied and the rebuilt
        // layouts alike.
        if (column != data::col::ElementName)
          continue;
        const QString name = value.toString();
        if (const QString problem = db::nameProblem(name); !problem.isEmpty())
          return fail(QStringLiteral("控件名称\"%1\"不能使用：%2").arg(name, problem));
        // ID is the counter key of the record tables (see readRecordColumns()), so an element of
        // that name would claim the same column. The comparison ignores case, so "id" is refused
        // too.
        if (name.compare(data::col::ID, Qt::CaseInsensitive) == 0)
          return fail(QStringLiteral("控件名称\"%1\"不能作为列名").arg(name));
      }
      content_.elements << row;
    }
    return true;
  }

  // Copies the requested columns under their own names, correcting a few MT values on the way. For
  // T13 it then adds the columns that readElements() took out of the request.
  ColumnValues copied(const FileRow &f, const QStringList &columns) {
    RowBuilder b;
    const QString kind = text(f(data::col::ElementKind));
    const bool isDate = kind == QStringLiteral("日期");
    const QString relatedColumn = text(f(u"关联列名"));
    // The null test is needed on its own: text() turns null into empty text, which differs from
    // kNone and would pass for a link.
    const bool linked = !isNull(f(u"关联列名")) && relatedColumn != data::kNone;
    for (const QString &c : columns) {
      QVariant v = f(c);
      // With T17 and T13 excluded, this leaves T15 and T16. A stored 3 becomes 2 and a stored 5
      // becomes 20, while a 4, for example, stays 4.
      if (c == QStringLiteral("MT1") && isDate && version_ != TemplateFileVersion::T17 &&
          version_ != TemplateFileVersion::T13) {
        // The 2015-2016 releases numbered two date formats otherwise.
        if (text(v) == QStringLiteral("3"))
          v = QStringLiteral("2");
        else if (text(v) == QStringLiteral("5"))
          v = QStringLiteral("20");
      }
      // 2013 files: a text field or drop-down list linked to a data column
      // saves its value by hand, which those releases did without a setting.
      if (version_ == TemplateFileVersion::T13 && linked &&
          ((c == QStringLiteral("MT10") && kind == QStringLiteral("编辑框")) ||
           (c == QStringLiteral("MT11") && kind == QStringLiteral("下拉框"))))
        v = QStringLiteral("2");
      b.put(c, v);
    }
    if (version_ == TemplateFileVersion::T13) {
      for (int i = 13; i <= 20; ++i)
        b.put(mt(i), QString());
      b.put(u"Mmemo", u"");
    }
    return b.values;
  }

  // Rebuilds a T11 element in today's columns. The shared columns are carried over or given fixed
  // values, while MT1 to MT12 are gathered in t[] by element kind, because the old numbers meant
  // different slots for several kinds.
  ColumnValues fromT11(const FileRow &f) {
    RowBuilder b;
    b.put(data::col::TemplateName, content_.name);
    for (const char16_t *c : {u"控件名称", u"M控件类型", u"M左边距", u"M顶边距", u"M宽度", u"M高度"})
      b.putOld(c, f(c));
    putFont(b, f(u"M字体"), u"M字体", u"M字体颜色");
    b.put(u"M边框颜色", u"14001492");
    b.put(u"M背景颜色", u"16777215");
    b.put(u"M焦点颜色", u"16777215");

    // Reads the file's MT column of that number as text; null if the file has no such column.
    auto file = [&](int i) { return asText(f(mt(i))); };
    // Indexed by today's MT number, so slot 0 is unused. The slots start as empty text, which is
    // what gets written for numbers a kind does not set.
    QVariant t[13];
    for (int i = 1; i <= 12; ++i)
      t[i] = QString();
    // Defaults for kinds that say nothing else; the branches below override them where needed.
    QVariant border = QStringLiteral("1");
    QVariant style = QStringLiteral("0");
    const QString kind = text(f(data::col::ElementKind));
    // Fills t[from] to t[to] from consecutive file columns beginning at first. copy(5, 9, 4) puts
    // the file's MT4 into MT5 and so on up to its MT8 into MT9. The upper end must not pass 12,
    // the last slot of t[].
    auto copy = [&](int from, int to, int first) {
      for (int i = from; i <= to; ++i)
        t[i] = file(first + i - from);
    };
    if (kind == u"直线" || kind == u"矩形") {
      copy(1, 3, 1);
    } else if (kind == u"标签" || kind == u"编辑框") {
      const bool label = kind == u"标签";
      // Translates the old numbers: for a label 6 becomes 12; for a text field 6 becomes 12 and 7
      // becomes 10.
      t[1] = label ? replaced(file(1), {{u"6", u"12"}}) : replaced(file(1), {{u"6", u"12"}, {u"7", u"10"}});
      // Looks at the translated MT1: where it is 0 the old MT2 is dropped for empty text,
      // otherwise it is kept.
      t[2] = text(t[1]) == QStringLiteral("0") ? QVariant(QString()) : file(2);
      // MT6 is skipped by these two copies because its value moves to the border column below;
      // today's MT6 stays empty text.
      copy(3, 5, 3);
      copy(7, 8, 7);
      if (label) {
        t[9] = file(9);
        t[10] = t[11] = t[12] = QStringLiteral("0");
      } else {
        t[10] = QStringLiteral("2");
      }
      border = file(6);
    } else if (kind == u"日期") {
      // Today's MT2 is a fixed text, so the old values from MT2 on move up by one: old MT2 goes to
      // MT3, old MT3 is reworded into MT4, and old MT4 to MT8 go to MT5 to MT9.
      t[1] = file(1);
      t[2] = QStringLiteral("＿年＿月＿日");
      t[3] = file(2);
      t[4] = replaced(file(3), {{u"年月日", u"日期字符"},
                                {u"时分秒", u"时间字符"},
                                {u"－", u"连字符(－)"},
                                {u"/", u"斜杠(/)"},
                                {u"：", u"冒号(：)"}});
      copy(5, 9, 4);
      t[11] = QStringLiteral("2");
      style = QStringLiteral("2");
    } else if (kind == u"下拉框") {
      // The old MT3 is not carried over; today's MT3 stays empty text for this kind.
      copy(1, 2, 1);
      copy(4, 8, 4);
      t[9] = QStringLiteral("0");
    } else if (kind == u"金额明细") {
      copy(1, 6, 1);
      style = QStringLiteral("2");
    } else if (kind == u"间隔框") {
      copy(1, 8, 1);
      style = QStringLiteral("2");
    } else if (kind == u"检查框") {
      // Those releases wrote the glyph pairs the other way round.
      t[1] = replaced(file(1), {{u"√空", u"空√"}, {u"√×", u"×√"}, {u"○空", u"空○"}, {u"○×", u"×○"}});
      copy(2, 3, 2);
    } else if (kind == u"二维码") {
      // The first two slots are fixed, so the file's MT1 to MT3 land in MT3 to MT5.
      t[1] = t[2] = QStringLiteral("1");
      copy(3, 5, 1);
      t[6] = QStringLiteral("0");
    } else if (kind == u"图片") {
      copy(1, 2, 1);
      t[3] = QStringLiteral("0");
      t[4] = QStringLiteral("100");
      // The old MT3 and MT5 move to MT5 and MT6; the old MT4 is not taken over.
      t[5] = file(3);
      t[6] = file(5);
      t[7] = QStringLiteral("1");
    } else {
      // A kind those releases had no conversion for keeps its settings.
      copy(1, 9, 1);
    }
    // For labels and text fields this is the file's MT6, which may be null; putOld() then leaves
    // the column out instead of writing a null.
    b.putOld(u"M显示边框", border);
    b.put(u"M背景样式", style);
    b.putOld(u"M预置数据", f(u"M预置数据"));
    b.putOld(u"M加锁", f(u"M加锁"));
    b.put(u"M只读", u"0");
    b.put(u"M可见", u"1");
    b.put(u"M启用", u"1");
    b.put(u"M必填", u"0");
    for (int i = 1; i <= 12; ++i)
      b.put(mt(i), t[i]);
    for (int i = 14; i <= 20; ++i)
      b.put(mt(i), QString());
    b.put(u"MImage", QVariant());
    b.put(u"Mmemo", u"");
    b.putOld(u"p是否打印", f(u"p是否打印"));
    b.put(u"p文本控制", QVariant());
    putFont(b, f(u"p字体"), u"p字体", u"P字体颜色");
    b.putOld(u"p字符间隔", f(u"p字符间隔"));
    b.put(u"p文字方向", u"0");
    for (const char16_t *c :
         {u"p宽度", u"p高度", u"p顶边距", u"p左边距", u"关联表名", u"关联列名", u"默认分组", u"分组", u"TAB"})
      b.putOld(c, f(c));
    b.put(u"ZOrder", u"-1");
    b.put(u"回车转下一控件", u"0");
    b.put(u"新开票重置", u"1");
    b.put(u"运行代码", u"");
    b.put(u"显示", u"1");
    b.putOld(u"列宽", f(u"列宽"));
    b.putOld(u"排序", f(u"排序"));
    return b.values;
  }

  // Splits an old font text into today's two columns. A null font leaves out both, so neither is
  // written without the other; a font text without a colour part gives the colour "0".
  static void putFont(RowBuilder &b, const QVariant &font, const char16_t *fontColumn,
                      const char16_t *colorColumn) {
    if (isNull(font))
      return;
    const auto [face, color] = splitFontColor(font.toString());
    b.put(fontColumn, face);
    b.put(colorColumn, color);
  }

  // Rebuilds a TIS element. These files are not asked for any MT columns, so the kind alone
  // decides the MT values, and only position, preset, print, link, grouping and order values come
  // from the file.
  ColumnValues fromTIS(const FileRow &f) {
    RowBuilder b;
    const QString kind = text(f(data::col::ElementKind));
    b.put(data::col::TemplateName, content_.name);
    for (const char16_t *c : {u"控件名称", u"M控件类型", u"M左边距", u"M顶边距", u"M宽度", u"M高度"})
      b.putOld(c, f(c));
    b.put(u"M字体", kFontText);
    b.put(u"M字体颜色", u"0");
    b.put(u"M边框颜色", u"14001492");
    b.put(u"M背景颜色", u"16777215");
    b.put(u"M焦点颜色", u"16777215");
    b.put(u"M显示边框", u"1");
    b.put(u"M背景样式", u"0");
    // An amount of nothing was stored as 0.00.
    const QVariant preset = f(u"M预置数据");
    QString presetText;
    if (!isNull(preset)) {
      // A value may arrive as a number or as text. A numeric 0 and the text "0.00" both become
      // empty, while the text "0" is kept as it is, as is a number such as 12.5.
      const bool number = preset.typeId() != QMetaType::QString && preset.canConvert<double>();
      const bool zero = number ? preset.toDouble() == 0.0 : preset.toString() == QStringLiteral("0.00");
      if (!zero)
        presetText = preset.toString();
    }
    const bool shape = kind == u"直线" || kind == u"矩形";
    // Lines and rectangles get the fixed preset "1", whatever the file holds.
    b.put(u"M预置数据", shape ? QStringLiteral("1") : presetText);
    b.put(u"M加锁", u"0");
    b.put(u"M只读", u"0");
    b.put(u"M可见", u"1");
    b.put(u"M启用", u"1");
    b.put(u"M必填", u"0");

    // Indexed by MT number from 1 to 16. Slots that a kind does not set, and all of them for a
    // kind not listed below, stay empty.
    QString t[17];
    // Writes number and value pairs into t[]; the numbers are not checked, so they must stay
    // within 1 to 16.
    auto set = [&](std::initializer_list<std::pair<int, const char16_t *>> values) {
      for (const auto &[i, v] : values)
        t[i] = QString::fromUtf16(v);
    };
    if (shape)
      set({{1, u"1"}, {2, u"1"}, {3, u"0"}});
    else if (kind == u"标签")
      set({{1, u"0"},
           {2, u"#,##0.00"},
           {3, u"<无>"},
           {4, u"2"},
           {5, u"0"},
           {6, u"1"},
           {7, u"2"},
           {8, u"1"},
           {9, u"1"},
           {10, u"0"},
           {11, u"0"},
           {12, u"0"},
           {15, u"0"},
           {16, u"0"}});
    else if (kind == u"编辑框")
      set({{1, u"0"},
           {3, u"<无>"},
           {4, u"2"},
           {5, u"0"},
           {6, u"1"},
           {7, u"2"},
           {8, u"1"},
           {9, u"0"},
           {10, u"0"},
           {13, u"0"},
           {15, u"0"},
           {16, u"0"}});
    else if (kind == u"日期")
      set({{1, u"3"},
           {2, u"＿年＿月＿日"},
           {3, u"yyyy年MM月dd日"},
           {4, u"年月日"},
           {5, u"30,30,30"},
           {6, u"1"},
           {7, u"20"},
           {8, u"1"},
           {9, u"0"}});
    else if (kind == u"下拉框")
      set({{1, u"0"},
           {2, u"1"},
           {3, u"0"},
           {4, u"0"},
           {5, u"2"},
           {6, u"0"},
           {7, u"2"},
           {9, u"0"},
           {10, u"<无>"},
           {11, u"0"},
           {13, u"0"},
           {15, u"0"},
           {16, u"0"}});
    else if (kind == u"金额明细")
      set({{1, u"￥"}, {2, u"15"}, {3, u"1"}, {4, u"11"}, {5, u"1"}, {6, u"0"}, {7, u"0"}});
    else if (kind == u"间隔框")
      set({{1, u"0"}, {2, u"6"}, {3, u"5"}, {4, u"11"}, {5, u"×"}, {6, u"0"}, {7, u"20"}, {8, u"1"}});
    else if (kind == u"检查框")
      set({{1, u"空√"}, {3, u"0"}, {13, u"0"}});
    else if (kind == u"二维码")
      set({{1, u"0"}, {2, u"2"}, {3, u"2"}, {4, u"1"}, {5, u"0"}, {6, u"2"}});
    else if (kind == u"图片")
      for (int i = 2; i <= 10; ++i)
        t[i] = QStringLiteral("0");
    // t[] ends at 16, so MT17 to MT20 are written as empty text without touching the array.
    for (int i = 1; i <= 20; ++i)
      b.put(mt(i), i <= 16 ? t[i] : QString());
    b.put(u"MImage", QVariant());
    b.put(u"Mmemo", u"");
    // Brought to "1" or "0" here, so a null cannot leave the column out as putOld() would.
    b.put(u"p是否打印", db::isYes(f(u"p是否打印")) ? u"1" : u"0");
    b.put(u"p文本控制", QVariant());
    b.put(u"p字体", kFontText);
    b.put(u"P字体颜色", u"0");
    b.putOld(u"p字符间隔", f(u"p字符间隔"));
    b.put(u"p文字方向", u"0");
    for (const char16_t *c : {u"p宽度", u"p高度", u"p顶边距", u"p左边距", u"关联表名", u"关联列名"})
      b.putOld(c, f(c));
    b.put(u"默认分组", db::isYes(f(u"默认分组")) ? u"1" : u"0");
    b.putOld(u"分组", f(u"分组"));
    b.putOld(u"TAB", f(u"TAB"));
    b.put(u"ZOrder", u"-1");
    b.put(u"回车转下一控件", u"0");
    b.put(u"新开票重置", u"1");
    b.put(u"运行代码", u"");
    b.put(u"显示", u"1");
    // TIS files keep the column width and position under other names; these two lines map 查询表列宽 to
    // 列宽 and 查询表位置 to 排序.
    b.putOld(u"列宽", f(u"查询表列宽"));
    b.putOld(u"排序", f(u"查询表位置"));
    return b.values;
  }

  // The record tables are made from these columns: their names and types
  // come from outside and are checked before anything is made of them.
  bool readRecordColumns() {
    const std::optional<QList<SourceColumn>> cols = file_.columns(kRecordTable);
    if (!cols)
      return fail(file_.lastError());
    // Checked before the loop so that an oversized list is turned away without going through its
    // columns.
    if (cols->size() > kMaxRecordColumns)
      return fail(QStringLiteral("模板文件的票据查询表列数过多。"));
    QSet<QString> seen;
    bool hasId = false;
    // Taken by value, because the name and the type may be changed before the column is stored.
    for (SourceColumn c : *cols) {
      if (const QString problem = db::nameProblem(c.name); !problem.isEmpty())
        return fail(QStringLiteral("模板文件的票据查询表列名不能使用：") + problem);
      // Case is folded because Jet treats column names without regard to case: "Amount" and
      // "AMOUNT" would be the same column when the table is made.
      const QString key = c.name.toCaseFolded();
      if (seen.contains(key))
        return fail(QStringLiteral("模板文件的票据查询表有重复的列：") + c.name);
      seen.insert(key);
      if (c.name.compare(data::col::ID, Qt::CaseInsensitive) == 0) {
        // Every record table is keyed by its counter ID.
        c.name = data::col::ID;
        c.type = db::columnType(db::JetType::Counter);
        hasId = true;
      } else if (c.type.type == db::JetType::Counter) {
        // A Jet table can have just one counter column, and that is ID. Other counters become
        // Long, which holds the same numbers without counting by itself.
        c.type = db::columnType(db::JetType::Long);
      }
      content_.recordColumns << c;
    }
    if (!hasId)
      return fail(QStringLiteral("模板文件的票据查询表没有 ID 列。"));
    return true;
  }

  TemplateFileSource &file_;
  TemplateFileVersion version_;
  // Has an effect for T15, T16 and T17 only, where it shortens the header and element column
  // lists.
  bool online_;
  // Written through without a null test, and only when a step fails.
  QString *error_;
  TemplateFileContent content_;
};

} // namespace

QStringList templateHeaderColumns() {
  return headerColumnList();
}

QStringList templateElementColumns() {
  return elementColumnList();
}

// Goes by the extension alone, in upper or lower case; the content is not looked at. "form.t17" is
// T17, while "form.T17.bak" is Unknown because suffix() takes what follows the last dot.
TemplateFileVersion templateFileVersion(const QString &path) {
  const QString ext = QFileInfo(path).suffix().toUpper();
  if (ext == QLatin1String("T17"))
    return TemplateFileVersion::T17;
  if (ext == QLatin1String("T16"))
    return TemplateFileVersion::T16;
  if (ext == QLatin1String("T15"))
    return TemplateFileVersion::T15;
  if (ext == QLatin1String("T13"))
    return TemplateFileVersion::T13;
  if (ext == QLatin1String("T11"))
    return TemplateFileVersion::T11;
  if (ext == QLatin1String("TIS"))
    return TemplateFileVersion::TIS;
  return TemplateFileVersion::Unknown;
}

// Cuts at the first ",Color=": "Name=宋体,Size=9,Color=255" gives "Name=宋体,Size=9" and "255".
// Without the mark the whole text is the font and the colour is "0".
QPair<QString, QString> splitFontColor(const QString &fontText) {
  const int at = fontText.indexOf(kColorMark);
  if (at < 0)
    return {fontText, QStringLiteral("0")};
  return {fontText.left(at), fontText.mid(at + kColorMark.size())};
}

// The error pointer must not be null. It is set when nothing is returned and left untouched on
// success, so callers should go by the result and not by the text.
std::optional<TemplateFileContent> readTemplateFile(TemplateFileSource &file, TemplateFileVersion version,
                                                    bool online, QString *error) {
  return Reader(file, version, online, error).read();
}

} // namespace tq::library
