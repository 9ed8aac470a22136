// The diagnostic report a person can paste into a bug report: the program's version, the
// outcomes of the last requests, what the check of the portal found, and the skeleton of each
// page, in which nothing of the person's account is left.
#pragma once

#include "net/text.h"
#include "portal/journal.h"
#include "portal/selftest.h"

#include <vector>

namespace zv {

// A page (GBK) reduced to its tags and the words the client looks for: every digit becomes
// "#", every other run of letters (names, memos, the account's texts) becomes "…", and only
// the values of attributes that hold markup (class, href, ...) keep their letters; in an
// address only the "method" parameter keeps its value. Line breaks and tabs stay, written as
// "\r", "\n" and "\t" at the end of each line, since the markers depend on them.
Text PageSkeleton(const Text& page);

// The report, in GBK: the version, the check's findings, the notes oldest first and the
// skeletons of the two pages the check read.
Text DiagnosticReport(const Text& version, const PortalCheck& check,
                      const std::vector<OperationNote>& notes);

} // namespace zv
