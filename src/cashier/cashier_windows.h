#pragma once

namespace tq::cashier {

// Registers the cashier's windows with the opener: the account editor, the
// item lists and the journal entry window.
void registerCashierWindows();

} // namespace tq::cashier
