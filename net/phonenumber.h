// Telephone numbers as people write them, turned into what the portal takes.
#pragma once

#include "net/text.h"

namespace zv {

// Where a number comes from. In a tel: or callto: link every "-" is a visual separator only
// and "*" and "#" are not dialled; a number a person wrote (typed, pasted, picked from the phone
// book or the history, imported) keeps its "-", which the portal takes, and the keypad's "*"
// and "#".
enum class NumberSource { Link, Written };

// The number the portal takes, or empty when the text holds none: full-width digits and signs
// become their ASCII ones; blanks, ".", "(" and ")" go; a leading "+86" or "0086" with a mobile
// number gives its eleven digits, with an area code "0" and the rest (a trunk "0" written out
// is kept once); any other leading "+" gives "00". Letters or other signs, no digit at all, or
// more than 30 characters: empty.
Text NormalizedNumber(const Text& written, NumberSource source = NumberSource::Written);

} // namespace zv
