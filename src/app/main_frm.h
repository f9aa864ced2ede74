#pragma once

#include "data/opener.h"
#include "library/library_page.h"
#include "platform/controls/command_bars.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QMdiSubWindow;
class QScrollBar;

namespace tq {

class FolderTabBar;
class SDrawPic;
class SheetView;
class TaskPanel;

// The main page: the child window of the main window that a user works
// from. A navigation picture at the left chooses one of four pages (bill
// printing, bill management, cashier, system management); the page carries
// its own menu bar and task panels, offers the rights check, and closing it
// ends the program after a backup reminder and a confirmation.
//
// One shared instance; it is never closed and reopened during a run.
namespace library {
class GalleryCanvas;
class TemplateLibrary;
} // namespace library

class MainFrm : public QWidget, public library::LibraryPage {
  Q_OBJECT

public:
  enum Page { PageBill = 0, PageBillMgmt = 1, PageCashier = 2, PageAdmin = 3 };

  static MainFrm &instance();
  static MainFrm *existing();
  static void destroyInstance();

  // Builds the page (menus, folder tabs, task panels) once; later calls do
  // nothing.
  void Load();
  // Shows the page maximised inside the main window's workspace.
  void showIn(QWidget *mdiFrm);

  // The rights check (true when refused; the warning has been shown).
  bool CheckLimit(const QString &L);
  // Rebuilds the bill-management overview from the account set.
  void AddManager();
  // Runs the account-set backup, which asks for its right.
  void BackUpAcc();

  // The folder tabs from 票据种类表, in their order.
  void LoadFolderTabs();
  // Draws the gallery of a folder (selecting its tab).
  void DrawTemplateGallery(const QString &folder, const QString &selectName = {}, const QString &third = {});
  // The current folder: the selected tab's caption, empty without tabs.
  QString currentFolder() const override;

  // The library's view of the page: tabs, gallery and windows.
  QStringList folderTabs() const override;
  void addFolderTab(const QString &folder) override;
  void removeCurrentFolderTab() override;
  void renameCurrentFolderTab(const QString &folder) override;
  void reloadFolderTabs() override { LoadFolderTabs(); }
  void drawGallery(const QString &folder, const QString &select) override {
    DrawTemplateGallery(folder, select);
  }
  bool openWindow(const data::OpenRequest &request, bool modal) override {
    return openRequest(request, modal);
  }
  library::TemplateLibrary &templateLibrary() { return *library_; }

  // Runs a command by its caption, as menus, task panels and page icons
  // do. False when no command has that caption.
  bool runCommand(const QString &caption);
  QStringList commandCaptions() const { return dispatcher_.captions(); }

  // Shows a page as the navigation does.
  void showPage(int page);
  // The status text of an empty folder's gallery, which says how its first
  // bill is made; it belongs to the bill-printing page only.
  static QString emptyFolderHint();
  int currentPage() const;

  // Closes every other window of the program as its close box would; false
  // when one stays open (its user kept it).
  bool closeOtherWindows();
  // The activation of the page: the held gallery selection gets its frame
  // again and is scrolled into view (the gallery is not drawn again).
  void showHeldSelection();
  // The same for the windows on one template (letter case not counted).
  bool closeTemplateWindows(const QString &templateName);
  // The exit steps: the backup reminder and the confirmation. True when
  // the user confirmed the end of the program.
  bool confirmExit();

  // What ends the program once the exit was confirmed: leaving the event
  // loop. Tests put a recorder here, since leaving the loop of a test run
  // would end every later event loop of that process at once.
  static void setProgramEnd(std::function<void()> end);

  // Controls, for the main window and tests.
  CommandBars *commandBars() const { return commandBars_; }
  TaskPanel *taskPanel(int index) const { return taskPanels_.at(index); }
  SheetView *grid() const { return fpSpread1_; }
  FolderTabBar *tabControl() const { return tabBar_; }
  QFrame *frame(int page) const { return frames_.at(page); }
  QLabel *leftImage() const { return leftImage_; }
  QWidget *moveImage() const { return moveImage_; }
  QLabel *subIcon(int n) const { return subIcons_.at(n); }
  QLabel *subLabel(int n) const { return subLabels_.at(n); }
  QLabel *cashierBackground() const { return image1_; }
  library::GalleryCanvas *drawPic() const { return drawPic_; }
  SDrawPic *hoverFrame() const { return sDrawPic1_; }
  SDrawPic *selectionFrame() const { return sDrawPic2_; }
  QRect galleryRect() const { return galleryRect_; }
  bool tabsReady() const { return tabsReady_; }
  int galleryDraws() const { return galleryDraws_; }

  // The tops (main-page pixels) of the navigation's click area per page.
  static constexpr std::array<int, 4> kMoveImageTops{222, 308, 394, 480};

signals:
  // The search box took the keyboard focus.
  void searchBoxFocused();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  // The page shown is not the bill-printing page: its hint leaves the status bar.
  void dropEmptyFolderHint();
  static const QString kProduct; // the product name in captions and texts
  // Closes the windows `which` picks, as closeOtherWindows describes.
  bool closeWindows(const std::function<bool(QWidget *)> &which);

  MainFrm();
  ~MainFrm() override;

  void buildControls();
  void buildMenuBar();
  void buildTaskPanels();
  void buildPageIcons();
  void buildCommands();
  void layoutPage();
  void layOutGallery();

  void navigationMove(const QPoint &pos);
  void moveImageClicked();
  void hoverIcon(int n);
  void clearHover();
  void pageIconClicked(int n);
  void gridDoubleClicked(int row, int column);

  // A command guarded by a right: runs `then` unless CheckLimit refuses.
  void guarded(const QString &right, const std::function<void()> &then);
  // Opens a window of another area through the opener; true when it
  // answered true (a dialog confirmed).
  bool openWindow(const QString &window, const QString &mode = {}, const QVariantMap &arguments = {},
                  bool modal = true);
  bool openRequest(data::OpenRequest request, bool modal = true);
  void openAccountSet();
  void newAccountSet();
  // Opens a window that answers a file path (empty: none).
  QString openForPath(const QString &window);
  // Lets the user log in to the account set at path (nothing when empty).
  void loginTo(const QString &path);
  void accountBook(const QString &caption);
  void reconnectAndRedraw(bool rebuildTabs);
  void billAccountCommand(const QString &caption);
  void endProgram();

  CommandBars *commandBars_ = nullptr;
  CommandDispatcher dispatcher_;
  QLabel *backImage_ = nullptr;
  QLabel *leftImage_ = nullptr;
  QWidget *moveImage_ = nullptr;
  std::array<QFrame *, 4> frames_{};
  std::array<QPixmap, 4> navPictures_;
  QWidget *tabControl1_ = nullptr;
  FolderTabBar *tabBar_ = nullptr;
  QFrame *backPic_ = nullptr;
  library::GalleryCanvas *drawPic_ = nullptr;
  std::unique_ptr<library::TemplateLibrary> library_;
  void setRenameCaption(const QString &caption);
  void deleteBillAccount();
  SDrawPic *sDrawPic1_ = nullptr;
  SDrawPic *sDrawPic2_ = nullptr;
  QScrollBar *vScroll1_ = nullptr;
  QWidget *picture1_ = nullptr;
  std::array<TaskPanel *, 3> taskPanels_{};
  SheetView *fpSpread1_ = nullptr;
  QLabel *image1_ = nullptr;
  std::array<QLabel *, 15> subIcons_{};
  std::array<QLabel *, 15> subLabels_{};

  bool loaded_ = false;
  bool tabsReady_ = false;
  bool exiting_ = false;
  QRect galleryRect_;
  int galleryDraws_ = 0;
  // The folder and account set the gallery's list was last read from; a
  // new layout of the same draws that list again without reading it.
  QString drawnFolder_, drawnSet_;
  bool reuseEntries_ = false;
};

} // namespace tq
