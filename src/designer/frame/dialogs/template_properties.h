#pragma once

#include "data/template_rows.h"

#include <QByteArray>
#include <QString>

namespace tq::designer {

// What the template properties dialog does, without its window: one header
// row of 票据模板表 being edited (or a new one being made), the handlers of
// its boxes and the save. Nothing reaches the account set before save().
class TemplateProperties {
public:
  enum class NumberBox { Width, Height, Ratio };

  enum class Mode { Edit, New };
  // Edits the template name, or makes it new in the folder given. False (the
  // user told) when an existing template cannot be read or a new name cannot
  // be one.
  bool open(Mode mode, const QString &name, const QString &newFolder = QString());
  // The same from the caption form ("模板属性 - name" edits, "新建票据 -
  // name" makes a new template; the name from character 8 on).
  bool open(const QString &caption, const QString &newFolder = QString());

  bool isNew() const { return isNew_; }
  const QString &templateName() const { return name_; }
  const data::TemplateHeader &row() const { return row_; }
  bool changed() const { return changed_; }
  void clearChanged() { changed_ = false; }
  // True when this opening created the template.
  bool ResultDlg = false;

  // The state of the boxes as the row shows them.
  bool blankPage() const { return row_.blankBackground; }
  // The picture both viewers show in picture mode: the embedded bytes or the
  // linked file's; empty when none.
  QByteArray shownPicture() const;
  QString filePathText() const { return filePathText_; }

  // A number box's new text; false after telling the user it is no number.
  bool setNumber(NumberBox box, const QString &text);
  // The background kind: 0 picture, 1 blank page.
  void setBackgroundKind(int index);
  // The path box's text changed (typed or chosen by the browse button).
  void setFilePathText(const QString &text);
  // The browse button: asks for a picture file.
  void browsePicture();
  void setEmbedded(bool ticked);
  void setPrintBackground(bool ticked);
  void setBackColor(int bgr);
  // The icon buttons (blank page only).
  void addIcon();
  void deleteIcon();
  // Double-click on the preview: writes the embedded picture to a file after
  // the export password.
  void exportPicture();

  // Validates and writes the row; for a new template also creates its two
  // record tables, all in one transaction. True when written.
  bool Save();

private:
  // Runs the picture-file handling on the path box's text.
  void pictureFile();
  bool write(QString *error);

  data::TemplateHeader row_;
  QString name_;
  QString filePathText_;
  bool isNew_ = false;
  bool changed_ = false;
};

// A picture file larger than this many KB asks before it is embedded.
constexpr qint64 kEmbedQuestionKb = 1024;

} // namespace tq::designer
