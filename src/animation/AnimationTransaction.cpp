/*
 * Keeps the current animation in one function-local static that each Scope saves, replaces and
 * restores, so nested transactions unwind back to the enclosing animation.
 */
#include "animation/AnimationTransaction.h"

namespace orvik {
namespace {

std::optional<Animation>& slot()
{
    static std::optional<Animation> current;
    return current;
}

} // namespace

std::optional<Animation> AnimationTransaction::current()
{
    return slot();
}

Animation AnimationTransaction::currentOr(const Animation& fallback)
{
    return slot().value_or(fallback);
}

void AnimationTransaction::withAnimation(const Animation& animation, const std::function<void()>& change)
{
    // The scope's destructor restores the previous animation even when change throws.
    Scope scope(animation);
    change();
}

void AnimationTransaction::withoutAnimation(const std::function<void()>& change)
{
    Scope scope(Animation::immediate());
    change();
}

AnimationTransaction::Scope::Scope(const Animation& animation)
    : m_previous(slot())
{
    slot() = animation;
}

AnimationTransaction::Scope::~Scope()
{
    slot() = m_previous;
}

} // namespace orvik
