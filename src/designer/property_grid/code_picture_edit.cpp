// Barcode and QR code settings, the picture element, button pictures and
// the save mode of linked fields.
#include "designer/property_grid/property_edit.h"

#include "platform/ui/ui_service.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

namespace tq::designer {

namespace {

// Applies edits of code and picture settings: it checks the input, sets the element's property and
// stores the value in the row. Simple captions are looked up in two tables, the others have
// branches of their own. A picture is kept in one of two ways: MT1 holds its file path, or MT1
// holds this marker and MImage the bytes of the file. A read that fails ends the edit with NoExit
// before any picture bytes are stored.
const QString kEmbedded = QStringLiteral("嵌入图片");

// The bytes of a file; nullopt (the user told) when it cannot be read.
std::optional<QByteArray> readFile(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    ui::warn(QStringLiteral("无法读取文件\"%1\"！").arg(path));
    return std::nullopt;
  }
  // An empty file gives an empty array, not nullopt, so callers that need a picture must still
  // decode the bytes.
  return f.readAll();
}

} // namespace

// Checks the extension, then that the file exists, then that it decodes, and changes the element
// and the row after that. It sets *exit to false on a refusal but never to true, so the caller
// must start with true.
void PropertyEdit::buttonPicture(PropItem *item, bool *exit) {
  const QString path = item->value.toString();
  // Icon files only; the extension is matched without case, as every file
  // name of the program is.
  if (QFileInfo(path).suffix().compare(QStringLiteral("ico"), Qt::CaseInsensitive) != 0) {
    ui::warn(QStringLiteral("按钮图像只支持ICO格式文件！"));
    *exit = false;
    return;
  }
  // A path with the right extension but no file behind it changes nothing and leaves *exit as it
  // was.
  if (!QFileInfo(path).isFile())
    return;
  const std::optional<QByteArray> bytes = readFile(path);
  QImage picture;
  if (bytes)
    picture = QImage::fromData(*bytes);
  // readFile has already warned about a file it could not open, so the message below is for bytes
  // that are no picture.
  if (!bytes || picture.isNull()) {
    if (bytes)
      ui::warn(QStringLiteral("按钮图像只支持ICO格式文件！"));
    *exit = false;
    return;
  }
  const QString k = kind();
  if (k == QStringLiteral("按钮"))
    setProp("Picture", picture);
  else if (k == QStringLiteral("下拉框") || k == QStringLiteral("表格"))
    setProp("DropDownPic", picture);
  if (k == QStringLiteral("表格"))
    SetGridColStyle(QStringLiteral("1"), QStringLiteral("26"));
  // The row keeps the bytes of the file as they were read; the decoded picture serves the element
  // and the grid. addComboItems decodes these bytes again when it builds the drop-down's rows.
  write(QStringLiteral("MImage"), *bytes);
  item->picture = picture;
}

// Tries the two tables first, then the captions that depend on the kind, on a file or on other
// rows. NotMine means that no branch knew the caption.
PropertyEdit::Done PropertyEdit::editCodePicture(const QString &caption, PropItem *item) {
  const QVariant v = item->value;
  const int s = checkValue(item);
  const int codeType = prop("CodeType").toInt();
  struct Code {
    const char *caption, *property, *column;
    int forType; // the code type that gets the property
    bool check;
  };
  static const Code codes[] = {
      {"样式", "style", "MT3", 1, false},     {"显示数据", "ShowData", "MT4", 1, true},
      {"版本", "ver", "MT11", 0, false},      {"容错", "ECLevel", "MT12", 0, false},
      {"掩码", "MaskType", "MT13", 0, false}, {"编码", "Code", "MT14", 0, false},
  };
  for (const Code &c : codes)
    if (caption == QString::fromUtf8(c.caption)) {
      const QVariant value = c.check ? QVariant(s) : v;
      // The column is written whatever the code type, but the property just for the type it
      // belongs to. With code type 1, a new 容错 goes to MT12 and leaves ECLevel alone.
      if (codeType == c.forType)
        setProp(c.property, value);
      write(QString::fromUtf8(c.column), value);
      return Done::Exit;
    }
  struct Plain {
    const char *caption, *property, *column;
  };
  static const Plain plain[] = {
      {"文本图标结构", "TextImageRelation", "MT2"},
      {"边距", "QuietZone", "MT6"},
      {"图片位置", "ScaleLocal", "MT3"},
      {"旋转图片", "Rotate", "MT8"},
      {"平移图片X轴", "SetX", "MT9"},
      {"平移图片Y轴", "SetY", "MT10"},
      {"缩放比例", "ScaleRate", "MT4"},
  };
  for (const Plain &p : plain)
    if (caption == QString::fromUtf8(p.caption)) {
      setProp(p.property, v);
      write(QString::fromUtf8(p.column), v);
      return Done::Exit;
    }

  const QString k = kind();
  if (caption == QStringLiteral("图片路径")) {
    const QString path = v.toString();
    // An empty path removes the picture: the bytes and the path go from both the row and the
    // element.
    if (path.isEmpty()) {
      write(QStringLiteral("MImage"), QVariant());
      setProp("FilePath", QString());
      setProp("ImageStream", QByteArray());
      write(QStringLiteral("MT1"), QString());
      if (QWidget *w = host_.currentElement())
        QMetaObject::invokeMethod(w, "Cls");
    } else if (QFileInfo(path).isFile()) {
      const PropItem *link = grid_.item(1, 6);
      // Item 6 holds the link mode. Mode 1 embeds: the bytes go to MImage and the marker replaces
      // the path in MT1 and in the cell. Otherwise MT1 gets the path itself.
      if (link && link->value.toInt() == 1) {
        const std::optional<QByteArray> bytes = readFile(path);
        // Nothing has been set yet, so putting the stored text back into the cell is enough to
        // undo the edit.
        if (!bytes) {
          item->value = text(QStringLiteral("MT1"));
          return Done::NoExit;
        }
        setProp("FilePath", path);
        write(QStringLiteral("MImage"), *bytes);
        write(QStringLiteral("MT1"), kEmbedded);
        item->value = kEmbedded;
      } else {
        setProp("FilePath", path);
        write(QStringLiteral("MT1"), path);
      }
    } else {
      refuse(QStringLiteral("图片路径错误,请检查！"), item);
      item->value = text(QStringLiteral("MT1"));
    }
  } else if (caption == QStringLiteral("按钮图像")) {
    bool exit = true;
    buttonPicture(item, &exit);
    return exit ? Done::Exit : Done::NoExit;
  } else if (caption == QStringLiteral("保存方式")) {
    setProp("SaveImage", v);
    if (k == QStringLiteral("编辑框"))
      write(QStringLiteral("MT10"), v);
    else if (k == QStringLiteral("下拉框"))
      write(QStringLiteral("MT11"), v);
  } else if (caption == QStringLiteral("图片格式")) {
    setProp("ScaleMethod", v);
    write(QStringLiteral("MT2"), v);
    // Format 0 leaves items 4 and 5 editable, format 1 locks both, and another format such as 2
    // locks item 5 alone.
    if (PropItem *place = grid_.item(1, 4))
      place->readOnly = v.toInt() == 1;
    if (PropItem *zoom = grid_.item(1, 5))
      zoom->readOnly = v.toInt() != 0;
  } else if (caption == QStringLiteral("连接模式")) {
    write(QStringLiteral("MT5"), v);
    const PropItem *pathItem = grid_.item(1, 2);
    const QString path = pathItem ? pathItem->value.toString() : QString();
    // A cell that shows the embedding marker is no file, so then just the mode in MT5 changes.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
      if (v.toInt() == 1) {
        const std::optional<QByteArray> bytes = readFile(path);
        if (!bytes)
          return Done::NoExit;
        write(QStringLiteral("MImage"), *bytes);
        write(QStringLiteral("MT1"), kEmbedded);
      } else {
        write(QStringLiteral("MT1"), path);
      }
    }
  } else if (caption == QStringLiteral("参与票据查询")) {
    // Labels and pictures keep this switch in different columns. For a picture it also unlocks
    // item 8, which is read-only while the switch is 0.
    if (k == QStringLiteral("标签")) {
      write(QStringLiteral("MT9"), s);
    } else if (k == QStringLiteral("图片")) {
      write(QStringLiteral("MT6"), s);
      if (PropItem *live = grid_.item(1, 8))
        live->readOnly = s == 0;
    }
  } else if (caption == QStringLiteral("查询实时显示")) {
    write(QStringLiteral("MT7"), s);
  } else {
    return Done::NotMine;
  }
  return Done::Exit;
}

} // namespace tq::designer
