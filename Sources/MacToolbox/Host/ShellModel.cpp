/*
 * Turns host input and picture data into the classic toolbox's terms, and the toolbox's menus into
 * a model the host can show. The functions take what they need as arguments and keep nothing
 * between calls; QuitGate alone holds state. Keyboard input takes three separate paths, one each
 * for modifiers, characters and key codes, and commandChar builds on macChar. Pixels go through
 * rowWords or its vector equivalent in updateRowWords. buildMenus numbers each mirrored item with
 * a menu ID and a position, and choiceEnabled reads that same pair against a snapshot.
 */
#include "Host/ShellModel.h"

#include "Events.h"
#include "Misc.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ShellModel {

namespace {

// Host keyvals of the keys that are no characters.
constexpr std::uint32_t kKeyBackSpace = 0xFF08;
constexpr std::uint32_t kKeyTab = 0xFF09;
constexpr std::uint32_t kKeyReturn = 0xFF0D;
constexpr std::uint32_t kKeyEscape = 0xFF1B;
constexpr std::uint32_t kKeyHome = 0xFF50;
constexpr std::uint32_t kKeyLeft = 0xFF51;
constexpr std::uint32_t kKeyUp = 0xFF52;
constexpr std::uint32_t kKeyRight = 0xFF53;
constexpr std::uint32_t kKeyDown = 0xFF54;
constexpr std::uint32_t kKeyPageUp = 0xFF55;
constexpr std::uint32_t kKeyPageDown = 0xFF56;
constexpr std::uint32_t kKeyEnd = 0xFF57;
constexpr std::uint32_t kKeyKPEnter = 0xFF8D;
constexpr std::uint32_t kKeyKPHome = 0xFF95;
constexpr std::uint32_t kKeyKPLeft = 0xFF96;
constexpr std::uint32_t kKeyKPUp = 0xFF97;
constexpr std::uint32_t kKeyKPRight = 0xFF98;
constexpr std::uint32_t kKeyKPDown = 0xFF99;
constexpr std::uint32_t kKeyKPPageUp = 0xFF9A;
constexpr std::uint32_t kKeyKPPageDown = 0xFF9B;
constexpr std::uint32_t kKeyKPEnd = 0xFF9C;
constexpr std::uint32_t kKeyKPDelete = 0xFF9F;
constexpr std::uint32_t kKeyF1 = 0xFFBE;
constexpr std::uint32_t kKeyF35 = 0xFFE0;
constexpr std::uint32_t kKeyDelete = 0xFFFF;
// Shift with Tab arrives under this keyval of its own; the table gives it 9, like plain Tab.
constexpr std::uint32_t kKeyLeftTab = 0xFE20;
constexpr std::uint32_t kKeyShiftL = 0xFFE1;
constexpr std::uint32_t kKeyShiftR = 0xFFE2;
constexpr std::uint32_t kKeyControlL = 0xFFE3;
constexpr std::uint32_t kKeyControlR = 0xFFE4;
constexpr std::uint32_t kKeyCapsLock = 0xFFE5;
constexpr std::uint32_t kKeyMetaL = 0xFFE7;
constexpr std::uint32_t kKeyMetaR = 0xFFE8;
constexpr std::uint32_t kKeyAltL = 0xFFE9;
constexpr std::uint32_t kKeyAltR = 0xFFEA;
constexpr std::uint32_t kKeySuperL = 0xFFEB;
constexpr std::uint32_t kKeySuperR = 0xFFEC;

struct SpecialKey {
    std::uint32_t keyval;
    Int character;
};

// Keypad navigation keys share the character of their main twins, but keypad Enter gives 3 where
// Return gives 13. F-keys are left out, since macChar handles them as a range.
constexpr SpecialKey kSpecialKeys[] = {
    {kKeyUp, 30},         {kKeyKPUp, 30},         {kKeyDown, 31},       {kKeyKPDown, 31},
    {kKeyLeft, 28},       {kKeyKPLeft, 28},       {kKeyRight, 29},      {kKeyKPRight, 29},
    {kKeyDelete, 127},    {kKeyKPDelete, 127},    {kKeyHome, 1},        {kKeyKPHome, 1},
    {kKeyEnd, 4},         {kKeyKPEnd, 4},         {kKeyPageUp, 11},     {kKeyKPPageUp, 11},
    {kKeyPageDown, 12},   {kKeyKPPageDown, 12},   {kKeyBackSpace, 8},   {kKeyTab, 9},
    {kKeyLeftTab, 9},     {kKeyReturn, 13},       {kKeyKPEnter, 3},     {kKeyEscape, 27},
};

// Index: evdev key code (hardware key code - 8); value: classic key code + 1 (0 for none).
constexpr std::uint8_t kEvdevToMac[128] = {
    // 0..15: reserved, esc, 1..9, 0, minus, equal, backspace, tab
    0, 53 + 1, 18 + 1, 19 + 1, 20 + 1, 21 + 1, 23 + 1, 22 + 1, 26 + 1, 28 + 1, 25 + 1, 29 + 1, 27 + 1, 24 + 1, 51 + 1, 48 + 1,
    // 16..31: q w e r t y u i o p [ ] return lctrl a s
    12 + 1, 13 + 1, 14 + 1, 15 + 1, 17 + 1, 16 + 1, 32 + 1, 34 + 1, 31 + 1, 35 + 1, 33 + 1, 30 + 1, 36 + 1, 59 + 1, 0 + 1, 1 + 1,
    // 32..47: d f g h j k l ; ' ` lshift \ z x c v
    2 + 1, 3 + 1, 5 + 1, 4 + 1, 38 + 1, 40 + 1, 37 + 1, 41 + 1, 39 + 1, 50 + 1, 56 + 1, 42 + 1, 6 + 1, 7 + 1, 8 + 1, 9 + 1,
    // 48..63: b n m , . / rshift kp* lalt space capslock f1 f2 f3 f4 f5
    11 + 1, 45 + 1, 46 + 1, 43 + 1, 47 + 1, 44 + 1, 60 + 1, 67 + 1, 58 + 1, 49 + 1, 57 + 1, 122 + 1, 120 + 1, 99 + 1, 118 + 1, 96 + 1,
    // 64..79: f6 f7 f8 f9 f10 numlock scrolllock kp7 kp8 kp9 kp- kp4 kp5 kp6 kp+ kp1
    97 + 1, 98 + 1, 100 + 1, 101 + 1, 109 + 1, 71 + 1, 0, 89 + 1, 91 + 1, 92 + 1, 78 + 1, 86 + 1, 87 + 1, 88 + 1, 69 + 1, 83 + 1,
    // 80..95: kp2 kp3 kp0 kp. - - 102nd f11 f12 - - - - - - -
    84 + 1, 85 + 1, 82 + 1, 65 + 1, 0, 0, 10 + 1, 103 + 1, 111 + 1, 0, 0, 0, 0, 0, 0, 0,
    // 96..111: kpenter rctrl kp/ sysrq ralt linefeed home up pageup left right end down pagedown insert delete
    76 + 1, 62 + 1, 75 + 1, 105 + 1, 61 + 1, 0, 115 + 1, 126 + 1, 116 + 1, 123 + 1, 124 + 1, 119 + 1, 125 + 1, 121 + 1, 114 + 1, 117 + 1,
    // 112..127: - mute voldown volup power kp= kp+- pause - kp, - - yen lmeta rmeta compose
    0, 74 + 1, 73 + 1, 72 + 1, 0, 81 + 1, 0, 113 + 1, 0, 0, 0, 0, 93 + 1, 55 + 1, 55 + 1, 0,
};

// Index: evdev key code - 16; the US layout's unshifted symbol on the letter rows.
constexpr char kUSLetterRows[] = "qwertyuiop[]\0\0asdfghjkl;'`\0\\zxcvbnm,./";

std::string decodeText(const Bytes& text)
{
    return fromMacRoman(text);
}

} // namespace

std::pair<Int, Int> globalPoint(double x, double y, Int scale, const Rect& viewport)
{
    // A scale of zero or less counts as 1, so the divisions below never divide by zero.
    double s = static_cast<double>(scale > 0 ? scale : 1);
    // Floor, since a plain cast rounds toward zero: at scale 2 an x of -1 gives -0.5, which must
    // become column -1 and not column 0 inside the view.
    return {viewport.left + static_cast<Int>(std::floor(x / s)), viewport.top + static_cast<Int>(std::floor(y / s))};
}

Int viewScale(Int viewWidth, Int viewHeight, Int extraWidth, Int extraHeight, Int areaWidth, Int areaHeight)
{
    constexpr Int kLarge = 2;
    // Both directions must fit, and an exact fit counts. A 512 by 342 view with 60 extra points of
    // height needs 1024 by 744, so an area of 1024 by 768 gives 2 and one of 1000 by 768 gives 1.
    const bool fits = kLarge * viewWidth + extraWidth <= areaWidth && kLarge * viewHeight + extraHeight <= areaHeight;
    return fits ? kLarge : 1;
}

std::optional<std::string> settingsBackend(const char* userBackend, const char* busAddress, bool busSocket)
{
    // An empty string counts as unset, here and for the bus address.
    if (userBackend && *userBackend) return std::nullopt;
    if ((busAddress && *busAddress) || busSocket) return std::nullopt;
    return std::string("memory");
}

Int macModifiers(std::uint32_t hostState)
{
    Int m = 0;
    if (hostState & (kHostControl | kHostMeta)) m |= cmdKey;
    if (hostState & kHostShift) m |= shiftKey;
    if (hostState & kHostLock) m |= alphaLock;
    if (hostState & kHostAlt) m |= optionKey;
    if (hostState & kHostSuper) m |= controlKey;
    return m;
}

std::uint32_t stateAfterModifierKey(std::uint32_t hostState, std::uint32_t keyval, bool pressed)
{
    std::uint32_t bit = 0;
    switch (keyval) {
    case kKeyShiftL:
    case kKeyShiftR: bit = kHostShift; break;
    case kKeyControlL:
    case kKeyControlR: bit = kHostControl; break;
    case kKeyAltL:
    case kKeyAltR: bit = kHostAlt; break;
    case kKeyMetaL:
    case kKeyMetaR: bit = kHostMeta; break;
    case kKeySuperL:
    case kKeySuperR: bit = kHostSuper; break;
    // Caps Lock flips its bit instead of setting it, so it must return before the common press and
    // release rule below; its release changes nothing.
    case kKeyCapsLock: return pressed ? hostState ^ kHostLock : hostState;
    default: return hostState;
    }
    // Setting a bit already set changes nothing, so repeated presses of a held key are harmless.
    return pressed ? hostState | bit : hostState & ~bit;
}

Int macChar(std::uint32_t keyval, std::uint32_t unicode)
{
    // The table goes before the scalar, so these keys keep their classic character whatever scalar
    // comes with them.
    for (const SpecialKey& k : kSpecialKeys) {
        if (k.keyval == keyval) return k.character;
    }
    // All function keys share character 16; only macKeyCode tells them apart, for instance 122 for
    // F1 and 120 for F2.
    if (keyval >= kKeyF1 && keyval <= kKeyF35) return 16;
    // 256 lies just outside the byte range, so it cannot be confused with a real character.
    if (unicode == 0 || unicode > 0x10FFFF) return 256;
    // The Delete keyval has already returned 127 from the table, so a 0x7F reaching this point
    // came with another key and counts as backspace.
    if (unicode == 0x7F) return 8;
    if (unicode < 0x80) return static_cast<Int>(unicode);
    if (auto byte = macRomanByte(static_cast<char32_t>(unicode))) return *byte;
    return 256;
}

Int commandChar(std::uint32_t keyval, std::uint32_t unicode, const std::vector<std::uint32_t>& layoutKeyvals,
                std::uint32_t hardwareKeycode)
{
    const Int plain = macChar(keyval, unicode);
    // The 256 of a key without a character fails this test too, so such keys and accented or other
    // non-ASCII ones both go on to the layout search.
    if (plain < 0x80) return plain;
    // Latin keyvals are their own code points.
    for (std::uint32_t k : layoutKeyvals) {
        // The first match in the caller's order wins. Space and control codes are outside the
        // range.
        if (k >= 0x21 && k < 0x7F) return static_cast<Int>(k);
    }
    // Removes the evdev offset of 8 and the table's start at 16: hardware code 38 gives index 14,
    // the letter a. The subtraction is unsigned and wraps for codes below 24, so the next line
    // tests for those before it uses the index. Zero entries are keys without a symbol and give
    // 256.
    const std::uint32_t at = hardwareKeycode - 8 - 16;
    if (hardwareKeycode >= 24 && at < sizeof(kUSLetterRows) - 1 && kUSLetterRows[at] != 0) return kUSLetterRows[at];
    return 256;
}

QuitGate::Action QuitGate::closeRequested()
{
    if (panels_ > 0) {
        // Several requests during a panel merge into this one flag.
        held_ = true;
        return Action::None;
    }
    if (asked_) return Action::EndProcess;
    asked_ = true;
    return Action::AskGame;
}

QuitGate::Action QuitGate::panelClosed()
{
    // A close without a matching open leaves the count at zero.
    if (panels_ > 0) --panels_;
    if (panels_ > 0 || !held_) return Action::None;
    // Cleared before the request is replayed, so it runs once. If the game had already been asked
    // before the panel opened, the replay counts as the second request and ends the process.
    held_ = false;
    return closeRequested();
}

Int macKeyCode(std::uint32_t hardwareKeycode)
{
    // The lower bound is tested first because the unsigned subtraction would wrap. Codes 8 to 135
    // index the table.
    if (hardwareKeycode < 8 || hardwareKeycode - 8 >= 128) return 127;
    std::uint8_t code = kEvdevToMac[hardwareKeycode - 8];
    // Classic code 0 is a real key, so the table stores codes plus one: hardware code 38 holds 1
    // and gives 0, while an entry of 0 means no key.
    return code == 0 ? 127 : code - 1;
}

std::optional<std::vector<std::uint32_t>> imageWords(const Bytes& pixels, Int width, Int height)
{
    if (width < 1 || height < 1) return std::nullopt;
    // Multiplied in 64 bits and compared with the buffer's size before anything is allocated. A
    // longer buffer is accepted and its tail ignored.
    std::uint64_t count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels.size() < count) return std::nullopt;
    std::vector<std::uint32_t> words(count);
    rowWords(pixels.data(), static_cast<Int>(count), words.data());
    return words;
}

void rowWords(const std::uint8_t* pixels, Int count, std::uint32_t* out)
{
    for (Int i = 0; i < count; ++i) out[i] = pixels[i] == 0 ? 0xFFFFFFFFu : 0xFF000000u;
}

// Trims equal pixels from both ends and rewrites everything between, even columns there that did
// not change. With pixels 0 1 1 0 over shown 0 0 1 0 the answer is [1, 2). Both shown and out need
// room for count entries.
std::pair<Int, Int> updateRowWords(const std::uint8_t* pixels, Int count, std::uint8_t* shown, std::uint32_t* out, bool all)
{
    Int left = 0, right = count;
    if (!all) {
        while (left < count && pixels[left] == shown[left]) ++left;
        // Past this line pixel left is known to differ, so the scan from the right stops at it and
        // the range holds at least one column.
        if (left == count) return {count, count};
        while (right > left && pixels[right - 1] == shown[right - 1]) --right;
    }
    // Must cover the same range as the words written below, or a later call would skip columns
    // whose words are out of date.
    std::copy(pixels + left, pixels + right, shown + left);
    Int i = left;
#ifdef __SSE2__
    // 16 pixels a step: a white pixel's byte compares equal to zero, and that mask, widened to words,
    // sets a black word's colour bits.
    const __m128i zero = _mm_setzero_si128(), black = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Loads and stores are unaligned because left can be any column. A range of 35 pixels takes
    // two steps and leaves 3 for rowWords.
    for (; i + 16 <= right; i += 16) {
        const __m128i white = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)), zero);
        // Pairing the mask with itself doubles each byte, and the 16-bit unpacking below doubles
        // it again: 0xFF becomes 0xFFFFFFFF for white, while 0 stays 0 and gets only the top byte
        // from black.
        const __m128i low = _mm_unpacklo_epi8(white, white), high = _mm_unpackhi_epi8(white, white);
        auto* o = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(o, _mm_or_si128(_mm_unpacklo_epi16(low, low), black));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_unpackhi_epi16(low, low), black));
        _mm_storeu_si128(o + 2, _mm_or_si128(_mm_unpacklo_epi16(high, high), black));
        _mm_storeu_si128(o + 3, _mm_or_si128(_mm_unpackhi_epi16(high, high), black));
    }
#endif
    // Finishes the last pixels, or does the whole range where SSE2 is absent.
    rowWords(pixels + i, right - i, out + i);
    return {left, right};
}

MenuBarModel buildMenus(const MenuBar::Snapshot& snapshot)
{
    // The title is a Pascal string: its length byte must be nonzero before the character after it
    // means anything.
    auto isApple = [](const MenuBar::Snapshot::M& m) { return m.title.size() > 1 && m.title[0] > 0 && m.title[1] == 0x14; };
    auto item = [&snapshot](const MenuBar::Snapshot::M& m, const MenuInfo::Item& it, Int number) {
        MenuItemModel model;
        model.separator = it.isSeparator();
        model.title = decodeText(it.text);
        if (it.key != 0) {
            char32_t key = macRomanScalar(it.key);
            model.key = key < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(key))) : static_cast<char32_t>(std::towlower(static_cast<wint_t>(key)));
        }
        // Item numbers start at 1, and choiceEnabled relies on that.
        model.choice = Choice{m.id, number};
        model.enabled = it.enabled && m.enabled && !snapshot.modal;
        model.checked = it.mark != 0;
        return model;
    };
    MenuBarModel bar;
    for (const MenuBar::Snapshot::M& m : snapshot.menus) {
        if (isApple(m)) {
            // The first apple menu that has items supplies the entry; further ones are dropped,
            // not mirrored as ordinary menus.
            if (!bar.appleItem && !m.items.empty()) {
                MenuItemModel first = item(m, m.items[0], 1);
                // Key, separator and check mark are cleared, but the choice and enabled state
                // stay, so the entry still stands for item 1 of its menu.
                first.key = 0;
                first.separator = false;
                first.checked = false;
                bar.appleItem = first;
            }
            continue;
        }
        MenuModel menu;
        menu.title = string(m.title);
        // A modal dialog leaves this flag as it is and disables the items only.
        menu.enabled = m.enabled;
        for (std::size_t i = 0; i < m.items.size(); ++i) menu.items.push_back(item(m, m.items[i], static_cast<Int>(i + 1)));
        bar.menus.push_back(std::move(menu));
    }
    return bar;
}

bool choiceEnabled(const MenuBar::Snapshot& snapshot, const Choice& choice)
{
    if (snapshot.modal) return false;
    for (const MenuBar::Snapshot::M& m : snapshot.menus) {
        // The apple menu is searched as well, so the choice of appleItem resolves here too.
        if (m.id != choice.menuID) continue;
        if (!m.enabled) return false;
        // Rejects 0 and numbers past the end before the index below is formed.
        if (choice.item < 1 || choice.item > static_cast<Int>(m.items.size())) return false;
        return m.items[static_cast<std::size_t>(choice.item - 1)].enabled;
    }
    return false;
}

} // namespace ShellModel
