// The automation script host: reads a script of commands, injects mouse and key input through the input
// queue, answers file dialogs, and writes screenshots and menu listings. Runs on a thread of its own.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ScriptHost {
public:
    // The longest single "wait"; a larger number waits this long.
    static constexpr double kMaxWaitSeconds = 3600;

    enum class Command { wait, click, down, up, move, type, key, shot, menu, menudump, file, quit, unknown };

    struct Line {
        Command command = Command::unknown;
        // The words, split at runs of spaces; words[0] is the command.
        std::vector<std::string> words;
        // The trimmed line without its first five characters: the text of "type" and the name of "file".
        std::string rest;
    };

    // What the commands reach outside the input queue; tests replace them.
    struct Hooks {
        std::function<void(double seconds)> sleep;
        // Before each command: on script time, until the game has answered the last one and waits.
        std::function<void()> settle;
        std::function<void()> quit;
        std::function<std::optional<Bytes>()> screenPNG;
        std::function<std::pair<Int, Int>()> pictureSize;
        std::function<Rect()> viewport;
        std::function<void(const std::string& name)> queueFile;
        std::ostream* out = nullptr;
        std::ostream* err = nullptr;

        // The running system's: the tick clock's sleeps (script time or real), the main queue's exit, the
        // screen and the data folder.
        static Hooks live();
    };

    struct Script {
        std::vector<std::string> lines;
        std::string out;
    };
    // The script of BV_SCRIPT with the output folder of BV_OUT; nothing without a readable UTF-8 script.
    static std::optional<Script> load();
    // When BV_SCRIPT names a file that cannot be read as a script, says which and why on standard error
    // and ends the process with status 1.
    static void refuseUnreadable();
    // Starts the script thread; returns at once. At its end a clock on script time runs on in real time.
    static void start(Script script);
    // Loads and starts, when there is a script.
    static void start();
    // Runs the lines on the calling thread.
    static void run(const std::vector<std::string>& lines, const std::string& out, const Hooks& hooks);
    static void run(const std::vector<std::string>& lines, const std::string& out);

    // One script line; nothing for an empty or comment line.
    static std::optional<Line> parse(std::string_view line);
    // The lines of a script file's text, split at line feeds, each without a final carriage return; nothing
    // when the text is not UTF-8.
    static std::optional<std::vector<std::string>> lines(std::string_view text);
    // A decimal integer with an optional sign; 0 for anything else, out-of-range values included.
    static Int integer(std::string_view word);
    // A number of the form [+-]digits[.digits]; nothing for anything else.
    static std::optional<double> decimal(std::string_view word);
    // The seconds a "wait" line sleeps: 1 without a number, 0 for a negative one, at most kMaxWaitSeconds.
    static double waitSeconds(const Line& line);
    // The global point (h, v) of a line's words 2 and 3, relative to the viewport's top-left.
    static std::pair<Int, Int> point(const std::vector<std::string>& words, const Rect& viewport);
    // An output name in the output folder; an absolute name stays as it is.
    static std::string outputPath(const std::string& out, const std::string& name);
    // Sends one named key press ("return", "cmd-q", a character).
    static void key(std::string_view name);
    // Types text as key-downs with key code 0, pausing after each character.
    static void type(std::string_view text, const std::function<void(double)>& sleep);
};

// Writes a file through a temporary beside it and a rename, so a reader never sees part of it. Answers
// whether the file is in place.
bool writeFileAtomically(const std::string& path, const Bytes& data);
