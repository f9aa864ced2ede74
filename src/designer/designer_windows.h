#pragma once

namespace tq::designer {

// Registers the designer's windows with the opener: "Frm票据打印_票据设计",
// the template in the request's name (answers true once it is shown).
void registerDesignerWindows();

} // namespace tq::designer
