#pragma once

#include "print/preview/preview_controller.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QScrollBar;
class QToolBar;
class QFrame;

namespace tq {

class CommandBars;
class StatusBar;

// The preview window "FrmPreview": shows a PreviewController and hands it
// every toolbar command, press on the page, scroll and resize. Callers fill
// the engine, set its caption and show the window modally and maximised.
class FrmPreview : public QDialog {
  Q_OBJECT

public:
  FrmPreview(PreviewEngine &engine, db::Database &db, QWidget *parent = nullptr);
  FrmPreview(PreviewEngine &engine, db::Database &db, PreviewController::Hooks hooks,
             QWidget *parent = nullptr);
  ~FrmPreview() override;

  PreviewController &controller() { return controller_; }
  // Sets the window up afresh, as each activation does; the first showing
  // calls it.
  void activate();
  // Runs a toolbar command as a click on it would.
  void execute(const QString &caption);
  // A press on the page at a pixel of the page picture.
  void pressOnPage(QPoint pixel);

  QToolBar *toolBar() const { return toolBar_; }
  StatusBar *statusBar() const { return statusBar_; }
  QWidget *view() const { return view_; }
  QLabel *page() const { return page_; }
  QScrollBar *hScroll() const { return hScroll_; }
  QScrollBar *vScroll() const { return vScroll_; }
  // The toolbar item at a position, counted from 1.
  QAction *itemAction(int position) const;

protected:
  void showEvent(QShowEvent *event) override;
  void done(int result) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void build();
  void sync();

  PreviewController controller_;
  CommandBars *bars_ = nullptr;
  QToolBar *toolBar_ = nullptr;
  QList<QAction *> positions_; // the toolbar's items in their order
  QLabel *pageLabels_[4] = {};
  QLineEdit *pageBox_ = nullptr;
  QWidget *view_ = nullptr;
  QLabel *page_ = nullptr;
  QFrame *shape_ = nullptr;
  QScrollBar *hScroll_ = nullptr;
  QScrollBar *vScroll_ = nullptr;
  StatusBar *statusBar_ = nullptr;
  bool activated_ = false;
  int shownDraw_ = -1;
  int shownLayoutCount_ = -1;
};

} // namespace tq
