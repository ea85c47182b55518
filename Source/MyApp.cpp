// The entry point. NDEBUG makes wxIMPLEMENT_APP switch off the toolkit's assertions and
// debug logging, so a failing toolkit assertion never opens a dialog in front of the user.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "MyApp.h"

#include "MainFrame.h"
#include "TextConv.h"

wxIMPLEMENT_APP(MyApp);
