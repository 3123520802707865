// News records, the news queues that the packet filter fills, the trail log's buffer, and the formatting of
// a record as the text the log shows.
#pragma once

#include "Game/Brenvale.h"
#include "Game/Packets.h"
#include "Game/Panels.h"
#include "MacToolbox/Controls.h"
#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Memory.h"
#include "MacToolbox/TextEdit.h"

#include <array>
#include <vector>
#include <memory>

// The log's words, the news of the train and of this wagon (the same news told of another wagon lies
// kOthersOffset further on), and why another wagon cannot go on.
constexpr Int kLogWords = 1500;
constexpr Int kTrainNews = 1501;
constexpr Int kWagonNews = 1502;
constexpr Int kSupplyNews = 1503;
constexpr Int kChatNews = 1504;
constexpr Int kTradeNews = 1505;
constexpr Int kRequestNews = 1506;
constexpr Int kDecisionNews = 1507;
constexpr Int kOthersOffset = 20;  // 1522 to 1526: the same news told of another wagon
constexpr Int kOthersBlocked = 3019;

// MARK: - News records

// Kinds with a sender of their own.
constexpr Int kNewsLanded = 45;        // arrival at a landmark
constexpr Int kNewsPersonDrowned = 46;  // one person drowned, named
constexpr Int kNewsDrowned = 53;        // how many drowned, told of older logs
constexpr Int kNewsDied = 54;           // a death whose cause the log told before
constexpr Int kNewsResumed = 60;       // a journey resumed from a saved game
constexpr Int kNewsResumedTrain = 62;  // the same from a train file
constexpr Int kNewsFound = 63;
constexpr Int kNewsTheft = 64;
constexpr Int kNewsAccident = 65;
constexpr Int kNewsRiverLosses = 66;
constexpr Int kNewsPurchase = 67;
constexpr Int kNewsStartSupplies = 68;
constexpr Int kNewsHunt = 105;
constexpr Int kNewsCannotGoOn = 110;
constexpr Int kNewsTrainAction = 108;
constexpr Int kNewsAction = 109;
constexpr Int kNewsChatTo = 118;
constexpr Int kNewsChat = 119;
constexpr Int kNewsDate = 120;

// Action codes of kinds 106 to 109.
constexpr Int kActionStopped = 1;
constexpr Int kActionContinue = 2;
constexpr Int kActionHunt = 3;
constexpr Int kActionRest = 4;
constexpr Int kActionPace = 5;
constexpr Int kActionRoute = 66;
constexpr Int kActionCrossing = 130;

// A fresh writer holding gState's date (u16 year, u8 month, u8 day) and the kind.
// The bytes the log record at `at` takes before rounding to even, 0 for a kind the log cannot hold.
Int RecordLength(const Bytes& log, Int at);
ByteWriter newsHeader(Int code);
// The same header dated from another state (the model dates its news from the authoritative train).
ByteWriter newsHeader(Int code, const GameState& dated);
// Sends news record 109 with an action code and its argument to every node.
void SendAction(Int action, Int argument);
// The record just past the one at p (lengths rounded up to even); an invalid kind is fatal.
Ptr NextMessage(const Ptr& p);
// Whether this player (gMySlot) may not see the record at p, a record of the log buffer.
Boolean IsHidden(const Ptr& p);
// The same for the player of slot me.
Boolean IsHidden(const Ptr& p, Int me);

// MARK: - News queue and log buffer

constexpr Int kLogBufferSize = 10240;
constexpr Int kLogBlockEntries = 1050;
constexpr Int kLogInfoSize = 34;
constexpr Int kNewsQueueSize = 1024;
constexpr Int kNewsQueue2Size = 256;

// The log buffer's bookkeeping.
struct LogInfo {
    Ptr base;            // always gLogBuffer at offset 0
    Ptr end;             // first free byte after the last record
    Int blocks = 0;      // entries in use in gBlockOffsets
    Int trimBytes = 0;   // dropped by trimming since the last layout of new lines
    Int trimMsgs = 0;
    Int trimLines = 0;
    Int trimTop = 0;     // the view's top line as trimming left it, 0 for no trim
    Int count = 0;       // records in the buffer
    Int lines = 0;       // display lines the visible records take
    Int lastDate = 0;    // year << 16 | month << 8 | day of the last date line, 0 for none

    // The 34-byte image of saved games.
    Bytes bytes() const;
    // Reads it back against gLogBuffer, the end clamped into the buffer.
    void load(const Bytes& image);
};

// Whether a saved log buffer and its bookkeeping image hold together as the log leaves them, so that the
// layout of a loaded game can walk it: the end within the buffer, every record before it of a kind the log
// lays out and the last one ending there, the counts those of the records, date lines and the last date
// real days in order, and no trim waiting for its layout (the layout follows every drain at once).
Boolean SavedLogIsSound(const Bytes& buffer, const Bytes& image);

// A byte queue of entries: u16 length n (even), then n bytes of a news packet's data.
class NewsQueue {
public:
    Handle buffer;
    Ptr start;
    Ptr cur;
    Ptr end;
    Int lost = 0;  // entries refused for want of room

    explicit NewsQueue(Int size);
    Boolean isEmpty() const { return cur <= start; }
};
using NewsQueuePtr = std::shared_ptr<NewsQueue>;

// The log buffer, made once and never resized; records from offset 0 to gLogInfo.end.
extern Handle gLogBuffer;
extern LogInfo gLogInfo;
// Entry k: the offset of record 8k from base, and the display line on which its block starts.
extern std::array<Int, kLogBlockEntries> gBlockOffsets;
extern std::array<Int, kLogBlockEntries> gBlockLines;
extern NewsQueuePtr gNewsQueue;
extern NewsQueuePtr gNewsQueue2;
// The queue the filter fills: gNewsQueue, except while that one is being drained.
extern NewsQueuePtr gNewsTarget;

// The packet filter of news packets (type 0).
void NewsFilter(const PacketHeader& packet);
// Drains both queues into the log buffer; with a view (the log item) it then lays out the new records.
void FlushNews(const View& view = nullptr);
// Appends every entry of the queue to the log, with a date line before each new date, and empties it.
void DrainNews(const NewsQueuePtr& queue);
// Appends the record of one queue entry; answers the next entry.
Ptr AppendMessage(const Ptr& entry);
// Drops the oldest quarter of the blocks (at least one).
void TrimLog();
// Empties the log and both queues.
void ResetLog();

// MARK: - Log lines

constexpr Int kLogCacheSize = 18;

// One record laid out for display.
// ClearLogLine sets each field back to its start here.
struct LogLine {
    Int index = -1;      // the record's number in the log, -1 when empty
    Int firstLine = -1;  // display line on which it starts, -1 when empty
    Ptr msg;             // the record in the log buffer; no block for none
    Bytes text{0};       // the formatted text
    Int nLines = 0;      // display lines used, 0 to 4
    std::array<Int, 5> lineStart{};  // 1-based starts of lines 0 to 3, then the end of the text shown
    Int face = 0;        // 1 bold
};

void ClearLogLine(LogLine& line);

// Formats the record as this player (gMySlot) sees it into line; with a view (the log item) it also breaks
// the text into display lines and advances firstLine by them.
void FormatMessage(const View& view, const Ptr& record, Int index, Int& firstLine, LogLine& line);
// Breaks the line's text into at most four display lines for the view's width.
void WrapLogLine(const View& view, LogLine& line);

// The pieces of the formatters. WagonRef: another wagon's name, or this player's own reference (its first
// letter lowered unless keepCase). PersonRef: the person of slot byte x.
void WagonRef(Bytes& text, Int slot, Boolean keepCase);
void PersonRef(Bytes& text, Int x);
// Appends one goods amount to a goods list (nothing for 0).
void AppendAmount(Bytes& list, Int goods, Int amount);
// The 0-based position just after the last comma that a space follows, 0 for none.
Int LastComma(const Bytes& text);
// Puts STR# 1500 #5 (" and") before a goods list's last item: in place of the comma for two goods, after it
// for more.
void JoinLastWithAnd(Bytes& list);
// Lowers "A" to "Z" in place.
void LowerString(Bytes& text);
// Lowers the first character when it is "A" to "Z".
void LowerFirst(Bytes& text);

// The log view's state that trimming keeps in step: the top line, the largest top line and the cache of
// laid-out records around the window (only its first LogCacheCount() entries are valid).
extern Int gLogTop;
extern Int gLogMax;
extern std::array<LogLine, kLogCacheSize> gLogCache;
extern ControlHandle gLogScroll;
Int LogCacheCount();
void SetLogCacheCount(Int count);

// MARK: - Log view

// The trail-log panel: layer 0 below the travel panels, its 'DITL' a text item and a scroll bar.
constexpr Int kLogPanelItems = 1600;
constexpr Int kLogTextItem = 1;
constexpr Int kLogScrollItem = 2;
constexpr Int kLogMostLines = 8;      // the log's box at the most: a taller font fits fewer
constexpr Int kLogTimer = 15;         // ticks between drains
constexpr Int kLogFollowDelay = 900;  // ticks after the last scroll before new lines pull the view down

// The open log text item, none while the log is closed.
extern View gLogView;

Int LogPanel(View view, Msg& msg);
Int LogItem(View view, Msg& msg);
// The scroll bar's action: arrows move one line, pages seven.
Int LogScrollAction(View view, Msg& msg);

void InitLogView(const View& view);
// Rebuilds the block index and line count from the records (the log item opening on a filled log).
void RelayoutLog();
// Lays out the records from `from` (newCount of them, the last in the log) after a drain.
void LayoutNew(const View& view, Int newCount, const Ptr& from);
// Moves the top line from `from` to `to`; from below 0 redraws the whole view.
void ScrollLog(const View& view, Int from, Int to);
void ScrollToEnd(const View& view);
// The records that cover lines fromLine..toLine, laid out from the nearest indexed block.
std::vector<LogLine> FillCache(const View& view, Int fromLine, Int toLine);
// The records after the last cache entry, up to line toLine.
std::vector<LogLine> FillCacheAfter(const View& view, Int toLine, Int lastLine);
void DrawLogLines(const View& view, Int fromLine, Int toLine);
// ascent + descent + leading of the log's font, as the view was last initialised.
Int LogLineHeight();
// Whole lines the log's box holds in its font, measured with the line height.
Int LogVisibleLines();

// MARK: - Log text and export

// The plain-text copy of the log, one line per visible record ended by a carriage return; off screen.
extern TEHandle gLogTE;
// The open export file, -1 for none, and the folder of the last export.
extern Int gLogRef;
extern Int gLogVRef;

constexpr Int kLogTextLimit = 32000;  // over this, the oldest line goes before each append

void ClearLogText();
void LogAppendString(const TEHandle& te, const Bytes& text, Boolean addReturn);
// Appends the text of every visible record of the log.
void LogUpdate(const TEHandle& te);
// Opens a file of the export folder for reading and writing; 0 or the error (already reported).
OSErr OpenFile(const Bytes& name, Int& refNum);
// Writes count bytes (an unsigned 16-bit count) at the mark, waiting out a full disk; 0 or the error.
OSErr WriteFile(Int refNum, const Ptr& buffer, Int count);
// The File menu's export of the log text to a file the player names.
void ExportLog();
