/*
 * Turns portal pages into skeletons that keep the tags and the client's own marker words but hide
 * the account holder's text, and builds the diagnostic report around two of them. PageSkeleton
 * walks a page and sends the text between tags to Hide and each tag to HideTag. HideTag splits a
 * tag into its name, attribute names and values, and passes each value to HideValue. All of them
 * cut GBK letter runs with RunAt and keep a run only if it is in Vocabulary or is allowed markup
 * letters. ShowBlanks runs last, so that line breaks and tabs show as text.
 */
#include "portal/diagnosis.h"

#include "net/charset.h"
#include "portal/account.h"
#include "portal/forwardplan.h"
#include "portal/operations.h"
#include "store/readings.h"

#include <algorithm>
#include <set>

namespace zv {

namespace {

// The loop stops starting new pieces once the output reaches this size, so the skeleton can pass
// it by one piece plus the omission note.
constexpr size_t kMaxSkeleton = 64 * 1024;
// This is UTF-8, so it is converted with Gbk at each use, because the page text is GBK.
const char* const kHidden = "…";

bool AsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool Digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The length of the run of letters (ASCII letters and GBK characters) at at.
size_t RunAt(const Text& s, size_t at) {
    // A byte of 0x80 or above counts as a letter. A GBK lead byte takes its trail byte with it
    // unless it is the last byte, so a character is never split. Example: "ab", then one GBK
    // character, then "1" gives a run of 4.
    size_t end = at;
    while (end < s.size()) {
        const auto c = static_cast<unsigned char>(s[end]);
        if (AsciiLetter(c))
            ++end;
        else if (c >= 0x80)
            end += IsLeadByte(c) && end + 1 < s.size() ? 2 : 1;
        else
            break;
    }
    return end - at;
}

// The words the client looks for, which a skeleton keeps: those of the markers, of the account
// tab's captions and of the options' choices, and the sign-in's marker.
const std::set<Text>& Vocabulary() {
    // The set is built once, on the first call, by cutting each source text into runs with RunAt.
    // A run in the page is kept only if it equals one of these words exactly, so a word that
    // touches other letters in the page forms a longer run and is hidden.
    static const std::set<Text> words = [] {
        std::set<Text> w;
        auto add = [&w](const Text& gbk) {
            for (size_t i = 0; i < gbk.size();) {
                const size_t n = RunAt(gbk, i);
                if (n > 0) w.insert(gbk.substr(i, n));
                // When n is 0 the byte is not a letter, so the loop steps one byte to go on.
                i += n > 0 ? n : 1;
            }
        };
        for (const OverviewField& f : OverviewFields()) {
            add(Gbk(f.name));
            add(f.left);
            add(f.right);
            add(f.suffix);
        }
        for (const OptionField& o : OptionFields())
            for (const auto& [word, value] : o.choices)
                add(Gbk(word));
        add(Gbk("帐户资料管理"));
        return w;
    }();
    return words;
}

// Text of the page: digits as "#", letters only where they are a word the client looks for
// (or, keepLetters, ASCII letters of markup), entities by their names.
Text Hide(const Text& s, bool keepLetters) {
    Text out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Each digit becomes its own "#", so "2024" becomes "####" and the length of a number
        // stays visible.
        if (Digit(c)) {
            out += '#';
            ++i;
        } else if (const size_t n = RunAt(s, i); n > 0) {
            const Text run = s.substr(i, n);
            const bool ascii =
                std::all_of(run.begin(), run.end(), [](char ch) { return AsciiLetter(ch); });
            // A run is kept when it is all ASCII and keepLetters is set, or when the vocabulary
            // holds it. Example: with keepLetters false, "abc" becomes the placeholder.
            out += (keepLetters && ascii) || Vocabulary().count(run) ? run : Gbk(kHidden);
            i += n;
        } else if (c == '&') {
            // An entity keeps its name: it is markup, not the person's text.
            size_t end = i + 1;
            // An entity may have at most nine characters after "&". A longer one, or one with no
            // ";", leaves only the "&" here, and the bytes after it go through the other branches.
            while (end < s.size() && end - i < 10 &&
                   (AsciiLetter(s[end]) || Digit(s[end]) || s[end] == '#'))
                ++end;
            if (end < s.size() && s[end] == ';' && end > i + 1) {
                for (size_t k = i; k <= end; ++k)
                    out += Digit(s[k]) ? '#' : s[k];
                i = end + 1;
            } else {
                out += '&';
                ++i;
            }
        } else {
            out += s[i++];
        }
    }
    return out;
}

Text Lower(Text s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// An attribute's value: markup keeps its letters; an address its path and the "method"
// parameter; anything else only the words the client looks for.
Text HideValue(const Text& attribute, const Text& value) {
    // These are attribute names whose values are markup. They are compared after lowering, so
    // "CLASS" counts too.
    static const std::set<Text> markup = {
        "class",       "valign",      "align",   "type",    "name",    "id",
        "method",      "http-equiv",  "charset", "rel",     "target",  "for",
        "style",       "width",       "height",  "border",  "colspan", "rowspan",
        "cellpadding", "cellspacing", "bgcolor", "enctype", "lang",    "language"};
    const Text a = Lower(attribute);
    if (markup.count(a)) return Hide(value, true);
    // For an address, the part before "?" keeps its letters, each parameter keeps its key, and
    // only a "method" value keeps its letters. Example: "phoneno.mvc?method=index&id=42" becomes
    // "phoneno.mvc?method=index&id=##".
    if (a != "href" && a != "src" && a != "action") return Hide(value, false);
    const size_t q = value.find('?');
    Text out = Hide(value.substr(0, q), true);
    if (q == Text::npos) return out;
    out += '?';
    const TextList params = Split(value.substr(q + 1), "&");
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) out += '&';
        const size_t eq = params[i].find('=');
        const Text key = params[i].substr(0, eq);
        out += Hide(key, true);
        if (eq != Text::npos) out += '=' + Hide(params[i].substr(eq + 1), Lower(key) == "method");
    }
    return out;
}

// A tag with its name and attribute names as they are and each value hidden.
Text HideTag(const Text& tag) {
    Text out;
    size_t i = 0;
    // take moves the shared index i forward until stop matches or the tag ends, and returns what
    // it passed over. Every branch of the loop below moves i, so the loop ends.
    auto take = [&](auto stop) {
        const size_t from = i;
        while (i < tag.size() && !stop(tag[i]))
            ++i;
        return tag.substr(from, i - from);
    };
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    out += Hide(take([&](char c) { return blank(c) || c == '>'; }), true); // "<td", "</a"
    // This holds the last attribute name read, which the "=" branch uses to choose how its value
    // is hidden.
    Text attribute;
    while (i < tag.size()) {
        const char c = tag[i];
        if (blank(c) || c == '/' || c == '>') {
            out += c;
            ++i;
        } else if (c == '=') {
            out += c;
            ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const Text value = take([quote](char ch) { return ch == quote; });
                out += quote + HideValue(attribute, value);
                // The closing quote is copied when there is one. A value with no closing quote
                // runs to the end of the tag.
                if (i < tag.size()) out += tag[i++];
            } else {
                out += HideValue(attribute, take([&](char ch) { return blank(ch) || ch == '>'; }));
            }
        } else {
            // Attribute names keep their ASCII letters, the same as the tag name.
            attribute = take([&](char ch) { return blank(ch) || ch == '=' || ch == '>'; });
            out += Hide(attribute, true);
        }
    }
    return out;
}

// Line breaks and tabs made visible, each line ending where the page's did.
Text ShowBlanks(const Text& s) {
    Text out;
    for (const char c : s) {
        // A line break becomes the two characters "\n" followed by a real line break, so the
        // report keeps one line per page line while "\r" and "\t" show as text.
        if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n\n";
        else
            out += c;
    }
    return out;
}

} // namespace

Text PageSkeleton(const Text& page) {
    Text out;
    for (size_t i = 0; i < page.size() && out.size() < kMaxSkeleton;) {
        if (page[i] != '<') {
            // The text runs up to the next "<", or to the end of the page when none follows.
            const size_t end = std::min(page.find('<', i), page.size());
            out += Hide(page.substr(i, end - i), false);
            i = end;
            continue;
        }
        // A comment is replaced whole, whatever its length. A comment with no "-->" swallows the
        // rest of the page.
        if (page.compare(i, 4, "<!--") == 0) {
            const size_t end = page.find("-->", i + 4);
            out += "<!--" + Gbk(kHidden) + "-->";
            i = end == Text::npos ? page.size() : end + 3;
            continue;
        }
        // A tag with no ">" runs to the end of the page.
        const size_t close = page.find('>', i);
        const size_t end = close == Text::npos ? page.size() : close + 1;
        const Text tag = page.substr(i, end - i);
        out += HideTag(tag);
        i = end;
        // A script's or style's content is no markup the client reads, and may hold anything.
        const Text name = Lower(tag.substr(1, 6));
        for (const char* skipped : {"script", "style"}) {
            const Text n = skipped;
            if (name.compare(0, n.size(), n) != 0) continue;
            // The search starts at i, so the closing tag itself is copied on the next pass of the
            // loop. When there is no closing tag, the content is handled as ordinary text.
            const size_t closing = Lower(page).find("</" + n, i);
            if (closing == Text::npos) break;
            // Empty content adds no placeholder.
            if (closing > i) out += Gbk(kHidden);
            i = closing;
            break;
        }
    }
    // The note is added before ShowBlanks, so its leading line break is shown as "\n" as well.
    if (out.size() >= kMaxSkeleton) out += Gbk("\n（以下省略）");
    return ShowBlanks(out);
}

Text DiagnosticReport(const Text& version, const PortalCheck& check,
                      const std::vector<OperationNote>& notes) {
    // The version arrives in UTF-8 and is converted lossily. The findings and each note's kind are
    // appended without conversion.
    Text r = Gbk("Zorvane 一号通 诊断信息\n版本：") + Utf8ToGbkLossy(version) + "\n";
    r += Gbk("检查门户：帐户页面 ") + RequestEndName(check.mainEnd) + Gbk("，转接号码页面 ") +
         RequestEndName(check.forwardingEnd) + "\n";
    if (check.findings.empty()) {
        r += Gbk("客户端所需的内容都能找到。\n");
    } else {
        r += Gbk("找不到的内容：\n");
        for (const Text& f : check.findings)
            r += "  " + f + "\n";
    }
    r += Gbk("\n最近的请求（最早的在前；时间、操作、请求的结束、结论）：\n");
    // The notes are listed in the order the caller gives them.
    for (const OperationNote& n : notes)
        r += "  " + StampText(n.at) + "  " + n.kind + "  " + RequestEndName(n.end) + "  " +
             VerdictName(n.verdict) + "\n";
    r += Gbk("\n帐户页面的骨架（数字、名字、备注与帐户的文字已替换）：\n") +
         PageSkeleton(check.mainBody);
    r += Gbk("\n\n转接号码页面的骨架：\n") + PageSkeleton(check.forwardingPage) + "\n";
    return r;
}

} // namespace zv
