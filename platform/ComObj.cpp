/*
 * CoInitializeApartment forwards to windows::coInitializeApartment on Windows and does nothing on
 * other platforms.
 */
#include "platform/ComObj.h"

#ifdef _WIN32
#include "platform/WindowsCalls.h"

void CoInitializeApartment()
{
    windows::coInitializeApartment();
}
#else
void CoInitializeApartment() {}
#endif
