/*
 * Turns a wagon's people, health, supplies and money into a score, draws it as a worked sum and
 * enters ranking scores into the legends. Control runs from ArrivalPanel to ScorePanel, then to
 * TrainScorePanel when the train has two slots or more, and back to the title; GameOverPanel goes
 * straight to the title. The score panels answer kMsgOpen in two passes: without view data they
 * compute gFinalScore and pick the layout, with it they install the items and fill in names.
 * gFinalScore and gLegendFile carry the result on to the click that enters the name.
 */
#include "Game/Score.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Log.h"
#include "Game/MenuItems.h"
#include "Game/Model.h"
#include "Game/Raft.h"
#include "Game/Status.h"
#include "Game/Utils.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include <algorithm>
#include <cstdint>

// Doubling keeps half multipliers whole: 7 stands for 3.5. The odd entries sit at indexes 5 to 7,
// and ScoreRows relies on that when it adds ".5", so a change to these values must be matched
// there.
const std::array<Int, 8> gOccupationBonus{2, 4, 4, 2, 6, 3, 5, 7};
Int gFinalScore = 0;
Int gFirstWagon = 0;

namespace {

constexpr Int kGameOverTimer = 60;

// Entry numbers in the kScoreWords list, counted from 1. The plural rows 11 to 17 and the singular
// rows 18 to 24 hold the same seven goods in the same order, which lets rowEntry reach either with
// one row offset.
constexpr Int kTotalWord = 4;
constexpr Int kWagonWord = 5;
constexpr Int kBonusWord = 6;
constexpr Int kNameColon = 7;
constexpr Int kSlotsWord = 8;
constexpr Int kAverageWord = 9;
constexpr Int kSumWord = 10;
constexpr Int kPluralRows = 11;   // people, yokes, parts, clothing, bullets, food, dollars
constexpr Int kSingularRows = 18;
constexpr Int kArrivalLine = 25;
constexpr Int kPersonLine = 26;
constexpr Int kPeopleLine = 27;
// These four index kConfigStrings, not kScoreWords, so the 18 here does not clash with
// kSingularRows.
constexpr Int kWagonNamedDefault = 18;
constexpr Int kTrainNamedDefault = 19;
constexpr Int kCaptainsTrain = 20;
constexpr Int kOthersTrain = 21;

constexpr Int kNameChars = 26;
constexpr Int kNameWidth = 240;
constexpr Int kScoreSize = 12;
constexpr Int kPointsColumn = 60;  // the points stand right of the labels' end
constexpr Int kOutlineFace = 8;
// A Mac Roman character code, handed to DrawChar as it is; in another encoding the same number
// would be another sign.
constexpr Int kDivisionSign = 214;

Bytes commas(Int value)
{
    Bytes s;
    NumToCommas(value, s);
    return s;
}

// Appends the characters of a length-prefixed text, cut at 255.
void append(Bytes& text, const Bytes& more) { text = JoinStrings(text, more); }

// The health word of a wagon, in small letters.
Bytes healthWord(const Wagon& w)
{
    // Health falls into steps of 35, and the list counts from 1: health 34 gives entry 1, 35 gives
    // entry 2, 70 gives entry 3. The points per person in WagonScore fall at the same steps.
    Bytes word = IndString(kHealthWords, w.health / 35 + 1);
    LowerString(word);
    return word;
}

// The sum of every slot's score, wrapped to 32 bits as the average takes it.
std::uint32_t trainSum()
{
    std::uint32_t sum = 0;
    for (Int s = 0; s < gState->slots; ++s) sum += static_cast<std::uint32_t>(WagonScore(s));
    return sum;
}

// Empty slots add 0 to the sum but still count in the divisor: slots scoring 3000, 0 and 1500
// average 4500 / 3 = 1500. The remainder is dropped, and a train with no slots gives 0 instead of
// dividing by zero.
Int trainAverage()
{
    return gState->slots > 0 ? static_cast<Int>(trainSum() / static_cast<std::uint32_t>(gState->slots)) : 0;
}

// The measures every score item draws with, taken at size 12 in the item's style.
struct Measures {
    // Ascent, descent and leading of the font, as GetFontInfo reports them.
    Int a = 0;
    Int d = 0;
    Int l = 0;
    // The step from one line to the next, a + d + l.
    Int L = 0;
    // R is the item's right edge, where the points end; E, kPointsColumn further left, is where
    // the labels end; w is the width of the digit 0 and sets the signs and rules off from the
    // labels.
    Int R = 0;
    Int E = 0;
    Int w = 0;
};

// Applies the item's style at size 12 and saves what it changes; restores both when it ends.
class ScoreScope {
public:
    // The order matters: the pen is saved before any drawing, the style goes on before the size
    // that overrides it, and GetFontInfo comes last because it measures whatever font the port
    // holds at that moment.
    explicit ScoreScope(const View& item)
    {
        GetPenState(pen_);
        SetTextStyle(item, text_);
        TextSize(kScoreSize);
        FontInfo info;
        GetFontInfo(info);
        m.a = info.ascent;
        m.d = info.descent;
        m.l = info.leading;
        m.L = m.a + m.d + m.l;
        m.R = item->r.right;
        m.E = m.R - kPointsColumn;
        m.w = CharWidth('0');
    }
    ~ScoreScope()
    {
        SetTextStyle(nullptr, text_);
        SetPenState(pen_);
    }
    // A copy would restore the port a second time when it ended, so copying is ruled out.
    ScoreScope(const ScoreScope&) = delete;
    ScoreScope& operator=(const ScoreScope&) = delete;

    Measures m;

private:
    PenState pen_{};
    TextStyleRec text_{};
};

void drawEndingAt(const Bytes& text, Int right, Int baseline)
{
    // QuickDraw draws rightwards from the pen, so the text's width is taken off first: 40 pixels
    // of text ending at 300 start at 260. The width depends on the current face and size, which
    // must be set before the call.
    MoveTo(right - StringWidth(text), baseline);
    DrawString(text);
}

// A sign at (E + w) and the rule under that row, from E + w to R.
void drawRule(const Measures& m, Int sign, Int baseline)
{
    MoveTo(m.E + m.w, baseline);
    DrawChar(sign);
    // LineTo draws with the port's pen size and pattern, so the pen is reset first; ScoreScope
    // gives the caller's pen back later.
    PenNormal();
    MoveTo(m.E + m.w, baseline + m.d);
    LineTo(m.R, baseline + m.d);
}

// The entry of a goods row: singular for a count of 1.
Int rowEntry(Int count, Int row) { return (count == 1 ? kSingularRows : kPluralRows) + row; }

// A score item's lines go into the log text once per showing: the first draw marks the item.
bool firstDraw(const View& item)
{
    // any_cast yields null when the data is empty or holds another type, and both count as a first
    // draw. Marking replaces what the item's data held, so a score item can't keep anything else
    // there.
    const Int* mark = std::any_cast<Int>(&item->data);
    if (mark && *mark == 1) return false;
    item->data = Int{1};
    return true;
}

// Without a log text the line is dropped silently, so callers need no check of their own.
void logLine(const Bytes& text)
{
    if (gLogTE) LogAppendString(gLogTE, text, true);
}

// The count followed by an entry of the score words, with its word and its points per unit.
Bytes rowLabel(Int count, Int entryIndex, const Bytes& perUnit, const Bytes& word = Bytes{0})
{
    // Parameter 0 takes the word and parameter 1 the points per unit. A row without a word passes
    // an empty Pascal string, a lone zero length byte.
    Bytes label = commas(count);
    Bytes entry = IndString(kScoreWords, entryIndex);
    FillParam(entry, 0, word);
    FillParam(entry, 1, perUnit);
    append(label, entry);
    return label;
}

void drawScore(const View& item)
{
    // The slot is turned into a wagon index through gPrev's order, while the wagon's values come
    // from gState. The masks hold both indexes to 0 to 31.
    const Wagon& W = *gState->wagon[static_cast<std::size_t>(gPrev->order[static_cast<std::size_t>(gMySlot & 31)] & 31)];
    const std::array<ScoreRow, kScoreRows> rows = ScoreRows(W);
    ScoreScope scope(item);
    const Measures& m = scope.m;
    Int y = item->r.top + m.a + m.l;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows 8 to 10 step 2 pixels further, which leaves room for the rules that drawRule puts
        // at the descent line under rows 7 and 9. With L at 16 the steps are 16 and then 18.
        if (i > 0) y += i < 8 ? m.L : m.L + 2;
        drawEndingAt(rows[i].points, m.R, y);
        drawEndingAt(rows[i].label, m.E, y);
        // The signs make the sheet read as arithmetic: rows 0 to 7 add up to row 8, and row 8
        // times row 9 gives row 10.
        if (i == 7) drawRule(m, '+', y);
        if (i == 9) drawRule(m, 'x', y);
    }

    if (firstDraw(item)) {
        Bytes people = commas(W.people);
        Bytes entry = IndString(kScoreWords, W.people == 1 ? kPersonLine : kPeopleLine);
        FillParam(entry, 0, healthWord(W));
        append(people, entry);
        logLine(people);
        Bytes line = rows[10].label;
        append(line, rows[10].points);
        logLine(line);
    }
}

// The slots count divided into the sum, and the average under it; answers nothing.
void drawAverage(const View& item, const Measures& m, Int baseline)
{
    // The divisor belongs directly under the sum, so the caller passes the baseline one line below
    // the sum it has just drawn.
    drawEndingAt(commas(gState->slots), m.R, baseline);
    drawEndingAt(IndString(kScoreWords, kSlotsWord), m.E, baseline);
    drawRule(m, kDivisionSign, baseline);
    baseline += m.L + 2;
    const Bytes averageWord = IndString(kScoreWords, kAverageWord);
    const Bytes average = commas(trainAverage());
    drawEndingAt(averageWord, m.E, baseline);
    drawEndingAt(average, m.R, baseline);
    if (firstDraw(item)) {
        Bytes line = averageWord;
        append(line, average);
        logLine(line);
    }
}

void drawTrainList(const View& item)
{
    ScoreScope scope(item);
    const Measures& m = scope.m;
    const Int H = item->r.bottom - item->r.top;
    const Int n = static_cast<std::int8_t>(gState->wagons & 0xFF);
    // The block is centred by half the height left over from n wagon lines and three more for the
    // sum, the slots and the average. With H 200, L 16 and n 5 that is (200 - 128 + 4) / 2 = 38
    // pixels down.
    Int y = item->r.top + m.a + m.l + (H - m.L * (n + 3) + 4) / 2;
    Int sum = 0;
    for (Int s = 0; s < gState->slots; ++s) {
        if (gState->order[static_cast<std::size_t>(s & 31)] == kNone) continue;
        const Int face = thePort->txFace;
        // The player's own wagon stands out in outline; the face is put back after the row so that
        // the next one is drawn plain.
        if (s == gMySlot) TextFace(face | kOutlineFace);
        const Int score = WagonScore(s);
        Bytes name;
        WagonName(name, s);
        append(name, IndString(kScoreWords, kNameColon));
        drawEndingAt(commas(score), m.R, y);
        drawEndingAt(name, m.E, y);
        TextFace(face);
        sum += score;
        y += m.L;
    }
    // y has already moved past the last wagon's row, and the rule belongs under that row, so one
    // step is taken back.
    const Int last = y - m.L;
    drawRule(m, '+', last);
    drawEndingAt(commas(sum), m.R, last + m.L + 2);
    drawAverage(item, m, last + m.L + 2 + m.L);
}

void drawTrainTotal(const View& item)
{
    ScoreScope scope(item);
    const Measures& m = scope.m;
    const Int H = item->r.bottom - item->r.top;
    const Int y0 = item->r.top + m.a + m.l + (H - 3 * m.L + 2) / 2;
    const Int y = y0 + m.L + 2;
    // The wrapped sum is shown as a signed number, whereas trainAverage divides it unsigned; the
    // two agree while the sum stays below 2^31.
    drawEndingAt(commas(static_cast<Int>(static_cast<std::int32_t>(trainSum()))), m.R, y);
    drawEndingAt(IndString(kScoreWords, kSumWord), m.E, y);
    drawAverage(item, m, y + m.L);
}

Int drawOnly(const View& item, const Msg& msg, void (*draw)(const View&))
{
    if (msg.what != kMsgUpdate) return 0;
    draw(item);
    return 1;
}

// The arrival date as ^0: month day, year.
void arrivalDate()
{
    // The month serves as the entry number without an added 1, so it must count from 1. The year
    // is masked to 16 bits to keep a sign extension out of the text.
    Bytes date = IndString(kMonthNames, gPrev->month);
    append(date, pstr(" "));
    Bytes number;
    NumToString(gPrev->day, number);
    append(date, number);
    append(date, pstr(", "));
    NumToString(gPrev->year & 0xFFFF, number);
    append(date, number);
    ParamText(date);
}

// Return and the outline on the first button, no cancel, letters up to 26 characters, no cycling between
// fields.
void bindReturnKeys(const View& panel)
{
    BindNoticeKeys(panel, 1);
    gTENumeric = 0;
    gTEMaxChars = kNameChars;
    gEditItems = 0;
}

// The score screens' keys: a name of at most 240 pixels besides.
void bindNameKeys(const View& panel)
{
    bindReturnKeys(panel);
    // The limit is a global that outlives the panel, so both score panels switch it off in their
    // click handling before they move on.
    gTELimitWidth = true;
    gTEMaxWidth = kNameWidth;
}

// A journey that has ended can be neither left nor saved.
void disableJourneyItems()
{
    MenuHandle file = GetMHandle(kFileMenu);
    DisableItem(file, kExitItem);
    DisableItem(file, kSaveItem);
}

// Item n shows the first frame of an 'Imag'.
void installPicture(const View& panel, Int n, Int images)
{
    // The second id is that of the colour images, which must lie exactly kColorOffset above the
    // first. The depth is capped at 8, so a 32-bit screen passes 8 and a 1-bit screen passes 1.
    InstallUserItem(panel, n, ImageItemProc, 0, ImageSpec{images, images + kColorOffset, 0, 1, std::min<Int>(gScreenDepth, 8)});
}

// The name of item 3, or the list's default when it is empty, entered with gFinalScore into the table
// gLegendFile through the configuration's update protocol.
void enterLegend(const View& panel, Int defaultName)
{
    Bytes name;
    GetItemText(panel, 3, name);
    if (name.empty() || name[0] == 0) GetIndString(name, kConfigStrings, defaultName);
    // The table is fetched again once the configuration is open for update, so the entry joins
    // what is stored now and not the copy loaded when the panel opened. Adding before that fetch
    // would lose the entry.
    OpenConfigForUpdate();
    setLegends(GetLegends(gLegendFile));
    AddLegend(gFinalScore, name);
    WriteLegends(gLegendFile, legendBytes());
    CloseConfig();
}

void setItemChars(const View& panel, Int n, const Bytes& text)
{
    // SetItemText takes bare characters with a count, so the length byte of the Pascal string has
    // to come off.
    const Bytes chars = pstrChars(text);
    SetItemText(panel, n, chars, static_cast<Int>(chars.size()));
}

} // namespace

Int WagonScore(Int slot)
{
    const GameState& s = *gState;
    if (s.order[static_cast<std::size_t>(slot & 31)] == kNone) return 0;
    const Wagon& W = SlotWagon(s, slot);
    // Each person is worth 500 points up to health 34, 400 up to 69, and 100 less for each further
    // step of 35.
    const Int per = 500 - 100 * (W.health / 35);
    // Four people at health 40 give 1600, the wagon 50, 5 oxen 3 yokes or 12, 3 clothing 6, 120
    // bullets 2, 2 parts 4, 260 food 10 and 11500 money 23: 1707 in all. Each division drops its
    // own remainder before the sum.
    const Int points = W.people * per + 50 + ((W.supply[kSupplyOxen] + 1) / 2) * 4 + 2 * W.supply[kSupplyClothing] +
                       W.supply[kSupplyBullets] / 50 +
                       2 * (W.supply[kSupplyWheels] + W.supply[kSupplyAxles] + W.supply[kSupplyTongues]) +
                       W.supply[kSupplyFood] / 25 + W.money / 500;
    // The table holds doubled multipliers, so the product is halved, with 1 added to round a half
    // up: 1707 times 3 is 5121, and 5122 / 2 gives 2561.
    return (points * gOccupationBonus[static_cast<std::size_t>(W.occupation & 7)] + 1) / 2;
}

// Works out the same terms as WagonScore a second time, for display. A rule changed in one must be
// changed in the other, or the total on the sheet will differ from the score that goes into the
// legends.
std::array<ScoreRow, kScoreRows> ScoreRows(const Wagon& W)
{
    const Int per = 500 - 100 * (W.health / 35);
    const Int yokes = (W.supply[kSupplyOxen] + 1) / 2;
    const Int parts = W.supply[kSupplyWheels] + W.supply[kSupplyAxles] + W.supply[kSupplyTongues];
    const Int clothing = W.supply[kSupplyClothing];
    const Int bullets = W.supply[kSupplyBullets];
    const Int food = W.supply[kSupplyFood];
    // Money is held in hundredths. The label shows whole dollars, but the points come from the
    // full amount: 1299 reads as 12 dollars and earns 1299 / 500 = 2 points.
    const Int dollars = W.money / 100;
    const std::array<std::pair<Int, Bytes>, 8> goods{{
        {W.people * per, rowLabel(W.people, rowEntry(W.people, 0), commas(per), healthWord(W))},
        {50, rowLabel(1, kWagonWord, commas(50))},
        {yokes * 4, rowLabel(yokes, rowEntry(yokes, 1), commas(4))},
        {parts * 2, rowLabel(parts, rowEntry(parts, 2), commas(2))},
        {clothing * 2, rowLabel(clothing, rowEntry(clothing, 3), commas(2))},
        {bullets / 50, rowLabel(bullets, rowEntry(bullets, 4), commas(50))},
        {food / 25, rowLabel(food, rowEntry(food, 5), commas(25))},
        {W.money / 500, rowLabel(dollars, rowEntry(dollars, 6), commas(5))},
    }};
    std::array<ScoreRow, kScoreRows> rows;
    Int sum = 0;
    for (std::size_t i = 0; i < goods.size(); ++i) {
        rows[i] = ScoreRow{goods[i].second, commas(goods[i].first)};
        sum += goods[i].first;
    }
    rows[8] = ScoreRow{Bytes{0}, commas(sum)};
    const Int occupation = W.occupation & 7;
    const Int bonus = gOccupationBonus[static_cast<std::size_t>(occupation)];
    // Undoes the doubling for display: occupation 7 has bonus 7, so 7 / 2 = 3 and ".5" make 3.5,
    // while occupation 4 has bonus 6 and shows a plain 3.
    Bytes times = commas(bonus / 2);
    if (occupation >= 5) append(times, pstr(".5"));
    Bytes trade = IndString(kOccupationNames, occupation + 1);
    append(trade, IndString(kScoreWords, kBonusWord));
    rows[9] = ScoreRow{trade, times};
    rows[10] = ScoreRow{IndString(kScoreWords, kTotalWord), commas((sum * bonus + 1) / 2)};
    return rows;
}

Int ScoreItem(View view, Msg& msg) { return drawOnly(view, msg, drawScore); }
Int TrainScoreList(View view, Msg& msg) { return drawOnly(view, msg, drawTrainList); }
Int TrainScoreTotal(View view, Msg& msg) { return drawOnly(view, msg, drawTrainTotal); }

Int ScorePanel(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            view->style = gDefaultStyle;
            gLegendFile = 0;
            // The table must be loaded before LegendRank is asked about the score. A score without
            // a rank becomes 0, which picks the layout without a name and keeps the click from
            // entering it.
            setLegends(ReadLegends(0));
            gFinalScore = WagonScore(gMySlot);
            arrivalDate();
            if (LegendRank(gFinalScore) < 0) gFinalScore = 0;
        } else {
            InstallUserItem(view, 2, ScoreItem, 0);
            if (gFinalScore > 0) setItemChars(view, 3, gPrev->names[static_cast<std::size_t>(gMySlot & 31)]);
            bindNameKeys(view);
        }
        return PanelLayout(1, 13, gFinalScore > 0 ? kScoreRanksDITL : kScoreDITL);
    case kMsgClick:
        if ((msg.param & 0xFFFF) != 1) return 1;
        ClearKeys();
        if (gFinalScore > 0) enterLegend(view, kWagonNamedDefault);
        gTELimitWidth = false;
        // A train of fewer than two slots has no train score to show, so the title follows at
        // once.
        if (gState->slots < 2) ToTitle();
        else OpenPanel(TrainScorePanel);
        return 1;
    default: return 0;
    }
}

Int TrainScorePanel(View view, Msg& msg)
{
    const GameState& s = *gState;
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            view->style = gDefaultStyle;
            gLegendFile = 1;
            setLegends(ReadLegends(1));
            gFinalScore = trainAverage();
            // Stays at the slots count, one past the last slot, when no slot holds a wagon.
            gFirstWagon = s.slots;
            for (Int slot = 0; slot < s.slots; ++slot) {
                if (s.order[static_cast<std::size_t>(slot & 31)] == kNone) continue;
                gFirstWagon = slot;
                break;
            }
            if (LegendRank(gFinalScore) < 0) {
                // Three outcomes share gFinalScore: -1 for an average that does not rank, 0 for
                // one that another machine enters, and a positive score on the machine that enters
                // it. That is the captain's or, without a captain, the first wagon's, so the train
                // isn't entered once per machine.
                gFinalScore = -1;
            } else if (!(s.wagons == 1 || gMySlot == gPrev->captain ||
                         (gPrev->captain == kNone && gFirstWagon == gMySlot))) {
                gFinalScore = 0;
            }
        } else {
            InstallUserItem(view, 2, s.wagons > 8 ? TrainScoreTotal : TrainScoreList, 0);
            const Int captain = gPrev->captain;
            // When this machine enters the score for a train without a captain, no name is filled
            // in, and enterLegend falls back on kTrainNamedDefault if the player types none.
            if (gFinalScore >= 0 && (gFinalScore == 0 || captain != kNone)) {
                Bytes name;
                WagonName(name, captain != kNone ? captain : gFirstWagon);
                append(name, IndString(kConfigStrings, gFinalScore == 0 ? kOthersTrain : kCaptainsTrain));
                setItemChars(view, 3, name);
            }
            bindNameKeys(view);
        }
        return PanelLayout(1, 13, gFinalScore < 0 ? kTrainScoreDITL : gFinalScore == 0 ? kTrainOtherNamesDITL : kTrainNamesDITL);
    case kMsgClick:
        if ((msg.param & 0xFFFF) != 1) return 1;
        ClearKeys();
        if (gFinalScore >= 1) enterLegend(view, kTrainNamedDefault);
        gTELimitWidth = false;
        ToTitle();
        return 1;
    default: return 0;
    }
}

Int ArrivalPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 13, kArrivalDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            disableJourneyItems();
            EnableItem(GetMHandle(kFileMenu), kExportItem);
            return layout;
        }
        // The raft's arrival notice lies in a higher layer and would cover the arrival.
        ClosePanel(ArrivingPanel);
        installPicture(view, 1, kArrivalImages);
        ClearKeys();
        bindReturnKeys(view);
        // The bindings are pushed and then made again, so that one set is kept for the return from
        // a panel opened above while the other serves this one.
        PushKeys();
        bindReturnKeys(view);
        logLine(IndString(kScoreWords, kArrivalLine));
        return layout;
    case kMsgClick:
        if ((msg.param & 0xFFFF) == 2) OpenPanel(ScorePanel);
        return 1;
    case kMsgClose:
        ClearKeys();
        return 1;
    default: return 0;
    }
}

Int GameOverPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(3, 13, kGameOverDITL);
    switch (msg.what) {
    case kMsgOpen:
        gMourning = false;
        if (!view->data.has_value()) {
            disableJourneyItems();
            return layout;
        }
        InstallUserItem(view, 4, FrameItem, 0, qd.black);
        installPicture(view, 3, kGameOverImages);
        // The timer is tied to this view, so kMsgClose has to remove it before the view is gone.
        // That branch also goes to the title, which covers a closing that did not start with a
        // click.
        AddTimer(view, kGameOverTimer);
        return layout;
    case kMsgClick:
        ClosePanel(GameOverPanel);
        ToTitle();
        return 1;
    case kMsgClose:
        gMourning = false;
        ToTitle();
        RemoveTimer(view);
        return 1;
    default: return 0;
    }
}
