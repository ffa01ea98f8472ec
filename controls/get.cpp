/*
 * Builds and drives the edit field on a Qt QLineEdit. New stores every position, with defaults for
 * absent ones, creates the control, styles the line edit from the flags, font, cursor and colours,
 * and fills it through Refresh. Afterwards the text goes back out through Assign after each user
 * edit and again when editing finishes. Widget access goes through EditOf, so each step does
 * nothing while no line edit exists.
 */
#include "controls/get.h"

#include <QColor>
#include <QLineEdit>

#include "controls/pixels.h"
#include "kit/qt/color.h"
#include "kit/qt/widget_peer.h"

namespace kit::controls {

namespace {

// Null where the peer widget is not a QLineEdit; qobject_cast also gives null for a null widget,
// so every caller checks the result.
QLineEdit* EditOf(const TGet* get) { return qobject_cast<QLineEdit*>(qt::WidgetOf(get)); }

// The field's alignment, border, editing, echo and texts from the control's flags.
void ApplyFlags(QLineEdit& e, const TGet& g) {
    // lCenter wins over lRight; with neither set the text sits left.
    e.setAlignment((g.lCenter ? Qt::AlignHCenter : g.lRight ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    e.setFrame(!g.lNoBorder);
    e.setReadOnly(g.lReadOnly);
    // A read-only field is not a stop of the Tab key.
    e.setFocusPolicy(g.lReadOnly ? Qt::ClickFocus : Qt::StrongFocus);
    e.setEchoMode(g.lPassword ? QLineEdit::Password : QLineEdit::Normal);
    // An empty cue or message leaves the placeholder or status tip as it was rather than clearing
    // it.
    if (!g.cCueText.empty()) e.setPlaceholderText(QString::fromStdString(g.cCueText));
    if (!g.cMsg.empty()) e.setStatusTip(QString::fromStdString(g.cMsg));
}

// Text and background colours, where given.
void ApplyColours(QLineEdit& e, std::optional<Color> nClrFore, std::optional<Color> nClrBack) {
    if (!nClrFore && !nClrBack) return;
    QPalette pal = e.palette();
    if (nClrFore) pal.setColor(QPalette::Text, ToQColor(*nClrFore));
    if (nClrBack) pal.setColor(QPalette::Base, ToQColor(*nClrBack));
    e.setPalette(pal);
}

}  // namespace

TGet::TGet() = default;

TGet::~TGet() {
    // The field's signals must not reach this object while it goes away.
    if (QLineEdit* e = EditOf(this)) QObject::disconnect(e, nullptr, nullptr, nullptr);
}

bool TGet::ISKINDOF(std::string_view cName) const {
    return SameName(cName, "TGET") || TControl::ISKINDOF(cName);
}

// Returns this in every case, also when CreateControl fails or no line edit exists; then the
// members are set but nothing is styled or connected.
TGet* TGet::New(std::optional<double> nRow, std::optional<double> nCol, SetGetBlock bSetGet_,
                TWindow* parent, std::optional<int> nWidth_, std::optional<int> nHeight_,
                std::optional<std::string> cPict_, ValidBlock bValid_, std::optional<Color> nClrFore,
                std::optional<Color> nClrBack, std::optional<QFont> oFont,
                std::optional<bool> lDesign_, std::optional<Qt::CursorShape> oCursor,
                std::optional<bool> lPixel, std::optional<std::string> cMsg_,
                std::optional<bool> lUpdate_, ValidBlock bWhen_, std::optional<bool> lCenter_,
                std::optional<bool> lRight_, Block bChanged_, std::optional<bool> lReadOnly_,
                std::optional<bool> lPassword_, std::optional<bool> lNoBorder_,
                std::optional<int> nHelpId_, std::optional<bool> lSpinner_, Block bUp_, Block bDown_,
                ValidBlock bMin_, ValidBlock bMax_, Block bAction_, std::optional<std::string> cBmpName_,
                std::optional<std::string> cVarName_, std::optional<std::string> cCueText_) {
    bSetGet = std::move(bSetGet_);
    bValid = std::move(bValid_);
    bWhen = std::move(bWhen_);
    bChanged = std::move(bChanged_);
    bUp = std::move(bUp_);
    bDown = std::move(bDown_);
    bMin = std::move(bMin_);
    bMax = std::move(bMax_);
    bAction = std::move(bAction_);
    cPict = cPict_.value_or("");
    cMsg = cMsg_.value_or("");
    cBmpName = cBmpName_.value_or("");
    cCueText = cCueText_.value_or("");
    nHelpId = nHelpId_.value_or(0);
    lDesign = lDesign_.value_or(false);
    lUpdate = lUpdate_.value_or(false);
    lCenter = lCenter_.value_or(false);
    lRight = lRight_.value_or(false);
    lReadOnly = lReadOnly_.value_or(false);
    lPassword = lPassword_.value_or(false);
    lNoBorder = lNoBorder_.value_or(false);
    lSpinner = lSpinner_.value_or(false);

    // The field, named, then set up from its flags and filled from its value.
    const Origin at = ControlOrigin(nRow, nCol, lPixel.value_or(false));
    oWnd = parent;
    // Width and height default to 100 by 25; on failure cVarName stays unset.
    if (!CreateControl({at.top, at.left, nWidth_.value_or(100), nHeight_.value_or(25)})) return this;
    // Without cVarName the name is GET followed by nId, e.g. GET7 when nId is 7.
    cVarName = cVarName_ ? *cVarName_ : "GET" + std::to_string(nId);

    QLineEdit* e = EditOf(this);
    if (!e) return this;
    ApplyFlags(*e, *this);
    if (oFont) e->setFont(*oFont);
    if (oCursor) e->setCursor(*oCursor);
    if (nClrFore) nClrText = *nClrFore;
    if (nClrBack) nClrPane = *nClrBack;
    ApplyColours(*e, nClrFore, nClrBack);
    // bWhen is asked once, at creation; nothing here asks it again.
    if (bWhen) e->setEnabled(bWhen());
    // setText does not emit textEdited, so this first fill neither writes back nor calls bChanged.
    Refresh();
    // Every edit goes back through the closure at once, so the value is
    // current long before the field loses the focus.
    QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString&) {
        // Assign runs first, so bChanged sees the value already written through bSetGet.
        Assign();
        if (bChanged) bChanged();
    });
    // editingFinished comes on Return or on focus loss and writes the text once more.
    QObject::connect(e, &QLineEdit::editingFinished, e, [this] { Assign(); });
    return this;
}

// The child QLineEdit made here is the widget that EditOf casts to.
std::unique_ptr<WindowPeer> TGet::CreatePeer() {
    return qt::ChildPeer(oWnd, [](QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->show();
        return e;
    });
}

std::string TGet::GetText() const {
    const QLineEdit* e = EditOf(this);
    return e ? e->text().toStdString() : std::string();
}

// Without a closure or a line edit nothing is written, so GetText's empty fallback never reaches
// bSetGet.
void TGet::Assign() {
    if (bSetGet && EditOf(this)) bSetGet(GetText());
}

// Calling bSetGet with nullopt reads the value; without a closure or widget the shown text stays
// as it is.
void TGet::Refresh() {
    QLineEdit* e = EditOf(this);
    if (e && bSetGet) e->setText(QString::fromStdString(bSetGet(std::nullopt)));
}

}  // namespace kit::controls
