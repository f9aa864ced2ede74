#pragma once

namespace tq {

// Registers the print area's dialogs with the opener: the print settings
// (answers its DialogResult), the print offset dialog (arguments and answer
// TopValue and LeftValue; no answer on cancel) and the custom paper dialog
// (answers ResultDlg), and the preview "FrmPreview": on the engine a report
// hands over (showReportPreview; with NowPrint it prints that report without
// showing it), else on the shared engine a bill's preview fills; caption
// from the request when given; answers PrintDlg and ModifyNote.
void registerPrintWindows();

} // namespace tq
