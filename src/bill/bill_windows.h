#pragma once

namespace tq::bill {

// Registers the windows of the bill area with the opener:
// "Frm票据打印_票据打印" opens the bill window of the template the request
// names (OpenRequest::forTemplate); the argument "CreatNew" true opens an
// associated bill in a window of its own. It answers true when a window
// opened and nothing when the template does not exist.
void registerBillWindows();

} // namespace tq::bill
