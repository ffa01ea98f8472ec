// Fonts, drawing contexts and drawing objects of the kit, on Qt.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "kit/core/types.h"
#include "kit/qt/color.h"

class QPainter;
class QPaintDevice;

namespace kit::controls {

// A drawing object: a pen, a brush or a font. Handles point at objects that
// the kit keeps; an empty handle is nullptr.
struct DrawObject {
    std::variant<QPen, QBrush, QFont> value;
    const QPen* Pen() const { return std::get_if<QPen>(&value); }
    const QBrush* Brush() const { return std::get_if<QBrush>(&value); }
    const QFont* Font() const { return std::get_if<QFont>(&value); }
};
using Handle = const DrawObject*;

// A drawing context: the painter that paints a window. Its current pen,
// brush and font are the selected objects.
using HDC = QPainter*;

// The drawing context of a window: the painter that paints it right now, or
// nullptr outside its painting.
HDC WindowDC(const TWindow* oWnd);

// Makes a painter the drawing context of a window while it paints: selects
// the context's defaults (black pen, white brush, the application font) and
// registers it for WindowDC until destroyed.
class PaintScope {
public:
    PaintScope(const TWindow* oWnd, QPainter* painter);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    const TWindow* window_;
};

// The system's stock object of the given number: 0 white, 1 light grey,
// 2 grey, 3 dark grey, 4 black and 5 null brush; 6 white, 7 black and 8 null
// pen. Any other number gives an empty handle.
Handle GETSTOCKOBJECT(int nObject);

// The length in pixels of cText in the font hFont on the drawing context
// hDC. An empty hDC measures on a temporary context of the screen; an empty
// hFont uses the context's current font.
int GETTEXTWIDTH(HDC hDC, std::string_view cText, Handle hFont);

// A font object. The kit keeps every font it makes until the process ends,
// unless the font is ended with End().
class TFont {
public:
    // Makes a font. Positions: face name, average character width, character
    // cell height (negative: character height without internal leading),
    // let the user pick it in a font dialog, bold, escapement and orientation
    // in tenths of a degree counter-clockwise, weight (0: the face's normal
    // weight), italic, underline, strike-out, character set, output and
    // clipping precision, quality, a device whose vertical resolution scales
    // the height (height * dpi / 72), pitch and family.
    // A face that is not installed is substituted: a known display face by a
    // heavy even-width face, any other by the window system's closest match.
    static TFont* New(std::optional<std::string> cFaceName = {}, Arg nWidth = {}, Arg nHeight = {},
                      std::optional<bool> lFromUser = {}, std::optional<bool> lBold = {},
                      Arg nEscapement = {}, Arg nOrientation = {}, Arg nWeight = {},
                      std::optional<bool> lItalic = {}, std::optional<bool> lUnderline = {},
                      std::optional<bool> lStrikeOut = {}, Arg nCharSet = {},
                      Arg nOutPrecision = {}, Arg nClipPrecision = {}, Arg nQuality = {},
                      const QPaintDevice* oDevice = nullptr, Arg nPitchFamily = {});

    // Releases the font: it leaves the kit's list and is deleted.
    void End();

    // The font handle.
    Handle hFont = nullptr;

    std::string cFaceName;
    int nInpWidth = 0;
    int nInpHeight = 0;
    bool lBold = false;
    int nEscapement = 0;
    int nOrientation = 0;
    int nWeight = 0;
    bool lItalic = false;
    bool lUnderline = false;
    bool lStrikeOut = false;
    int nCharSet = 0;
    int nOutPrecision = 0;
    int nClipPrecision = 0;
    int nQuality = 0;
    int nPitchFamily = 0;

    // The Qt font actually made (after substitution and fitting).
    const QFont& Font() const { return std::get<QFont>(object_.value); }

private:
    TFont() = default;
    DrawObject object_;
};

// Test seam: the number of fonts the kit keeps now (nothing in the program
// reads it; tests see by it that End releases a font).
std::size_t LiveFontCountForTests();

}  // namespace kit::controls
