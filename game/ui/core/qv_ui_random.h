// The front end's own random numbers: a 15-bit linear congruential generator, seeded once
// from the clock on first use (or explicitly, for a repeatable draw), and the draws of
// several integers with or without repetition that the slide show and the menus use.
#pragma once

#include <cstdint>

namespace game {

class QvUIRandom {
public:
    static constexpr int Max = 0x7FFF;

    // The generator the front end shares; seeded from the clock when first used.
    static QvUIRandom& shared();
    explicit QvUIRandom(std::uint32_t seed) : state_(seed) {}

    void seed(std::uint32_t seed) { state_ = seed; }
    // 0 .. Max.
    int next();
    // Uniform in [low, high], both included; low when high is not above low.
    int between(int low, int high);

private:
    std::uint32_t state_;
};

// A uniform integer of [low, high] from the shared generator.
int randomInt(int low, int high);

// Fills dst[0 .. count-1] with integers of [low, high]. Without unique each is drawn on its
// own; with unique they come without repetition from the pool of all high - low + 1 values
// (a drawn value's place takes the pool's last), and once one value remains every further
// element is that value. Nothing is written for a count below 1; high below low counts as
// low alone.
void drawRandomIntegers(int* dst, int count, int low, int high, bool unique, QvUIRandom& random);
void drawRandomIntegers(int* dst, int count, int low, int high, bool unique);

} // namespace game
