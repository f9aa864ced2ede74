// The names the main page asks the opener for reach the windows of this area.
#include "admin/admin_windows.h"
#include "data/opener.h"

#include <gtest/gtest.h>

namespace {

TEST(AdminWindows, RegistersEveryNameTheMainPageAsksFor) {
  tq::admin::registerAdminWindows();
  for (const char *name : {"Frm系统管理_账套设置", "Frm系统管理_用户管理", "Frm系统管理_用户管理_子项",
                           "Frm系统管理_新建账套", "BackUpAcc", "RestoreAcc", "CompactAcc"})
    EXPECT_TRUE(tq::data::Opener::instance().isRegistered(QString::fromUtf8(name))) << name;
}

} // namespace
