// A folder prefix of the loaders set for as long as a vehicle's model loads.
#pragma once

#include <string>

namespace game {

// The folder a vehicle's model reads its collision from.
inline constexpr const char* VehicleCollisionFolder = "Veh\\Col\\";

// Restores a folder prefix when it goes.
class PrefixScope {
public:
    PrefixScope(std::string& prefix, const char* value) : prefix_(prefix), saved_(prefix) { prefix = value; }
    ~PrefixScope() { prefix_ = saved_; }
    PrefixScope(const PrefixScope&) = delete;
    PrefixScope& operator=(const PrefixScope&) = delete;

private:
    std::string& prefix_;
    std::string saved_;
};

} // namespace game
