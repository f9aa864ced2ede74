#pragma once

#include "data/template_rows.h"
#include "designer/frame/designer_page.h"
#include "designer/frame/element_records.h"
#include "platform/db/recordset.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

namespace tq {
class ControlItem;
class ControlItems;
class PropertyGrid;
class SComboBox;
class PageCanvas;
class SFrame;
class TaskPanel;
} // namespace tq

namespace tq::designer {

class DesignerCommands;
class DesignerEditHost;
class PropertyEdit;
class DragOverlay;
class PropertyBuilder;
class RulerBox;

// The template designer (Frm票据打印_票据设计): one template's page on a
// scrollable canvas with rulers, one live control per element row, the
// element list and the selection overlay. Every change stays in the batch
// RsCtl until the template is saved. It exists once.
//
// What the commands, gestures and property grid add builds on the seams
// here: the canvas backPic(), the records (CtlList, CtlCount), the element
// list comboBox1(), the overlay sFrame1() and the batch RsCtl.
class FrmBill_Designer : public QWidget {
  Q_OBJECT

public:
  explicit FrmBill_Designer(QWidget *parent = nullptr);
  ~FrmBill_Designer() override;

  // The open designer, nullptr when there is none.
  static FrmBill_Designer *existing();

  // Reads the template's header and element rows and sizes and paints the
  // canvas. False (the user told) when the template cannot be read.
  bool Load(const QString &templateName);
  // The first activation builds the element controls and shows the page.
  void Activate();
  // Reads the header row again and sizes and paints the canvas.
  void LoadTemplateBack();
  // Builds every element control from RsCtl (last row first), then the records.
  void LoadCtls();
  // Removes the element controls of the records and builds them again from
  // RsCtl, out of sight as on opening, the canvas keeping the focus it had.
  void ReloadCtls();
  // Lays the panes out, scrolls back to the origin and redraws the rulers.
  void Resize();
  void DrawRulers();

  // Element records and selection.
  void LoadCtlList();
  void SelectCtlByName();
  void ClearSelection();
  void DrawSelFrames();
  void RefreshSelection();
  void AdjustGridColWidth(int index, double delta);
  // Hides the task panel and builds the property grid again for the element
  // the list names (empty for "<无>"), with that element's frame alone.
  // RsCtl is left on the element's row.
  void ShowCtlProperties();
  // The grid's key handler: Delete on a picture item empties the picture.
  void PropertyGrid1_KeyDown(int keyCode, int shift);

  // Canvas gestures, in canvas pixels: Button 1 left, 2 right; Shift the
  // sum of 1 (Shift), 2 (Ctrl), 4 (Alt). Events of the canvas, of the
  // selection overlay and of every element end here.
  void BackPic_MouseDown(int Button, int Shift, float X, float y);
  void BackPic_MouseMove(int Button, int Shift, float X, float y);
  void BackPic_MouseUp(int Button, int Shift, float X, float y);
  // Sets MouseMode, CurIndex and the pointer shapes for CurX, CurY.
  void HitTestMouse();
  // One step of a drag from DownX, DownY to CurX, CurY.
  void TrackMouseDrag();

  // The key handler: Delete on the canvas, an element or the task panel checks the right
  // 删除 and runs the delete command. True when the key was handled.
  bool KeyDown(int keyCode, int shift);

  // Writes every pending change of RsCtl, after the record-table step, in
  // one transaction; on failure the user is told and the changes stay
  // pending. False on failure.
  bool SaveTemplate();
  // The question on closing; true when the window may close.
  bool QueryUnload();

  // Window state.
  QString TemplateName;
  // The template as stored when this window read it (or last saved it); a
  // save finds it changed when another user saved the template meanwhile.
  QByteArray loadedStamp;
  db::Recordset RsCtl;
  data::TemplateHeader RsHead;
  int RulerUnit = 4;
  QString MouseMode = QStringLiteral("Arrow");
  int Modified = 0;
  ControlItems *CtrlItems = nullptr;
  QList<CtlInfo> &CtlList = records_.CtlList;
  int &CtlCount = records_.CtlCount;
  QPointer<QWidget> CurCtl;
  QFont CtlFont;
  int SkipPropGrid = 0;
  int MouseIsDown = 0;
  QString ToolType; // the toolbox kind chosen; empty for the pointer
  int DownX = 0, DownY = 0, CurX = 0, CurY = 0;
  QRect CanvasRect; // the canvas on the screen, taken at each press
  int RubberBandOn = 0;
  int FocusShown = 0;
  int CurIndex = -1;

  // Seams for the commands that later join the window.
  // The record-table step, run inside the save's transaction before the batch.
  std::function<bool(QString *error)> syncQueryTables;
  // The delete command (asks before it deletes).
  std::function<void()> deleteCtls;
  // Places a new element of ToolType in the rectangle drawn from DownX,
  // DownY to CurX, CurY.
  std::function<void()> addNewCtl;
  // Pops the canvas's context menu up at the pointer.
  std::function<void()> popupContextMenu;

  // The menus, toolbar and task panel with their commands.
  DesignerCommands *commands() const { return commands_; }

  // Controls.
  QWidget *mainPic() const { return mainPic_; }
  PageCanvas *backPic() const { return backPic_; }
  SFrame *sFrame1() const { return sFrame1_; }
  SComboBox *comboBox1() const { return comboBox1_; }
  TaskPanel *taskPanel1() const { return taskPanel1_; }
  PropertyGrid *propertyGrid1() const { return propertyGrid1_; }
  PropertyBuilder &propertyBuilder() { return *propertyBuilder_; }
  // Applies the grid's edits to the element and its row.
  PropertyEdit &propertyEdit() { return *propertyEdit_; }
  QWidget *movePic() const { return movePic_; }
  QScrollArea *resizer1() const { return resizer1_; }
  RulerBox *picRulerHead() const { return picRulerHead_; }
  RulerBox *picRulerW() const { return picRulerW_; }
  RulerBox *picRulerH() const { return picRulerH_; }
  const DesignerPage &page() const { return page_; }
  // The element control of a control name (控件名称 + "_Name"), if built.
  QWidget *control(const QString &name) const;
  // The focus rectangles and rubber band of a gesture in progress.
  DragOverlay *dragOverlay() const { return dragOverlay_; }

  // While one lives, elements moved or resized on the canvas ask for no
  // painting of their own; the page is painted once, whole, when it goes.
  // Each box moved alone would add itself to the canvas's region to paint,
  // every addition costing as many boxes as the region holds, so that
  // moving all of a page's elements grew as their square.
  class ManyMoves {
  public:
    explicit ManyMoves(FrmBill_Designer &w);
    ~ManyMoves();
    ManyMoves(const ManyMoves &) = delete;
    ManyMoves &operator=(const ManyMoves &) = delete;

  private:
    FrmBill_Designer &w_;
    bool wasEnabled_;
  };
  QWidget *sLine1() const { return sLine1_; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildControls();
  // The batch's part of a save, inside the save's transaction.
  bool writeElementRows(QString &error);
  void scrolled();
  bool focusOnCanvas() const;
  void forwardElementMouse(int kind, ControlItem *item, int button, int shift, float x, float y, int u);
  void selectOnPress(int shift);
  void commitDrag();
  // The selection frames drawn anew from the records.
  void drawFrames();
  void setPointer(int backShape, int frameShape, bool frameToo);
  QRect focusRectOf(const CtlInfo &c) const;

  ElementRecords records_;
  mutable QHash<QString, QPointer<QWidget>> controls_; // control(): the canvas's children by name
  DesignerCommands *commands_ = nullptr;
  DesignerPage page_;
  bool activated_ = false;

  QWidget *mainPic_ = nullptr;
  TaskPanel *taskPanel1_ = nullptr;
  QWidget *movePic_ = nullptr;
  SComboBox *comboBox1_ = nullptr;
  RulerBox *picRulerHead_ = nullptr;
  RulerBox *picRulerH_ = nullptr;
  RulerBox *picRulerW_ = nullptr;
  PropertyGrid *propertyGrid1_ = nullptr;
  std::unique_ptr<PropertyBuilder> propertyBuilder_;
  std::unique_ptr<DesignerEditHost> editHost_;
  std::unique_ptr<PropertyEdit> propertyEdit_;
  QScrollArea *resizer1_ = nullptr;
  QWidget *scrollSurface_ = nullptr;
  SFrame *sFrame1_ = nullptr;
  PageCanvas *backPic_ = nullptr;
  DragOverlay *dragOverlay_ = nullptr;
  QWidget *sLine1_ = nullptr;
};

} // namespace tq::designer
