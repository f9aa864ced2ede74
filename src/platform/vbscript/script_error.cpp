/*
 * Turns script error numbers into Chinese message texts and throws ScriptError for code that has
 * to stop. Runtime errors and syntax errors share one number space and one table, with the syntax
 * messages at 1002 to 1046. Looking up a text and throwing are separate steps here, so a text can
 * be had without an error being raised.
 */
#include "platform/vbscript/script_error.h"

#include <QHash>

namespace tq::vbscript {

QString formulaErrorText(int line, const QString &description) {
  return QStringLiteral("模板公式第") + QString::number(line) + QStringLiteral("行语法错误，错误类型为：") +
         description + QStringLiteral(",请检查！");
}

QString errorDescription(int number) {
  // Built once, on the first call, and only read afterwards; C++ makes that first construction
  // safe between threads.
  static const QHash<int, QString> texts = {
      {5, QStringLiteral("无效的过程调用或参数")},
      {6, QStringLiteral("溢出")},
      {7, QStringLiteral("内存不够")},
      {9, QStringLiteral("下标越界")},
      {10, QStringLiteral("该数组为定长的或临时被锁定")},
      {11, QStringLiteral("被零除")},
      {13, QStringLiteral("类型不匹配")},
      {14, QStringLiteral("字符串空间不够")},
      {28, QStringLiteral("堆栈溢出")},
      {35, QStringLiteral("未定义过程或函数")},
      {48, QStringLiteral("加载 DLL 时出错")},
      {51, QStringLiteral("内部错误")},
      {91, QStringLiteral("对象变量未设置")},
      {92, QStringLiteral("For 循环未初始化")},
      {94, QStringLiteral("无效使用 Null")},
      {424, QStringLiteral("缺少对象")},
      {429, QStringLiteral("ActiveX 部件不能创建对象")},
      {438, QStringLiteral("对象不支持此属性或方法")},
      {445, QStringLiteral("对象不支持此操作")},
      {449, QStringLiteral("参数是必选项")},
      {450, QStringLiteral("错误的参数个数或无效的参数属性值")},
      {451, QStringLiteral("对象不是一个集合")},
      {457, QStringLiteral("此键已经与该集合的一个元素相关联")},
      {458, QStringLiteral("变量使用了一个 VBScript 中不支持的自动化类型")},
      {500, QStringLiteral("变量未定义")},
      {501, QStringLiteral("非法赋值")},
      {506, QStringLiteral("类没有被定义")},
      {1002, QStringLiteral("语法错误")},
      {1003, QStringLiteral("缺少 ':'")},
      {1005, QStringLiteral("缺少 '('")},
      {1006, QStringLiteral("缺少 ')'")},
      {1007, QStringLiteral("缺少 ']'")},
      {1010, QStringLiteral("缺少标识符")},
      {1011, QStringLiteral("缺少 '='")},
      {1012, QStringLiteral("缺少 'If'")},
      {1013, QStringLiteral("缺少 'To'")},
      {1014, QStringLiteral("缺少 'End'")},
      {1015, QStringLiteral("缺少 'Function'")},
      {1016, QStringLiteral("缺少 'Sub'")},
      {1017, QStringLiteral("缺少 'Then'")},
      {1018, QStringLiteral("缺少 'Wend'")},
      {1019, QStringLiteral("缺少 'Loop'")},
      {1020, QStringLiteral("缺少 'Next'")},
      {1021, QStringLiteral("缺少 'Case'")},
      {1022, QStringLiteral("缺少 'Select'")},
      {1023, QStringLiteral("缺少表达式")},
      {1024, QStringLiteral("缺少语句")},
      {1025, QStringLiteral("缺少语句结束")},
      {1026, QStringLiteral("要求整数常数")},
      {1027, QStringLiteral("缺少 'While' 或 'Until'")},
      {1029, QStringLiteral("缺少 'With'")},
      {1031, QStringLiteral("无效数字")},
      {1032, QStringLiteral("无效字符")},
      {1033, QStringLiteral("未结束的字符串常量")},
      {1039, QStringLiteral("无效的 'exit' 语句")},
      {1041, QStringLiteral("名称重定义")},
      {1046, QStringLiteral("缺少 'In'")},
      {5016, QStringLiteral("需要正则表达式对象")},
      {5017, QStringLiteral("正则表达式语法错误")},
      {32767, QStringLiteral("脚本运行步数超出限制")},
      {32811, QStringLiteral("元素未找到")},
  };
  const auto it = texts.constFind(number);
  // A number without an entry still gets a text: 11 gives 被零除, while 12 is not in the table and
  // gives the general one below.
  if (it != texts.constEnd())
    return *it;
  return QStringLiteral("未知的运行时错误");
}

// Control never comes back from here, which is why functions that return a value can end in a
// raise call without a return after it.
void raise(int number) {
  throw ScriptError(number);
}

// For errors whose text is made at the point of failure: the description given travels with the
// number, and the table above is not consulted here.
void raise(int number, const QString &description) {
  throw ScriptError(number, description);
}

} // namespace tq::vbscript
