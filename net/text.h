// Text: a byte string in GBK. Positions count bytes from 1; a failed search is -1.
#pragma once

#include "net/charset.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

using Text = std::string;
using Bytes = std::string;
using TextList = std::vector<Text>;

// Position (from 1) of the first occurrence at or after start, or -1. Matches begin only
// at character starts; ignoreCase folds the ASCII letters of single-byte characters only.
long Find(std::string_view text, std::string_view sought, long start = 1, bool ignoreCase = false);

Text Left(std::string_view text, long count);
Text Right(std::string_view text, long count);
Text Middle(std::string_view text, long start, long count);

// Pieces between delimiters (matched at character starts). An empty piece between two
// delimiters counts; what follows the last delimiter counts only when it is not empty.
TextList Split(std::string_view text, std::string_view delimiter);

// The text without the given single-byte blanks at either end: a view into it, at its end when
// nothing is left.
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = " \t");
// Half-width spaces and the full-width space (A1 A1) at both ends; tabs and other blanks stay.
Text TrimSpaces(std::string_view text);

// Overwrites the text's bytes with zeros before it is emptied: a password read from the keyring
// does not stay in freed memory.
void Wipe(Text& secret);

// The bytes up to the first zero byte.
Text BytesToText(std::string_view bytes);

// Leading decimal integer (blanks and a sign allowed before it), else 0.
long long ToNumber(std::string_view text);
Text FromNumber(long long n);

// ASCII-only lower case of the single-byte characters.
Text LowerAscii(std::string_view text);

// Every escape byte followed by two hexadecimal digits becomes the byte they name ("%41" or
// "=41" gives "A"); anything else stays as it is.
Text DecodeHexEscapes(std::string_view text, char escape);

// True when the two texts are equal ignoring the case of single-byte ASCII letters.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// A UTF-8 source literal as GBK Text (empty when it holds something GBK lacks).
Text Gbk(std::string_view utf8);

} // namespace zv
