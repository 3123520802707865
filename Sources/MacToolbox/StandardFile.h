// Standard File: the open and save questions of the game, answered by the host's open and save panels on
// the main thread while the game thread waits, or headless by the names the automation script queued.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

struct SFReply {
    Boolean good = false;
    Boolean copy = false;
    OSType fType = 0;
    Int vRefNum = 0;
    Int version = 0;
    Bytes fName{0};
    // SFPutFile: the chosen host name holds characters Mac Roman lacks, so fName ("?" for each) does not
    // name that file and two such names may come out as one.
    Boolean nameLost = false;
    // SFGetFile, good false: the classic name of a file that was chosen but is not answered, one zero byte
    // for a cancel; chosenMissing when that file is not there (removed or moved since it was chosen, or a
    // name typed for a file that never was), else the file filter left it out.
    Bytes chosenName{0};
    Boolean chosenMissing = false;
};

// As in Files.h, which this header leaves out: it and Resources.h both define some result codes.
using HostPath = std::filesystem::path;

using SFTypeList = std::vector<OSType>;
// Answers true for a file to leave out, given its Finder type and classic name.
using FileFilterProcPtr = std::function<Boolean(OSType fileType, const Bytes& fileName)>;

class StandardFile {
public:
    // The types an open panel offers: nothing for every type.
    using Restriction = std::optional<std::vector<OSType>>;

    // What the host's panels are asked. Each runs on the main thread and calls done once, with the chosen
    // file or nothing for a cancel, possibly after it returned.
    struct OpenRequest {
        HostPath folder;
        // Whether the panel may offer a file (folders are always offered).
        std::function<bool(const HostPath&)> enabled;
    };
    struct SaveRequest {
        HostPath folder;
        std::string prompt;
        std::string defaultName;
        // Whether the panel lists a file (folders are always listed).
        std::function<bool(const HostPath&)> listed;
    };
    struct Panels {
        std::function<void(const OpenRequest&, std::function<void(std::optional<HostPath>)> done)> open;
        std::function<void(const SaveRequest&, std::function<void(std::optional<HostPath>)> done)> save;
    };

    // Installed by the windowed shell before the game starts; without panels a windowed question answers
    // nothing.
    static void setPanels(Panels panels);
    static Panels panels();

    // The first numTypes entries of the list; nothing (every type) when numTypes is below 1. An absent
    // list counts as empty.
    static Restriction restriction(Int numTypes, const SFTypeList* typeList);
    // The open panel's rule: an existing folder always, a file when its type passes the restriction and
    // the filter does not leave it out.
    static bool enabled(const HostPath& item, const Restriction& types, const FileFilterProcPtr& filter);
    // The save name of a host file: its last component with ":" as "/", in Mac Roman (exactly, else "?"
    // for each character from 128 on), at most 255 characters, length byte first; the caller refuses a
    // name longer than it can keep. lost, when given, tells whether any character became "?".
    static Bytes saveName(const HostPath& file, bool* lost = nullptr);
};

// `where`, the prompt and the hook are ignored.
void SFGetFile(Point where, const Bytes& prompt, const FileFilterProcPtr& fileFilter, Int numTypes,
               const SFTypeList* typeList, const void* dlgHook, SFReply& reply);
// `where` and the hook are ignored; the file is neither made nor checked. The panel lists the files that the
// filter does not leave out (every file without one).
void SFPutFile(Point where, const Bytes& prompt, const Bytes& origName, const void* dlgHook, SFReply& reply,
               const FileFilterProcPtr& fileFilter = nullptr);
