// Numbers handed to the client from outside: a tel: or callto: link, or "--dial NUMBER" on
// the command line, as a web browser or the desktop starts it.
#pragma once

#include "net/text.h"

namespace zv {

// What a command line asks to dial.
struct DialRequest {
    bool present = false; // a link or --dial was given
    Text given;           // the link or number as given
    Text number;          // the number for the callee box; empty when nothing can be dialled
};

// Takes the first tel: or callto: link, or the argument after "--dial", from the arguments
// after the program's own name.
DialRequest DialRequestOf(const TextList& arguments);

// The digits a link or "--dial" names, or empty when it holds none: the scheme and any
// ";parameters" are dropped, and the rest is read as NormalizedNumber reads a link.
Text DialableNumber(const Text& linkOrNumber);

} // namespace zv
