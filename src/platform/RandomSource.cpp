#include "platform/RandomSource.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <random>

namespace orvik::platform {

namespace {

class SystemRandomSource final : public RandomSource {
public:
    double uniform(double low, double high) override {
        if (!(high > low))
            return low;
        // The distribution's upper end is open; moving it one step up makes `high` reachable.
        std::uniform_real_distribution<double> distribution(
            low, std::nextafter(high, std::numeric_limits<double>::infinity()));
        const double value = distribution(*QRandomGenerator::system());
        return value > high ? high : value;
    }

    int pick(int count) override {
        if (count <= 1)
            return 0;
        return static_cast<int>(QRandomGenerator::system()->bounded(count));
    }
};

} // namespace

RandomSource& RandomSource::system() {
    static SystemRandomSource source;
    return source;
}

} // namespace orvik::platform
