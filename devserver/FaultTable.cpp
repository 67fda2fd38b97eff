/*
 * Turns scripted faults from JSON into a table by path and hands each request the action for its
 * path. set parses a whole batch first and then stores it; take answers requests from the table
 * and uses up one status per call, while holds only looks. One mutex guards the map in set, clear,
 * take and holds, so requests and changes may overlap.
 */
#include "devserver/FaultTable.h"

#include <vector>

#include "devserver/Text.h"

namespace ambrel::devserver {

std::pair<std::string, FaultTable::Fault> FaultTable::parse(const nlohmann::json& item) {
    if (!item.is_object()) throw FaultError("a fault must be a JSON object");
    std::string path;
    Fault fault;
    // trickleGapMs has a default, so its value can't show whether it was given. The flag keeps
    // that until the loop ends, since "trickle" may come after the gap.
    bool gapGiven = false;
    for (const auto& [key, value] : item.items()) {
        if (key == "path" && value.is_string()) {
            path = value.get<std::string>();
        } else if (key == "statuses" && value.is_array()) {
            for (const auto& s : value) {
                if (!s.is_number_integer() || s.get<long long>() < 100 || s.get<long long>() > 599) {
                    throw FaultError("statuses: each must be a whole number from 100 to 599");
                }
                fault.statuses.push_back(s.get<int>());
            }
        } else if (key == "delayMs" && value.is_number_integer() && value.get<long long>() >= 0 &&
                   value.get<long long>() <= 3'600'000) {
            fault.every.delayMs = value.get<int>();
        } else if (key == "hang" && value.is_boolean()) {
            fault.every.hang = value.get<bool>();
        } else if (key == "hold" && value.is_boolean()) {
            fault.every.hold = value.get<bool>();
        } else if (key == "drop" && value.is_boolean()) {
            fault.every.drop = value.get<bool>();
        } else if (key == "truncate" && value.is_number_integer() && value.get<long long>() >= -1) {
            fault.every.truncate = value.get<long long>();
        } else if (key == "trickle" && value.is_boolean()) {
            fault.every.trickle = value.get<bool>();
        } else if (key == "trickleGapMs" && value.is_number_integer() && value.get<long long>() >= 0 &&
                   value.get<long long>() <= 3'600'000) {
            fault.every.trickleGapMs = value.get<int>();
            gapGiven = true;
        } else if (key == "body" && value.is_string()) {
            fault.every.body = value.get<std::string>();
            // Tells a given but empty body from no body at all.
            fault.every.hasBody = true;
        } else {
            // A known key lands here too when its type or range doesn't fit, such as delayMs -1.
            throw FaultError("unknown fault key or wrong type: " + key);
        }
    }
    if (path.empty() || path[0] != '/') throw FaultError("a fault needs a \"path\" starting with /");
    if (gapGiven && !fault.every.trickle) throw FaultError("trickleGapMs: only with \"trickle\": true");
    if (fault.every.trickle && fault.every.truncate >= 0) throw FaultError("trickle and truncate: one or the other");
    return {asciiLower(path), std::move(fault)};
}

void FaultTable::set(const nlohmann::json& faults) {
    // Parsing ends before the table is touched, so a bad third entry keeps the first two out as
    // well. When two entries share a path, the later one wins.
    std::vector<std::pair<std::string, Fault>> parsed;
    if (faults.is_array()) {
        for (const auto& item : faults) parsed.push_back(parse(item));
    } else {
        parsed.push_back(parse(faults));
    }
    std::lock_guard lock(mutex_);
    for (auto& [path, fault] : parsed) faults_[path] = std::move(fault);
}

void FaultTable::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

FaultAction FaultTable::take(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(path);
    if (it == faults_.end()) return {};
    FaultAction action = it->second.every;
    // With [503, 200] and no body, the first call sets 503, the second pops 200 but leaves status
    // unset, and later calls find the list empty. The rest of the action is the same on every
    // call.
    if (!it->second.statuses.empty()) {
        const int status = it->second.statuses.front();
        it->second.statuses.pop_front();
        if (status != 200 || action.hasBody) action.status = status;
    }
    return action;
}

bool FaultTable::holds(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(path);
    return it != faults_.end() && it->second.every.hold;
}

} // namespace ambrel::devserver
