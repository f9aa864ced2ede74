#pragma once

namespace tq::data {

// Tells the clerk, once the import dialog has closed, what came into the
// window: "导入数据成功！" when every row was taken, the two counts when some
// were refused. Nothing when no row was taken: the window has not changed,
// and the dialog's report has said why.
void tellImported(int taken, int refused);

} // namespace tq::data
