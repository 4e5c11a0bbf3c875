#pragma once

#include "animation/Animation.h"

#include <functional>
#include <optional>

namespace orvik {

// The animation that belongs to the state change being made right now. Code that changes
// state for the dock wraps the change in `withAnimation` (or `withoutAnimation`); a view that
// handles the resulting store signal synchronously reads `current()` and retargets its
// animated values with it. Outside any transaction `current()` is empty and views use their
// own default (usually: no animation). Main thread only; transactions nest.
class AnimationTransaction {
public:
    // The innermost transaction's animation, or empty outside any transaction.
    static std::optional<Animation> current();

    // `current()`, or `fallback` outside any transaction.
    static Animation currentOr(const Animation& fallback);

    // Runs `change` with `animation` as the current animation.
    static void withAnimation(const Animation& animation, const std::function<void()>& change);
    // Runs `change` with animations disabled (the current animation is `immediate`).
    static void withoutAnimation(const std::function<void()>& change);

    // Scoped form of the two calls above.
    class Scope {
    public:
        explicit Scope(const Animation& animation);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::optional<Animation> m_previous;
    };
};

} // namespace orvik
