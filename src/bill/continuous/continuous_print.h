#pragma once

#include "bill/continuous/continuous_records.h"
#include "bill/script/template_formula.h"
#include "data/template_rows.h"
#include "elements/element_row.h"
#include "elements/picture_code/codes/qr_ahead.h"
#include "elements/row_values.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace tq {
class CurrentPrinter;
class PreviewEngine;
class RowElements;
namespace db {
class Database;
}
} // namespace tq

namespace tq::bill {

class BillCanvas;
class ScriptHost;

// What the continuous-print window works with, apart from its controls:
// the template's header row, the query window's records, the canvas with
// one live element per element row, and the window's own script engine, in
// which scripts reach this object as "My". The engine lives as long as this
// object: code and variables added by one run stay for the next.
//
// A run fills the same live elements record after record: FillRowValues,
// RunFormula and the template code's BeforePrint, then DrawPrt lays the
// filled bill out as one page of the preview engine's document.
class ContinuousPrint : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool CancelCode MEMBER cancelCode_)

public:
  // mode is the query window's mode; its record table holds the records.
  ContinuousPrint(db::Database &db, const QString &templateName, const QString &mode,
                  QObject *parent = nullptr);
  ~ContinuousPrint() override;

  QString templateName() const { return templateName_; }
  db::Database &db() const { return db_; }
  QString mode() const { return mode_; }
  // The table the records come from: 批量套打_<template> in the batch mode,
  // 票据查询_<template> otherwise.
  QString recordTable() const;

  ContinuousRecords &records() { return records_; }
  const ContinuousRecords &records() const { return records_; }

  // Reads the template's header row (each time the window becomes active);
  // false when the template is gone.
  bool readTemplateRow();
  const data::TemplateHeader &TemplateRow() const { return header_; }

  // The canvas's size in twips: a blank page at 4 pixels to the millimetre,
  // a picture page at the picture's pixels, both at the background zoom.
  static QSize canvasTwips(const data::TemplateHeader &header);
  // Sizes the canvas and paints its background.
  void LoadBackPic();
  // Removes the live elements of an earlier run and builds one per element
  // row (read afresh, in ascending TAB).
  Q_INVOKABLE void AddCtl();
  const QList<ElementRow> &elementRows() const { return rows_; }
  BillCanvas *BackPic() const { return canvas_.get(); }
  // The live element of an element name; nullptr when there is none.
  QObject *element(const QString &elementName) const;
  // The control of a control name (element name + "_Name"), for scripts as
  // My.Controls("金额_Name"); Nothing when there is none.
  Q_INVOKABLE QObject *Controls(const QString &controlName) const;

  // Fills the live elements from the current record: every field whose name
  // is an element's takes part.
  void FillRowValues();
  // Adds the QR symbols the records at the given positions would draw, as
  // their fields fill the code elements now set up, to what is to be made
  // ahead, each for its page (position, page). Reads the fields
  // FillRowValues found; the current record stays.
  void offerCodes(const std::vector<std::pair<int, int>> &records, std::vector<QrAhead::Offer> &offers);
  // Evaluates the template formula over the live elements; reports its own
  // failure, which counts lines over the whole script text.
  void RunFormula();
  // Runs the procedure s of the script text F in the window's engine; true
  // when the script set My.CancelCode or failed (shown).
  Q_INVOKABLE bool MyCode(const QVariant &F, const QVariant &s);
  // Adds the page's draw records for the filled elements.
  void DrawPrt(PreviewEngine &engine, std::int32_t pageNum);

  // Position of the paper form of that name on the current printer.
  Q_INVOKABLE int NumberPrt(const QString &StrPrt) const;
  // Whether the font "MingLiU" is installed.
  Q_INVOKABLE bool SysFont() const;

  ScriptHost &scriptHost() { return *host_; }
  // The printer the paper forms are asked on; the program's current printer
  // by default.
  CurrentPrinter &printer() const { return *printer_; }
  void usePrinter(CurrentPrinter &printer) { printer_ = &printer; }

private:
  void fillPicture(QObject *e, const QString &field, const QVariant &v);

  db::Database &db_;
  QString templateName_;
  QString mode_;
  data::TemplateHeader header_;
  ContinuousRecords records_;
  QList<ElementRow> rows_;
  // How the rows take part in the formula: the same for every record.
  std::shared_ptr<TemplateFormula::RowKinds> formulaKinds_;
  std::unique_ptr<BillCanvas> canvas_;
  std::unique_ptr<RowElements> elements_;
  std::unique_ptr<ScriptHost> host_;
  CurrentPrinter *printer_;
  bool cancelCode_ = false;
  bool sysFont_ = false;
  // The element row each field of the records fills, and its kind: found
  // once for the rows AddCtl read and the fields at hand, not per record.
  struct FieldFill {
    QString field;
    QString kind;
    enum class As { Picture, Grid, Value, Nothing } as = As::Nothing;
    // The element found last while it lives under its control name, and
    // how its Value is set: its own setter where the class has a known one.
    QString controlName;
    QPointer<QObject> element;
    const QMetaObject *meta = nullptr;
    rowvalue::ValueSetter setter = nullptr;
    int valueIndex = -1;
  };
  QObject *fillElement(FieldFill &fill) const;
  // The elements found by name, each while it lives under its control
  // name: composing a page asks for every one of them.
  struct Found {
    QString controlName;
    QPointer<QObject> element;
  };
  mutable QHash<QString, Found> found_;
  QList<FieldFill> fills_;
  // Each fill's field's place in the records, and the current record's
  // values there.
  std::vector<qsizetype> fillColumns_;
  std::vector<QVariant> fillValues_;
  // The code elements' fills, their places in the records and one
  // record's values there, for offerCodes.
  std::vector<qsizetype> codeFills_;
  std::vector<qsizetype> codeColumns_;
  std::vector<QVariant> codeValues_;
  QStringList fillsFor_;
  bool fillsKnown_ = false;
};

} // namespace tq::bill
