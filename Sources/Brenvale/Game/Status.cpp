/*
 * Shows the wagon train's date, weather, progress and party in a status column and a party panel,
 * and lets the player choose pace and rations. Timers compare the game state, or its change count,
 * with what was last shown, held in this file's statics, and redraw on a difference. The status
 * column draws from gPrev, a snapshot that StatusItem copies from gState, and the thermometer
 * follows that copy; the party panel reads gState for the slot fixed when it opened. The choice
 * panels send a new choice out and return to the travel screen.
 */
#include "Game/Status.h"

#include "Game/Brenvale.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Utils.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Region.h"
#include "MacToolbox/Resources.h"

#include <algorithm>

std::vector<Int> gWagonMap(kWagonMapSize, -1);

namespace {

constexpr Int kThermometerFrame = 10;
constexpr Int kStatusTimer = 15;
constexpr Int kPartyTimer = 60;

constexpr Int kColumnWidth = 119;
// Values end 3 short of the column's 119, which matches the labels' left margin of 3.
constexpr Int kValueRight = 116;
// In Mac Roman 0xD0 is the en dash. Strings here carry their length in the first byte, hence the 3
// at the head of kDash.
constexpr std::uint8_t kEnDash = 0xD0;
// Between a name and its state word, a space on either side of the dash.
const Bytes kDash{3, ' ', kEnDash, ' '};

// These hold what the items last showed or are about to show. There is one set for the program
// rather than one per view, so two open copies of a panel would share them.
Int sShownState = 0;
Int sShownTemp = 0;
Int sBlink = 0;
Int sShownSlot = 0;
Int sShownOccupation = 0;
Int sShownPeople = 0;
Int sShownHealth = 0;
std::array<Bytes, kPersons> sShownNames{};
std::array<Int, kPersons> sShownIllness{};
std::array<Int, kSupplyCount> sShownSupply{};
Int sShownMoney = 0;

Boolean slotEmpty(const GameState& state, Int slot) { return state.order[static_cast<std::size_t>(slot & 31)] == kNone; }

Bytes commas(Int value)
{
    Bytes s;
    NumToCommas(value, s);
    return s;
}

Bytes text(const char* s) { return pstr(s); }

void erase(Int top, Int left, Int bottom, Int right)
{
    if (right > left) EraseRect(Rect{top, left, bottom, right});
}

// Saves the port's text settings, origin and clip, puts the origin at the item's top-left corner, clips to
// the item and sets the column's text; restores everything when it ends.
class ItemScope {
public:
    explicit ItemScope(const View& item)
    {
        GrafPort& p = *thePort;
        font_ = p.txFont;
        face_ = p.txFace;
        mode_ = p.txMode;
        size_ = p.txSize;
        originH_ = p.portRect.left;
        originV_ = p.portRect.top;
        clip_ = NewRgn();
        // GetClip copies into a region of our own, because ClipRect below rewrites the port's.
        GetClip(clip_);
        width_ = item->r.width();
        height_ = item->r.height();
        // Moving the origin makes the item's corner 0, 0: with the port at 0, 0 and an item at
        // left 10, top 50, the origin becomes -10, -50. Drawing code inside the scope can then use
        // the item's own coordinates.
        SetOrigin(originH_ - item->r.left, originV_ - item->r.top);
        ClipRect(Rect{0, 0, height_, width_});
        TextFont(kTextFont);
        TextSize(12);
        TextFace(0);
        // Copy mode paints the background of the character cells too, so new text replaces old
        // text beneath it and the helpers erase only what lies beside it.
        TextMode(srcCopy);
    }
    ~ItemScope()
    {
        SetOrigin(originH_, originV_);
        SetClip(clip_);
        TextFont(font_);
        TextFace(face_);
        TextMode(mode_);
        TextSize(size_);
    }
    ItemScope(const ItemScope&) = delete;
    ItemScope& operator=(const ItemScope&) = delete;
    Int width() const { return width_; }
    Int height() const { return height_; }

private:
    Int font_, face_, mode_, size_, originH_, originV_, width_ = 0, height_ = 0;
    RgnHandle clip_;
};

// Draws the text ending at right on the baseline, first erasing from left to its start on the band.
void drawEndingAt(const Bytes& s, Int right, Int baseline, Int top, Int left, Int bottom)
{
    const Int h = right - StringWidth(s);
    erase(top, left, bottom, h);
    MoveTo(h, baseline);
    DrawString(s);
}

// Draws the text from h, then erases from its end to right on the band.
void drawFrom(const Bytes& s, Int h, Int baseline, Int top, Int bottom, Int right)
{
    MoveTo(h, baseline);
    DrawString(s);
    Point pen;
    GetPen(pen);
    erase(top, pen.h, bottom, right);
}

void drawAt(const Bytes& s, Int h, Int baseline)
{
    MoveTo(h, baseline);
    DrawString(s);
}

// Redraws an item now, in the window's port, when it is shown.
template <typename Draw>
void drawNow(const View& item, Draw draw)
{
    if (!item || item->disabled != 0) return;
    GrafPtr saved;
    FocusPort(item, saved);
    draw(item);
    FocusPort(nullptr, saved);
}

// Items hear their open message twice (when installed and when the panel has opened); one timer each.
void startTimer(const View& view, Int interval)
{
    RemoveTimer(view);
    AddTimer(view, interval);
}

View panelOf(const View& item) { return item ? item->parent.lock() : nullptr; }

// Puts a fresh one-frame weather picture into the column's item 2 and draws it when shown.
void setWeatherImage(const View& panel, Int weather)
{
    const View image = GetItem(panel, 2);
    if (!image) return;
    image->data = ImageList{};
    InstallUserItem(panel, 2, ImageItemProc, 0,
                    ImageSpec{kStatusImages, kStatusColorImages, weather, 1, std::min<Int>(gScreenDepth, 8)});
    drawNow(image, [](const View& v) { SendMsg(v, kMsgUpdate, 0); });
}

void drawThermometer(const View& item)
{
    const Rect& r = item->r;
    // One unit of temperature is a fifth of the height, rounded down: a height of 52 gives 10, so
    // temperature 3 fills 30 from the bottom and 5 leaves 2 white. The clamp keeps values outside
    // 0 to 5 within the item.
    const Int unit = (r.bottom - r.top) / 5;
    const Int fill = std::clamp<Int>(unit * sShownTemp, 0, r.bottom - r.top);
    PaintRect(Rect{r.bottom - fill, r.left, r.bottom, r.right});
    EraseRect(Rect{r.top, r.left, r.bottom - fill, r.right});
}

Bytes doing(const GameState& state, Boolean& bold)
{
    // The first match wins: a wagon anywhere in the train with the crossed flag, then resting, not
    // moving, held, and last plain travel. Resting and held turn bold on every other drawing
    // through sBlink.
    bold = false;
    for (Int slot = 0; slot < kWagonSlots; ++slot) {
        if (slotEmpty(state, slot)) continue;
        const Int index = state.order[static_cast<std::size_t>(slot)] & 31;
        if (state.wagon[static_cast<std::size_t>(index)]->flags2 & kWagonCrossed) return IndString(kPaceNames, 11);
    }
    if (state.mode & kModeResting) {
        bold = sBlink == 0;
        return IndString(kPaceNames, 4);
    }
    if (!(state.mode & kModeMoving)) return IndString(kPaceNames, 10);
    if (state.mode & kModeHeld) {
        bold = sBlink == 0;
        return IndString(kPaceNames, 5);
    }
    return IndString(kPaceNames, 9);
}

struct Value {
    Int baseline;
    Bytes text;
    Int top, left, bottom;  // the band erased before it; left < 0 for none
    Boolean bold;
};

} // namespace

void DrawCentered(const Bytes& s, Int baseline, Int width)
{
    // The band is the font's own, so that a line never cuts the descenders of the one above it.
    FontInfo info;
    GetFontInfo(info);
    const Int top = baseline - info.ascent, bottom = baseline + info.descent;
    // A text 59 wide in a width of 119 starts at 30. A text wider than the width gets a negative
    // start, overhangs on both sides, and neither erase has anything to do.
    const Int x = (width - StringWidth(s)) / 2;
    erase(top, 0, bottom, x);
    drawFrom(s, x, baseline, top, bottom, width);
}

void DrawStatus(const View& item, Boolean full)
{
    if (!item) return;
    ItemScope scope(item);
    // The figures come from the snapshot, so an update message redraws the same moment as the last
    // timer pass even when gState has moved on.
    GameState& state = *gPrev;
    const Wagon& wagon = SlotWagon(state, gMySlot);
    if (full) {
        TextFace(bold);
        TextSize(14);
        DrawCentered(IndString(kColumnWords, 1), 18, kColumnWidth);
        TextSize(12);
        drawAt(IndString(kColumnWords, 10), 37, 129);
        drawAt(IndString(kColumnWords, 11), 41, 177);
        TextFace(0);
    }
    Bytes date = JoinStrings(JoinStrings(IndString(kMonthNames, state.month), text(" ")), NumberText(state.day));
    DrawCentered(JoinStrings(JoinStrings(date, text(", ")), NumberText(state.year)), 34, kColumnWidth);
    // Each weather has two strings, one per line: weather 3 takes strings 7 and 8.
    DrawCentered(IndString(kWeatherWords, 2 * state.weather + 1), kWeatherBaseline1, kWeatherWidth);
    DrawCentered(IndString(kWeatherWords, 2 * state.weather + 2), kWeatherBaseline2, kWeatherWidth);
    if (full) {
        for (auto [index, baseline] : {std::pair<Int, Int>{6, 141}, {7, 153}, {3, 189}, {4, 201}, {5, 213}, {2, 225}, {13, 248}})
            drawAt(IndString(kColumnWords, index), 3, baseline);
    }
    const Bytes miles = IndString(kColumnWords, 9);
    const Int food = wagon.supply[kSupplyFood];
    Boolean doingBold = false;
    const Bytes doingText = doing(state, doingBold);
    // At the landing the next landmark is the whole first leg away, not 0 miles.
    const Int toNext = state.landmark < 0 && state.toNext == 0 ? LegMiles(0, 0) : state.toNext;
    // Health words cover 35 points apiece: 0 to 34 is word 1, and 105 to 139 is word 4, where the
    // bold blinking also starts. Food blinks at 100 or less. The miles travelled are read as
    // unsigned 16 bits, so a stored -25536 shows as 40000.
    const Value values[] = {
        {141, JoinStrings(NumberText(toNext), miles), 131, 75, 143, false},
        {153, JoinStrings(commas(state.miles & 0xFFFF), miles), 0, -1, 0, false},
        {189, IndString(kPaceNames, state.pace + 1), 179, 60, 191, false},
        {201, IndString(kRationNames, wagon.rations + 1), 191, 60, 203, false},
        {213, JoinStrings(commas(food), IndString(kColumnWords, 8)), 203, 56, 215, food < 101 && sBlink > 0},
        {225, IndString(kHealthWords, wagon.health / 35 + 1), 215, 56, 227, wagon.health > 104 && sBlink > 0},
        {248, doingText, 238, 40, 250, doingBold},
    };
    // The lines lie closer than the font's cells: every value's place is cleared first and the values are
    // then drawn over, so no cell cuts the descenders of the line above.
    for (const Value& v : values) {
        // The face is set before measuring because bold text is wider. The drawing loop below must
        // pick the same face, or the text would start elsewhere than the place cleared for it.
        TextFace(v.bold ? bold : 0);
        FontInfo font;
        GetFontInfo(font);
        const Int h = kValueRight - StringWidth(v.text);
        // The band reaches left to a fixed edge and clears the rest of a longer earlier value; the
        // second erase clears the new text's own cell.
        if (v.left >= 0) erase(v.top, v.left, v.bottom, h);
        erase(v.baseline - font.ascent, h, v.baseline + font.descent, kValueRight);
    }
    // In srcOr mode only black pixels are laid down, so a cell that overlaps a neighbouring line
    // leaves it whole.
    TextMode(srcOr);
    for (const Value& v : values) {
        TextFace(v.bold ? bold : 0);
        drawAt(v.text, kValueRight - StringWidth(v.text), v.baseline);
    }
    TextMode(srcCopy);
    TextFace(0);
    // The phase flips with each drawing, so blinking goes at the pace of the redraws, not of a
    // clock.
    sBlink = sBlink == 0 ? 1 : 0;
}

void DrawOccupation(const View& item)
{
    if (!item) return;
    ItemScope scope(item);
    const Int half = scope.width() / 2;
    drawEndingAt(IndString(kOccupationNames, 9), half, 16, 4, 0, 18);
    drawFrom(IndString(kOccupationNames, sShownOccupation), half + 4, 16, 4, 18, scope.width());
}

void DrawParty(const View& item)
{
    if (!item) return;
    ItemScope scope(item);
    const Int half = scope.width() / 2;
    Int y = 16;
    for (Int i = 0; i < std::min<Int>(sShownPeople, kPersons); ++i) {
        Bytes name = sShownNames[static_cast<std::size_t>(i)];
        // An empty vector lacks even the length byte; a single 0 is the empty Pascal string that
        // the joining and measuring below expect.
        if (name.empty()) name = {0};
        const Int illness = sShownIllness[static_cast<std::size_t>(i)];
        // A well person shows the health word shared by the whole party, an ill one the name of
        // the illness.
        const Bytes word = illness == kIllnessWell ? IndString(kHealthWords, sShownHealth / 35 + 1)
                                                   : IndString(kIllnessWords, illness + 1);
        const Bytes dashed = JoinStrings(name, kDash);
        // Names end at the middle. With a width of 200 the middle is 100, and a name wider than 90
        // is too long for its column. It shares a line with its word if name, dash and word fit in
        // 200, and takes two lines otherwise.
        if (StringWidth(name) > half - 10 && StringWidth(dashed) + StringWidth(word) <= scope.width()) {
            // A name too long for the column keeps its word on its line, just after it, rather than leaving
            // the word alone on the next.
            erase(y - 12, 0, y + 2, scope.width());
            drawAt(dashed, 0, y);
            drawFrom(word, StringWidth(dashed), y, y - 12, y + 2, scope.width());
        } else if (StringWidth(name) > half - 10) {
            // Too long for one line with its word: the name has the line, the word the column below.
            erase(y - 12, 0, y + 2, scope.width());
            drawAt(name, 0, y);
            y += 14;
            drawEndingAt(kDash, half, y, y - 12, 0, y + 2);
            drawFrom(word, half, y, y - 12, y + 2, scope.width());
        } else {
            drawEndingAt(dashed, half, y, y - 12, 0, y + 2);
            drawFrom(word, half, y, y - 12, y + 2, scope.width());
        }
        y += 14;
    }
}

void DrawSupplies(const View& item)
{
    if (!item) return;
    ItemScope scope(item);
    const Int col = scope.width() * 5 / 14;
    Int y = 16;
    for (Int i = 0; i < kSupplyCount; ++i, y += 14) {
        const Int shown = sShownSupply[static_cast<std::size_t>(i)];
        // Oxen are shown in pairs, rounded up: 5 animals show as 3.
        const Int v = i == kSupplyOxen ? ((shown & 0xFFFF) + 1) / 2 : shown;
        drawEndingAt(commas(v), col, y, y - 12, 0, y + 2);
        // A value of exactly 1 takes its word from the second set, which starts at string 8. The
        // four spaces, drawn in copy mode, wipe the tail of a longer word left from before.
        drawAt(JoinStrings(IndString(kGoodsWords, v == 1 ? i + 8 : i + 1), text("    ")), col + 6, y);
    }
    // Dollars and cents, as the store and the log write money.
    drawEndingAt(DollarsText(sShownMoney), col, 114, 102, 0, 116);
    drawAt(IndString(kMoneyWords, 1), col + 6, 114);
}

// ---- The status column ------------------------------------------------------------------------------------

Int StatusPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 7, kColumnDITL);
    if (msg.what != kMsgOpen) return 0;
    // A panel without data is only being laid out, so it gets its style and answers the layout.
    // With data in place, its items can be installed.
    if (!view->data.has_value()) {
        view->style.face = 0;
        view->style.size = 12;
        return layout;
    }
    InstallUserItem(view, 1, StatusItem);
    const Int depth = std::min<Int>(gScreenDepth, 8);
    InstallUserItem(view, 2, ImageItemProc, 0, ImageSpec{kStatusImages, kStatusColorImages, gState->weather, 1, depth});
    InstallUserItem(view, 3, ImageItemProc, 0,
                    ImageSpec{kStatusImages, kStatusColorImages, kThermometerFrame, 1, depth});
    InstallUserItem(view, 4, ThermometerItem);
    return layout;
}

Int StatusItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        startTimer(view, kStatusTimer);
        if (!slotEmpty(*gState, gMySlot)) CopyState(*gState, *gPrev);
        setWeatherImage(panelOf(view), gPrev->weather);
        return 1;
    case kMsgUpdate: DrawStatus(view, true); return 1;
    case kMsgTimer: {
        const Int s = gStateCount & 0xFF;
        if (s == sShownState) return 1;
        sShownState = s;
        // This has to come before the copy, after which both states have the same weather and the
        // change would go unseen.
        if (gPrev->weather != gState->weather) setWeatherImage(panelOf(view), gState->weather);
        if (slotEmpty(*gState, gMySlot) || gState->mode == 0) return 1;
        CopyState(*gState, *gPrev);
        drawNow(view, [](const View& v) { DrawStatus(v, false); });
        return 1;
    }
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

Int ThermometerItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        sShownTemp = 0;
        startTimer(view, kStatusTimer);
        return 1;
    case kMsgUpdate: drawThermometer(view); return 1;
    case kMsgTimer:
        // gPrev changes when StatusItem copies the state, so the thermometer follows at its own
        // next timer message. Opening sets the level to 0, so it starts empty and fills on the
        // first pass.
        if (gPrev->temperature != sShownTemp) {
            sShownTemp = gPrev->temperature;
            drawNow(view, drawThermometer);
        }
        return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

// ---- The party panel --------------------------------------------------------------------------------------

Int PartyPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kPartyDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            view->style = gListStyle;
            return layout;
        }
        // Set before the items are installed, since they read the slot in their open messages. It
        // then stays fixed while the panel is open.
        sShownSlot = gMySlot;
        startTimer(view, kPartyTimer);
        InstallUserItem(view, 1, SuppliesItem);
        InstallUserItem(view, 2, PartyItem);
        InstallUserItem(view, 3, OccupationItem);
        return layout;
    case kMsgTimer: return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

Int SuppliesItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen: {
        startTimer(view, kPartyTimer);
        const Wagon& w = SlotWagon(*gState, sShownSlot);
        sShownSupply = w.supply;
        sShownMoney = w.money;
        return 1;
    }
    case kMsgUpdate: DrawSupplies(view); return 1;
    case kMsgTimer: {
        if (slotEmpty(*gState, sShownSlot)) return 1;
        const Wagon& w = SlotWagon(*gState, sShownSlot);
        Boolean changed = w.money != sShownMoney;
        for (Int i = 0; i < kSupplyCount; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if ((w.supply[k] & 0xFFFF) != (sShownSupply[k] & 0xFFFF)) changed = true;
        }
        // Stored even when nothing is drawn: in mode 0 new figures wait for the next update
        // message.
        sShownSupply = w.supply;
        sShownMoney = w.money;
        if (changed && gState->mode != 0) drawNow(view, DrawSupplies);
        return 1;
    }
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

Int PartyItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen: {
        startTimer(view, kPartyTimer);
        const Wagon& w = SlotWagon(*gState, sShownSlot);
        sShownHealth = w.health;
        // The head count is cut to the size of the arrays, because it bounds the loops over names
        // and illnesses here and in the timer.
        sShownPeople = std::clamp<Int>(w.people, 0, kPersons);
        // The first person's name is kept in the game state by slot; the others come from the
        // wagon, where person 1 is family entry 0.
        sShownNames[0] = gState->names[static_cast<std::size_t>(sShownSlot & 31)];
        for (Int i = 0; i < sShownPeople; ++i) {
            const auto k = static_cast<std::size_t>(i);
            sShownIllness[k] = w.illness[k];
            if (i >= 1) sShownNames[k] = w.family[k - 1];
        }
        return 1;
    }
    case kMsgUpdate: DrawParty(view); return 1;
    case kMsgTimer: {
        const Wagon& w = SlotWagon(*gState, sShownSlot);
        // The timer watches health and illnesses; names and head count stay as they were at
        // opening.
        Boolean changed = w.health != sShownHealth;
        for (Int i = 0; i < sShownPeople; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (w.illness[k] != sShownIllness[k]) changed = true;
            sShownIllness[k] = w.illness[k];
        }
        sShownHealth = w.health;
        if (changed) drawNow(view, DrawParty);
        return 1;
    }
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

Int OccupationItem(View view, Msg& msg)
{
    switch (msg.what) {
    // String numbers start at 1, occupations at 0. With no timer on this item, the value is read
    // again only at another open message.
    case kMsgOpen: sShownOccupation = SlotWagon(*gState, sShownSlot).occupation + 1; return 1;
    case kMsgUpdate: DrawOccupation(view); return 1;
    default: return 0;
    }
}

// MARK: Pace and rations

namespace {

constexpr Int kInfoItem = 4;
constexpr Int kNewsRations = 43;

Int choiceLayout(Int ditl) { return PanelLayout(1, 10, ditl); }

void bindOneButton(const View& view)
{
    BindOneButton(view);
    gCancelItem = 0;
}

Int myRations() { return SlotWagon(*gState, gMySlot).rations; }

void choosePace(Int pace)
{
    // Pace belongs to the whole train, whereas rations are compared with those of our own wagon.
    // Picking the current pace sends nothing; a new one goes out as an action and a command, and
    // gState is not written here.
    if (pace == gState->pace) {
        OpenPanel(SamePacePanel);
        return;
    }
    SendAction(kActionPace, pace);
    SendCommand(kCommandPace, pace, 0);
    ShowTravelScreen();
}

void chooseRations(Int rations)
{
    if (rations == myRations()) {
        OpenPanel(SameRationsPanel);
        return;
    }
    SendCommand(kCommandRations, rations, 0);
    ByteWriter w = newsHeader(kNewsRations);
    // Rations and slot share one byte: rations 2 from slot 3 give 2 * 32 + 3 = 67. The low five
    // bits hold slots 0 to 31, which leaves three bits for the rations.
    w.u8((rations << 5) + gMySlot);
    QueuePackets(kPacketNews, kBroadcast, w.bytes, 6, 0);
    ShowTravelScreen();
}

// A choice panel: item 4 its information panel, the buttons 1 to 3 the choices 0 to 2.
Int choicePanel(const Msg& msg, Int ditl, ViewProc info, void (*choose)(Int))
{
    if (msg.what == kMsgOpen) return choiceLayout(ditl);
    if (msg.what == kMsgClick) {
        // The item number is the low word of the parameter. Buttons count from 1 and choices from
        // 0, so button 3 picks choice 2. Clicks on other items do nothing.
        const Int item = msg.param & 0xFFFF;
        if (item == kInfoItem) OpenPanel(info);
        else if (item >= 1 && item <= 3) choose(item - 1);
    }
    return 1;
}

// The notice that a choice changes nothing: the name as placeholder 0, then back to the travel screen.
Int sameChoicePanel(const View& view, const Msg& msg, Int ditl, Bytes name)
{
    if (msg.what == kMsgOpen) {
        // The name is used only while the panel has no data, so the callers build it just for that
        // message and pass an empty one otherwise.
        if (!view->data.has_value()) {
            ParamText(name);
            bindOneButton(view);
        }
        return choiceLayout(ditl);
    }
    if (msg.what == kMsgClick) {
        ClearKeys();
        ShowTravelScreen();
    }
    return 1;
}

Int infoPanel(const View& view, const Msg& msg, Int ditl, ViewProc back)
{
    if (msg.what == kMsgOpen) {
        if (!view->data.has_value()) bindOneButton(view);
        view->style = gInfoStyle;
        return choiceLayout(ditl);
    }
    if (msg.what == kMsgClick) {
        ClearKeys();
        OpenPanel(back);
    }
    return 1;
}

} // namespace

Int PacePanel(View view, Msg& msg)
{
    (void)view;
    return choicePanel(msg, kPaceDITL, PaceInfoPanel, choosePace);
}

Int SamePacePanel(View view, Msg& msg)
{
    Bytes name;
    if (msg.what == kMsgOpen && !view->data.has_value()) {
        name = IndString(kPaceNames, gState->pace + 1);
        LowerFirst(name);
    }
    return sameChoicePanel(view, msg, kSamePaceDITL, name);
}

Int PaceInfoPanel(View view, Msg& msg) { return infoPanel(view, msg, kPaceInfoDITL, PacePanel); }

Int RationsPanel(View view, Msg& msg)
{
    (void)view;
    return choicePanel(msg, kRationsDITL, RationsInfoPanel, chooseRations);
}

Int SameRationsPanel(View view, Msg& msg)
{
    Bytes name;
    if (msg.what == kMsgOpen && !view->data.has_value()) {
        name = IndString(kRationNames, myRations() + 1);
        LowerString(name);
    }
    return sameChoicePanel(view, msg, kSameRationsDITL, name);
}

Int RationsInfoPanel(View view, Msg& msg) { return infoPanel(view, msg, kRationsInfoDITL, RationsPanel); }
void StatusResetForTesting()
{
    sShownState = sShownTemp = sBlink = sShownSlot = sShownOccupation = sShownPeople = sShownHealth = 0;
    sShownNames = {};
    sShownIllness = {};
    sShownSupply = {};
    sShownMoney = 0;
}
