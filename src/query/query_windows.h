#pragma once

namespace tq::query {

// Registers the query window with the opener.
void registerQueryWindows();

} // namespace tq::query
