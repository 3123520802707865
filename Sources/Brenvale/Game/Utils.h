// Shared game utilities: the game's random numbers, number and money formatting, length-prefixed string
// editing, wagon names and wagon lists, condition counts, the return to the title screen, and the helpers
// every modal dialog and alert of the game uses.
#pragma once

#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Geometry.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/MacTypes.h"

#include <optional>
#include <vector>

class GameState;

// The general stop alert whose text SetAlertText prepares (^0).
constexpr Int kGeneralAlert = 2003;
// The captain's title put before the captain's wagon name.
constexpr Int kCaptainTitleList = 3018;
constexpr Int kCaptainTitleIndex = 10;

// ListWagons flags.
constexpr Int kListTraders = 1;   // only wagons with a posted trade offer
constexpr Int kListOthers = 2;    // leave the player's own position out
// A wagon map holds one entry per row and one more for the end mark.
constexpr Int kWagonMapSize = 33;

// 0 .. n-1 from the toolbox generator; every call but n = 0 advances qd.randSeed one step, so the order of
// the calls is part of every rule that draws.
Int RandomN(Int n);

// The low 32 bits as a signed decimal with a comma before every group of three digits.
void NumToCommas(Int value, Bytes& out);
// Dollars with commas, a point and two digits of cents; no currency sign.
void CentsToString(Int cents, Bytes& out);
// The same after a dollar sign, as every money line the player reads shows it.
Bytes DollarsText(Int cents);
// Replaces count characters from the 0-based position (deletes them without a replacement); a position
// past the end changes nothing; the result is cut to 255 characters.
void StrReplace(Bytes& s, Int position, Int count, const std::optional<Bytes>& replacement = std::nullopt);
// The first 0-based position of the pattern in s, byte for byte; -1 for none or an empty pattern.
Int PStrPos(const Bytes& pattern, const Bytes& s);
// The length byte and at most that many characters of the source; {0} for an empty source.
void PStrCopy(const Bytes& source, Bytes& destination);
// Entry index of the 'STR#' list; the empty string {0} when there is none.
Bytes IndString(Int list, Int index);
// The value in decimal, as NumToString gives it.
Bytes NumberText(Int value);
// The characters of two length-prefixed strings as one, cut at 255.
Bytes JoinStrings(const Bytes& a, const Bytes& b);
// Replaces the template's first ^digit with the value; a template without it is left alone.
void FillParam(Bytes& text, Int digit, const Bytes& value);

// The captain's title (for the captain's slot) followed by the slot's wagon name in gState.
void WagonName(Bytes& out, Int slot);
// Fills the list (when given) with one row per wagon position the flags admit, in train order, and writes
// each row's slot into the map, -1 after the last; the number of rows.
Int ListWagons(const ListHandle& list, Int flags, std::vector<Int>& map);
// For one position (or every position when negative): 1 for a wagon whose flags meet m1, 1 more when its
// flags2 meet m2.
Int CountAilments(const GameState& state, Int position, Int m1, Int m2);
// Ends the journey's bookkeeping, closes the log panel and opens the title screen.
void ToTitle();
// Offers or withdraws the File menu's commands of a journey (save, export, leave and quit).
void EnableJourneyItems(Boolean on);

// Moves the rectangle, keeping its size, to the centre of the game window (or of the screen below the menu
// bar when it would not fit there).
void CenterRect(Rect& r);
// Centres the rectangle at the front of an 'ALRT' resource in memory, so the alert shown next is centred.
void CenterAlert(const Handle& alert);
// Makes `button` the default item and `outline` the disabled user item that frames it.
void SetDefaultButton(const DialogPtr& dialog, Int button, Int outline);
// The outline item's drawing procedure: a thick rounded frame.
void DrawDefaultOutline(const DialogPtr& dialog, Int item);
// Runs dialog id centred, item 1 the default button and item 2 its outline, to its first hit.
Int DCenteredAlert(Int id);
// Opens the dialog, still hidden, centred in the game window with its port current, the previous port in
// saved; a missing dialog is fatal under the tag.
DialogPtr OpenCenteredDialog(Int id, const char* tag, GrafPtr& saved);
// Makes the text ^0 and centres alert 2003; the caller shows the alert.
void SetAlertText(const Bytes& text);
// Shows a button of a modal dialog pressed for a moment, as when its key is typed.
void FlashButton(const DialogPtr& dialog, Int item);
// The game's modal-dialog filter: Return and Enter press the default button, Tab moves between edit fields.
bool StdFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit);
// Turns `on` on and every other radio button from first to last off.
void SetRadioGroup(const DialogPtr& dialog, Int first, Int last, Int on);
// A radio button that is on, active, visible, shown and placed inside the dialog.
bool RadioIsOn(const DialogPtr& dialog, Int item);
