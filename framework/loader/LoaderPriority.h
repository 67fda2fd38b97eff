#pragma once
// Priority levels of resource requests and the three rules the queue sorts
// and clears by. A higher level goes first.
#include "framework/loader/LoaderInfo.h"

#include <vector>

namespace com::quillsen::loader::data {

class LoaderPriority {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.data.LoaderPriority";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr int Priority_10 = 10;
    static constexpr int Priority_9 = 9;
    static constexpr int Priority_8 = 8;
    static constexpr int Priority_7 = 7;
    static constexpr int Priority_6 = 6;
    static constexpr int Priority_5 = 5;
    static constexpr int Priority_4 = 4;
    static constexpr int Priority_1 = 1;
    static constexpr int Priority_0 = 0;

    // Kept for the game client's code; the framework never reads it.
    static std::vector<int> canRemoveList;

    // Level 0: a waiting list and a fetcher of its own; while it runs nothing
    // else starts.
    static bool isImidiatyLoader(const LoaderInfo& info) { return info.priority == Priority_0; }
    // Levels 10 and 9: while one runs, no lower level starts.
    static bool isMonopolizeLoader(const LoaderInfo& info) {
        return info.priority == Priority_10 || info.priority == Priority_9;
    }
    // Every level but 1 goes in the bulk clear.
    static bool isCanClearLoader(const LoaderInfo& info) { return info.priority != Priority_1; }
};

} // namespace com::quillsen::loader::data
