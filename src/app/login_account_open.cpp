#include "app/login_account_open.h"

#include "app/login_ini.h"
#include "app/single_instance.h"
#include "data/account_set_check.h"
#include "platform/db/journal_owner.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"

#include <QFileInfo>

namespace tq {

namespace {
struct Ahead {
  QString path;
  OpenedAccountSet set;
};
std::optional<Ahead> &ahead() {
  static std::optional<Ahead> a;
  return a;
}
} // namespace

QString openLoginAccountSet(const QString &path, OpenedAccountSet &set) {
  const QString prefix = QStringLiteral("无法打开账套：");
  const auto fail = [&](const QString &why) {
    set.db.close();
    set.use.unlock();
    return prefix + why;
  };
  // A file that is there but is no account set of ours (another format,
  // another database password, locked) is reported, and the user may
  // browse for another.
  if (const QString why = data::lockForOpen(set.use, path); !why.isEmpty())
    return fail(why);
  if (!set.db.open(path, Settings::current().accountSetPassword, db::Database::kDefaultBusyTimeoutMs,
                   db::Database::PasswordCheck::Later))
    return fail(set.db.lastError());
  // The file SQLite opened is the one locked, not one put at its name since.
  if (!set.use.guards(path) || set.db.hasMoved())
    return fail(db::FileUseLock::replacingMessage());
  // A set that is not sound is told before its users are listed: a page of
  // bills read as users would offer their payees and no 系统管理员.
  if (const data::AccountSetTrouble trouble = data::checkAccountSet(set.db, data::AccountSetCheck::AtOpen))
    return fail(data::refusedAtOpenText(trouble));
  return {};
}

bool settleLeftJournal(const QString &path, QString *why) {
  const db::JournalJudgement j = db::judgeJournals(path);
  if (j.trouble != db::JournalTrouble::CannotTell)
    return false;
  const MsgAnswer answer = UiService::instance().messageBox(db::leftJournalQuestion(j.journal),
                                                            MsgButtons::YesNoCancel, MsgIcon::Question);
  if (answer != MsgAnswer::Yes && answer != MsgAnswer::No) {
    why->clear();
    return false;
  }
  if (!db::keepJournalAside(j.journal, answer == MsgAnswer::Yes, why))
    return false;
  why->clear();
  return true;
}

void openLoginAccountAhead(const QString &programFolder) {
  dropLoginAccountAhead();
  // A second copy is refused before it touches the account set.
  if (!SingleInstance::program().isLocked())
    return;
  const QString path = LoginIni::resolveAccountPath(LoginIni::readAccountText(programFolder), programFolder);
  if (path.isEmpty() || !QFileInfo(path).isFile())
    return;
  Ahead a{path, {}};
  if (openLoginAccountSet(path, a.set).isEmpty())
    ahead() = std::move(a);
}

std::optional<OpenedAccountSet> takeLoginAccountAhead(const QString &path) {
  std::optional<Ahead> a = std::move(ahead());
  ahead().reset();
  if (!a || a->path != path || !a->set.use.guards(path) || a->set.db.hasMoved())
    return std::nullopt;
  return std::move(a->set);
}

void dropLoginAccountAhead() {
  ahead().reset();
}

} // namespace tq
