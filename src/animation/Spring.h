#pragma once

namespace orvik {

// A damped spring described the way designers tune it: `response` is the period in seconds of
// the undamped oscillation (mass 1, stiffness (2π/response)²) and `dampingFraction` the ratio to
// critical damping (1 = no overshoot, below 1 = bouncy). Evaluated in closed form, so any frame
// can be computed from the start state alone and a retarget can carry the velocity over.
struct Spring {
    double response = 0.55;
    double dampingFraction = 0.825;

    // Position and velocity of the displacement from the target, `seconds` after a start with
    // displacement `x0` and velocity `v0` (units per second). The spring pulls the displacement
    // towards 0.
    struct State {
        double displacement = 0;
        double velocity = 0;
    };
    State evaluate(double x0, double v0, double seconds) const;

    // The unit step response: 0 at t = 0, tending to 1.
    double stepValue(double seconds) const { return 1.0 - evaluate(1.0, 0.0, seconds).displacement; }

    // The first time after which the displacement stays within `precision` of the target and
    // the motion has died down, for a start with `x0` and `v0`. 0 when already there.
    double settlingTime(double x0, double v0, double precision) const;

    // The time at which an animation with this spring is treated as logically complete, for
    // work that waits on it (e.g. a drag settle): the spring's response. By then a critically
    // damped spring has covered about 98.6 % of its way, which reads as "arrived".
    double logicalDuration() const { return response; }

    // True when the spring cannot move (non-positive or non-finite response): it jumps.
    bool isInstant() const;

    // ω0 = 2π / response.
    double angularFrequency() const;

    friend constexpr bool operator==(const Spring&, const Spring&) = default;
};

} // namespace orvik
