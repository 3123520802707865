/*
 * Turns a saved game into a running journey of one wagon led by this machine. LoadGame reads the
 * file into gTrain and then either goes straight on or fills the resume record gResume and opens a
 * panel where the player picks a wagon. Both ways end in BecomeOneWagonTrain, which copies gTrain
 * into gState and gPrev and shows the travel screen. Giving up in the panel clears the record and
 * the log and returns to the title.
 */
#include "Game/Journey.h"

#include "Game/Brenvale.h"
#include "Game/Files.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/MenuItems.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Utils.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/Menus.h"

#include <algorithm>

Handle gResume;
std::array<Int, 32> gResumeSlots{};
ListHandle gResumeList;
Int gResumeChoice = -1;
Int gResumeCount = 0;
Int gLoaded = 0;

namespace {

constexpr Int kResumeItem = 1;
constexpr Int kAbandonItem = 2;
constexpr Int kListItem = 3;

Int SlotsInUse(const GameState& train) { return std::clamp<Int>(train.slots, 0, kWagonSlots); }

// The journey goes on as a one-wagon train led by this machine, standing on the trail.
void BecomeOneWagonTrain()
{
    gTrain->wagons = 1;
    gTrain->startWagons = 1;
    gTrain->mode = kModeJourney;
    CopyState(*gTrain, *gState);
    CopyState(*gTrain, *gPrev);
    ResumeJourney();
}

void Abandon()
{
    gResume.reset();
    // The file's log goes with its journey, or the next journey would open on it.
    ResetLog();
    ToTitle();
}

void ResumeWithRow(Int row)
{
    GameState& train = *gTrain;
    gLoaded = 1;
    gMySlot = gResumeSlots[static_cast<std::size_t>(row)];
    // The other slots are emptied and the chosen wagon moves to index 0. With order[3] equal to 5,
    // choosing slot 3 copies wagon 5 over wagon 0 and then sets order[3] to 0; the copy must come
    // first, as mine refers to that entry.
    for (Int slot = 0; slot < SlotsInUse(train); ++slot)
        if (slot != gMySlot) train.order[slot] = kNone;
    Int& mine = train.order[gMySlot];
    if (mine != 0) {
        train.wagon[0]->copy(*train.wagon[mine % kWagonSlots]);
        mine = 0;
    }
    train.wagon[0]->node = gMyID;
    BecomeOneWagonTrain();
}

} // namespace

void LoadGame()
{
    MenuHandle file = GetMHandle(kFileMenu);
    EnableItem(file, kExitItem);
    DisableItem(file, kOpenItem);
    if (!gResume) gResume = NewHandle(kResumeBytes);
    if (!LoadGameFile()) {
        ToTitle();
        return;
    }
    GameState& train = *gTrain;
    train.mode = 0;
    train.x249 = kNone;
    train.leader = gMyID;
    if (train.opt245 == 2) train.opt245 = 1;
    // All slots start as kNone; occupied ones then turn to 0, the mark ListResumeWagons looks for.
    for (Int slot = 0; slot < kWagonSlots; ++slot) gResume->set8(kResumeSlotsOffset + slot, kNone);
    for (Int slot = 0; slot < SlotsInUse(train); ++slot) {
        if (train.order[slot] == kNone) continue;
        // After the loop this holds the last occupied slot, which the kSavedGameType path below
        // uses without asking the player.
        gMySlot = slot;
        gResume->set8(kResumeSlotsOffset + slot, 0);
        Wagon& wagon = *train.wagon[train.order[slot] % kWagonSlots];
        wagon.flags = 0;
        wagon.flags2 = 0;
        wagon.x5E = kNone;
    }
    if (gGameType != kSavedGameType) {
        gResume->set8(0, gMyID);
        gResume->set8(1, train.wagons);
        gResume->set8(2, 0);
        // The length byte and at most 15 characters take 16 bytes, offsets 3 to 18, ending just
        // before the slot marks at 19.
        Int nameBytes = std::min<Int>(train.x24B[0], 15) + 1;
        for (Int i = 0; i < nameBytes; ++i) gResume->set8(kResumeNameOffset + i, train.x24B[static_cast<std::size_t>(i)]);
        for (Int slot = 0; slot < kWagonSlots; ++slot) {
            Bytes name = str15(train.names[static_cast<std::size_t>(slot)]);
            name.resize(16, 0);
            for (Int i = 0; i < 16; ++i) gResume->set8(kResumeNamesOffset + 16 * slot + i, name[static_cast<std::size_t>(i)]);
        }
        OpenPanel(ResumePanel);
        return;
    }
    gLoaded = 1;
    train.wagon[train.order[gMySlot] % kWagonSlots]->node = gMyID;
    BecomeOneWagonTrain();
}

Int ListResumeWagons(const ListHandle& list, std::array<Int, 32>& slots, Int& choice)
{
    if (!gResume) return 0;
    // Read before the loop overwrites slots: choice is a row, and the same slot may land on
    // another row now. A lone row is chosen at once; otherwise a slot that is gone leaves -1.
    Int remembered = (choice >= 0 && choice < kWagonSlots) ? slots[static_cast<std::size_t>(choice)] : -1;
    Int rows = 0;
    Int noted = -1;
    for (Int slot = 0; slot < kWagonSlots; ++slot) {
        if (gResume->u8(kResumeSlotsOffset + slot) != 0) continue;
        if (list) {
            Int at = kResumeNamesOffset + 16 * slot;
            Bytes name = chars(Bytes(gResume->bytes.begin() + at, gResume->bytes.begin() + at + 16));
            LAddRow(1, rows, list);
            LSetCell(name, static_cast<Int>(name.size()), Cell{rows, 0}, list);
        }
        slots[static_cast<std::size_t>(rows)] = slot;
        if (slot == remembered) noted = rows;
        ++rows;
    }
    if (rows == 1) noted = 0;
    choice = rows == 0 ? -1 : noted;
    if (choice != -1 && list) LSetSelect(true, Cell{choice, 0}, list);
    return rows;
}

void ResumeJourney()
{
    MenuHandle file = GetMHandle(kFileMenu);
    EnableItem(file, kExitItem);
    EnableItem(file, kExportItem);
    EnableItem(file, kSaveItem);
    DisableItem(file, kOpenItem);
    ShowTravelScreen();
    gPlaying = 2;
    gResume.reset();
}

Int ResumePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 13, kResumeDITL);
    switch (msg.what) {
    case kMsgOpen:
        // The first open message, before the view has data, sets the keys and gives the layout;
        // the next one installs the list.
        if (!view->data.has_value()) {
            // Return and the outline go to the resume button, Command-period to the cancel button.
            gKeyPanel = view;
            gReturnItem = 2;
            gOutlineItem = 2;
            gCancelItem = 1;
            gEditItems = 0;
            return layout;
        }
        InstallUserItem(view, kListItem, ListItem, lOnlyOne);
        if (const View item = GetItem(view, kListItem)) {
            const ListHandle* list = std::any_cast<ListHandle>(&item->data);
            gResumeList = list ? *list : nullptr;
        }
        gResumeChoice = -1;
        gResumeCount = ListResumeWagons(gResumeList, gResumeSlots, gResumeChoice);
        return layout;
    case kMsgClick: {
        Int item = msg.param & 0xFFFF;
        Int answer = static_cast<std::int16_t>(msg.param >> 16 & 0xFFFF);
        if (item == kAbandonItem) {
            Abandon();
            return 1;
        }
        if (item == kListItem) {
            // The list answers a row counted from 1. Negative selects, positive also resumes: -3
            // picks row 2 and stops, 3 picks row 2 and goes on. Zero changes nothing.
            if (answer == 0) return 1;
            gResumeChoice = (answer < 0 ? -answer : answer) - 1;
            if (answer < 0) return 1;
        }
        if (item == kResumeItem || item == kListItem) {
            // Resuming with no valid row selected gives up the load.
            if (gResumeChoice >= 0 && gResumeChoice < gResumeCount) ResumeWithRow(gResumeChoice);
            else Abandon();
        }
        return 1;
    }
    case kMsgClose:
        ClearKeys();
        return 1;
    default:
        return 0;
    }
}
