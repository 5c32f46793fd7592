/*
 * Builds the poison messages the party reads: joinNames lists the names, and poisoned and killed
 * wrap that list in a sentence, or return an empty string when nobody is named.
 */
#include "rules/PoisonNews.h"

namespace poisonnews {

std::string joinNames(const std::vector<std::string>& names)
{
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

std::string poisoned(const std::vector<std::string>& names)
{
    if (names.empty())
        return std::string();
    return joinNames(names) + (names.size() == 1 ? " is poisoned!" : " are poisoned!");
}

std::string killed(const std::vector<std::string>& names)
{
    return names.empty() ? std::string() : "The poison kills " + joinNames(names) + "!";
}

} // namespace poisonnews
