#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>

class QToolButton;

namespace tq {

// A row of tabs under a box, one per folder, with scroll buttons when they
// do not fit. Unlike QTabBar, which lays every tab out again for each tab
// added, it takes the whole list at once and measures each caption once, so
// that thousands of folders fill it at once. Only the tabs in view are drawn.
class FolderTabBar : public QWidget {
  Q_OBJECT

public:
  explicit FolderTabBar(QWidget *parent = nullptr);

  // Replaces every tab; the first becomes current (none without tabs).
  void setTabs(const QStringList &captions);
  void clear() { setTabs({}); }
  int count() const { return int(captions_.size()); }
  QString tabText(int index) const { return captions_.value(index); }
  int currentIndex() const { return current_; }
  // Makes a tab current and scrolls it into view; -1 or an index out of
  // range is ignored while tabs exist.
  void setCurrentIndex(int index);
  // The tab under a point of the widget, -1 for none.
  int tabAt(const QPoint &pos) const;
  // The tab's place in the widget; empty when it is scrolled out of view.
  QRect tabRect(int index) const;
  int firstVisible() const { return first_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  void currentChanged(int index);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void measure();
  void scrollTo(int first);
  void ensureVisible(int index);
  int tabsRight() const; // where the tabs' room ends (the scroll buttons follow)
  void updateButtons();

  QStringList captions_;
  QVector<int> left_; // x of each tab from the first tab's left; one more entry at the end
  int tabHeight_ = 0;
  int current_ = -1;
  int first_ = 0;
  QToolButton *leftButton_ = nullptr;
  QToolButton *rightButton_ = nullptr;
};

} // namespace tq
