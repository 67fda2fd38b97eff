/*
 * Looks up the display text for a login answer code in a fixed table.
 */
#include "shell/queue/LoginResultValue.h"

#include <map>

namespace queue {

std::string LoginResultValue::getTipMessageByType(const std::string& code) {
    // Built once, at the first call, and keyed by the constants of the class. Several codes share
    // "Server Busy", so a text cannot be turned back into its code.
    static const std::map<std::string, std::string> texts = {
        {PARAMETER_P_DATA_ERROR, "Server Busy"},
        {PARAMETER_SITE_DATA_ERROR, "Site Parameter Error"},
        {LOGIN_INVALIDATION, "Login Failed"},
        {DATA_UPDATE_ERROR, "Server Busy"},
        {USER_IS_FORBID, "This account is banned."},
        {LOGIN_FAILED, "Server Busy"},
        {LOGIN_SUCCEED_NO_VISUALIZE, "Server Busy"},
        {LOGINWAITE_MAX, "Server Full"},
        {LOGIN_CLOSE, "Login Port Closed"},
        {LOGIN_SUCCEED, "Login Successful"},
        {CLIENT_EXCEPTION, "A client error has occurred. Please wait 2 minutes and log in again."},
        {CLIENT_EXCEPTION2, "Your account is under anti-plugin suspension, please wait 30 minutes and log in again."},
        {P_FILTER, "This IP address is banned."},
        {CHECK_CODE_FAIL_2, "Your account is under anti-bot suspension, please login again in 5 minutes. If you are "
                            "caught using a bot again, you will be banned for 15 minutes."},
        {CHECK_CODE_FAIL_3, "Your account is under anti-bot suspension, please login again in 15 minutes. If you are "
                            "caught using a bot again, you will be banned for 30 minutes."},
        {CHECK_CODE_FAIL_4, "Your account is under anti-bot suspension, please login again in 30 minutes."},
    };
    // An exact match, case and spaces included. Translate a code just once: "Login Invalidation"
    // gives "Login Failed", which is itself a code and would give "Server Busy" on a second pass.
    auto it = texts.find(code);
    return it == texts.end() ? code : it->second;
}

} // namespace queue
