#pragma once

namespace tq::designer {

// Registers the designer's windows with the opener: "Frm票据打印_票据设计",
// the template in the request's name (answers true once it is shown); the
// template properties dialog "Frm票据打印_模板属性" and the formula and code
// editor "Frm票据打印_模板公式" (their answers are described where they open).
void registerDesignerWindows();

} // namespace tq::designer
