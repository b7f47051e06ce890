// The password rules shared by the password dialogs and the store: the length limit and the mask, one
// position per mask character.
#pragma once

#include <QString>

// The longest new password the store takes, in bytes of its UTF-8 form.
constexpr int MaxPasswordBytes = 128;
// True when the password fits MaxPasswordBytes.
bool PasswordFitsLimit(const QString &password);

// True when a mask can be met by a password the store takes: at most MaxPasswordBytes characters (a
// password holds at least as many characters as its mask), none of them a control
// character (C0, DEL, C1, line or paragraph separator, bidirectional control).
bool PasswordMaskUsable(const QString &mask);

// True when Mask is empty. Otherwise the text has at least as many characters as the mask, and at each
// mask position the text's character is not ';', is a letter where the mask (upper-cased) has 'L' and a
// digit 0 to 9 where it has '9'; other mask characters accept anything, characters past the mask are free.
bool MatchesPasswordMask(const QString &text, const QString &mask);
