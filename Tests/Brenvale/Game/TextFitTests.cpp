// Every text of both resource files laid out by TextEdit, in the style it is drawn with, against its box:
// the static texts of every dialog and panel (placeholders filled with the longest value the game puts
// there), the one-line fields, the words the status column draws into fixed widths and the legends'
// columns.
#include "CoreFixture.h"

#include "Game/Guide.h"
#include "Game/Log.h"
#include "Game/Raft.h"
#include "Game/River.h"
#include "Game/Score.h"
#include "Game/Setup.h"
#include "Game/Status.h"
#include "Game/Store.h"
#include "Game/Talk.h"
#include "Game/Title.h"
#include "Game/Trade.h"
#include "Game/Travel.h"
#include "Game/Utils.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/TextEdit.h"

#include <map>
#include <set>

namespace {

using namespace core_test;

// The name the score panel accepts, and the widest ten-letter name of the party fields.
constexpr Int kLegendNameWidth = 240;
const std::string kWideName = "WWWWWWWWWW";

// The system font, as the Dialog Manager draws a modal dialog's texts.
const TextStyleRec kDialogStyle{0, 0, 1, 12, 0};

// Panels that draw in another style than the root's, and items restyled by their panel.
const std::map<Int, TextStyleRec> kPanelStyles{
    {kPartyDITL, gListStyle},       {kRiverDITL, gListStyle},           {kResultLossesDITL, gListStyle},
    {kRaftDITL, gListStyle},        {kRiverInfoDITL, gInfoStyle},       {kPaceInfoDITL, gInfoStyle},
    {kRationsInfoDITL, gInfoStyle}, {kOccupationsInfoDITL, gInfoStyle}, {kStoreDITL, {kTextFont, 0, 0, 12, 0}},
};
const std::map<std::pair<Int, Int>, TextStyleRec> kItemStyles{
    {{kStoreDITL, 2}, {kTextFont, 1, 0, 14, 1}},   {{kStoreDITL, 10}, {kTextFont, 1, 0, 12, -1}},
    {{kStoreDITL, 11}, {kTextFont, 1, 0, 12, -1}}, {{kStoreDITL, 12}, {kTextFont, 1, 0, 12, -1}},
    {{kStoreDITL, 14}, {kTextFont, 1, 0, 12, -1}}, {{kStoreDITL, 26}, {kTextFont, 1, 0, 12, -1}},
    {{kStoreDITL, 28}, {kTextFont, 1, 0, 12, 0}},  {{kStoreDITL, 29}, {kTextFont, 1, 0, 12, 0}},
    {{kBookDITL, 3}, {kTextFont, 0, 1, 12, 0}},    {{kBookDITL, 4}, {kTextFont, 0, 1, 14, 0}},
    {{kToDITL, 3}, {kTextFont, 0, 1, 12, 0}},      {{kToDITL, 4}, {kTextFont, 0, 1, 14, 0}},
    {{kLogPanelItems, 1}, {kTextFont, 1, 1, 12, 0}},
};

// Panels whose fields take figures only: a field there holds the height of a figure.
const std::set<Int> kFigureFields{kStoreDITL, kRestDITL, kWantDITL};

void useStyle(const TextStyleRec& s)
{
    TextFont(s.font);
    TextFace(s.face);
    TextMode(s.mode);
    TextSize(s.size);
}

std::vector<Bytes> entries(Int list)
{
    std::vector<Bytes> out;
    const Handle h = GetResource(os("STR#"), list);
    const Int n = h ? h->u16(0) : 0;
    for (Int i = 1; i <= n; ++i) out.push_back(pstrChars(IndString(list, i)));
    return out;
}

Bytes chars(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes widest(const std::vector<Bytes>& candidates)
{
    Bytes best;
    Int most = -1;
    for (const Bytes& c : candidates) {
        const Int w = TextWidth(c, 0, static_cast<Int>(c.size()));
        if (w > most) most = w, best = c;
    }
    return best;
}

std::string shown(const Bytes& b) { return std::string(b.begin(), b.end()); }

class TextFitTest : public CoreTest {
protected:
    // What each placeholder of a panel may hold, widest first chosen in the item's style.
    std::map<Int, std::array<std::vector<Bytes>, 4>> placeholders()
    {
        std::vector<Bytes> landmarks = entries(kLandmarkNames);
        std::vector<Bytes> dates;
        for (const Bytes& m : entries(kMonthNames)) dates.push_back(join(m, chars(" 30, 1848")));
        Bytes money;
        CentsToString(999999, money);
        std::vector<Bytes> storeNames = landmarks;
        storeNames.push_back(pstrChars(IndString(kMoneyWords, 2)));
        std::vector<Bytes> goods;
        for (Int i = 1; i <= 15; ++i) goods.push_back(pstrChars(IndString(kGoodsWords, i)));
        std::map<Int, std::array<std::vector<Bytes>, 4>> out;
        std::vector<Bytes> mourning = landmarks;
        for (const Bytes& m : entries(kMourningTexts)) mourning.push_back(m);
        out[kLandmarkNameDITL][0] = mourning;
        out[kStoreDITL][0] = storeNames;
        out[kStoreDITL][1] = {pstrChars(money)};
        out[kStoreDITL][2] = {pstrChars(IndString(kMoneyWords, 3)), pstrChars(IndString(kMoneyWords, 4))};
        out[kScoreRanksDITL][0] = dates;
        out[kScoreDITL] = out[kScoreRanksDITL];
        out[kTooManyDITL][0] = {chars("1,980")};
        out[kTooManyDITL][1] = {Bytes{}, pstrChars(IndString(kGoodsWords, 16))};
        out[kTooManyDITL][2] = goods;
        out[kTooManyOxenDITL] = out[kTooManyDITL];
        out[kSamePaceDITL][0] = entries(kPaceNames);
        out[kSameRationsDITL][0] = entries(kRationNames);
        out[kCantContinueDITL][0] = {chars(kWideName)};
        return out;
    }

    static Bytes join(Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The text with ^0 to ^3 replaced by the widest value each may hold; nothing when a placeholder's
    // values are unknown (a whole message chosen elsewhere).
    static std::optional<Bytes> expand(const Bytes& text, const std::array<std::vector<Bytes>, 4>* values)
    {
        Bytes out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
                const std::size_t n = text[i + 1] - '0';
                if (!values || (*values)[n].empty()) return std::nullopt;
                const Bytes w = widest((*values)[n]);
                out.insert(out.end(), w.begin(), w.end());
                ++i;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    // Lays the text out in the box as TextBox does; a fault in words, or nothing.
    static std::string fault(const Bytes& text, const Rect& box)
    {
        TERec te(box, box, thePort);
        te.hText = makeHandle(text);
        te.calc();
        FontInfo info;
        GetFontInfo(info);
        const Int lines = te.nLines();
        const Int need = (lines - 1) * te.lineHeight + info.ascent + info.descent;
        if (lines > 0 && need > box.height())
            return std::to_string(lines) + " lines need " + std::to_string(need) + " pixels, the box is " + std::to_string(box.height());
        for (Int l = 0; l < lines; ++l) {
            const Int from = te.lineStarts[static_cast<std::size_t>(l)];
            const Int w = te.width(from, te.visibleEnd(l));
            if (w > box.width()) return "line " + std::to_string(l + 1) + " is " + std::to_string(w) + " pixels wide, the box " + std::to_string(box.width());
            // A line that starts inside a word: the word did not fit a line of its own.
            if (l > 0 && from > 0 && text[static_cast<std::size_t>(from - 1)] != ' ' && text[static_cast<std::size_t>(from - 1)] != '\r' &&
                text[static_cast<std::size_t>(from - 1)] != '-')
                return "a word is broken at line " + std::to_string(l + 1);
        }
        return {};
    }
};

TEST_F(TextFitTest, TextsFitTheirBoxes)
{
    openWindow();
    SetPort(gWindow);
    const auto values = placeholders();
    std::vector<std::string> faults;
    auto check = [&](const std::string& where, const Bytes& text, const Rect& box) {
        const std::string f = fault(text, box);
        if (!f.empty()) faults.push_back(where + " \"" + shown(text) + "\": " + f);
    };

    ResourceManager::shared().resetForTesting();
    std::vector<Int> files{ResourceManager::shared().open(BV_BINARY_DIR "/Resources/System.rsrc"),
                           ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc")};
    // Item lists shown by the Dialog Manager, in the system font.
    std::set<Int> dialogs;
    for (Int file : files) {
        UseResFile(file);
        for (auto [type, at] : {std::pair{"DLOG", 18}, {"ALRT", 8}}) {
            for (Int i = 1; i <= Count1Resources(os(type)); ++i)
                if (const Handle h = Get1IndResource(os(type), i)) dialogs.insert(h->s16(at));
        }
    }
    Int checked = 0;
    for (Int file : files) {
        UseResFile(file);
        for (Int i = 1; i <= Count1Resources(os("DITL")); ++i) {
            const Handle ditl = Get1IndResource(os("DITL"), i);
            Int id = 0;
            ResType type = 0;
            Bytes name;
            GetResInfo(ditl, id, type, name);
            const bool dialog = dialogs.contains(id);
            const auto panel = kPanelStyles.find(id);
            const TextStyleRec panelStyle = dialog ? kDialogStyle : panel != kPanelStyles.end() ? panel->second : gDefaultStyle;
            const auto known = values.find(id);
            const Int count = ditl->u16(0) + 1;
            Int offset = 2;
            for (Int n = 1; n <= count && ditl->has(offset, 14); ++n) {
                const Rect box = ditl->rect(offset + 4);
                const Int kind = ditl->s8(offset + 12) & 0x7F;
                const Int len = ditl->u8(offset + 13);
                Bytes text;
                for (Int k = 0; k < len; ++k) text.push_back(static_cast<std::uint8_t>(ditl->u8(offset + 14 + k)));
                offset += 14 + len + (len & 1);
                const auto item = kItemStyles.find({id, n});
                useStyle(item != kItemStyles.end() ? item->second : panelStyle);
                const std::string where = "DITL " + std::to_string(id) + " item " + std::to_string(n);
                if (kind == 8) {
                    const auto expanded = expand(text, known != values.end() ? &known->second : nullptr);
                    if (!expanded) continue;
                    check(where, *expanded, box);
                    ++checked;
                } else if (kind == 16) {
                    // A field holds one line of its own style whole, descenders too.
                    FontInfo info;
                    GetFontInfo(info);
                    const Int need = kFigureFields.contains(id) ? info.ascent : info.ascent + info.descent;
                    if (need > box.height())
                        faults.push_back(where + ": a field of " + std::to_string(box.height()) + " pixels for a line of " +
                                         std::to_string(need));
                }
            }
        }
    }
    EXPECT_GT(checked, 50);

    UseResFile(files.back());
    // The status column's words, in its style: each weather line within its width, the two lines apart.
    useStyle(gListStyle);
    FontInfo info;
    GetFontInfo(info);
    // The column's frame lies just outside it: a word needs a pixel clear on either side.
    for (const Bytes& w : entries(kWeatherWords)) check("weather word", w, {0, 0, 100, kWeatherWidth - 2});
    if (kWeatherBaseline2 - kWeatherBaseline1 < info.ascent + info.descent) faults.push_back("the weather lines overlap");
    // The values end at 116 after erasing from the band's left: pace 60, rations 60, health 56, doing 40.
    const std::vector<Bytes> paces = entries(kPaceNames);
    for (std::size_t k = 0; k < paces.size(); ++k) check("pace or doing word", paces[k], {0, 0, 100, k < 3 ? 56 : 76});
    for (const Bytes& w : entries(kRationNames)) check("rations word", w, {0, 0, 100, 56});
    for (const Bytes& w : entries(kHealthWords)) check("health word", w, {0, 0, 100, 60});
    // The party panel's state words run from the middle of its 112-pixel people item.
    for (const Bytes& w : entries(kIllnessWords)) check("illness word", w, {0, 0, 100, 56});
    for (const Bytes& w : entries(kLandmarkNames)) {
        useStyle(gDefaultStyle);
        check("landmark name", w, {0, 0, 100, 262});
    }

    // The legends: the widest name the score panel takes ends before the ratings, and the widest rating
    // before the widest points.
    const Handle legends = GetResource(os("DITL"), kLegendsDITL);
    ASSERT_TRUE(legends);
    Int offset = 2;
    for (Int n = 1; n < 4; ++n) offset += 14 + legends->u8(offset + 13) + (legends->u8(offset + 13) & 1);
    const Rect list = legends->rect(offset + 4);
    useStyle(gDefaultStyle);
    GetFontInfo(info);
    const Int nameColumn = list.right - 150 - (list.left + 2 * info.widMax);
    if (nameColumn < kLegendNameWidth + 6)
        faults.push_back("legends: a name column of " + std::to_string(nameColumn) + " pixels for names of " + std::to_string(kLegendNameWidth));
    Bytes points;
    NumToCommas(99999, points);
    const Int ratingColumn = 150 - StringWidth(points);
    for (Int k = 1; k <= 3; ++k) {
        const Bytes r = pstrChars(IndString(kScoreWords, k));
        if (TextWidth(r, 0, static_cast<Int>(r.size())) + 6 > ratingColumn) faults.push_back("legends: the rating \"" + shown(r) + "\" meets the points");
    }

    // The store's cost column: the total of the largest counts its fields take (two figures, one for the
    // parts, four for food) at the dearest fort, with its dollar sign.
    constexpr std::array<Int, kSupplyCount> kMostCounts{99, 99, 99, 9, 9, 9, 9999};
    const Int markup = *std::max_element(gPriceMarkup.begin(), gPriceMarkup.end());
    Int total = 0;
    for (std::size_t k = 0; k < kMostCounts.size(); ++k) total += gTradeValue[k] * kMostCounts[k] * markup / 100;
    Bytes cost;
    CentsToString(total, cost);
    cost = join(Bytes{'$'}, pstrChars(cost));
    useStyle(kPanelStyles.at(kStoreDITL));
    const Handle store = GetResource(os("DITL"), kStoreDITL);
    ASSERT_TRUE(store);
    offset = 2;
    for (Int n = 1; n < 13; ++n) offset += 14 + store->u8(offset + 13) + (store->u8(offset + 13) & 1);
    const Rect column = store->rect(offset + 4);
    if (TextWidth(cost, 0, static_cast<Int>(cost.size())) > kCostRight || kCostRight > column.width())
        faults.push_back("store: the total \"" + shown(cost) + "\" does not fit the cost column");

    for (const std::string& f : faults) ADD_FAILURE() << f;
}

} // namespace
