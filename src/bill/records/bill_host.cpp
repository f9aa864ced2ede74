/*
 * Anchors the interface's virtual destructor in a single translation unit.
 */
#include "bill/records/bill_host.h"

namespace tq::bill {

BillHost::~BillHost() = default;

} // namespace tq::bill
