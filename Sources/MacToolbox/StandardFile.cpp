/*
 * Turns each file question into an SFReply in two steps: get an optional host path, then fill the
 * reply from it. Headless, the path comes from the scripted answers; otherwise ask runs a panel on
 * the main thread and blocks the caller until done is called. The installed panels are shared by
 * the whole process and copied out under a lock, so the lock is not held while the player decides.
 */
#include "StandardFile.h"

#include "App.h"
#include "Events.h"
#include "Files.h"
#include "Misc.h"

#include <algorithm>
#include <mutex>
#include <system_error>

namespace {

struct PanelState {
    std::mutex lock;
    StandardFile::Panels panels;
};

PanelState& sPanels()
{
    // Allocated once and not deleted, so no destructor runs at exit while another thread may still
    // use the lock.
    static PanelState* s = new PanelState;
    return *s;
}

std::string hostLastComponent(const HostPath& file)
{
    std::string name = file.filename().string();
    // On macOS a slash typed in the Finder is a colon in the path, so "a:b" becomes "a/b" again.
    std::replace(name.begin(), name.end(), ':', '/');
    return name;
}

// The main thread's answer, the game thread waiting for it; nothing without a panel.
std::optional<HostPath> ask(const std::function<void(const StandardFile::Panels&, std::function<void(std::optional<HostPath>)>)>& run,
                            bool available)
{
    // Tested before the wait, because calling an empty std::function on the main thread would
    // throw.
    if (!available) return std::nullopt;
    StandardFile::Panels panels = StandardFile::panels();
    return GameThread::waitForMain<std::optional<HostPath>>(
        [panels, run](std::function<void(std::optional<HostPath>)> done) { run(panels, std::move(done)); });
}

} // namespace

void StandardFile::setPanels(Panels panels)
{
    std::lock_guard<std::mutex> held(sPanels().lock);
    sPanels().panels = std::move(panels);
}

StandardFile::Panels StandardFile::panels()
{
    std::lock_guard<std::mutex> held(sPanels().lock);
    return sPanels().panels;
}

StandardFile::Restriction StandardFile::restriction(Int numTypes, const SFTypeList* typeList)
{
    // Nothing and an empty list differ: nothing lets every type through, while two types with a
    // null list give an empty vector that matches no file.
    if (numTypes < 1) return std::nullopt;
    std::vector<OSType> types;
    if (typeList) {
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(numTypes), typeList->size());
        types.assign(typeList->begin(), typeList->begin() + static_cast<std::ptrdiff_t>(n));
    }
    return types;
}

bool StandardFile::enabled(const HostPath& item, const Restriction& types, const FileFilterProcPtr& filter)
{
    std::error_code ec;
    // Folders pass before the filter is asked. The error_code form does not throw, and an item
    // that cannot be read counts as no folder.
    if (std::filesystem::is_directory(item, ec)) return true;
    OSType type = HostFiles::finderInfo(item).fdType;
    if (types && std::find(types->begin(), types->end(), type) == types->end()) return false;
    return !filter || !filter(type, HostFiles::classicName(item));
}

Bytes StandardFile::saveName(const HostPath& file, bool* lost)
{
    const std::string host = hostLastComponent(file);
    Bytes chars = macRoman(host);
    // Converting back and comparing finds lost characters, while a genuine "?" still matches. It
    // comes before the cut, so shortening alone does not set lost.
    if (lost) *lost = fromMacRoman(chars) != host;
    if (chars.size() > 255) chars.resize(255);
    chars.insert(chars.begin(), static_cast<std::uint8_t>(chars.size()));
    return chars;
}

void SFGetFile(Point, const Bytes&, const FileFilterProcPtr& fileFilter, Int numTypes, const SFTypeList* typeList,
               const void*, SFReply& reply)
{
    StandardFile::Restriction types = StandardFile::restriction(numTypes, typeList);
    std::optional<HostPath> answer;
    if (BVApp::isHeadless()) {
        answer = HostFiles::shared().scriptedAnswer();
    } else {
        StandardFile::OpenRequest request{HostFiles::shared().dataFolder(),
                                          [types, fileFilter](const HostPath& p) { return StandardFile::enabled(p, types, fileFilter); }};
        answer = ask([request](const StandardFile::Panels& p, auto done) { p.open(request, std::move(done)); },
                     static_cast<bool>(StandardFile::panels().open));
    }
    // Clears whatever the caller left in the reply, so a cancel reads as good false.
    reply = SFReply{};
    if (!answer) return;
    FInfo info = HostFiles::finderInfo(*answer);
    Bytes name = HostFiles::classicName(*answer);
    // The caller tells the player which file it was and why it cannot be opened.
    std::error_code ec;
    // Tested before the filter, so a file that is gone is reported as missing even if the filter
    // would refuse it.
    if (!std::filesystem::exists(*answer, ec)) {
        reply.chosenName = name;
        reply.chosenMissing = true;
        return;
    }
    if (fileFilter && fileFilter(info.fdType, name)) {
        reply.chosenName = name;
        return;
    }
    reply.good = true;
    reply.fType = info.fdType;
    reply.vRefNum = HostFiles::shared().wd(answer->parent_path());
    reply.fName = name;
}

void SFPutFile(Point, const Bytes& prompt, const Bytes& origName, const void*, SFReply& reply, const FileFilterProcPtr& fileFilter)
{
    std::optional<HostPath> answer;
    if (BVApp::isHeadless()) {
        answer = HostFiles::shared().scriptedAnswer();
    } else {
        // Passing nullopt for the types leaves the filter as the one test on files.
        StandardFile::SaveRequest request{HostFiles::shared().dataFolder(), string(prompt), string(origName),
                                          [fileFilter](const HostPath& p) { return StandardFile::enabled(p, std::nullopt, fileFilter); }};
        answer = ask([request](const StandardFile::Panels& p, auto done) { p.save(request, std::move(done)); },
                     static_cast<bool>(StandardFile::panels().save));
    }
    reply = SFReply{};
    if (!answer) return;
    reply.good = true;
    reply.vRefNum = HostFiles::shared().wd(answer->parent_path());
    bool lost = false;
    reply.fName = StandardFile::saveName(*answer, &lost);
    reply.nameLost = lost;
}
