#pragma once

#include <QIcon>

namespace tq::datatables {

// The picture a protected table's tab carries, as its command button shows.
QIcon protectedTableIcon();

} // namespace tq::datatables
