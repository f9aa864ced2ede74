#pragma once

#include <functional>

namespace tq::dialogs {

// The question a settings dialog asks when it closes with changes:
// "是否保存对数据更改？" Yes saves (a failed save keeps the dialog open), No
// closes with no result, Cancel keeps the dialog open. Answers whether the
// dialog may close.
bool mayCloseAfterAsking(bool changed, const std::function<bool()> &save, bool &dialogResult);

} // namespace tq::dialogs
