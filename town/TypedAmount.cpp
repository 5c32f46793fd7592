/*
 * Keeps the typed digits for an amount, capped at max_, with an offered flag. While the flag is
 * set, the next digit starts the number anew.
 */
#include "town/TypedAmount.h"

void TypedAmount_C::clear()
{
    digits_.clear();
    offered_ = false;
}

bool TypedAmount_C::type(int digit)
{
    if (digit < 0 || digit > 9)
        return false;
    if (offered_) {
        digits_.clear();
        offered_ = false;
    }
    if (digits_.size() >= max_)
        return false;
    digits_ += char('0' + digit);
    return true;
}

bool TypedAmount_C::erase()
{
    if (digits_.empty())
        return false;
    digits_.pop_back();
    // After an edit the remaining digits are built upon, not replaced.
    offered_ = false;
    return true;
}
