// The POSIX side of the File Manager: descriptors, positioned reads and writes, extended attributes and
// companion files. Only Files.cpp and the host layer include this.
#pragma once

#include "Files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace HostFileOps {

// True when something is at the path (a link is followed).
bool exists(const HostPath& path);
bool isFolder(const HostPath& path);
// Creates a folder and its missing parents, each readable by the user alone; a failure is left to the calls
// that then use it.
void createFolders(const HostPath& folder);
// Creates an empty file exclusively, readable and writable by the user alone: noErr, dupFNErr when
// anything is there (a link too), ioErr otherwise.
OSErr createExclusive(const HostPath& path);
// Removes the direct child name of folder, and everything in it when it is a folder, never following a
// link: noErr, fnfErr when nothing is there, ioErr when the host refuses.
OSErr removeChild(const HostPath& folder, const std::string& name);
// Moves an item within or across folders without replacing anything: noErr, fnfErr, dupFNErr or ioErr.
OSErr renameItem(const HostPath& from, const HostPath& to);
// Puts the file at from in the place of to in one rename, replacing an earlier file there, and pushes the
// folder's entry to the disk: at every moment to names either the earlier file or the new one. Anything
// but a file at to (a folder, a FIFO) stays and answers dupFNErr; noErr, fnfErr or ioErr otherwise. When
// the folder's entry may not have reached the disk, the earlier file is put back and the answer is ioErr.
OSErr replaceItem(const HostPath& from, const HostPath& to);
// Opens an existing regular file read-write, else read-only: noErr, fnfErr, or permErr for anything that
// opens neither way or is no regular file (a folder, a FIFO, a socket, a device).
OSErr openFile(const HostPath& path, int& fd);
// Closes the descriptor of the file at path; sync first pushes its data and its folder entry to the disk,
// and false says that may not have happened.
bool closeFile(int fd, const HostPath& path, bool sync);
// Pushes the file's data and its folder entry to the disk; false when that may not have happened.
bool syncFile(int fd, const HostPath& path);
// Whether the open descriptor is the file now at the path.
bool isFileAt(int fd, const HostPath& path);
// The file's length, 0 when the host cannot tell.
Int length(int fd);
// Reads up to count bytes at position into buffer; answers the bytes read (fewer at the file's end), or -1
// when the host fails, with errno saying why.
Int readAt(int fd, Int position, std::uint8_t* buffer, Int count);
// Writes all count bytes at position; false when the host fails at any point, with errno saying why.
bool writeAt(int fd, Int position, const std::uint8_t* buffer, Int count);
bool setLength(int fd, Int length);
// Takes (lock) or gives back an exclusive lock on count bytes from position, held by this open file alone:
// every other open of the file, in this process or another, is refused it until it is given back or the
// file is closed. noErr, afpRangeOverlap when another holds part of the range, paramErr for a negative
// count, ioErr otherwise.
OSErr lockRange(int fd, Int position, Int count, bool lock);
// The size of the item at the path, 0 when the host cannot tell.
Int itemSize(const HostPath& path);

// The raw 32-byte Finder information of a file, from its attribute or its companion file; nothing when
// neither holds at least the type and creator.
std::optional<Bytes> readFinderBytes(const HostPath& file);
bool writeFinderBytes(const HostPath& file, const Bytes& info);
// The Finder information entry of an AppleDouble companion file, at most 32 bytes; nothing when the bytes
// are no AppleDouble file or hold no such entry.
std::optional<Bytes> parseCompanion(const Bytes& file);

// The error for a host call that just failed, by errno: a full disk or quota is dskFulErr, the rest ioErr.
OSErr failure();

// Tests stop or fail a writer at every host call that changes a file: the hook is told each one's name
// before it runs (it may end the process there) and answers whether the call fails (as with EIO, or ENOSPC
// for a full disk) or, for a write, is cut short after part of its bytes. nullptr removes it.
enum class StepFault { none, fail, cutShort, full };
void setStepHook(std::function<StepFault(std::string_view call)> hook);
// Tests make every read fail with EIO, as a failing disk would, while this is set.
void setReadsFail(bool fail);

} // namespace HostFileOps
