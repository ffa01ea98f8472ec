#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/folder.h"
#include "controls/get.h"
#include "demo_window/fillers.h"
#include "kit/core/callstack.h"
#include "layout_engine/layout.h"

namespace {

// A get/set closure over its own text: no argument returns the text, one
// argument assigns it and returns it.
kit::controls::TGet::SetGetBlock SetGet(std::shared_ptr<std::string> cText) {
    return [cText](std::optional<std::string> cValue) {
        if (cValue) *cText = std::move(*cValue);
        return *cText;
    };
}

}  // namespace

void FDX(layout::TLayout* oLayout) {
    kit::CallFrame frame("FDX");  // for error reports

    // The fields' values, one pair per call: each lives in its field's
    // closure only, so two folders never share them.
    auto cText1 = std::make_shared<std::string>("Hello world");
    auto cText2 = std::make_shared<std::string>("Another GET");

    // Three pages, 190 x 120 at (0, 0) of the leaf until the leaf's first
    // resize fits it.
    auto* oFld = (new kit::controls::TFolderEx)
                     ->New(0, 0, 190, 120, oLayout, {}, true, false,
                           std::vector<std::string>{"&One", "&Two", "&Three"}, {}, {}, {}, {}, {},
                           {}, {}, false, {}, {}, {}, false, {}, {}, {}, false, {}, {}, false);

    // Both fields on the page of "&One", the second 5 pixels below the first;
    // only the first has a variable name.
    (new kit::controls::TGet)
        ->New(5, 1, SetGet(std::move(cText1)), oFld->aDialogs[0], 120, 25, {}, {}, {}, {}, {},
              false, {}, true, {}, false, {}, false, false, {}, false, false, false, {}, false, {},
              {}, {}, {}, {}, {}, "oGet", {});
    (new kit::controls::TGet)
        ->New(35, 1, SetGet(std::move(cText2)), oFld->aDialogs[0], 120, 25, {}, {}, {}, {}, {},
              false, {}, true, {}, false, {}, false, false, {}, false, false, false, {}, false, {},
              {}, {}, {}, {}, {}, {}, {});

    // The kit fits the folder to the leaf from its next resize on.
    oLayout->oClient = oFld;
}
