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

#include <algorithm>
#include <cctype>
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
    {kTalkDITL, gListStyle},        {kOfferDITL, gListStyle},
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

Int resourceID(const Handle& h)
{
    Int id = 0;
    ResType type = 0;
    Bytes name;
    GetResInfo(h, id, type, name);
    return id;
}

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
        // The cannot-go-on panel: "Your party" and why.
        out[kCantContinueDITL][0] = {pstrChars(IndString(1500, 2))};
        out[kCantContinueDITL][2] = entries(3020);
        // The river: a width up to 255 feet and a depth up to 127.5; the losses panel's two headings.
        out[8070][0] = {chars("255")};
        out[8070][1] = {chars("127.5")};
        out[6330][0] = {pstrChars(IndString(3021, 9)), pstrChars(IndString(3021, 10))};
        // The one-line notices: the refused commands, the hunt's refusals, the crossing's plain results.
        std::vector<Bytes> notices = entries(3024);
        notices.push_back(fillIn(pstrChars(IndString(3022, 1)), {{0, widest(landmarks)}}));
        for (Int n : {3, 4}) notices.push_back(pstrChars(IndString(3022, n)));
        for (Int n : {1, 2, 3}) notices.push_back(pstrChars(IndString(3021, n)));
        out[6320][0] = notices;
        // The leave and quit questions; the raft's landing.
        out[5230][0] = {pstrChars(IndString(3000, 2)), pstrChars(IndString(3000, 3))};
        out[9202][0] = entries(3026);
        // What the people say at every place.
        std::vector<Bytes> sayings;
        for (Int list = 3100; list <= 3117; ++list) {
            const std::vector<Bytes> e = entries(list);
            for (std::size_t k = 1; k < e.size(); k += 2) sayings.push_back(e[k]);
        }
        out[6080][0] = sayings;
        // Talking between wagons: the recipients' heading, and the message to one wagon or to all.
        out[6090][0] = {pstrChars(IndString(3015, 1))};
        out[6100][0] = {Bytes{}, chars(" to ")};
        out[6100][1] = {chars(kWideName)};
        // Trading: the prompt, the refusals, and the emigrant's answers with the largest goods.
        out[6120][0] = {pstrChars(IndString(3015, 3))};
        out[6290][0] = {pstrChars(IndString(3015, 4)), pstrChars(IndString(3015, 13)), pstrChars(IndString(3015, 21))};
        const Bytes mostGoods = widest(goods);
        std::vector<Bytes> answers;
        for (const Bytes& a : entries(2051))
            answers.push_back(fillIn(a, {{0, chars("1,980")}, {1, mostGoods}, {2, chars("1,980")}, {3, mostGoods}}));
        out[6310][0] = answers;
        // The alerts: the messages of the configuration, the password, the saved games and the start; the
        // configuration's place, a path of 80 characters at most.
        const Bytes place = chars("\xC9" "e/someone/.local/share/The Brenvale/Brenvale Configuration and more beside it");
        std::vector<Bytes> messages;
        for (Int n : {11, 12, 13, 14, 17}) messages.push_back(fillIn(pstrChars(IndString(3000, n)), {{0, place}}));
        for (Int list : {3003, 3030})
            for (const Bytes& m : entries(list)) messages.push_back(m);
        for (Int n : {4, 5}) messages.push_back(pstrChars(IndString(1001, n)));
        // A write that failed and a start that cannot go on: the place, and what went wrong with it.
        std::vector<Bytes> troubles;
        for (Int n : {3, 4, 5, 6, 7, 8, 9, 11}) troubles.push_back(pstrChars(IndString(3031, n)));
        for (const Bytes& e : entries(1000)) {
            const auto comma = std::find(e.begin(), e.end(), ',');
            if (comma != e.end()) troubles.push_back(Bytes(comma + 1, e.end()));
        }
        for (Int n : {1, 2, 10}) messages.push_back(fillIn(pstrChars(IndString(3031, n)), {{0, place}, {1, widest(troubles)}}));
        out[2003][0] = messages;
        out[2006][0] = {pstrChars(IndString(3000, 17))};
        out[2005][0] = {pstrChars(IndString(3000, 23))};
        // The fatal alert (its text, the code, the failing step, the version) and the disk error alert.
        out[1000][0] = {pstrChars(IndString(1001, 2)), pstrChars(IndString(1001, 3))};
        out[1000][1] = {chars("-32768")};
        out[1000][2] = {chars("OpenModalDialog")};
        out[1000][3] = {chars("The Brenvale 1.0")};
        std::vector<Bytes> diskTexts;
        for (const Bytes& e : entries(1000)) {
            const auto comma = std::find(e.begin(), e.end(), ',');
            if (comma != e.end()) diskTexts.push_back(Bytes(comma + 1, e.end()));
        }
        out[1001][0] = diskTexts;
        out[1001][1] = {pstrChars(IndString(1000, 14)), pstrChars(IndString(1000, 15))};
        return out;
    }

    // A text with its own placeholders filled.
    static Bytes fillIn(const Bytes& text, const std::map<Int, Bytes>& values)
    {
        Bytes out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '^' && i + 1 < text.size() && values.contains(text[i + 1] - '0')) {
                const Bytes& v = values.at(text[i + 1] - '0');
                out.insert(out.end(), v.begin(), v.end());
                ++i;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    static Bytes join(Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The text with ^0 to ^3 replaced by the widest value each may hold; nothing when a placeholder's
    // values are unknown, which the test counts as a fault.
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
                    if (!expanded) {
                        faults.push_back(where + " \"" + shown(text) + "\": a placeholder whose values the test does not know");
                        continue;
                    }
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
    // The landmark's name and the mourning line stand centred under the picture: one line each, so
    // that no word is left alone below.
    useStyle(gDefaultStyle);
    GetFontInfo(info);
    std::vector<Bytes> underPicture = entries(kLandmarkNames);
    for (const Bytes& m : entries(kMourningTexts)) underPicture.push_back(m);
    for (const Bytes& w : underPicture) check("the line under the picture", w, {0, 0, info.ascent + info.descent, 262});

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

// Every text the player reads (the string lists, the guide's pages, the dialogs' texts and buttons) names
// places by the names the trail gives them and trades by the trades the set-up offers.
TEST_F(TextFitTest, TextsNameOnlyThePlacesAndTradesOfTheGame)
{
    ResourceManager::shared().resetForTesting();
    const Int file = ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc");
    ASSERT_GT(file, 0);
    UseResFile(file);
    std::vector<std::pair<std::string, std::string>> texts;  // where, what
    for (Int i = 1; i <= Count1Resources(os("STR#")); ++i) {
        const Handle h = Get1IndResource(os("STR#"), i);
        const Int id = resourceID(h);
        Int n = 1;
        for (const Bytes& e : entries(id)) texts.push_back({"STR# " + std::to_string(id) + " #" + std::to_string(n++), shown(e)});
    }
    for (Int i = 1; i <= Count1Resources(os("WST#")); ++i) {
        const Handle h = Get1IndResource(os("WST#"), i);
        Int pos = 2;
        for (Int n = 1; n <= h->s16(0) && h->has(pos, 2); ++n) {
            const Int len = h->s16(pos);
            std::string t;
            for (Int k = 0; k < len && h->has(pos + 2 + k, 1); ++k) t.push_back(static_cast<char>(h->u8(pos + 2 + k)));
            texts.push_back({"WST# " + std::to_string(resourceID(h)) + " #" + std::to_string(n), t});
            pos += 2 + len;
            pos += pos & 1;
        }
    }
    for (Int i = 1; i <= Count1Resources(os("DITL")); ++i) {
        const Handle ditl = Get1IndResource(os("DITL"), i);
        Int offset = 2;
        for (Int n = 1; n <= ditl->u16(0) + 1 && ditl->has(offset, 14); ++n) {
            const Int kind = ditl->s8(offset + 12) & 0x7F;
            const Int len = ditl->u8(offset + 13);
            std::string t;
            for (Int k = 0; k < len; ++k) t.push_back(static_cast<char>(ditl->u8(offset + 14 + k)));
            if (kind >= 4 && kind <= 8) texts.push_back({"DITL " + std::to_string(resourceID(ditl)) + " item " + std::to_string(n), t});
            offset += 14 + len + (len & 1);
        }
    }
    ASSERT_GT(texts.size(), 500u);

    std::set<std::string> places;
    for (const Bytes& p : entries(kLandmarkNames)) {
        std::string name = shown(p);
        if (name.starts_with("the ")) name = name.substr(4);
        places.insert(name);
    }
    std::set<std::string> trades;
    for (Int n = 1; n <= 8; ++n) {
        std::string t = shown(pstrChars(IndString(3005, n)));
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
        trades.insert(t);
    }
    // A capitalised word before a word that names a kind of place, or "Fort" before one: a place's name.
    const std::set<std::string> kindsOfPlace{"River", "Creek", "Pass", "Springs", "Bluffs", "Landing", "Mission", "Meadows",
                                             "Rock", "Town", "Fort", "Prairie", "Fork"};
    // Words that would name a trade the game does not have, or the trades by another word.
    const std::vector<std::string> otherTrades{"calling", "occupation", "healer", "cattle hand", "handy man", "blacksmith", "physician"};
    const std::vector<std::string> counts{"two", "three", "four", "five", "six", "seven", "nine", "ten"};
    auto words = [](const std::string& t) {
        std::vector<std::string> out;
        std::string w;
        for (char c : t + " ") {
            if (std::isalpha(static_cast<unsigned char>(c))) w.push_back(c);
            else if (!w.empty()) out.push_back(w), w.clear();
        }
        return out;
    };
    for (const auto& [where, text] : texts) {
        const std::vector<std::string> w = words(text);
        for (std::size_t k = 0; k + 1 < w.size(); ++k) {
            const bool named = std::isupper(static_cast<unsigned char>(w[k][0])) && w[k] != "The" && w[k] != "A" &&
                               kindsOfPlace.contains(w[k + 1]);
            std::string name = w[k] + " " + w[k + 1];
            if (w[k] == "Fort") name = "Fort " + w[k + 1];
            // A longer name ("Dry Willow Springs") ends in the two words and stands whole in the text.
            const bool known = std::any_of(places.begin(), places.end(), [&](const std::string& p) {
                return p == name || (p.ends_with(" " + name) && text.find(p) != std::string::npos);
            });
            if ((named || (w[k] == "Fort" && std::isupper(static_cast<unsigned char>(w[k + 1][0])))) && !known)
                ADD_FAILURE() << where << " names \"" << name << "\", no place of the trail: " << text;
        }
        // "The First Fort", "The Deep River": a title that stands for a place by a description.
        if (w.size() >= 2 && w.size() <= 3 && w[0] == "The" && kindsOfPlace.contains(w.back()) &&
            !places.contains(w[w.size() - 2] + " " + w.back()))
            ADD_FAILURE() << where << " calls a place \"" << text << "\"";
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const std::string& o : otherTrades)
            if (lower.find(o) != std::string::npos) ADD_FAILURE() << where << " names a trade the game does not have, \"" << o << "\": " << text;
        for (const std::string& c : counts)
            if (lower.find(c + " trades") != std::string::npos) ADD_FAILURE() << where << " counts " << c << " trades: " << text;
    }
}

// Every button of the game is titled in one way: each word capitalised but the short joining ones inside
// the title ("Go On" ends in a word of its own).
TEST_F(TextFitTest, ButtonTitlesCapitaliseEveryMainWord)
{
    ResourceManager::shared().resetForTesting();
    const Int file = ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc");
    ASSERT_GT(file, 0);
    UseResFile(file);
    const std::set<std::string> joining{"a", "an", "the", "to", "of", "for", "and", "or"};
    Int buttons = 0;
    for (Int i = 1; i <= Count1Resources(os("DITL")); ++i) {
        const Handle ditl = Get1IndResource(os("DITL"), i);
        Int offset = 2;
        for (Int n = 1; n <= ditl->u16(0) + 1 && ditl->has(offset, 14); ++n) {
            const Int len = ditl->u8(offset + 13);
            std::string title;
            for (Int k = 0; k < len; ++k) title.push_back(static_cast<char>(ditl->u8(offset + 14 + k)));
            if ((ditl->s8(offset + 12) & 0x7F) == 4) {
                ++buttons;
                std::vector<std::string> words;
                std::string word;
                for (char c : title + " ") {
                    if (c != ' ') word.push_back(c);
                    else if (!word.empty()) words.push_back(word), word.clear();
                }
                for (std::size_t k = 0; k < words.size(); ++k) {
                    const bool inside = k > 0 && k + 1 < words.size();
                    if (std::islower(static_cast<unsigned char>(words[k][0])) && !(inside && joining.contains(words[k])))
                        ADD_FAILURE() << "DITL " << resourceID(ditl) << " item " << n << ": \"" << title << "\"";
                }
            }
            offset += 14 + len + (len & 1);
        }
    }
    EXPECT_GT(buttons, 40);
}

} // namespace
