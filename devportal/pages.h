// The stand-in's pages, in UTF-8 and in the shape the client's markers expect.
#pragma once

#include "devportal/account.h"

#include <string>

namespace zvdev {

std::string Page(const std::string& title, const std::string& body);
std::string LoginPage(const std::string& note);
std::string MainPage(const Account& a);
std::string ForwardingPage(const Account& a);
// The one sentence an operation answers.
std::string ResultPage(const std::string& sentence);

} // namespace zvdev
