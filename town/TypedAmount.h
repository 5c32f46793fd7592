// TypedAmount_C: the digits of an amount of gold typed at a building's
// prompt (a tip, a wager). The digits stay for the visit: when the prompt
// opens again they are offered as they stand (RETURN takes them), the first
// digit typed then replaces the whole offer, and BACKSPACE or DELETE edits
// it (the digits typed after that are added to what is left). So what the
// player types is what is taken.
#pragma once
#include <cstddef>
#include <string>

class TypedAmount_C {
public:
    explicit TypedAmount_C(size_t maxDigits) : max_(maxDigits) {}

    // A new visit: nothing typed, nothing offered.
    void clear();
    // The prompt opens: the digits kept (if any) are offered.
    void offer() { offered_ = !digits_.empty(); }
    // A digit (0..9): it replaces an offer, else it is added while fewer
    // than the most digits are typed. False when nothing changed.
    bool type(int digit);
    // Removes the last digit (of an offer too). False when there is none.
    bool erase();

    const std::string& digits() const { return digits_; }
    bool empty() const { return digits_.empty(); }

private:
    std::string digits_;
    size_t max_;
    bool offered_ = false;
};
