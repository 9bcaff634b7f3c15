#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A method name raised when the playhead passes a moment of a clip (0 = start, 1 = end).
struct AnimationEventMark {
    float normalizedTime = 0.0f;
    std::string functionName;
};

struct AnimatorStateData {
    std::string name;
    float length = 1.0f; // clip length in seconds at speed 1
    bool loop = false;
    float speed = 1.0f;
    std::vector<AnimationEventMark> events;
};

// What the scene builder fills in once and every animator of that kind of character shares.
struct AnimatorController {
    std::string name;
    std::vector<AnimatorStateData> states;
    std::string defaultState; // empty: the first state

    // Index into `states`, or -1.
    int FindState(std::string_view stateName) const;
    // The default state's index, the first state when the name is empty or unknown, -1 with no states.
    int DefaultStateIndex() const;
};

} // namespace engine
