// OS utilities: the fixed machine the toolbox describes (SysEnvirons, Gestalt, traps, graphics devices),
// the clocks, the bit operations, the end of the process, and VBL tasks.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"

#include <functional>
#include <memory>

// MARK: System environment

struct SysEnvRec {
    Int environsVersion = 2;
    Int machineType = 4;
    Int systemVersion = 0x0701;
    Int processor = 1;
    Boolean hasFPU = false;
    Boolean hasColorQD = false;
    Int keyBoardType = 4;
    Int atDrvrVersNum = 0;
    Int sysVRefNum = -1;
};

// The version asked for is ignored: the record always describes the one machine.
OSErr SysEnvirons(Int versionRequested, SysEnvRec& theWorld);

constexpr OSType gestaltSystemVersion = 0x73797376;    // 'sysv'
constexpr OSType gestaltAppleEventsAttr = 0x65766E74;  // 'evnt'
constexpr OSType gestaltStandardFileAttr = 0x73746466; // 'stdf'
constexpr OSType gestaltQuickdrawVersion = 0x71642020; // 'qd  '
constexpr OSType gestaltAliasMgrAttr = 0x616C6973;     // 'alis'
constexpr OSType gestaltFindFolderAttr = 0x666F6C64;   // 'fold'
constexpr OSType gestaltMachineType = 0x6D616368;      // 'mach'
constexpr OSType gestaltProcessorType = 0x70726F63;    // 'proc'
constexpr OSType gestaltFPUType = 0x66707520;          // 'fpu '
constexpr OSType gestaltAppleTalkVersion = 0x61746C6B; // 'atlk'
constexpr OSType gestaltPhysicalRAMSize = 0x72616D20;  // 'ram '
constexpr OSType gestaltLogicalRAMSize = 0x6C72616D;   // 'lram'
constexpr OSType gestaltDisplayMgrAttr = 0x64706C79;   // 'dply'
constexpr OSType gestaltSoundAttr = 0x736E6420;        // 'snd '
constexpr OSErr gestaltUndefSelectorErr = -5551;

// The response of a known selector with 0, else response 0 and gestaltUndefSelectorErr.
OSErr Gestalt(OSType selector, Int& response);

constexpr Int OSTrap = 0;
constexpr Int ToolTrap = 1;
// Every trap is implemented except 0xAB03, which shares the address of the unimplemented trap 0xA89F.
Int NGetTrapAddress(Int trapNum, Int tTyp);
Int GetTrapAddress(Int trapNum);

// MARK: Clocks

// Local time in seconds since 1904; BV_DATE (yyyy-MM-dd) fixes it at noon, local time, of that day.
void GetDateTime(Int& secs);
// Whole microseconds of the monotonic clock the ticks count.
Int Microseconds();

// MARK: Bits and addresses

Int BitAnd(Int a, Int b);
Int BitOr(Int a, Int b);
Int BitXor(Int a, Int b);
// Left for a positive count, arithmetic right for a negative one; 64 or more shifts everything out.
Int BitShift(Int value, Int count);
Int StripAddress(Int address);
Int SetCurrentA5();
Int SetA5(Int a5);
template <typename... Args> void UnloadSeg(Args&&...) {}
template <typename... Args> void SetGrowZone(Args&&...) {}
template <typename... Args> void ResrvMem(Args&&...) {}

// MARK: Graphics devices

// The one screen device of the run; every call hands out the same object.
struct GDevice {
    Rect gdRect;
    Int pixelSize = 1;
};
using GDHandle = std::shared_ptr<GDevice>;

GDHandle GetDeviceList();
GDHandle GetMainDevice();
GDHandle GetGDevice();
GDHandle GetMaxDevice(const Rect& globalRect);
// Nothing: there is no second device.
GDHandle GetNextDevice(const GDHandle& device);
void SetGDevice(const GDHandle& device);

// MARK: The end of the process

// How the program ends: the screen's last publish and the hand-off to the main thread are the shell's to
// provide. Set them before the game thread starts.
namespace ExitHooks {
// Publishes the screen, forced, so the last picture is shown.
void setLastPublish(std::function<void()> publish);
// Queues work on the main thread's queue without waiting for it.
void setMainQueuePost(std::function<void(std::function<void()>)> post);
// The status the process leaves with: 0 unless a program that ends on an error set another.
void setExitStatus(int status);
// Flushes standard output and error and leaves with the exit status, without running static destructors,
// which other threads may still be using. Every exit of the process goes through here.
[[noreturn]] void endProcess();
} // namespace ExitHooks

// Publishes the screen, has the main thread end the process, and parks the calling (game) thread. Without a
// main-queue hook the calling thread ends the process itself.
[[noreturn]] void ExitToShell();

// MARK: VBL tasks

constexpr Int vType = 1;

struct VBLTask;
using VBLTaskPtr = std::shared_ptr<VBLTask>;

// A periodic task: idle while vblCount is 0 or less; when it counts down to 0, vblAddr runs and may set
// vblCount again to run again.
struct VBLTask {
    Int qType = vType;
    Int vblCount = 0;
    Int vblPhase = 0;
    std::function<void(const VBLTaskPtr&)> vblAddr;
};

inline VBLTaskPtr makeVBLTask() { return std::make_shared<VBLTask>(); }

// Appends the task (also when it is already installed); answers 0, or paramErr for no task.
OSErr VInstall(const VBLTaskPtr& task);
// Removes every entry of this very task; answers 0 also when it was not installed.
OSErr VRemove(const VBLTaskPtr& task);

// The runner of the installed tasks, on the game thread. The game thread's service step calls run() (or
// adds it through the housekeeping hook); it does nothing before the first VInstall.
namespace VBLRunner {
// Replays the ticks since the last run, at most 120; does nothing when called from inside itself.
void run();
// Given the runner once, at the first VInstall (at once when that has already happened).
void setHousekeepingHook(std::function<void(std::function<void()>)> add);
// Test support: no tasks, not hooked, no last tick (the hook to add the runner stays).
void reset();
} // namespace VBLRunner
