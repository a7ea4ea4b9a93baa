// Video stays up until the test program ends.
#include "platform/os/driver_leak_suppressions.h"
