#pragma once
// The office-document unit type of the GUI run time, and the component's
// dialogs as run-time windows (so the test driver answers them like any
// other modal window).
//
// Unit type "office"; props: "readOnly" bool (previews); "visible" false makes a
// unit without a view that only keeps a document (the last-saved copy).
// Dialog windows (unit names in brackets):
//   OfficeTableDialog, OfficeTablePropertiesDialog
//       [行数框, 列数框, 边框框, 边距框, 宽度框, 确定按钮, 取消按钮]
//   OfficeWatermarkDialog
//       [无水印, 文字水印, 图片水印, 文字框, 字号框, 版式框, 半透明, 颜色按钮,
//        图片框, 浏览按钮, 缩放框, 冲蚀, 确定按钮, 取消按钮]
//   OfficePageSetupDialog
//       [纸张框, 纵向, 横向, 左边距框, 上边距框, 右边距框, 下边距框, 页眉距框,
//        页脚距框, 提示标签, 确定按钮, 取消按钮]
//   OfficeSymbolDialog [符号列表, 确定按钮, 取消按钮]
//   OfficeHeaderDialog, OfficeFooterDialog
//       [编辑区 (an office unit), 左对齐按钮, 居中按钮, 右对齐按钮, 页码按钮, 确定按钮, 取消按钮]
// Insert picture and insert object use the run time's open-file dialog.

#include "gui/unit.h"
#include "office/document.h"

#include <memory>

namespace yz::gui {
class Window;
}

namespace yz::office {

inline constexpr const char* kOfficeUnitType = "office";

class OfficeGuiUnit : public yz::gui::Unit {
public:
    OfficeGuiUnit(yz::gui::Window& window, const yz::gui::UnitSpec& spec);
    ~OfficeGuiUnit() override;
    OfficeUnit* office() const { return unit_.get(); }
    bool readOnly() const override { return readOnly_; }
    void setReadOnly(bool ro) override;

private:
    std::unique_ptr<OfficeUnit> unit_;
    bool readOnly_ = false;
};

// The office unit of a window by unit name; null when there is none.
OfficeUnit* officeUnit(yz::gui::Window& window, const QString& unitName);

// Registers the unit type and the dialog windows, and routes the component's
// dialogs through the run time while a program runs. Call once at start-up.
void registerOfficeComponent();

} // namespace yz::office
