// Key texts and key names of the key bindings, turned into virtual-key codes.
#include "tesk/misc/KbdBinds.h"

#include <cstring>
#include <string>
#include <vector>

namespace tesk {

namespace {

// Words of a key text are at most this long, the longest key name ("MODECHANGE" and its
// like need more than 8); a longer word is read as several words.
constexpr size_t kMaxKeyWord = 14;
// Names this long or longer are no key name.
constexpr size_t kMaxKeyName = 15;

struct KeyName {
    const char* name;
    uint32_t code;
};

constexpr KeyName kFixedNames[] = {
    {"UNKNOWN", 0},   {"LBUTTON", 1},   {"RBUTTON", 2},    {"CANCEL", 3},      {"MBUTTON", 4},
    {"BACK", 8},      {"TAB", 9},       {"CLEAR", 12},     {"RETURN", 13},     {"SHIFT", 16},
    {"CONTROL", 17},  {"MENU", 18},     {"PAUSE", 19},     {"CAPITAL", 20},    {"KANA", 21},
    {"HANGEUL", 21},  {"HANGUL", 21},   {"JUNJA", 23},     {"FINAL", 24},      {"HANJA", 25},
    {"KANJI", 25},    {"ESCAPE", 27},   {"CONVERT", 28},   {"NONCONVERT", 29}, {"ACCEPT", 30},
    {"MODECHANGE", 31}, {"SPACE", 32},  {"PRIOR", 33},     {"NEXT", 34},       {"END", 35},
    {"HOME", 36},     {"LEFT", 37},     {"UP", 38},        {"RIGHT", 39},      {"DOWN", 40},
    {"SELECT", 41},   {"PRINT", 42},    {"EXECUTE", 43},   {"SNAPSHOT", 44},   {"INSERT", 45},
    {"DELETE", 46},   {"HELP", 47},     {"LWIN", 91},      {"RWIN", 92},       {"APPS", 93},
    {"MULTIPLY", 106}, {"ADD", 107},    {"SEPARATOR", 108}, {"SUBTRACT", 109}, {"DECIMAL", 110},
    {"DIVIDE", 111},  {"NUMLOCK", 144}, {"SCROLL", 145},
};

// The fixed names, then "NUMPAD0" to "NUMPAD9" (96 on) and "F1" to "F24" (112 on).
const std::vector<std::pair<std::string, uint32_t>>& KeyNameTable()
{
    static const std::vector<std::pair<std::string, uint32_t>> table = [] {
        std::vector<std::pair<std::string, uint32_t>> names;
        for (const KeyName& k : kFixedNames)
            names.emplace_back(k.name, k.code);
        // The names are appended to, not made with operator+ on a literal, of which GCC 12's
        // optimizer wrongly warns that it copies overlapping memory (-Wrestrict).
        for (uint32_t i = 0; i < 10; ++i)
            names.emplace_back(std::string("NUMPAD").append(std::to_string(i)), 96 + i);
        for (uint32_t i = 1; i <= 24; ++i)
            names.emplace_back(std::string("F").append(std::to_string(i)), 111 + i);
        return names;
    }();
    return table;
}

struct WordEffect {
    const char* word;
    uint32_t modifier;
    uint32_t key;
};

// Words of a key text that are matched as they stand, letter case included.
constexpr WordEffect kKeyWords[] = {
    {"UP", kKeyUp, 0},     {"ALT", kKeyAlt, 0},      {"MENU", kKeyAlt, 0},    {"OPT", kKeyAlt, 0},
    {"SHIFT", kKeyShift, 0}, {"SHFT", kKeyShift, 0}, {"CTRL", kKeyCtrl, 0},   {"CONTROL", kKeyCtrl, 0},
    {"META", kKeyMeta, 0}, {"CMD", kKeyMeta, 0},     {"ENTER", 0, 13},        {"RETURN", 0, 13},
    {"RET", 0, 13},        {"~", 0, 192},            {"ESC", 0, 27},          {"ESCAPE", 0, 27},
    {"BACK", 0, 8},        {"BACKSPACE", 0, 8},      {"TAB", 0, 9},
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void ApplyWord(const std::string& word, uint32_t& key, uint32_t& modifiers)
{
    for (const WordEffect& effect : kKeyWords) {
        if (word == effect.word) {
            modifiers |= effect.modifier;
            if (effect.key != 0)
                key = effect.key;
            return;
        }
    }
    // The last word that names a key wins; an unknown name clears the key.
    key = KeyNameToCode(word.c_str());
}

} // namespace

uint32_t KeyNameToCode(const char* name)
{
    const size_t length = std::strlen(name);
    if (length >= kMaxKeyName)
        return 0;
    std::string upper(name, length);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (length == 1 && upper[0] >= '0' && upper[0] <= 'Z')
        return static_cast<uint32_t>(upper[0]);
    if (length == 1 && upper[0] >= '[' && upper[0] <= '`')
        return static_cast<uint32_t>(upper[0]) + 128;
    for (const auto& [keyName, code] : KeyNameTable()) {
        if (upper == keyName)
            return code;
    }
    return 0;
}

uint32_t ParseKeyText(const char* text)
{
    uint32_t key = 0;
    uint32_t modifiers = 0;
    const char* p = text;
    while (*p != '\0') {
        if (IsBlank(*p)) {
            ++p;
            continue;
        }
        std::string word;
        while (*p != '\0' && !IsBlank(*p) && word.size() < kMaxKeyWord)
            word += *p++;
        ApplyWord(word, key, modifiers);
    }
    return key == 0 ? 0 : key << 16 | modifiers << 8;
}

} // namespace tesk
