/*
 * Holds a descriptor of the folder that is current at construction; restore and the destructor
 * change back to it.
 */
#include "platform/WorkFolder.h"

#include <fcntl.h>
#include <unistd.h>

WorkFolder_C::WorkFolder_C() : fd_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

WorkFolder_C::~WorkFolder_C()
{
    if (fd_ < 0)
        return;
    restore();
    ::close(fd_);
}

bool WorkFolder_C::restore() const
{
    // When the open failed, restore does nothing and still reports success.
    return fd_ < 0 || ::fchdir(fd_) == 0;
}
