#pragma once

namespace tq {

// Registers the data-table window "Frm票据打印_资料表" with the opener. A
// request in mode "选择" (or with the argument RowNoEdit true) opens it for
// picking a row of the table named by the request (or the argument SelTab)
// and answers the picked row's ID, 0 when none was picked.
void registerDataTableWindows();

} // namespace tq
