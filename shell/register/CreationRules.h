#pragma once
// The pure rules of character creation, apart from the screen that applies
// them: the request values of a role, the default role's draw, the name
// field's live limit, the name check, the creation answer and the partner
// notification address.
//
// The package of these classes is "register", a C++ keyword: its namespace
// is register_.
#include "platform/util/Xml.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace register_ {

// What the creation request sends for a role (1 to 6, left to right): sex 0
// for an even role, 1 for an odd one.
struct RoleValues {
    int sex = 0;
    int icon = 0;
};
std::optional<RoleValues> roleValues(int roleIndex);

// The list positions (from 0) among which the default role is drawn: the
// roles 2, 4 and 6.
const std::vector<int>& defaultPositions();
// The position of the default role for a draw r in [0, 1): one of the
// default positions whose tile was built (built[p] for list position p),
// each equally likely; none when none of them was built.
std::optional<int> defaultPosition(double r, const std::vector<bool>& built);

// The name field's live limit after a change by the player: the trimmed
// text is kept as the last accepted one while it has at most 12 bytes;
// past that the field goes back to the last accepted text.
struct LiveLimit {
    bool restore = false; // set the field's text back to `accepted`
    std::string accepted; // the last accepted (trimmed) text from now on
};
LiveLimit liveLimit(const std::string& fieldText, const std::string& lastAccepted);
inline constexpr std::int32_t kMaxNameBytes = 12;
inline constexpr std::int32_t kMinNameBytes = 4;

// The name check before a creation request, in its order; the first failing
// step is the verdict.
enum class NameVerdict { Empty, TooShort, TooLong, Forbidden, Passed };
struct NameCheck {
    NameVerdict verdict = NameVerdict::Empty;
    std::string nickName; // the cleaned name the checks used
};
// The word filter's two answers the check needs.
struct WordFilter {
    std::function<bool(const std::string&)> containUnableChar;
    std::function<std::string(const std::string&)> filterWrod;
};
NameCheck checkName(const std::string& fieldText, const WordFilter& filter);

// The translation ids of a verdict's alert, shown one after the other.
std::vector<std::string> alertIds(NameVerdict verdict);
// The alert ids of the name panel and the English text shown when the
// translation table has none for one.
inline constexpr const char* kDescribt01 = "noviceII.node.AddUserNameFrame.describt01";
inline constexpr const char* kDescribt02 = "noviceII.node.AddUserNameFrame.describt02";
inline constexpr const char* kDescribt03 = "noviceII.node.AddUserNameFrame.describt03";
inline constexpr const char* kDescribt04 = "noviceII.node.AddUserNameFrame.describt04";
inline constexpr const char* kDescribt05 = "noviceII.node.AddUserNameFrame.describt05";
inline constexpr const char* kDescribt09 = "noviceII.node.AddUserNameFrame.describt09";
std::string englishAlert(const std::string& id);

// The creation answer: success for value "true" with type 0 or 3; anything
// else (also no data, an empty text or no XML) is a refusal with the
// answer's message, empty when there is none, cut to 500 characters.
struct CreationAnswer {
    bool success = false;
    std::string message;
};
inline constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
inline constexpr int kMaxMessageUnits = 500;
CreationAnswer classifyAnswer(const std::optional<std::string>& body);

// The partner notification address for a site ("kelvia_12"): the `value` of
// the configuration's PARTNER_NOTIFY item whose `k` is the site's number,
// followed by "playerNotify"; none for another site, without such an item,
// or for an address that is neither https nor http to this machine.
std::optional<std::string> partnerNotifyAddress(const ambrel::util::XmlElement& config, const std::string& site);

} // namespace register_
