/*
 * Converts fault names to Fault values and back through one shared table, and rewrites a served
 * page for the three page-altering faults by plain text replacement. Any other fault returns the
 * page unchanged.
 */
#include "devportal/faults.h"

#include <iterator>
#include <utility>

namespace zvdev {

namespace {

// Both lookups scan this one table, so an entry added here is parsed and printed alike; names
// match exactly, case included.
const std::pair<Fault, const char*> kNames[] = {
    {Fault::None, "none"},
    {Fault::Refuse, "refuse"},
    {Fault::Stall, "stall"},
    {Fault::Cut, "cut"},
    {Fault::NotUtf8, "not-utf8"},
    {Fault::NotGb2312, "not-gb2312"},
    {Fault::Huge, "huge"},
    {Fault::Slow, "slow"},
    {Fault::NotHttp, "not-http"},
    {Fault::Trickle, "trickle"},
    {Fault::AlterBalance, "alter-balance"},
    {Fault::AlterRows, "alter-rows"},
    {Fault::AlterOptions, "alter-options"},
};

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so text that contains `from` is not rescanned:
    // replacing "a" with "aa" in "aa" finds 0, then 2, and ends with "aaaa".
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

} // namespace

Fault ParseFault(const std::string& n) {
    for (const auto& [fault, name] : kNames)
        if (n == name) return fault;
    // An unknown or misspelt name quietly means no fault.
    return Fault::None;
}

const char* FaultName(Fault f) {
    for (const auto& [fault, name] : kNames)
        if (f == fault) return name;
    return "none";
}

std::string AlterPage(std::string page, Fault f) {
    switch (f) {
    case Fault::AlterBalance:
        ReplaceAll(page, "<span class=\"reg_info_input\">", "<span class=\"reg_info_balance\">");
        break;
    case Fault::AlterRows:
        // Only positions 1 to 4 are rewritten; a fifth row's position cell keeps its plain form.
        for (int n = 1; n <= 4; ++n)
            ReplaceAll(page, "<td>" + std::to_string(n) + "</td>",
                       "<td class=\"no\">" + std::to_string(n) + "</td>");
        ReplaceAll(page, "method=removeAll&id=", "method=remove&id=");
        break;
    case Fault::AlterOptions:
        for (const char* word : {"顺序接听", "同时振铃"})
            ReplaceAll(page, std::string("valign=\"top\">") + word + "</td>",
                       "valign=\"top\">循环振铃</td>");
        break;
    default:
        break;
    }
    return page;
}

} // namespace zvdev
