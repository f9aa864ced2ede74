/*
 * Keeps one template header row in memory while its properties are edited, and writes it back on
 * request. open() must succeed first: it loads the row or starts a fresh one, and the setters then
 * change that copy and mark it changed. Everything about the picture file meets in pictureFile(),
 * which the path box, the browse button and the embed tick all reach. Save() checks the row and
 * hands it to write(), which does its database work in one transaction.
 */
#include "designer/frame/dialogs/template_properties.h"

#include "data/names.h"
#include "data/session.h"
#include "data/template_names.h"
#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/file_error.h"
#include "platform/db/left_files.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/settings.h"
#include "platform/ui/small_file.h"
#include "platform/ui/ui_service.h"

#include <QFileInfo>
#include <QImageReader>

namespace tq::designer {

namespace {

// A picture or icon the user picks is read whole; a larger file is no
// picture anyone embeds in a template.
constexpr qint64 kPictureFileLimit = 256LL * 1024 * 1024;

const QString kEditPrefix = QStringLiteral("模板属性");

bool isFile(const QString &path) {
  if (path.isEmpty())
    return false;
  const QFileInfo fi(path);
  return fi.exists() && fi.isFile();
}

// A record table starts with nothing but its counter ID column.
db::TableDef recordTable(const QString &name) {
  return db::TableDef(name, {db::ColumnDef(data::col::ID, db::columnType(db::JetType::Counter))});
}

} // namespace

bool TemplateProperties::open(const QString &caption, const QString &newFolder) {
  // Both caption forms have four characters of title and three of " - ", so the name starts at
  // index 7: "模板属性 - A" gives "A". A caption with any other beginning counts as a new template.
  return open(caption.left(4) != kEditPrefix ? Mode::New : Mode::Edit, caption.mid(7), newFolder);
}

bool TemplateProperties::open(Mode mode, const QString &name, const QString &newFolder) {
  // Cleared before anything can fail, so a refused opening never shows the result of the one
  // before.
  ResultDlg = false;
  name_ = name;
  isNew_ = mode == Mode::New;
  filePathText_.clear();
  if (isNew_) {
    // The name becomes part of two table names: refuse what could not be
    // one before anything is made.
    if (const QString problem = data::templateNameProblem(data::Session::current().db(), name_);
        !problem.isEmpty()) {
      ui::warn(problem);
      return false;
    }
    row_ = data::TemplateHeader();
    row_.folder = newFolder;
    row_.name = name_;
  } else {
    auto loaded = data::TemplateHeader::load(data::Session::current().db(), name_);
    if (!loaded) {
      ui::warn(QStringLiteral("模板\"%1\"不存在！").arg(name_));
      return false;
    }
    row_ = *loaded;
    // The path box is filled only for a linked picture; for an embedded or blank background it
    // stays empty, and pictureFile() then has nothing to act on.
    if (!row_.blankBackground && !row_.embedded)
      filePathText_ = row_.filePath;
  }
  changed_ = false;
  return true;
}

// A linked file is read again on each call, so the result follows the file on disk. A missing
// file, an unreadable one and one over the size limit all give empty bytes.
QByteArray TemplateProperties::shownPicture() const {
  if (row_.blankBackground)
    return {};
  if (row_.embedded)
    return row_.backgroundPicture;
  if (isFile(row_.filePath))
    return SmallFile::readWhole(row_.filePath, kPictureFileLimit).value_or(QByteArray());
  return {};
}

// Only checks that the text is a number; text that is not leaves the row as it was. Zero and
// negative values are accepted here and refused by Save().
bool TemplateProperties::setNumber(NumberBox box, const QString &text) {
  const std::optional<double> v = numberOf(text);
  if (!v) {
    ui::warn(QStringLiteral("请输入数字！"));
    return false;
  }
  (box == NumberBox::Width    ? row_.pageWidth
   : box == NumberBox::Height ? row_.pageHeight
                              : row_.backgroundZoom) = *v;
  changed_ = true;
  return true;
}

void TemplateProperties::setBackgroundKind(int index) {
  // Only the flag changes. The path and picture bytes stay in the row, so going to blank and back
  // to picture finds them again.
  row_.blankBackground = index == 1;
  if (index == 0 && !row_.embedded)
    filePathText_ = row_.filePath;
  changed_ = true;
}

void TemplateProperties::setFilePathText(const QString &text) {
  filePathText_ = text;
  // Runs for half-typed paths too: text that names no existing file changes the box's text but
  // leaves the row alone.
  pictureFile();
}

void TemplateProperties::browsePicture() {
  const QString path = UiService::instance().openFileName(
      QStringLiteral("打开"), QStringLiteral("图像文件(*.bmp;*.jpg)|*.bmp;*.jpg"));
  if (path.isEmpty())
    return;
  setFilePathText(path);
  changed_ = true;
}

void TemplateProperties::pictureFile() {
  const QString path = filePathText_;
  if (!isFile(path))
    return;
  row_.filePath = path;
  QImageReader reader(path);
  // Asks the reader for the size alone, without loading the picture through it. A file whose size
  // cannot be told is recorded as 0 by 0 and still accepted.
  const QSize size = reader.size();
  row_.pixelWidth = size.isValid() ? size.width() : 0;
  row_.pixelHeight = size.isValid() ? size.height() : 0;
  if (row_.embedded && !row_.blankBackground) {
    // Whole KB, rounded down: 1,050,000 bytes give 1025, which is over the limit and is shown to
    // the user as 1026, while 1,049,000 bytes give 1024 and raise no question.
    const qint64 kb = QFileInfo(path).size() / 1024;
    if (kb > kEmbedQuestionKb &&
        !ui::ask(QStringLiteral("图片容量为%1KB,大于1024KB建议不使用嵌入数据库模式,以便提高图片加载速度,"
                                "是否继续嵌入数据库？")
                     .arg(kb + 1))) {
      // Declining the embedding links the file instead: the box is
      // unticked and no bytes stay behind that the row would still use.
      row_.embedded = false;
      row_.backgroundPicture.clear();
      changed_ = true;
      return;
    }
    const auto bytes = SmallFile::readWhole(path, kPictureFileLimit);
    if (!bytes) {
      ui::warn(QStringLiteral("无法读取图片文件\"%1\"！").arg(path));
      return;
    }
    row_.backgroundPicture = *bytes;
  } else {
    // With a linked file or a blank page the row carries no picture bytes, so write() stores NULL
    // in the picture column.
    row_.backgroundPicture.clear();
  }
  changed_ = true;
}

void TemplateProperties::setEmbedded(bool ticked) {
  // Must be set before pictureFile(), which reads it to choose between embedding and linking. It
  // may be false again afterwards, when the user declines to embed a large file, so the tick box
  // has to be refreshed from the row.
  row_.embedded = ticked;
  pictureFile();
  changed_ = true;
}

void TemplateProperties::setPrintBackground(bool ticked) {
  row_.printBackground = ticked;
  changed_ = true;
}

void TemplateProperties::setBackColor(int bgr) {
  row_.backgroundColor = bgr;
  changed_ = true;
}

void TemplateProperties::addIcon() {
  const QString path = UiService::instance().openFileName(
      QStringLiteral("打开"),
      QStringLiteral("图像文件(*.bmp;*.ico;*.jpg;*.png;*.gif)|*.bmp;*.ico;*.jpg;*.png;*.gif"));
  if (path.isEmpty())
    return;
  const auto bytes = SmallFile::readWhole(path, kPictureFileLimit);
  if (!bytes)
    return; // not reported, as before
  row_.icon = *bytes;
  changed_ = true;
}

void TemplateProperties::deleteIcon() {
  row_.icon.clear();
  changed_ = true;
}

void TemplateProperties::exportPicture() {
  if (row_.blankBackground)
    return;
  const auto typed = UiService::instance().inputBox(QStringLiteral("输入导出密码："),
                                                    QStringLiteral("导出密码"), QString(), true);
  // A cancelled prompt and a wrong password end the export alike, without a message.
  if (!typed || *typed != Settings::current().exportPassword)
    return;
  const QString path = UiService::instance().saveFilePath(QString(), QStringLiteral("图像文件(*.jpg)|*.jpg"),
                                                          fileNameFor(name_) + QStringLiteral(".jpg"));
  if (path.isEmpty())
    return;
  // The export writes the bytes held in the row and does not read a linked file, so without such
  // bytes there is nothing to write.
  if (row_.backgroundPicture.isEmpty())
    return;
  if (const db::WriteFailure failed =
          db::writeWholeFile(path, row_.backgroundPicture.constData(), row_.backgroundPicture.size())) {
    ui::error(QStringLiteral("导出图片失败：%1").arg(db::fileErrorText(failed.err, failed.where)));
    return;
  }
  ui::info(QStringLiteral("导出图片成功！"));
}

// Picture and page size are checked only for a picture background; the zoom is checked for both
// kinds. The first failed check tells the user and stops before the database is touched. A
// successful save leaves changed_ as it is; clearChanged() resets it.
bool TemplateProperties::Save() {
  if (!row_.blankBackground) {
    const bool noPicture = row_.embedded ? row_.backgroundPicture.isEmpty() : row_.filePath.isEmpty();
    if (noPicture) {
      ui::warn(QStringLiteral("背景图片不能为空！"));
      return false;
    }
    if (row_.pageWidth <= 0) {
      ui::warn(QStringLiteral("页宽不能小于等于零！"));
      return false;
    }
    if (row_.pageHeight <= 0) {
      ui::warn(QStringLiteral("页高不能小于等于零！"));
      return false;
    }
  }
  // The zoom divides every element's print geometry: zero or less would
  // put elements nowhere on the paper.
  if (row_.backgroundZoom <= 0) {
    ui::warn(QStringLiteral("缩放不能小于等于零！"));
    return false;
  }
  if (row_.embedded)
    row_.filePath = QLatin1String("");
  QString error;
  if (!write(&error)) {
    ui::error(QStringLiteral("保存模板属性失败：%1").arg(error));
    return false;
  }
  // Reached only after the commit, so a failed first save leaves the template new and the next try
  // inserts again. ResultDlg then stays true through later saves of the same opening.
  if (isNew_) {
    ResultDlg = true;
    isNew_ = false; // the template exists now: a later save edits it
  }
  return true;
}

bool TemplateProperties::write(QString *error) {
  db::Database &db = data::Session::current().db();
  db::Transaction t(db);
  // Takes the database's last error, so it has to be called straight after the step that failed,
  // before another statement can replace the text.
  auto fail = [&] {
    *error = db.lastError();
    return false;
  };
  if (!t.isActive())
    return fail();
  // The columns the dialog owns; the rest of the row (formula, code, printer,
  // grid settings) is left as others wrote it.
  QList<std::pair<QString, QVariant>> cols{
      {QStringLiteral("页宽"), row_.pageWidth},
      {QStringLiteral("页高"), row_.pageHeight},
      {QStringLiteral("缩放背景"), row_.backgroundZoom},
      {QStringLiteral("空白背景"), db::yesNo(row_.blankBackground)},
      {QStringLiteral("背景颜色"), row_.backgroundColor},
      {QStringLiteral("嵌入"), db::yesNo(row_.embedded)},
      {QStringLiteral("文件路径"), row_.filePath.isNull() ? QVariant() : QVariant(row_.filePath)},
      {QStringLiteral("背景图片"),
       row_.backgroundPicture.isEmpty() ? QVariant() : QVariant(row_.backgroundPicture)},
      {QStringLiteral("像素宽"), row_.pixelWidth},
      {QStringLiteral("像素高"), row_.pixelHeight},
      {QStringLiteral("打印背景"), db::yesNo(row_.printBackground)},
      {QStringLiteral("模板图标"), row_.icon.isEmpty() ? QVariant() : QVariant(row_.icon)},
  };
  QStringList names;
  QVariantList values;
  if (isNew_) {
    // Columns only a new row needs. An update leaves them out, so editing a template never moves
    // it to another folder or resets its offsets.
    cols << std::pair{data::col::Folder, QVariant(row_.folder)}
         << std::pair{data::col::TemplateName, QVariant(name_)}
         << std::pair{QStringLiteral("右移"), QVariant(0)} << std::pair{QStringLiteral("下移"), QVariant(0)}
         << std::pair{QStringLiteral("侧向"), db::yesNo(false)};
    QStringList marks;
    // Names, marks and values grow in step, because values are bound by position. Column names
    // cannot be bound, so they are quoted into the statement.
    for (const auto &[c, v] : cols) {
      names << db::quoteName(c);
      marks << QStringLiteral("?");
      values << v;
    }
    // A plain insert: a template of this name made meanwhile is refused,
    // never overwritten.
    if (!db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(db::quoteName(data::tbl::TemplateHeaders), names.join(QStringLiteral(", ")),
                          marks.join(QStringLiteral(", "))),
                 values))
      return fail();
    // Created before the commit, so a failure here returns with the header row's insert still
    // uncommitted.
    if (!db::createTable(db, recordTable(data::tbl::QueryPrefix + name_)) ||
        !db::createTable(db, recordTable(data::tbl::BatchPrefix + name_)))
      return fail();
  } else {
    for (const auto &[c, v] : cols) {
      names << db::quoteName(c) + QStringLiteral(" = ?");
      values << v;
    }
    // The name goes last because the WHERE mark is the last one: twelve columns take the first
    // twelve values and the name is the thirteenth.
    values << name_;
    if (!db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                     .arg(db::quoteName(data::tbl::TemplateHeaders), names.join(QStringLiteral(", ")),
                          db::quoteName(data::col::TemplateName)),
                 values))
      return fail();
    // An UPDATE that matches no row is no SQL error, so only the count shows that the template has
    // gone since it was opened. The database has no error text for this, hence the message made
    // here.
    if (db.changes() != 1) {
      *error = QStringLiteral("模板\"%1\"已不存在。").arg(name_);
      return false;
    }
  }
  // A refused commit is reported like any failed statement, so true means the row was really
  // written.
  return t.commit() || fail();
}

} // namespace tq::designer
