#pragma once

#include "bill/records/bill_host.h"
#include "data/template_rows.h"
#include "elements/element_row.h"
#include "elements/row_elements.h"
#include "platform/controls/command_bars.h"
#include "platform/db/column_type.h"
#include "platform/vbscript/qobject_bridge.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;

namespace tq {
class ControlItems;
}

namespace tq::bill {

class BillCanvas;
class ElementEvents;
class ScriptHost;
class BillFormLinks;
class BillCommands;

// The bill window (Frm票据打印_票据打印): one template as a live bill. Below
// the bars lies a scroll container (Resizer1) holding the canvas (BackPic)
// with one live element per element row of the template.
//
// The window keeps the name of its template in a member, set once when it
// is made; nothing it does later reads the name back from a caption, so a
// window can never work on one template under another's name.
class FrmBill_BillForm : public QWidget, public BillHost, public vbscript::NamedObjects {
  Q_OBJECT
  Q_PROPERTY(bool BatchPrt READ BatchPrt WRITE setBatchPrt)
  Q_PROPERTY(bool CreatNew READ CreatNew WRITE setCreatNew)
  Q_PROPERTY(bool SqlForm READ SqlForm WRITE setSqlForm)
  Q_PROPERTY(bool PrintBackPic MEMBER printBackPic_)
  Q_PROPERTY(bool PrintMoveSet MEMBER printMoveSet_)
  Q_PROPERTY(bool CancelCode MEMBER cancelCode_)
  // The caption, as scripts read and set it (My.Caption); the window keeps
  // its template name apart, so a changed caption changes nothing else.
  Q_PROPERTY(QString Caption READ windowTitle WRITE setCaption)

public:
  static QString windowName() { return QStringLiteral("Frm票据打印_票据打印"); }
  static QString captionPrefix() { return QStringLiteral("票据打印 - "); }

  explicit FrmBill_BillForm(const QString &templateName, QWidget *parent = nullptr);
  ~FrmBill_BillForm() override;

  // Opens the bill window of a template and runs its first activation.
  // A bill window already open on the same template (not an associated bill)
  // is brought forward; a bill for another template, or an associated bill,
  // gets a window of its own, so that no window ever shows one template's
  // elements under another's name. A parent that is a main window with a
  // multiple-document area takes the window as a child window. nullptr when
  // the template does not exist (the user has been told).
  // An associated bill (creatNew) takes the hand-over of its source bill
  // (rsnewdata) before it loads.
  static FrmBill_BillForm *open(const QString &templateName, bool creatNew = false, QWidget *parent = nullptr,
                                const QVariantList &rsnewdata = {});
  // The bill windows open now, oldest first.
  static QList<FrmBill_BillForm *> openWindows();
  // The part of an element control that takes typing when the Tab key comes
  // to it: the control itself, or the first inner part that is a tab stop
  // (several kinds keep their focus in an inner surface or text box).
  // nullptr when the control is hidden, disabled or no tab stop at all.
  static QWidget *tabStopOf(QWidget *control);

  // Loading: reads the element rows and the template header and builds the
  // canvas. False when the template does not exist.
  bool Load();
  // The first-activation set-up; does nothing once the window is set up.
  Q_INVOKABLE void MyShow();
  // Builds the live elements (once, from the set-up).
  Q_INVOKABLE void AddCtl();
  // Whether the screen font "MingLiU" is installed.
  Q_INVOKABLE bool SysFont() const;
  // The paper-form helpers scripts call: the position of a paper form of
  // that name on the current printer (0 for none), and the bill's offset on
  // the paper path from the widest paper and the template's page height and
  // feed position (the argument is not used).
  Q_INVOKABLE int NumberPrt(const QString &StrPrt) const;
  Q_INVOKABLE int MovePaperWidth(const QString &PrtName) const;

  QString templateName() const { return templateName_; }
  bool isSetUp() const { return setUp_; }
  bool BatchPrt() const { return batchPrt_; }
  void setBatchPrt(bool v) { batchPrt_ = v; }
  bool CreatNew() const { return creatNew_; }
  void setCreatNew(bool v) { creatNew_ = v; }
  bool SqlForm() const { return sqlForm_; }
  void setSqlForm(bool v) { sqlForm_ = v; }
  void setCaption(const QString &caption);

  const QList<ElementRow> &elementRows() const { return rows_; }
  const data::TemplateHeader &header() const { return header_; }
  QScrollArea *Resizer1() const { return resizer_; }
  BillCanvas *BackPic() const { return canvas_; }
  ControlItems *CtrlItems() const { return items_; }
  const RowElements &elements() const { return *elements_; }
  // The live element of an element name; nullptr when there is none.
  QWidget *element(const QString &elementName) const;
  // The box for the bill number and status stamp (bill management only).
  QWidget *Mbox1() const { return mbox_; }

  // Whether a command of the bars may run now. The set-up disables 新开票
  // and the navigation commands 最前, 上一, 下一, 最后 by the window's mode.
  bool commandEnabled(const QString &caption) const { return !disabled_.contains(caption); }
  void setCommandEnabled(const QString &caption, bool enabled);

  // Whether the query window still shows this window's template in a mode
  // that ties the bill to its records. Navigating and overwriting check this
  // first: the query window may have turned to another template meanwhile.
  bool queryWindowShowsThisTemplate() const;

  // The bill record: saving it, loading the query window's current record,
  // the navigation over the query window's records, serial numbers, the
  // new-bill reset and the step after printing.
  Q_INVOKABLE bool Save();
  virtual void LoadNote();
  void SetNavButtons();
  virtual void NewNote();
  void AutoNumber();
  virtual void AfterPrintSave();
  Q_INVOKABLE QString RunNo(const QString &myString) const;
  // 最前, 上一, 下一, 最后: moves the query window and loads its record.
  void navigate(const QString &caption);
  // The command 保存: the save, then its message, formula and numbering.
  void saveCommand();
  // The ID of the stored record the bill shows; 0 for a new bill.
  qint64 recordId() const { return recordId_; }
  // Unsaved changes of the bill: set by any edit of an element's value
  // since the bill was loaded, saved or started anew (the values then are
  // kept and compared), or by setModified(true); setModified(false) takes
  // the present values as the unchanged bill.
  bool isModified() const;
  void setModified(bool v);

  // Data-table links and associated bills: the entries of the 生成票据
  // lists (each carries its template in its data; an entry chosen goes to
  // relationEntryChosen), the pre-fill of an associated bill, 保存资料 and
  // 设置关联.
  virtual void AddRelationMenu();
  virtual void FillNewData();
  const QList<CommandItem> &relationMenu() const;
  void relationEntryChosen(const QVariant &data);
  void CreateRelationNote(const QString &name);
  void SaveData();
  void SetAssociations();
  BillFormLinks *links() const { return links_; }
  // The menus, the toolbars and their command handler.
  BillCommands &commands() { return *commands_; }
  // Reads the element rows and the template header again.
  virtual void reloadRows();
  // Gives the live elements the print boxes their rows hold (after the
  // preview's adjust mode stored moved positions).
  void refreshPrintBoxes();

  // Evaluates the template formula over the elements' current values. It
  // writes back only what it computed, and its writes are no edit of the
  // bill. A broken formula is told once per bill shown (a message at each
  // focus change would keep the clerk from saving or closing it), and a save
  // after it tells it again: what the formula did not compute is stored as
  // the clerk sees it, never as if computed.
  virtual void RunFormula();
  // The formula at the moments the clerk's input may call for it (an
  // element left, a grid cell changed, a bill saved): on a new bill each
  // time, on a stored one only when a value the formula reads has changed
  // since the bill was loaded or the formula last ran, so that opening,
  // turning to and saving a stored bill leave it as it is stored. A formula
  // that does not parse names its inputs unreliably: any edit of a stored
  // bill runs it, so that its error is told.
  void formulaAfterInput();
  // Runs the procedure of a script text in the window's engine; true when
  // the script cancelled (My.CancelCode) or failed (the error has been
  // shown). Note the order: the procedure first.
  virtual bool MyCode(const QString &procedure, const QString &script);
  // The same for scripts, in their order: My.MyCode(F, s).
  Q_INVOKABLE bool MyCode(const QVariant &F, const QVariant &s);
  // The control of a control name (element name + "_Name"), for scripts as
  // My.Controls("金额_Name"); Nothing when there is none.
  Q_INVOKABLE QObject *Controls(const QString &controlName) const;
  // Scripts reach an element also as a member of My by its control name.
  QObject *namedObject(const QString &name) const override;
  // True when a required text field or drop-down list is empty (named in a
  // message); callers stop their command.
  Q_INVOKABLE bool CheckDate();
  // True when the logged-in user lacks the right L (told so); callers stop
  // their command.
  Q_INVOKABLE bool CheckLimit(const QString &L);
  // The element that last received the focus, by element name.
  QString FocusedElement() const;
  ScriptHost &scriptHost() { return *host_; }
  ElementEvents *elementEvents() const { return events_; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

  // BillHost
  QString hostTemplate() const override { return templateName_; }
  const QList<ElementRow> &hostRows() const override { return rows_; }
  QObject *hostElement(const QString &elementName) const override { return element(elementName); }
  bool hostBatchPrt() const override { return batchPrt_; }
  bool hostSqlForm() const override { return sqlForm_; }
  qint64 hostRecordId() const override { return recordId_; }
  void setHostRecordId(qint64 id) override { recordId_ = id; }
  bool runTemplateEvent(const QString &procedure) override { return MyCode(procedure, header_.code); }
  void commitInput() override;
  void hostSetNavButtons() override { SetNavButtons(); }
  void hostRunFormula() override { formulaAfterInput(); }
  bool hostSave() override { return Save(); }
  void clearModified() override;
  void showStamp(const QString &number, const QString &status) override;

private:
  void focusFirstElement();
  void LoadBackPic();
  // Hands the focused element's input on, stores remembered values; never
  // refuses the close.
  void Form_Unload();
  void layOut();
  // The values the record keeps, one per element row.
  QVariantList elementValues() const;

  QString templateName_;
  QList<ElementRow> rows_;
  data::TemplateHeader header_;
  QScrollArea *resizer_ = nullptr;
  QWidget *scrollContent_ = nullptr;
  BillCanvas *canvas_ = nullptr;
  ControlItems *items_ = nullptr;
  BillFormLinks *links_ = nullptr;
  std::unique_ptr<RowElements> elements_;
  QWidget *mbox_ = nullptr;
  QSet<QString> disabled_;
  bool setUp_ = false;
  bool settingUp_ = false;
  bool batchPrt_ = false;
  bool creatNew_ = false;
  bool sqlForm_ = false;
  bool printBackPic_ = false;
  bool printMoveSet_ = false;
  bool cancelCode_ = false;
  bool modified_ = false;
  // The last save of the bill shown failed: closing asks before it goes.
  bool saveFailed_ = false;
  QVariantList savedValues_; // the element values of the unchanged bill
  // The record table's column kinds by lower-case name, read once.
  mutable std::optional<QHash<QString, db::ColumnKind>> columnKinds_;
  bool clearedInStep_ = false;
  qint64 recordId_ = 0;
  std::unique_ptr<ScriptHost> host_;
  std::unique_ptr<BillCommands> commands_;
  ElementEvents *events_ = nullptr;
  bool unloaded_ = false;
  // The values the formula read when it last ran or the bill was loaded.
  QHash<QString, QString> formulaInputs_;
  bool formulaErrorTold_ = false;
  // The error of the formula's last run on this bill; empty when it ran
  // through or has not run since the bill was loaded or reset.
  QString formulaError_;
  // A fresh bill in view: its formula error is told anew.
  void forgetFormulaError();
  // Whether the template formula parses, worked out once for each text.
  bool formulaParses() const;
  mutable QString parsedFormula_;
  mutable bool formulaParses_ = true;
};

} // namespace tq::bill
