/*
 * Names the answer codes as string constants and offers one static lookup from code to text. The
 * class holds no state, so callers use it without creating an object.
 */
#pragma once
// The login service's answer codes and the texts the shell shows for them;
// a code not in the table is shown as it came.
#include <string>

namespace queue {

class LoginResultValue {
public:
    // These values are compared character by character with the code passed in, so a change of
    // spelling or case here makes that code fall through to being shown raw.
    static constexpr const char* PARAMETER_P_DATA_ERROR = "Parameter P Data Error";
    static constexpr const char* PARAMETER_SITE_DATA_ERROR = "Parameter Site Data Error";
    static constexpr const char* LOGIN_INVALIDATION = "Login Invalidation";
    static constexpr const char* DATA_UPDATE_ERROR = "Data Update Error";
    static constexpr const char* USER_IS_FORBID = "User IS Forbid";
    // The same words are also the text shown for LOGIN_INVALIDATION; as a code they lead to a
    // different text.
    static constexpr const char* LOGIN_FAILED = "Login Failed";
    static constexpr const char* LOGIN_SUCCEED_NO_VISUALIZE = "Login Succeed No Visualize";
    static constexpr const char* LOGINWAITE_MAX = "Login Max";
    static constexpr const char* LOGIN_CLOSE = "Login Enter Is Close";
    static constexpr const char* LOGIN_SUCCEED = "Login Succeed";
    static constexpr const char* CLIENT_EXCEPTION = "Client Exception";
    static constexpr const char* CLIENT_EXCEPTION2 = "Client Plug Exception";
    // The trailing space is part of the code; without it the lookup would not match.
    static constexpr const char* P_FILTER = "Ip Is Forbid ";
    // Has no entry in the text table, so it comes back unchanged.
    static constexpr const char* CHECK_CODE_FAIL_1 = "Check Code Failed 1";
    static constexpr const char* CHECK_CODE_FAIL_2 = "Check Code Failed 2";
    static constexpr const char* CHECK_CODE_FAIL_3 = "Check Code Failed 3";
    static constexpr const char* CHECK_CODE_FAIL_4 = "Check Code Failed 4";

    static std::string getTipMessageByType(const std::string& code);
};

} // namespace queue
