#pragma once
// Stand-in for the platform's in-app review: request the flow, then launch it. The "dialog" is a log
// line and a counter; both steps answer on the main thread at a later frame start. Tests make
// either step fail.
#include <functional>

namespace sdk {

struct ReviewInfo {
    int id = 0; // 0: none
};

class Review {
public:
    static void RequestReviewFlow(std::function<void(bool ok, ReviewInfo info)> onMainThread);
    static void LaunchReviewFlow(ReviewInfo info, std::function<void(bool ok)> onMainThread);

    // --- tests ---
    static void ScriptRequestFailure(bool fail);
    // The next launches fail (the flow was requested, but the dialog could not be shown).
    static void ScriptLaunchFailure(bool fail);
    static int requestsMade();
    static int launchesMade();
    static int dialogsShown();
    static void Reset();
};

} // namespace sdk
