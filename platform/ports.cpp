/*
 * Gives every caller the same Ports object, whose pointers stay null until installers set them.
 */
#include "ports.h"

namespace plat {

Ports& ports()
{
    // A function-local static is built once, on the first call, and is then shared.
    static Ports current;
    return current;
}

}  // namespace plat
