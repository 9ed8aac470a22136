/*
 * Table tests for three number parsers; an empty result means nothing can be dialled.
 * DialableNumber reduces tel: and callto: links and typed numbers to the callee box's digits.
 * NormalizedNumber turns numbers as people write them into what the portal is sent. DialRequestOf
 * picks the number to dial out of command-line arguments.
 */
#include "net/phonenumber.h"
#include "portal/dialnumber.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

TEST(DialNumber, LinksAndTypedNumbersGiveTheCalleeBoxsDigits) {
    struct Row {
        const char* given;
        const char* number; // empty: nothing to dial
    };
    // Country code 86 is dropped: "+86 138…" gives "138…", "+86-10-…" gets a leading 0 ("010…"),
    // and an already written "(0)" is not doubled. Any other country gets 00, as with "+1"
    // becoming "0012…". Text after ';' is dropped and percent escapes are decoded. Letters, a
    // misplaced '+', '*' or '#' empty the result. Thirty digits pass, thirty-one do not.
    const Row rows[] = {
        {"tel:+86-571-8877-6655", "057188776655"},
        {"callto:057188776655", "057188776655"},
        {"0571-88776655", "057188776655"},
        {"tel:+86 138 0013 8000", "13800138000"},     // a mobile number
        {"tel:+86-10-6552-9988", "01065529988"},      // an area code that starts with 1
        {"tel:+86 (0)571 8877 6655", "057188776655"}, // the trunk 0 written out
        {"TEL:+1.212.555.0100", "0012125550100"},     // any other country
        {"tel:+86-571-8877-6655;ext=12;phone-context=x", "057188776655"},
        {"tel:%2B86%20571%2088776655", "057188776655"}, // as a browser encodes it
        {"callto://+8613800138000", "13800138000"},
        {"tel:(0571)88776655", "057188776655"},
        {"tel:", ""},
        {"callto:", ""},
        {"tel:;phone-context=x", ""},
        {"tel:+", ""},
        {"tel:+86", ""},
        {"tel:0571-CALL-NOW", ""},
        {"tel:+86-571-8877-6655x", ""},
        {"tel:1+2", ""},
        {"tel:123456789012345678901234567890", "123456789012345678901234567890"},
        {"tel:1234567890123456789012345678901", ""}, // 31 characters
        {"tel:\xD6\xD0\xCE\xC4", ""},
        {"tel:*86#", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DialableNumber(r.given), r.number) << r.given;
}

// A number as a person writes it, typed, pasted, exported by a phone or copied from Chinese
// text: what the portal is sent, or empty when it cannot be dialled.
TEST(DialNumber, WrittenNumbersAsTheyComeFromPeople) {
    struct Row {
        const char* written;
        const char* number;
    };
    // Unlike links, hyphens survive ("+86-138-0000-0016" gives "138-0000-0016") and "*86#" is kept
    // for the keypad. A "0086" prefix is read like "+86", and surrounding spaces are trimmed.
    // Letters, '/', an "ext" suffix or an inner '+' refuse the number.
    const Row rows[] = {
        {"13800000016", "13800000016"},
        {"0571-88776655", "0571-88776655"}, // the portal takes the "-"
        {"+86 138 0000 0016", "13800000016"},
        {"+86-138-0000-0016", "138-0000-0016"},
        {"0086 138 0000 0016", "13800000016"},
        {"(0571) 8800-0026", "05718800-0026"},
        {"+86 (0)571 8877 6655", "057188776655"},
        {"+86-571-88776655", "0571-88776655"},
        {"+86 10 6552 9988", "01065529988"},
        {"+1 212 555 0100", "0012125550100"},
        {"0571.8877.6655", "057188776655"},
        {" 13800000016 ", "13800000016"},
        {"\xA3\xB1\xA3\xB3\xA3\xB8\xA3\xB0\xA3\xB0\xA3\xB0\xA3\xB0\xA3\xB0\xA3\xB0\xA3\xB1\xA3"
         "\xB6",
         "13800000016"}, // full-width digits
        {"\xA3\xAB"
         "86\xA1\xA1"
         "138\xA3\xAD"
         "0000\xA3\xAD"
         "0016",
         "138-0000-0016"}, // full-width + - and space
        {"*86#", "*86#"},  // the keypad's keys
        {"", ""},
        {"   ", ""},
        {"abc", ""},
        {"138 0000 0016 ext 12", ""},
        {"138/0000", ""},
        {"1+2", ""},
        {"+86", ""},
        {"\xA3\xE1"
         "123",
         ""},                                    // a full-width letter
        {"\xD5\xC5\xC8\xFD", ""},                // 张三
        {"1234567890123456789012345678901", ""}, // 31 characters
    };
    for (const Row& r : rows)
        EXPECT_EQ(NormalizedNumber(r.written), r.number) << r.written;
}

TEST(DialNumber, TheCommandLineNamesTheFirstLinkOrTheNumberAfterDial) {
    struct Row {
        TextList arguments;
        bool present;
        const char* given;
        const char* number;
    };
    // present is set by the first tel: or callto: argument or by --dial, and given keeps its raw
    // text. Only that first link counts, so "tel:abc" yields an empty number even though
    // "tel:0571" follows. "--dial" with no value is present but empty. "/free" and "telephone:"
    // are not requests.
    const std::vector<Row> rows = {
        {{}, false, "", ""},
        {{"/free"}, false, "", ""},
        {{"tel:+86-571-8877-6655"}, true, "tel:+86-571-8877-6655", "057188776655"},
        {{"/free", "callto:057188776655"}, true, "callto:057188776655", "057188776655"},
        {{"--dial", "0571-88776655"}, true, "0571-88776655", "057188776655"},
        {{"--dial"}, true, "", ""},
        {{"tel:abc", "tel:0571"}, true, "tel:abc", ""},
        {{"telephone:0571"}, false, "", ""},
    };
    for (const Row& r : rows) {
        const DialRequest d = DialRequestOf(r.arguments);
        EXPECT_EQ(d.present, r.present) << r.given;
        EXPECT_EQ(d.given, r.given);
        EXPECT_EQ(d.number, r.number) << r.given;
    }
}

} // namespace
