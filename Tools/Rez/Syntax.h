// The resource-source language: its tokens, its syntax tree and the parser that builds one from a file.
//
//   const kTitle = 128;
//   resource 'STR#' (kTitle, "Titles", purgeable) {
//       "First";
//       "Second";
//   };
//
// A body is a list of entries separated by semicolons; an entry is an optional `key =` and one or more
// atoms separated by commas or spaces: numbers (with + - * | and parentheses), strings (adjacent ones
// join), hex strings $"0A 1B", four-character literals 'TYPE', words, and nested `{ ... }` lists.
#pragma once

#include "MacTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rez {

// Collects `file:line: message` errors; compilation goes on after one so that a run reports them all.
class Diagnostics {
public:
    void error(const std::string& file, int line, const std::string& message);
    bool failed() const { return !fMessages.empty(); }
    const std::vector<std::string>& messages() const { return fMessages; }

private:
    std::vector<std::string> fMessages;
};

struct Entry;

struct Node {
    enum class Kind { number, string, hex, word, list };
    Kind kind = Kind::number;
    int line = 0;
    Int number = 0;          // number
    Bytes bytes;             // string (Mac Roman) or hex
    std::string word;        // word
    std::vector<Entry> entries; // list

    bool isWord(const char* w) const { return kind == Kind::word && word == w; }
    static const char* kindName(Kind kind);
};

struct Entry {
    int line = 0;
    std::string key;         // empty when the entry has no `key =`
    std::vector<Node> atoms;
};

struct ResourceDecl {
    std::string file;
    int line = 0;
    ResType type = 0;
    Int id = 0;
    bool hasName = false;
    Bytes name;
    Int attrs = 0;
    Node body;               // a list
};

struct SourceFile {
    std::string path;
    std::vector<ResourceDecl> resources;
};

// Parses one source text; `path` names it in errors and is where relative data paths start from.
// Constants are shared through `constants`, so a later file sees an earlier file's names.
SourceFile parseSource(const std::string& text, const std::string& path, std::map<std::string, Int>& constants,
                       Diagnostics& diag);

} // namespace rez
