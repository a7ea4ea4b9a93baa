// What the rider customization page chooses its rider's poses by: the transitions between
// two rows of its menu and the idles of a row, read from its layer file's "RiderTransition",
// "BikeTransition" and "RiderIdle" values, picked for the vehicle's size and the pro or
// custom rider.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

struct QvRiderTransition {
    std::string from, to;
    bool custom = false;      // "Custom": a custom rider's, else a pro's
    bool forwardOnly = false; // "ForwardOnly": never played backwards
    bool large = false;       // "BikeAtv": a large vehicle's
    std::string animation;
};

struct QvRiderIdle {
    std::string row;
    bool custom = false;
    bool large = false;
    std::string animation;
    // The row's breathing loop; the others are occasional idles.
    bool breathing() const;
};

// "from, to, Custom|Pro, ForwardOnly|-, BikeAtv|-, animation"; false for any other count of
// fields, an empty row or animation, or a field over 79 characters.
bool qvParseRiderTransition(std::string_view value, QvRiderTransition& out);
// "row, Custom|Pro, BikeAtv|-, animation", the same way.
bool qvParseRiderIdle(std::string_view value, QvRiderIdle& out);

// An ATV, or a motocross bike of class 1..3; the 50 cc class and the other types are small.
bool qvLargeRiderVehicle(int vehicleType, int bikeClass);
// An ATV's motion for a transition's name: "QV" becomes "ATV".
std::string qvAtvMotionName(std::string name);

struct QvTransitionChoice {
    const QvRiderTransition* entry = nullptr;
    bool backwards = false;
};
// The move from row a to row b: the first entry, in file order, that fits forwards (its size
// and rider flags match, its rows are (a, b), and moving up it is ForwardOnly) or, moving up,
// backwards (not ForwardOnly, rows (b, a), whatever its flags). None when a and b are alike.
QvTransitionChoice qvChooseTransition(const std::vector<QvRiderTransition>& list, std::string_view a,
                                      std::string_view b, bool up, bool custom, bool large);

// The occasional idle of a row drawn by r in [0, 1) among its matching idles without
// "breathing", wherever they stand in the list; -1 when there is none.
int qvPickRiderIdle(const std::vector<QvRiderIdle>& idles, std::string_view row, bool custom, bool large,
                    float r);
// The row's first matching breathing loop, -1 for none.
int qvBreathingIdle(const std::vector<QvRiderIdle>& idles, std::string_view row, bool custom, bool large);
// |mean - variability + 2 variability r|.
float qvRiderIdlePause(float mean, float variability, float r);

} // namespace game
