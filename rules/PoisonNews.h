// What the party is told of poison outside a fight: whom a trap or a square
// poisoned, and whom the poison killed as time passed. Names are joined as
// "Ann", "Ann and Bo", "Ann, Bo and Cid".
#pragma once
#include <string>
#include <vector>

namespace poisonnews {

std::string joinNames(const std::vector<std::string>& names);
// "Ann is poisoned!", "Ann and Bo are poisoned!"; empty for nobody.
std::string poisoned(const std::vector<std::string>& names);
// "The poison kills Ann!"; empty for nobody.
std::string killed(const std::vector<std::string>& names);

} // namespace poisonnews
