#pragma once

#include <QString>

namespace tq {

// The print offset dialog without its window: a top and a left margin in
// mm, nudged by 0.5 mm at every tick while one of four buttons is held.
class PrintOffset {
public:
  enum Direction { None = -1, Up = 0, Right = 1, Down = 2, Left = 3 };
  static constexpr int kTickMs = 100;

  bool ResultDlg = false;
  double TopValue = 0;
  double LeftValue = 0;
  // What TopEdit and LeftEdit show.
  QString topText;
  QString leftText;

  void Activate();
  // A button pressed starts the nudge unless one is running; a release ends it.
  void press(int direction);
  void release();
  bool running() const { return direction_ != None; }
  int direction() const { return direction_; }
  // One tick of the running nudge. A field without a number is left alone.
  void tick();

  // 确定: false (told to the user, the dialog stays) when a field holds no number.
  bool ok();
  void cancel() { ResultDlg = false; }

private:
  int direction_ = None;
};

} // namespace tq
