#pragma once

namespace tq {

// Registers the print area's dialogs with the opener: the print settings
// (answers its DialogResult), the print offset dialog (arguments and answer
// TopValue and LeftValue; no answer on cancel) and the custom paper dialog
// (answers ResultDlg), and the preview "FrmPreview" on the shared engine
// (its caller fills PreviewEngine::instance(); caption from the request when
// given; answers PrintDlg and ModifyNote).
void registerPrintWindows();

} // namespace tq
