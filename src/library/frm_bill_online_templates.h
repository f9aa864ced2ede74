#pragma once

#include "library/online_templates.h"

#include <QCursor>
#include <QDialog>

class QLabel;
class QPushButton;

namespace tq {

class SheetView;

namespace db {
class Database;
}

// 云端在线模板: the templates the online service offers for a search text,
// with a download cell per row that downloads the template and imports it
// into the main page's current folder. Opened modal by the search box; the
// opener reads ResultText after it has closed.
class FrmBill_OnlineTemplates : public QDialog {
  Q_OBJECT

public:
  static QString windowName() { return QStringLiteral("Frm票据打印_在线模板"); }

  explicit FrmBill_OnlineTemplates(db::Database &db, QWidget *parent = nullptr);

  library::OnlineTemplates &logic() { return logic_; }
  SheetView *grid() const { return fpSpread1_; }
  QLabel *statusLabel() const { return label1_; }

  // The window's load: the list is asked for FindText.
  void Load();

  void done(int r) override;

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  library::OnlineTemplates logic_;
  SheetView *fpSpread1_ = nullptr;
  QLabel *label1_ = nullptr;
  QPushButton *btnOK_ = nullptr;
  QPushButton *btnCancel_ = nullptr;
  // Closing waits while a finished download is still being imported.
  QCursor handCursor_;
  bool closePending_ = false;
  int pendingResult_ = Rejected;
};

} // namespace tq
