// The edit field: a single-line text field bound to a value through a get/set
// closure.
#pragma once

#include <QFont>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kit/core/window.h"

namespace kit::controls {

// Set up in two steps: construct with TGet(), then call New on that object, which fills it and
// returns the same pointer.
class TGet : public TControl {
public:
    // Without an argument returns the value; with one assigns it and returns it.
    using SetGetBlock = std::function<std::string(std::optional<std::string>)>;
    using Block = std::function<void()>;

    // Leaves every closure empty, every flag false and nHelpId 0 until New runs.
    TGet();
    // Cuts the line edit's signals, whose handlers use this object's members.
    ~TGet() override;

    // True for TGET, compared by SameName, or for any kind TControl accepts.
    bool ISKINDOF(std::string_view cName) const override;

    // The 33 positions, in order. Absent positions take the kit's default.
    TGet* New(std::optional<double> nRow = {},                  // 1
              std::optional<double> nCol = {},                  // 2
              SetGetBlock bSetGet = {},                         // 3
              TWindow* oWnd = nullptr,                          // 4
              std::optional<int> nWidth = {},                   // 5: 100
              std::optional<int> nHeight = {},                  // 6: 25
              std::optional<std::string> cPict = {},            // 7
              ValidBlock bValid = {},                           // 8
              std::optional<Color> nClrFore = {},               // 9
              std::optional<Color> nClrBack = {},               // 10
              std::optional<QFont> oFont = {},                  // 11
              std::optional<bool> lDesign = {},                 // 12
              std::optional<Qt::CursorShape> oCursor = {},      // 13
              std::optional<bool> lPixel = {},                  // 14
              std::optional<std::string> cMsg = {},             // 15
              std::optional<bool> lUpdate = {},                 // 16
              ValidBlock bWhen = {},                            // 17
              std::optional<bool> lCenter = {},                 // 18
              std::optional<bool> lRight = {},                  // 19
              Block bChanged = {},                              // 20
              std::optional<bool> lReadOnly = {},               // 21
              std::optional<bool> lPassword = {},               // 22
              std::optional<bool> lNoBorder = {},               // 23
              std::optional<int> nHelpId = {},                  // 24
              std::optional<bool> lSpinner = {},                // 25
              Block bUp = {},                                   // 26
              Block bDown = {},                                 // 27
              ValidBlock bMin = {},                             // 28
              ValidBlock bMax = {},                             // 29
              Block bAction = {},                               // 30
              std::optional<std::string> cBmpName = {},         // 31
              std::optional<std::string> cVarName = {},         // 32
              std::optional<std::string> cCueText = {});        // 33

    // The text the field shows now.
    std::string GetText() const;
    // Writes the field's text back through bSetGet.
    void Assign();
    // Shows the value read through bSetGet.
    void Refresh();

    // --- members -------------------------------------------------------------
    SetGetBlock bSetGet;
    // bValid (position 8) is the window's own member.
    ValidBlock bWhen;
    // Called after each user edit, once Assign has written the value.
    Block bChanged;
    Block bUp, bDown, bAction;
    ValidBlock bMin, bMax;
    std::string cPict;
    // Set as the field's status tip when not empty.
    std::string cMsg;
    std::string cBmpName;
    // Shown as the field's placeholder when not empty.
    std::string cCueText;
    int nHelpId = 0;
    bool lDesign = false;
    bool lUpdate = false;
    // Centres the text; it takes precedence over lRight.
    bool lCenter = false;
    // Right-aligns the text unless lCenter is set.
    bool lRight = false;
    // Makes the field read-only and takes it out of the Tab order, leaving click focus.
    bool lReadOnly = false;
    // Masks the text with QLineEdit's password echo.
    bool lPassword = false;
    // Hides the line edit's frame.
    bool lNoBorder = false;
    bool lSpinner = false;

protected:
    // Makes the child QLineEdit; every EditOf cast in the source depends on this type.
    std::unique_ptr<WindowPeer> CreatePeer() override;
};

}  // namespace kit::controls
