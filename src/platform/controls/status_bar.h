#pragma once

#include <QColor>
#include <QList>
#include <QStatusBar>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

namespace tq {

// A status bar of panes addressed by position, as the control pack's status
// bar is: readers take a pane by its position, and each pane also carries an
// ID that a click reports. A pane is a text pane or a progress pane.
class StatusBar : public QStatusBar {
  Q_OBJECT

public:
  explicit StatusBar(QWidget *parent = nullptr);

  // Appends a text pane; returns its position. width 0 with stretch fills
  // what the other panes leave.
  int addPane(int id, const QString &text = QString(), int width = 0, bool stretch = false);
  // Appends a progress pane (hidden until shown); returns its position.
  int addProgressPane(int id, int width);

  int paneCount() const { return int(panes_.size()); }
  int paneId(int position) const;
  // Position of the pane with this ID, -1 when there is none.
  int positionOf(int id) const;

  // Pane texts are plain text. Positions out of range read empty and
  // write nothing.
  QString paneText(int position) const;
  // The text as the pane shows it: cut with "…" when it is longer than the
  // pane is wide.
  QString paneShownText(int position) const;
  void setPaneText(int position, const QString &text);
  bool isPaneVisible(int position) const;
  void setPaneVisible(int position, bool visible);
  void setPaneWidth(int position, int width);
  void setPaneBackground(int position, const QColor &color);
  QWidget *paneWidget(int position) const;
  // The progress bar of a progress pane, nullptr for a text pane.
  QProgressBar *progressBar(int position) const;

  // Writes the first pane of the program's main window (a top-level main
  // window with a status bar of panes), and of every other window shown
  // with a status bar of panes of its own (the preview, modal over the main
  // window): where a clerk reads what just happened.
  static void tell(const QString &text);
  // Whether the first pane still shows what tell() wrote and the clerk has
  // not pressed a key or a button since: a hint (an element's name under
  // the pointer, or raised by a focus) does not write over it.
  bool showsTold() const;
  // How many messages were told here; a told message gives way to the text
  // it wrote over once the clerk's next input is handled, unless that input
  // told another.
  quint64 toldCount() const { return tolds_; }
  void giveWay(quint64 told);

signals:
  // A pane was clicked with the left button.
  void paneClicked(int id, int position);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  struct Pane {
    int id = 0;
    QWidget *widget = nullptr;
    QLabel *label = nullptr;
    QProgressBar *progress = nullptr;
    bool visible = true;
  };
  int append(Pane pane, int width, bool stretch);
  QList<Pane> panes_;
  QString told_;
  quint64 toldAt_ = 0; // the clerk's input count when it was told
  quint64 tolds_ = 0;
  QString beforeTold_; // the text a told message wrote over
};

} // namespace tq
