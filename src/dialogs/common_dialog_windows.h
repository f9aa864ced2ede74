#pragma once

namespace tq::dialogs {

// Registers the grid dialogs (sort, filter, replace, column properties,
// import) with the opener.
void registerCommonDialogs();

} // namespace tq::dialogs
