// What the stand-in portal holds of the one account it serves.
#pragma once

#include <string>
#include <vector>

namespace zvdev {

struct Forward {
    std::string number;
    std::string memo; // UTF-8
    int id = 0;
};

struct Blacklisted {
    int type = 0;
    std::string start, end, memo;
};

struct Call {
    std::string caller, callee;
};

// Every text is UTF-8, as the portal stores it.
struct Account {
    std::string number = "95013825"; // the 8-digit account number
    std::string password = "zorvane8";
    std::string customerId = "20460";
    std::string name = "张伟";
    std::string serviceNumber = "9501382500";
    std::string balance = "128.50";
    int freeMinutes = 60;
    int usedMinutes = 12;
    std::string userType = "个人用户";
    std::string idCard = "330106198805120031";
    std::string phone = "057188886666";
    std::string company = "杭州云帆科技有限公司";
    std::string registered = "2025-03-18";
    int transType = 1, transCallerType = 1, ringType = 1, ringMode = 1, forbidFlag = 1, isMsg = 1,
        ringId = 1;
    std::vector<Forward> forwards;
    std::vector<Blacklisted> blacklist;
    std::vector<Call> calls;
    int nextForwardId = 101;
};

} // namespace zvdev
