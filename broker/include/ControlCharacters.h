// The characters that names and password masks never hold: the C0 controls, DEL, the C1 controls, the line
// and paragraph separators and the bidirectional controls (marks, embeddings, overrides and isolates).
#pragma once

constexpr bool IsRefusedControlCharacter(char16_t u)
{
    const bool bidi = u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) ||
                      (u >= 0x2066 && u <= 0x2069);
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || bidi;
}
