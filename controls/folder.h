// The tabbed folder: a strip of tabs along its top edge and one page (a child
// dialog) per tab below it, of which only the selected one is shown.
#pragma once

#include <QFont>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/window.h"
#include "kit/core/window_system.h"

class QObject;
class QWidget;

namespace kit::controls {

// A child dialog used as a folder page. Pages take no control id.
class TDialog : public TWindow {
public:
    bool ISKINDOF(std::string_view cName) const override;

    // Creates the page window at r inside oParent, hidden, painted with the
    // brush (none: transparent, the parent shows through).
    TDialog* New(TWindow* oParent, const Rect& r, std::shared_ptr<TBrush> oBrush_);

    // The control on this page that last had the focus, if it still exists.
    QPointer<QWidget> oLastFocus;

protected:
    std::unique_ptr<WindowPeer> CreatePeer() override;
};

class TFolderEx : public TControl {
public:
    // Tab colours: the fill of a tab given whether it is the selected one.
    using ColorBlock = std::function<Color(bool lSelected, int nTab)>;
    // Tab text colour given whether the tab is enabled.
    using TextColorBlock = std::function<Color(bool lEnabled, int nTab)>;
    // Called after a change of tab with the new and the old tab number.
    using ActionBlock = std::function<void(int nOption, int nOldOption)>;
    using PopupBlock = std::function<void(int nTab)>;

    TFolderEx();
    ~TFolderEx() override;

    bool ISKINDOF(std::string_view cName) const override;

    // The 28 positions, in order. Absent positions take the kit's default.
    TFolderEx* New(std::optional<double> nTop = {},                          // 1
                   std::optional<double> nLeft = {},                         // 2
                   std::optional<int> nWidth = {},                           // 3: 300
                   std::optional<int> nHeight = {},                          // 4: 200
                   TWindow* oWnd = nullptr,                                  // 5
                   std::optional<std::vector<std::string>> aBitmaps = {},    // 6
                   std::optional<bool> lPixel = {},                          // 7
                   std::optional<bool> lDesign = {},                         // 8
                   std::optional<std::vector<std::string>> aPrompts = {},    // 9: One, Two, Three
                   std::optional<int> nFolderHeight = {},                    // 10: 25 or 1.2 x font
                   std::optional<std::vector<int>> aHelps = {},              // 11
                   std::optional<int> nRound = {},                           // 12: 3
                   ActionBlock bAction = {},                                 // 13
                   ColorBlock bClrTabs = {},                                 // 14
                   TextColorBlock bClrText = {},                             // 15
                   std::optional<std::vector<int>> aAlign = {},              // 16
                   std::optional<bool> lAdjust = {},                         // 17
                   std::optional<int> nSeparator = {},                       // 18: 3
                   std::optional<int> nOption = {},                          // 19: 1
                   PopupBlock bPopUp = {},                                   // 20
                   std::optional<bool> lStretch = {},                        // 21
                   std::optional<std::string> cLayout = {},                  // 22: "TOP"
                   std::function<void(int)> bBmpAction = {},                 // 23
                   std::optional<int> nBright = {},                          // 24: 0
                   std::optional<bool> lAnimate = {},                        // 25
                   std::optional<int> nSpeed = {},                           // 26
                   std::optional<QFont> oFont = {},                          // 27: default GUI font
                   std::optional<bool> lTransparent = {});                   // 28

    // Hides the page of the selected tab, shows the page of tab n and gives it
    // the focus. Selecting the selected tab, or a tab that does not exist,
    // changes nothing.
    void SetOption(int n);

    // The tab whose letter (the character right after the first ampersand of
    // its prompt, case ignored) is c: the first such tab in prompt order that
    // is neither the selected one nor disabled; 0 when none qualifies.
    int GetHotPos(char32_t c) const;

    // Enables or disables tab n.
    void EnableTab(int n, bool lEnable);

    // Places the pages below the tab strip and sizes them to the folder, then
    // does the window's own resize handling.
    void ReSize(Arg nSizeType = {}, Arg nNewWidth = {}, Arg nNewHeight = {}) override;

    // The folder's window goes, and its pages with it.
    void Destroy() override;

    // --- for the folder's widget ----------------------------------------------
    // The tab under a point of the strip (1-based), 0 for none.
    int TabAt(int x, int y) const;
    // The rectangle of tab n in the folder (x, y, width, height).
    struct TabBox { int x = 0; int y = 0; int w = 0; int h = 0; };
    TabBox TabRect(int n) const;

    // --- members -------------------------------------------------------------
    std::vector<TDialog*> aDialogs;      // one page per prompt, in prompt order (owned by the folder)
    std::vector<std::string> aPrompts;
    std::vector<bool> aEnable;
    std::vector<int> aHelps;
    std::vector<int> aAlign;
    std::vector<std::string> aBitmaps;
    int nOption = 1;                     // the selected tab
    int nFolderHeight = 25;              // height of the tab strip
    int nRound = 3;
    int nSeparator = 3;
    int nBright = 0;
    int nSpeed = 0;
    bool lDesign = false;
    bool lAdjust = false;
    bool lStretch = false;
    bool lAnimate = false;
    bool lTransparent = false;
    std::string cLayout = "TOP";
    ActionBlock bAction;
    ColorBlock bClrTabs;
    TextColorBlock bClrText;
    PopupBlock bPopUp;
    std::function<void(int)> bBmpAction;
    QFont oFont;                         // the tabs' font
    // oBrush (the window's background brush) is shared by the pages.

protected:
    std::unique_ptr<WindowPeer> CreatePeer() override;

private:
    std::unique_ptr<QObject> hotKeys_;   // the tab-letter filter
    // Each tab's width, measured once when the folder is made: measuring the
    // prompts at every paint costs about 5 % of a resize storm's instructions.
    std::vector<int> tabWidths_;

    // Lets go of the application's key filter and of the widget's pointer
    // back to this folder.
    void Detach();

    Rect PageRect() const;
    void MeasureTabs();
    void CreatePages();
    void WatchTabLetters();
};

}  // namespace kit::controls
