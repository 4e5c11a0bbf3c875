#pragma once

namespace orvik::platform {

// Where random looks draw their numbers. Tests script the draws; the real source is the
// system's random generator.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // A uniform draw from low to high, both ends included.
    virtual double uniform(double low, double high) = 0;
    // A uniform index from 0 to count - 1; count is at least 1.
    virtual int pick(int count) = 0;

    // The process-wide source backed by the operating system's generator.
    static RandomSource& system();
};

} // namespace orvik::platform
