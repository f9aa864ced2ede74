/*
 * Keeps a process-wide table of factories that turns a class name held as text into a live
 * element. Registrations fill two maps under the same lower-case key, and create() strips the
 * library prefix before looking up the rest. The static helpers translate template kinds and
 * control names and touch no registry state.
 */
#include "elements/element_registry.h"

#include "elements/element.h"

namespace tq {

// Built on first call, so registrations run by static initialisers in other source files find it
// ready whatever their order.
ElementRegistry &ElementRegistry::instance() {
  static ElementRegistry registry;
  return registry;
}

// The constant true gives TQ_REGISTER_ELEMENT a value to initialise its static with, which is what
// makes the call run at start-up.
bool ElementRegistry::add(const QString &className, Factory factory) {
  const QString key = className.toLower();
  factories_.insert(key, std::move(factory));
  spelling_.insert(key, className);
  return true;
}

void ElementRegistry::remove(const QString &className) {
  factories_.remove(className.toLower());
  spelling_.remove(className.toLower());
}

bool ElementRegistry::has(const QString &className) const {
  return factories_.contains(className.toLower());
}

// Sorted by lower-case key, not by order of registration.
QStringList ElementRegistry::classNames() const {
  return spelling_.values();
}

Element *ElementRegistry::create(const QString &fullClassName, QWidget *container,
                                 const QString &controlName) const {
  static const QString prefix = libraryName() + QLatin1Char('.');
  if (!fullClassName.startsWith(prefix, Qt::CaseInsensitive))
    return nullptr;
  // "talvorquorvex.STEXTBOX" leaves "stextbox", the form add() stores.
  const auto it = factories_.constFind(fullClassName.mid(prefix.size()).toLower());
  if (it == factories_.constEnd())
    return nullptr;
  Element *element = (*it)(container);
  // A factory may return null, which is passed on to the caller.
  if (element)
    element->setObjectName(controlName);
  return element;
}

QString ElementRegistry::libraryName() {
  return QStringLiteral("TalvorQuorvex");
}

QString ElementRegistry::fullClassName(const QString &className) {
  return libraryName() + QLatin1Char('.') + className;
}

QString ElementRegistry::classForKind(const QString &kind) {
  static const QMap<QString, QString> table = {
      {QStringLiteral("编辑框"), QStringLiteral("STextBox")},
      {QStringLiteral("下拉框"), QStringLiteral("SComboBox")},
      {QStringLiteral("日期"), QStringLiteral("SDateBox")},
      {QStringLiteral("金额明细"), QStringLiteral("SMoney")},
      {QStringLiteral("图片"), QStringLiteral("SImage")},
      {QStringLiteral("二维码"), QStringLiteral("SCode")},
      {QStringLiteral("检查框"), QStringLiteral("SCheckBox")},
      {QStringLiteral("间隔框"), QStringLiteral("SSpace")},
      {QStringLiteral("标签"), QStringLiteral("SLabel")},
      {QStringLiteral("表格"), QStringLiteral("SGrid")},
  };
  // Kinds must match exactly; one not in the table gives an empty string.
  return table.value(kind);
}

QString ElementRegistry::controlNameFor(const QString &elementName) {
  return elementName + QStringLiteral("_Name");
}

QString ElementRegistry::elementNameOf(const QString &controlName) {
  const QString suffix = QStringLiteral("_Name");
  // Only one suffix goes: "A_Name_Name" becomes "A_Name", so this undoes controlNameFor() exactly.
  if (controlName.endsWith(suffix))
    return controlName.left(controlName.size() - suffix.size());
  return controlName;
}

} // namespace tq
