#pragma once

namespace tq {

// Registers the windows of this area with the opener, so that other areas
// reach them by name: "Frm公共_消息框" (arguments "Value", "BtnNew",
// "BtnCover"; answers "New", "Cover" or "Close") and "FrmAbout".
void registerAppWindows();

} // namespace tq
