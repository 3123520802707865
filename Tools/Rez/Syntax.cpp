/*
 * Turns source text into resource declarations whose bodies are nested lists of entries and atoms.
 * The lexer hands out one token at a time, and the parser decides what to do from the current
 * token alone. Expressions are worked out while parsing against the caller's map of constants, so
 * a constant must be defined before it is used and stays known to later calls given the same map.
 * Errors gather in the shared Diagnostics without ending the parse; after a statement that added
 * messages, the parser skips ahead before going on.
 */
#include "Syntax.h"

#include "Misc.h"

#include <cctype>
#include <cstdint>
#include <optional>

namespace rez {

void Diagnostics::error(const std::string& file, int line, const std::string& message)
{
    fMessages.push_back(file + ":" + std::to_string(line) + ": " + message);
}

// The names carry their article so that they fit straight into a sentence of an error message.
const char* Node::kindName(Kind kind)
{
    switch (kind) {
    case Kind::number: return "a number";
    case Kind::string: return "a string";
    case Kind::hex: return "a hex string";
    case Kind::word: return "a word";
    case Kind::list: return "a { } list";
    }
    return "?";
}

namespace {

// One token by value; kind tells which of the other fields is filled. A default token is the end
// of the text.
struct Token {
    enum class Kind { end, word, number, string, hex, literal, punct };
    Kind kind = Kind::end;
    int line = 1;
    std::string text;   // word or punctuation
    Int number = 0;     // number, literal
    Bytes bytes;        // string, hex, literal characters
};

// Keeps references to the text and the path, so both must outlive it. The position only moves
// forward; a token cannot be put back.
class Lexer {
public:
    Lexer(const std::string& text, const std::string& path, Diagnostics& diag) : fText(text), fPath(path), fDiag(diag) {}

    // Answers an end token at the end of the text, and again on each later call. Other calls
    // consume at least one character, so a loop that advances to the end finishes.
    Token next()
    {
        skipSpace();
        Token t;
        // Taken before the token is read, since strings can move fLine on.
        t.line = fLine;
        if (fPos >= fText.size()) return t;
        char c = fText[fPos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = Token::Kind::word;
            while (fPos < fText.size() && (std::isalnum(static_cast<unsigned char>(fText[fPos])) || fText[fPos] == '_'))
                t.text.push_back(fText[fPos++]);
            return t;
        }
        // '$' starts a number only before a hex digit and a hex string only before a quote;
        // otherwise it falls through to the unexpected character below.
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '$' && fPos + 1 < fText.size() && std::isxdigit(static_cast<unsigned char>(fText[fPos + 1])))) {
            t.kind = Token::Kind::number;
            t.number = number();
            return t;
        }
        if (c == '$' && fPos + 1 < fText.size() && fText[fPos + 1] == '"') {
            fPos += 2;
            t.kind = Token::Kind::hex;
            t.bytes = hexString(t.line);
            return t;
        }
        if (c == '"') {
            ++fPos;
            t.kind = Token::Kind::string;
            t.bytes = quoted('"', t.line);
            return t;
        }
        if (c == '\'') {
            ++fPos;
            t.kind = Token::Kind::literal;
            t.bytes = quoted('\'', t.line);
            if (t.bytes.empty() || t.bytes.size() > 4) fDiag.error(fPath, t.line, "a character literal holds 1 to 4 characters");
            // Packs the characters with the first one highest: 'AB' is 0x4142. Beyond four, which
            // is already an error, the rest is left out of the number.
            for (std::size_t i = 0; i < t.bytes.size() && i < 4; ++i) t.number = (t.number << 8) | t.bytes[i];
            return t;
        }
        t.kind = Token::Kind::punct;
        t.text = std::string(1, c);
        ++fPos;
        // An unexpected character is reported but still handed on as punctuation, so the parser
        // sees that something stood there.
        if (std::string("{}(),;=+-*|~").find(c) == std::string::npos)
            fDiag.error(fPath, t.line, std::string("unexpected character '") + c + "'");
        return t;
    }

private:
    const std::string& fText;
    const std::string& fPath;
    Diagnostics& fDiag;
    std::size_t fPos = 0;
    int fLine = 1;

    void skipSpace()
    {
        while (fPos < fText.size()) {
            char c = fText[fPos];
            if (c == '\n') { ++fLine; ++fPos; }
            else if (std::isspace(static_cast<unsigned char>(c))) ++fPos;
            else if (c == '/' && fPos + 1 < fText.size() && fText[fPos + 1] == '/') {
                while (fPos < fText.size() && fText[fPos] != '\n') ++fPos;
            } else if (c == '/' && fPos + 1 < fText.size() && fText[fPos + 1] == '*') {
                int start = fLine;
                fPos += 2;
                while (fPos + 1 < fText.size() && !(fText[fPos] == '*' && fText[fPos + 1] == '/')) {
                    if (fText[fPos] == '\n') ++fLine;
                    ++fPos;
                }
                if (fPos + 1 >= fText.size()) { fDiag.error(fPath, start, "unterminated comment"); fPos = fText.size(); }
                else fPos += 2;
            } else break;
        }
    }

    // Reads $ and 0x as base 16, 0b as base 2 and the rest as base 10. It answers a value even
    // after an error, and the sign is left to the parser's unary().
    Int number()
    {
        int base = 10;
        if (fText[fPos] == '$') { base = 16; ++fPos; }
        else if (fText[fPos] == '0' && fPos + 1 < fText.size() && (fText[fPos + 1] == 'x' || fText[fPos + 1] == 'X')) { base = 16; fPos += 2; }
        else if (fText[fPos] == '0' && fPos + 1 < fText.size() && (fText[fPos + 1] == 'b' || fText[fPos + 1] == 'B')) { base = 2; fPos += 2; }
        Int value = 0;
        bool any = false, overflow = false;
        while (fPos < fText.size()) {
            char c = fText[fPos];
            // 99 is above every base, so characters that are not hex digits fail the same test as
            // digits too large for the base.
            int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10 : 99;
            if (d >= base) {
                // Swallows the bad letter so the rest does not turn into a word of its own: 12ab
                // is reported twice and gives 12.
                if (std::isalnum(static_cast<unsigned char>(c))) { fDiag.error(fPath, fLine, "bad digit in number"); ++fPos; continue; }
                break;
            }
            // Tested before multiplying, so the value cannot exceed 2^44 + 15, far inside 64 bits.
            // Once over the limit the value stays put and further digits only mark the overflow.
            if (value > (Int{1} << 40)) overflow = true;
            else value = value * base + d;
            any = true;
            ++fPos;
        }
        if (!any) fDiag.error(fPath, fLine, "number without digits");
        if (overflow) fDiag.error(fPath, fLine, "number too large");
        return value;
    }

    // Pairs digits into bytes: "4E 71" gives 78 and 113. Spaces and line ends may stand anywhere,
    // even within a pair; line is where the token began, for errors about the whole string.
    Bytes hexString(int line)
    {
        Bytes out;
        // The first digit of a pair while it waits for the second; -1 when none is waiting.
        int half = -1;
        while (fPos < fText.size() && fText[fPos] != '"') {
            char c = fText[fPos++];
            if (c == '\n') { ++fLine; continue; }
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            if (!std::isxdigit(static_cast<unsigned char>(c))) { fDiag.error(fPath, fLine, "bad character in hex string"); continue; }
            int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
            if (half < 0) half = d;
            else { out.push_back(static_cast<std::uint8_t>(half * 16 + d)); half = -1; }
        }
        if (fPos >= fText.size()) fDiag.error(fPath, line, "unterminated hex string");
        else ++fPos;
        if (half >= 0) fDiag.error(fPath, line, "hex string with an odd number of digits");
        return out;
    }

    // Host text is UTF-8; resource text is Mac Roman, so every character must exist there.
    Bytes quoted(char close, int line)
    {
        Bytes out;
        std::string run;
        // Plain characters collect in run, because one character may take several UTF-8 bytes;
        // flush turns the run into Mac Roman and appends it to out.
        auto flush = [&] {
            if (run.empty()) return;
            std::size_t i = 0;
            while (i < run.size()) {
                auto c = static_cast<unsigned char>(run[i]);
                // The lead byte tells the length: 0xC3 >> 5 is 6, so two bytes.
                std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
                char32_t scalar = 0;
                if (len == 1) scalar = c;
                else {
                    // Strips the length marks from the lead byte, then adds six bits for each
                    // following byte: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
                    scalar = c & (0x7F >> len);
                    for (std::size_t k = 1; k < len && i + k < run.size(); ++k) scalar = (scalar << 6) | (static_cast<unsigned char>(run[i + k]) & 0x3F);
                }
                auto b = macRomanByte(scalar);
                if (!b) fDiag.error(fPath, fLine, "character U+" + hex(scalar) + " has no Mac Roman code");
                else out.push_back(*b);
                i += len;
            }
            run.clear();
        };
        while (fPos < fText.size() && fText[fPos] != close) {
            char c = fText[fPos++];
            // A string must close on its own line. Stopping here keeps one forgotten quote from
            // swallowing the rest of the file.
            if (c == '\n') { fDiag.error(fPath, line, "string runs past the end of its line"); ++fLine; break; }
            if (c != '\\') { run.push_back(c); continue; }
            // The text before an escape has to reach out first, or the escaped byte would overtake
            // it. Escapes are written as Mac Roman bytes directly, without conversion.
            flush();
            if (fPos >= fText.size()) break;
            char e = fText[fPos++];
            switch (e) {
            // Both give 13, the line end of classic Mac text.
            case 'n': case 'r': out.push_back(13); break;
            case 't': out.push_back(9); break;
            case '0': out.push_back(0); break;
            case '\\': case '"': case '\'': out.push_back(static_cast<std::uint8_t>(e)); break;
            case 'x': {
                int v = 0, n = 0;
                // Takes no more than two digits, so a hex digit after them is ordinary text: \x41B
                // is the byte 0x41 followed by B.
                while (n < 2 && fPos < fText.size() && std::isxdigit(static_cast<unsigned char>(fText[fPos]))) {
                    char d = fText[fPos++];
                    v = v * 16 + (std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(static_cast<unsigned char>(d)) - 'a' + 10);
                    ++n;
                }
                if (n != 2) fDiag.error(fPath, fLine, "\\x takes two hex digits");
                out.push_back(static_cast<std::uint8_t>(v));
                break;
            }
            default: fDiag.error(fPath, fLine, std::string("unknown escape \\") + e);
            }
        }
        flush();
        if (fPos < fText.size() && fText[fPos] == close) ++fPos;
        else if (fPos >= fText.size()) fDiag.error(fPath, line, "unterminated string");
        return out;
    }

    static std::string hex(char32_t v)
    {
        static const char* digits = "0123456789ABCDEF";
        std::string s;
        for (int shift = 12; shift >= 0; shift -= 4) s.push_back(digits[(v >> shift) & 15]);
        return s;
    }
};

struct AttrName {
    const char* name;
    Int bit;
};
// Each value is one bit of the resource's attribute byte, so names combine by or: locked with
// preload is 16 | 4 = 20.
constexpr AttrName kAttrs[] = {
    {"sysHeap", 64}, {"purgeable", 32}, {"locked", 16}, {"protected", 8}, {"preload", 4}, {"changed", 2},
};

// Recursive descent with one token of lookahead: fTok is the next token not yet used. Methods that
// answer false or nullopt have already reported why, so callers pass the failure on without a
// message of their own.
class Parser {
public:
    Parser(const std::string& text, const std::string& path, std::map<std::string, Int>& constants, Diagnostics& diag)
        : fLexer(text, path, diag), fPath(path), fConstants(constants), fDiag(diag)
    {
        // Loads the first token, since each parsing method starts by looking at fTok.
        advance();
    }

    SourceFile parse()
    {
        SourceFile file;
        file.path = fPath;
        while (fTok.kind != Token::Kind::end) {
            // Counting messages also catches errors from the lexer and those after which a
            // declaration was still accepted, which no return value shows.
            int errorsBefore = static_cast<int>(fDiag.messages().size());
            if (isWord("resource")) {
                advance();
                ResourceDecl decl;
                if (resource(decl)) file.resources.push_back(std::move(decl));
            } else if (isWord("const")) {
                advance();
                constant();
            } else {
                error("expected 'resource' or 'const'");
                advance();
            }
            if (static_cast<int>(fDiag.messages().size()) > errorsBefore) recover();
        }
        return file;
    }

private:
    Lexer fLexer;
    const std::string& fPath;
    std::map<std::string, Int>& fConstants;
    Diagnostics& fDiag;
    Token fTok;

    void advance() { fTok = fLexer.next(); }
    bool isWord(const char* w) const { return fTok.kind == Token::Kind::word && fTok.text == w; }
    bool isPunct(char c) const { return fTok.kind == Token::Kind::punct && fTok.text[0] == c; }
    void error(const std::string& message) { fDiag.error(fPath, fTok.line, message); }
    bool expect(char c)
    {
        if (isPunct(c)) { advance(); return true; }
        error(std::string("expected '") + c + "'");
        return false;
    }

    // After an error, skip to the end of the statement: a ';' outside any braces.
    void recover()
    {
        // Counted from where the error left the parser, which may be deep inside a body, so a
        // surplus '}' is ignored instead of going below zero.
        int depth = 0;
        while (fTok.kind != Token::Kind::end) {
            if (isPunct('{')) ++depth;
            else if (isPunct('}')) { if (depth > 0) --depth; }
            else if (isPunct(';') && depth == 0) { advance(); return; }
            advance();
            // Also stops at the start of a new statement, in case the ';' is missing. The test
            // follows advance(), so the token that recovery began on is passed first.
            if (depth == 0 && (isWord("resource") || isWord("const"))) return;
        }
    }

    void constant()
    {
        if (fTok.kind != Token::Kind::word) { error("expected a constant name"); return; }
        std::string name = fTok.text;
        // Kept for the duplicate message, because reading the expression moves fTok on.
        int line = fTok.line;
        advance();
        if (!expect('=')) return;
        auto value = expression();
        if (!value) return;
        if (fConstants.count(name)) fDiag.error(fPath, line, "constant '" + name + "' is defined twice");
        // After a duplicate the newer value wins. It is stored before the ';' is checked, so a
        // missing one does not make later uses unknown as well.
        fConstants[name] = *value;
        expect(';');
    }

    // Reads everything after the word 'resource': type, id, optional name and attributes in
    // parentheses, then the body. False means that the caller must drop decl.
    bool resource(ResourceDecl& decl)
    {
        decl.file = fPath;
        decl.line = fTok.line;
        // All four characters are required, so a shorter type is written with its spaces, as in
        // 'snd '.
        if (fTok.kind != Token::Kind::literal || fTok.bytes.size() != 4) { error("expected a resource type such as 'STR#'"); return false; }
        decl.type = static_cast<ResType>(fTok.number);
        advance();
        if (!expect('(')) return false;
        auto id = expression();
        if (!id) return false;
        // Reported without giving up, so errors in the body still come out in the same run.
        if (*id < -32768 || *id > 32767) error("resource id " + std::to_string(*id) + " is outside -32768..32767");
        decl.id = *id;
        // Names and attributes may come in any order, and attributes add up, whether given as
        // words or as a byte.
        while (isPunct(',')) {
            advance();
            if (fTok.kind == Token::Kind::string) {
                if (decl.hasName) error("a resource has one name");
                decl.hasName = true;
                decl.name = fTok.bytes;
                if (decl.name.size() > 255) error("resource name longer than 255 characters");
                advance();
            } else if (fTok.kind == Token::Kind::word) {
                bool found = false;
                for (const auto& a : kAttrs)
                    if (fTok.text == a.name) { decl.attrs |= a.bit; found = true; }
                if (!found) error("unknown resource attribute '" + fTok.text + "'");
                advance();
            } else if (fTok.kind == Token::Kind::number) {
                if (fTok.number > 255) error("attribute byte over 255");
                decl.attrs |= fTok.number;
                advance();
            } else {
                error("expected a name, an attribute or ')'");
                return false;
            }
        }
        if (!expect(')')) return false;
        if (!isPunct('{')) { error("expected '{' to open the resource body"); return false; }
        decl.body = list();
        return expect(';');
    }

    // Reads a braced list; the caller has checked that fTok is the '{'. It always answers a node,
    // even for a list that is never closed, where it holds the entries read so far.
    Node list()
    {
        Node n;
        n.kind = Node::Kind::list;
        n.line = fTok.line;
        advance(); // '{'
        while (!isPunct('}')) {
            if (fTok.kind == Token::Kind::end) { fDiag.error(fPath, n.line, "unclosed '{'"); return n; }
            if (isPunct(';')) { advance(); continue; }
            Entry e;
            e.line = fTok.line;
            // The name of a constant is never taken as a key: it starts an expression instead. A
            // constant named like a field therefore makes that key unusable from then on.
            if (fTok.kind == Token::Kind::word && !fConstants.count(fTok.text)) {
                // A key is a word followed by '='; peeking needs the word saved first.
                Token word = fTok;
                advance();
                if (isPunct('=')) {
                    e.key = word.text;
                    advance();
                } else {
                    // The word turned out to be no key, and the token after it is already loaded,
                    // so it becomes the entry's first atom here instead of going through atom().
                    Node w;
                    w.kind = Node::Kind::word;
                    w.line = word.line;
                    w.word = word.text;
                    e.atoms.push_back(std::move(w));
                    if (isPunct(',')) advance();
                }
            }
            // Commas between atoms are optional, but an operator joins: 1 2 is two atoms, while 1
            // -2 is the single value -1.
            while (!isPunct(';') && !isPunct('}')) {
                if (fTok.kind == Token::Kind::end) break;
                auto atom = this->atom();
                // skipEntry() stops on the ';' or '}' without taking it, so the outer loop goes on
                // with the next entry or closes the list.
                if (!atom) { skipEntry(); break; }
                e.atoms.push_back(std::move(*atom));
                if (isPunct(',')) advance();
            }
            if (e.atoms.empty()) {
                // Only after an error: nothing of the entry could be read.
                if (!e.key.empty()) fDiag.error(fPath, e.line, "'" + e.key + " =' has no value");
                continue;
            }
            n.entries.push_back(std::move(e));
        }
        advance(); // '}'
        return n;
    }

    // Unlike recover(), this leaves the closing ';' or '}' unread and stays within the current
    // list; nested braces are skipped whole.
    void skipEntry()
    {
        int depth = 0;
        while (fTok.kind != Token::Kind::end) {
            if (isPunct('{')) ++depth;
            else if (isPunct('}')) { if (depth == 0) return; --depth; }
            else if (isPunct(';') && depth == 0) return;
            advance();
        }
    }

    // Reads one value. The order of the tests matters: a word that is no constant must be caught
    // before expression(), which would report it as unknown.
    std::optional<Node> atom()
    {
        Node n;
        n.line = fTok.line;
        if (isPunct('{')) return list();
        if (fTok.kind == Token::Kind::string) {
            n.kind = Node::Kind::string;
            // Neighbouring strings without a comma join into one, so long text can be split over
            // lines: "ab" "cd" is one atom of four bytes. Hex strings join the same way.
            while (fTok.kind == Token::Kind::string) {
                n.bytes.insert(n.bytes.end(), fTok.bytes.begin(), fTok.bytes.end());
                advance();
            }
            return n;
        }
        if (fTok.kind == Token::Kind::hex) {
            n.kind = Node::Kind::hex;
            while (fTok.kind == Token::Kind::hex) {
                n.bytes.insert(n.bytes.end(), fTok.bytes.begin(), fTok.bytes.end());
                advance();
            }
            return n;
        }
        if (fTok.kind == Token::Kind::word && !fConstants.count(fTok.text)) {
            n.kind = Node::Kind::word;
            n.word = fTok.text;
            advance();
            return n;
        }
        auto value = expression();
        if (!value) return std::nullopt;
        n.kind = Node::Kind::number;
        n.number = *value;
        return n;
    }

    // Lowest level of the arithmetic. '+', '-' and '|' share one rank and go from left to right,
    // unlike in C: 2 | 1 + 1 is 3 + 1 = 4, where C gives 2.
    std::optional<Int> expression()
    {
        auto left = term();
        while (left && (isPunct('+') || isPunct('-') || isPunct('|'))) {
            char op = fTok.text[0];
            advance();
            auto right = term();
            if (!right) return std::nullopt;
            Int result = 0;
            // The builtins answer true when the result does not fit; '|' cannot overflow, so its
            // branch answers false.
            bool over = op == '+' ? __builtin_add_overflow(*left, *right, &result)
                        : op == '-' ? __builtin_sub_overflow(*left, *right, &result) : (result = *left | *right, false);
            if (over) { error("value too large"); return std::nullopt; }
            left = result;
        }
        return left;
    }

    // Multiplication binds tighter than the operators of expression(): 2 + 3 * 4 is 14.
    std::optional<Int> term()
    {
        auto left = unary();
        while (left && isPunct('*')) {
            advance();
            auto right = unary();
            if (!right) return std::nullopt;
            Int result = 0;
            if (__builtin_mul_overflow(*left, *right, &result)) { error("value too large"); return std::nullopt; }
            left = result;
        }
        return left;
    }

    // Signs bind tightest and may be stacked, since each calls unary() again: - - 5 is 5.
    // Parentheses lead back to expression().
    std::optional<Int> unary()
    {
        if (isPunct('-')) {
            advance();
            auto v = unary();
            if (!v) return v;
            // The lowest 64-bit value has no positive counterpart, so negating it would overflow.
            if (*v == INT64_MIN) { error("value too large"); return std::nullopt; }
            return -*v;
        }
        if (isPunct('~')) { advance(); auto v = unary(); if (!v) return v; return ~*v; }
        if (isPunct('(')) {
            advance();
            auto v = expression();
            if (!v || !expect(')')) return std::nullopt;
            return v;
        }
        // A character literal counts as its packed number, so 'A' + 1 is 66.
        if (fTok.kind == Token::Kind::number || fTok.kind == Token::Kind::literal) {
            Int v = fTok.number;
            advance();
            return v;
        }
        if (fTok.kind == Token::Kind::word) {
            auto it = fConstants.find(fTok.text);
            if (it == fConstants.end()) { error("unknown constant '" + fTok.text + "'"); return std::nullopt; }
            advance();
            return it->second;
        }
        error("expected a value");
        return std::nullopt;
    }
};

} // namespace

// The result carries no sign of failure: after errors it may lack resources or entries, so the
// caller has to look at diag. New constants are added to the caller's map.
SourceFile parseSource(const std::string& text, const std::string& path, std::map<std::string, Int>& constants,
                       Diagnostics& diag)
{
    Parser parser(text, path, constants, diag);
    return parser.parse();
}

} // namespace rez
