#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo_window/fillers.h"
#include "kit/core/callstack.h"
#include "kit/qt/folder.h"
#include "kit/qt/get.h"
#include "layout_engine/layout.h"

namespace {

// A get/set closure over its own text: no argument returns the text, one
// argument assigns it and returns it.
kit::TGet::SetGetBlock SetGet(std::shared_ptr<std::string> cText) {
    return [cText](std::optional<std::string> cValue) {
        if (cValue) *cText = std::move(*cValue);
        return *cText;
    };
}

}  // namespace

void FDX(layout::TLayout* oLayout) {
    kit::CallFrame frame("FDX");  // for error reports

    // 1. The two values of this call; each lives in its field's closure only.
    auto cText1 = std::make_shared<std::string>("Hello world");
    auto cText2 = std::make_shared<std::string>("Another GET");

    // 2. The folder, 190 x 120 at (0, 0) of the leaf, until the leaf's first resize.
    auto* oFld = (new kit::TFolderEx)
                     ->New(0, 0, 190, 120, oLayout, {}, true, false,
                           std::vector<std::string>{"&One", "&Two", "&Three"}, {}, {}, {}, {}, {},
                           {}, {}, false, {}, {}, {}, false, {}, {}, {}, false, {}, {}, false);

    // 3. The first field, on the page of "&One".
    (new kit::TGet)
        ->New(5, 1, SetGet(std::move(cText1)), oFld->aDialogs[0], 120, 25, {}, {}, {}, {}, {},
              false, {}, true, {}, false, {}, false, false, {}, false, false, false, {}, false, {},
              {}, {}, {}, {}, {}, "oGet", {});

    // 4. The second field, 5 pixels below the first, without a name.
    (new kit::TGet)
        ->New(35, 1, SetGet(std::move(cText2)), oFld->aDialogs[0], 120, 25, {}, {}, {}, {}, {},
              false, {}, true, {}, false, {}, false, false, {}, false, false, false, {}, false, {},
              {}, {}, {}, {}, {}, {}, {});

    // 5. The kit fits the folder to the leaf from its next resize on.
    oLayout->oClient = oFld;

    // 6. Nothing to return.
}
