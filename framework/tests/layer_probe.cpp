// Compiled with the window runtime's include roots only, this file must fail: the framework does
// not see the modules' headers.
#include "framework/ui/windowmanager.h"
#include "interest/module.h"
