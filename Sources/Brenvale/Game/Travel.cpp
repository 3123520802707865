#include "Game/Travel.h"

#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Sound_.h"

#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <algorithm>

namespace {

constexpr Int kMourningDITL = 5300;
constexpr Int kMourningTextDITL = 5400;
constexpr Int kMourningImages = 9150;
constexpr Int kMourningColorImages = 19150;
constexpr Int kMourningTexts = 2050;
constexpr Int kShortInterval = 60;
constexpr Int kLongInterval = 540;

// The picture's second, longer interval has begun.
Boolean sMourningLong = false;

void endMourning()
{
    ClosePanel(MourningPanel);
    ShowTravelScreen();
}

} // namespace

Int MourningPanel(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        gMourning = false;
        if (!view->data.has_value()) return PanelLayout(1, 4, kMourningDITL);
        QueueSound(kSndMourning);
        InstallUserItem(view, 1, ImageItemProc, 0,
                        ImageSpec{kMourningImages, kMourningColorImages, 0, 1, std::min<Int>(gScreenDepth, 8)});
        AddTimer(view, kShortInterval);
        sMourningLong = false;
        return PanelLayout(1, 4, kMourningDITL);
    case kMsgClick: endMourning(); return 1;
    case kMsgClose:
        gMourning = false;
        RemoveTimer(view);
        return 1;
    case kMsgTimer:
        if (!sMourningLong) {
            sMourningLong = true;
            RemoveTimer(view);
            AddTimer(view, kLongInterval);
        } else {
            endMourning();
        }
        return 1;
    default: return 0;
    }
}

Int MourningTextPanel(View view, Msg& msg)
{
    if (msg.what != kMsgOpen) return 1;
    if (!view->data.has_value()) {
        Bytes line;
        GetIndString(line, kMourningTexts, 1);
        ParamText(line);
    } else {
        SetItemJust(view, 1, 1);
    }
    return PanelLayout(1, 5, kMourningTextDITL);
}
