#pragma once

#include <QIcon>
#include <QString>

namespace tq {

// The pictures of the toolbar and task-panel commands, by caption: each is
// drawn at build time from the packaged icon theme (KDE's Breeze) into
// Bin/Cmd_<file name>.png, as the main page's icons are.
struct CommandIconName {
  const char16_t *caption;
  const char *theme; // the theme's icon name
  // A second theme icon drawn smaller over the first's lower right corner,
  // where the theme has no picture of its own that reads right.
  const char *badge = nullptr;
};

// The name of a command picture's files: Cmd_<name>.png (32 pixels) and
// Cmd_<name>-16.png.
inline QString commandIconFileName(const CommandIconName &c) {
  QString name = QString::fromLatin1(c.theme);
  if (c.badge)
    name += QLatin1Char('_') + QString::fromLatin1(c.badge);
  return name;
}

inline constexpr CommandIconName kCommandIcons[] = {
    // files and records
    {u"保存", "document-save"},
    {u"取消", "edit-undo"},
    {u"打印", "document-print"},
    {u"预览", "document-print-preview"},
    {u"页面", "document-properties"},
    {u"导入", "document-import"},
    {u"导出", "document-export"},
    {u"退出", "application-exit"},
    {u"新增", "list-add"},
    {u"删除", "edit-delete"},
    {u"修改", "document-edit"},
    {u"页面设置", "document-properties"},
    {u"最前", "go-first"},
    {u"上一", "go-previous"},
    {u"下一", "go-next"},
    {u"最后", "go-last"},
    // the bill form
    {u"新开票", "document-new"},
    {u"票据查询", "edit-find"},
    {u"资料表", "table"},
    {u"保存资料", "document-save-all"},
    {u"设置关联", "insert-link"},
    {u"生成票据", "document-new-from-template"},
    // grids
    {u"查找", "edit-find"},
    // (the theme's document-replace is a page with a red cross, its
    // edit-find-replace a magnifier much like 查找's: a magnifier and a pen)
    {u"替换", "edit-find", "edit-rename"},
    {u"排序", "view-sort"},
    {u"过滤", "view-filter"},
    {u"列属性", "view-list-details"},
    {u"新增行", "edit-table-insert-row-below"},
    {u"删除行", "edit-table-delete-row"},
    {u"复制行", "edit-copy"},
    {u"粘贴行", "edit-paste"},
    {u"复制", "edit-copy"},
    {u"粘贴", "edit-paste"},
    {u"新增表", "insert-table"},
    {u"修改表", "document-edit"},
    {u"删除表", "edit-delete"},
    {u"新增列", "edit-table-insert-column-right"},
    {u"修改列", "edit-rename"},
    {u"删除列", "edit-table-delete-column"},
    {u"保护", "object-locked"},
    {u"分类", "view-list-tree"},
    {u"编辑模式", "edit-select-text"},
    // the query window
    {u"票据汇总", "view-statistics"},
    {u"连续套打", "document-print-direct"},
    {u"计算器", "accessories-calculator"},
    {u"号码登记", "format-list-ordered"},
    {u"出票", "document-send"},
    {u"报销", "view-financial-list"},
    {u"核销", "dialog-ok-apply"},
    {u"作废", "edit-delete-remove"},
    // the preview
    {u"首页", "go-first"},
    {u"前页", "go-previous"},
    {u"后页", "go-next"},
    {u"末页", "go-last"},
    {u"放大", "zoom-in"},
    {u"比例", "format-number-percent"},
    {u"缩小", "zoom-out"},
    {u"实际", "zoom-original"},
    {u"页宽", "zoom-fit-width"},
    {u"整页", "zoom-fit-page"},
    {u"调整", "transform-move"},
    {u"向左", "arrow-left"},
    {u"向下", "arrow-down"},
    {u"向上", "arrow-up"},
    {u"向右", "arrow-right"},
    // the designer
    {u"模板代码", "format-text-code"},
    // the designer's format panel
    {u"左对齐", "align-horizontal-left"},
    {u"居中对齐", "align-horizontal-center"},
    {u"右对齐", "align-horizontal-right"},
    {u"顶端对齐", "align-vertical-top"},
    {u"中间对齐", "align-vertical-center"},
    {u"底部对齐", "align-vertical-bottom"},
    {u"宽度", "gnumeric-column-size"},
    {u"高度", "gnumeric-row-size"},
    {u"两者", "transform-scale"},
    {u"水平间距", "distribute-horizontal-equal"},
    {u"垂直间距", "distribute-vertical-equal"},
    {u"水平对齐", "distribute-horizontal-page"},
    {u"垂直对齐", "distribute-vertical-page"},
    {u"置于顶层", "object-order-front"},
    {u"置于底层", "object-order-back"},
    {u"锁定控件", "object-locked"},
    // bank reconciliation
    {u"自动", "tools-wizard"},
    {u"手工", "transform-browse"},
    {u"全消", "edit-clear-all"},
    {u"设置", "configure"},
};

// The picture of a command caption from the program folder; null when the
// caption has none or its file is missing (the caller keeps its own then).
QIcon commandIcon(const QString &caption);

// The name of a picture's version for a screen at twice the scale, drawn
// with twice the pixels: "name.png" gives "name@2x.png".
inline QString twiceTheScaleFile(const QString &file) {
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? file + QStringLiteral("@2x") : file.left(dot) + QStringLiteral("@2x") + file.mid(dot);
}

// An icon of the picture file at path together with the "@2x" picture
// beside it (name@2x.png), which a screen at twice the scale then shows in
// place of an enlarged one; null when the file is missing.
QIcon pictureIcon(const QString &path);

} // namespace tq
