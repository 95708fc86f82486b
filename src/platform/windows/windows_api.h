// The Win32 API headers, without the MessageBox macro that would rename zorvend::MessageBox.

#pragma once

// The Win32 API without the one macro that clashes with a name of ours:
// MessageBox would rename zorvend::MessageBox. MessageBoxW is called by name.
#include <windows.h>
#undef MessageBox
