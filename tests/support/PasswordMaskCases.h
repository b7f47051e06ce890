// One table of password-mask cases for every side that tests the mask: the edit and the store.
#pragma once

struct PasswordMaskCase {
    const char *mask;
    const char *text; // UTF-8
    bool matches;
};

inline constexpr PasswordMaskCase PasswordMaskCases[] = {
    {"LL99", "ab12", true},
    {"LL99", "AB12x", true},  // past the mask nothing is tested
    {"LL99", "ab12;;", true}, // not even ';'
    {"ll99", "Ab12", true},   // mask letters in either case
    {"XX99", "-+12", true},   // other mask characters accept anything
    {"LL99", "a112", false},  // a digit where a letter belongs
    {"LL99", "ab1", false},   // shorter than the mask
    {"LL99", "a;12", false},  // ';' inside the mask
    {"LL99", "ab1x", false},  // a letter where a digit belongs
    {"99", "09", true},       // both ends of the digits
    {"9", "9", true},
    {"9", "/", false}, // the characters just before and after the digits
    {"9", ":", false},
    {"", "", true},
    {"", ";;", true}, // an empty mask accepts everything
    {"#?##", "a;cd", false},
    {"#?##", "a-cd", true},
    {"9", "\xd9\xa3", false},                  // an Arabic-Indic digit is not 0 to 9
    {"99", "\xef\xbc\x91\xef\xbc\x92", false}, // nor are full-width digits
    {"L", "\xc3\xa9", true},                   // any letter
    {"AAAAAAAA", "Semi;colon1", false},
    {"AAAAAAAA", "Short1", false},
};
