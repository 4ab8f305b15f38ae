/*
 * Forwards keyboard layout activation to the Windows call; on other systems it switches nothing
 * and returns 0.
 */
#include "platform/Keyboard.h"

#ifdef _WIN32
#include "platform/WindowsCalls.h"

HKL ActivateKeyboardLayout(HKL layout, unsigned int flags)
{
    return windows::activateKeyboardLayout(layout, flags);
}
#else
HKL ActivateKeyboardLayout(HKL, unsigned int)
{
    return 0;
}
#endif
