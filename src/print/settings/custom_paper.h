#pragma once

#include <QString>

#include <cstdint>

namespace tq {

namespace printing {
struct PrinterInfo;
}
class CurrentPrinter;

// Paper sizes and printable areas in thousandths of a millimetre.
struct FormSize {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
};
struct ImageableArea {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// Makes a paper of a given size available on the current printer and
// selects it: a paper of exactly that size is taken when the printer offers
// one, otherwise a paper form of that size is added under the given name.
class AddCustomPaper {
public:
  enum Result { Failed = 0, Existing = 1, Added = 2 };

  // 0 failed (the printer is unknown, or the form could not be added: told
  // to the user), 1 a paper of that size was selected, 2 a form was added
  // and selected.
  static int SetCustomPaper(const QString &FormName, const FormSize &size, const ImageableArea &area,
                            CurrentPrinter &printer);
  static int SetCustomPaper(const QString &FormName, const FormSize &size, const ImageableArea &area);

  // 1-based position of the last of the printer's papers of exactly that
  // size, 0 when none; FormName receives its name or the empty text.
  static int FindFormBySize(const printing::PrinterInfo &printer, const FormSize &size, QString &FormName);
  // Adds a user form; its name, or "none" (told to the user) when it failed.
  static QString AddPaperForm(const printing::PrinterInfo &printer, const FormSize &size,
                              const QString &FormName, const ImageableArea &area);
};

// The custom paper dialog without its window: a name and a size in mm.
class CustomPaperForm {
public:
  static const QString kCaption; // "自定义打印机纸张设置(单位：mm)"

  QString name;
  QString width = QStringLiteral("210");
  QString height = QStringLiteral("297");
  // After 确定: name, " - ", width, " mm X ", height and " mm" when a form
  // was added; empty otherwise.
  QString ResultDlg;

  void Activate() { ResultDlg.clear(); }
  // 确定: false (the dialog stays) when the name is empty or a size is no
  // positive number; true (the dialog closes) once SetCustomPaper ran.
  bool ok(CurrentPrinter &printer);
  bool ok();
};

} // namespace tq
