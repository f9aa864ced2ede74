/*
 * Turns the user's answer about unsaved changes into whether the dialog may close, and asks
 * nothing when there are none.
 */
#include "dialogs/close_question.h"

#include "platform/ui/ui_service.h"

namespace tq::dialogs {

bool mayCloseAfterAsking(bool changed, const std::function<bool()> &save, bool &dialogResult) {
  if (!changed)
    return true;
  switch (UiService::instance().messageBox(QStringLiteral("是否保存对数据更改？"), MsgButtons::YesNoCancel,
                                           MsgIcon::Information)) {
  case MsgAnswer::Yes:
    return save();
  case MsgAnswer::No:
    // After Yes this flag is left to the save callback.
    dialogResult = false;
    return true;
  default:
    return false;
  }
}

} // namespace tq::dialogs
