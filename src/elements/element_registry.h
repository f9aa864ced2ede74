#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tq {

class Element;

// The control library of the element classes. A class is created by its full
// class name: the library name, a dot and the class name
// ("TalvorQuorvex.STextBox"). Each element class registers itself with
// TQ_REGISTER_ELEMENT(ClassName) in its .cpp, inside namespace tq.
class ElementRegistry {
public:
  using Factory = std::function<Element *(QWidget *container)>;

  static ElementRegistry &instance();

  // Registers a class under its short name ("STextBox"). A later registration
  // of the same name replaces the earlier one (tests stand in fakes).
  bool add(const QString &className, Factory factory);
  void remove(const QString &className);
  bool has(const QString &className) const;
  QStringList classNames() const;

  // Creates the element of a full class name inside container, named
  // controlName; nullptr for a name that is not in the library. Names are
  // matched without case, as class names of a control library are.
  Element *create(const QString &fullClassName, QWidget *container, const QString &controlName) const;

  // "TalvorQuorvex": the library name, which is also the product name.
  static QString libraryName();
  static QString fullClassName(const QString &className);
  // The element class of a template element kind (M控件类型), such as
  // "编辑框" -> "STextBox"; empty for "直线", "矩形", "按钮" (no elements) and
  // unknown kinds.
  static QString classForKind(const QString &kind);
  // Run-time naming: the control of an element row is named after its
  // 控件名称 followed by "_Name"; hosts strip the suffix to show the name.
  static QString controlNameFor(const QString &elementName);
  static QString elementNameOf(const QString &controlName);

private:
  QMap<QString, Factory> factories_; // keyed by lower-case class name
  QMap<QString, QString> spelling_;  // lower-case -> registered spelling
};

} // namespace tq

// Registers an element class. The anchor symbol lets the elements library
// keep the class's object file in every program that links the library (the
// linker is told to need tq_element_anchor_<Class>), since nothing else refers
// to a class that is only ever created by name.
#define TQ_REGISTER_ELEMENT(Class)                                                                           \
  extern "C" {                                                                                               \
  int tq_element_anchor_##Class = 0;                                                                         \
  }                                                                                                          \
  [[maybe_unused]] static const bool tq_element_registered_##Class = ::tq::ElementRegistry::instance().add(  \
      QStringLiteral(#Class), [](QWidget *container) -> ::tq::Element * { return new Class(container); });
