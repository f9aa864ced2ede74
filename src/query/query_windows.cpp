#include "query/query_windows.h"

#include "data/opener.h"
#include "query/frm_bill_query.h"

namespace tq::query {

void registerQueryWindows() {
  data::Opener::instance().registerWindow(
      FrmBill_Query::windowName(), [](const data::OpenRequest &r) -> data::OpenAnswer {
        const QString caption = !r.caption.isEmpty() ? r.caption : data::templateCaption(r.mode, r.name);
        const bool newInstance = r.arguments.value(QStringLiteral("newInstance")).toBool();
        FrmBill_Query *w = FrmBill_Query::open(caption, r.parent, newInstance);
        if (!w)
          return std::nullopt;
        const auto text = [&](const char *key) {
          return r.arguments.value(QString::fromLatin1(key)).toString();
        };
        if (r.arguments.contains(QStringLiteral("MySum"))) {
          w->MySum = text("MySum");
          w->MyGroup = text("MyGroup");
          w->MostFiledset = text("MostFiledset");
          w->MyFiledSet = text("MyFiledSet");
        }
        w->setFilter({});
        w->addTable();
        return QVariant(true);
      });
}

} // namespace tq::query
