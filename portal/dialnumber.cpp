/*
 * Reads the number to dial from a tel: or callto: link or from a "--dial" argument. DialRequestOf
 * scans the arguments for the first of these and passes what it found to DialableNumber.
 * DialableNumber strips the scheme and any ";" parameters, percent-decodes the rest and hands it
 * to NormalizedNumber.
 */
#include "portal/dialnumber.h"

#include "net/phonenumber.h"

namespace zv {

namespace {

bool StartsWithScheme(const Text& s, const char* scheme) {
    const Text prefix = scheme;
    // The scheme is compared ignoring case, so "TEL:" and "Callto:" also count.
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

} // namespace

Text DialableNumber(const Text& linkOrNumber) {
    Text s = linkOrNumber;
    if (StartsWithScheme(s, "tel:"))
        s = s.substr(4);
    else if (StartsWithScheme(s, "callto:")) {
        s = s.substr(7);
        if (s.rfind("//", 0) == 0) s = s.substr(2);
    }
    // Browsers hand links over percent-encoded ("%20" for a space).
    return NormalizedNumber(DecodeHexEscapes(s.substr(0, s.find(';')), '%'), NumberSource::Link);
}

DialRequest DialRequestOf(const TextList& arguments) {
    DialRequest r;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const Text& a = arguments[i];
        // The first match ends the scan. A "--dial" given as the last argument still counts as
        // present, with nothing given after it.
        if (a == "--dial") {
            r.present = true;
            r.given = i + 1 < arguments.size() ? arguments[i + 1] : Text();
        } else if (StartsWithScheme(a, "tel:") || StartsWithScheme(a, "callto:")) {
            r.present = true;
            r.given = a;
        } else {
            continue;
        }
        r.number = DialableNumber(r.given);
        return r;
    }
    return r;
}

} // namespace zv
